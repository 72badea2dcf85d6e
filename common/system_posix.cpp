// The POSIX halves of common/'s units that take a few lines there.

#include "common/filenames.h"

namespace harvelo {

// Any name but "" and "/" parts is a file name here, and those never reach us.
QString fileNameProblem(const QString&) {
    return QString();
}

QString pathFromArgument(const QString& argument) {
    return argument;
}

}  // namespace harvelo
