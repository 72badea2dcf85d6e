#include "error.h"

namespace harvelo {

QString Error::withLine() const {
    if (line <= 0)
        return message;
    return QStringLiteral("line %1: %2").arg(line).arg(message);
}

Error nulCharacterError(qint64 line) {
    return Error(ErrorKind::NotUtf8,
                 QStringLiteral("the line contains a NUL character, which a worksheet cell "
                                "cannot hold"),
                 line);
}

}  // namespace harvelo
