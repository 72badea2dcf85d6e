#include "sourcefile.h"

#include <QFileInfo>

namespace harvelo {

// Qt keeps Windows' error code to itself: a file that is not there is told
// from the others by looking, the others get Qt's words.
Error sourceUnreachable(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return sourceMissingError();
    return info.isDir() ? sourceIsFolderError() : Error();
}

Error openSourceFile(const QString& path, QFile& file) {
    if (QFileInfo(path).isDir())
        return sourceIsFolderError();
    file.setFileName(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Error();
    if (!QFileInfo::exists(path))
        return sourceMissingError();
    return cannotOpenSourceError(systemReason(file.errorString()));
}

}  // namespace harvelo
