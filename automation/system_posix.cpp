// The POSIX halves of automation/'s units that take a few lines there.

#include "automation/systemserver.h"

namespace harvelo::automation {

// Only Windows has system automation servers.
bool SystemServers::available() {
    return false;
}

DispatchPtr SystemServers::create(const QString& progId, QString* error) {
    if (error)
        *error = QStringLiteral("\"%1\" is a system automation server, and only Windows has them")
                     .arg(progId);
    return nullptr;
}

}  // namespace harvelo::automation
