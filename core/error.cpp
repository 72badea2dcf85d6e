#include "error.h"

namespace harvelo {

QString Error::withLine() const {
    if (line <= 0)
        return message;
    return QStringLiteral("line %1: %2").arg(line).arg(message);
}

}  // namespace harvelo
