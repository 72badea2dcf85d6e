#include "core/sourcefile.h"

#include <QDateTime>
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

SourceState sourceStateOf(QFile& file) {
    const QFileInfo info(file.fileName());
    if (!info.isFile())
        return {};
    SourceState state;
    state.known = true;
    state.size = info.size();
    state.modified = info.lastModified().toMSecsSinceEpoch();
    return state;
}

}  // namespace harvelo
