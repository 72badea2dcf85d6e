#include "pathkind.h"

#include <QFileInfo>

PathKind pathKind(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return PathKind::Missing;
    if (info.isFile())
        return PathKind::RegularFile;
    return info.isDir() ? PathKind::Folder : PathKind::Special;
}

// Windows names no open file by its number.
bool namesOpenFile(const QString&) {
    return false;
}
