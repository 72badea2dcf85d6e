// The Windows halves of cli/'s units that take a few lines there.

#include "cli/commandarguments.h"
#include "cli/pathkind.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace harvelo {

// Qt reads Windows' own UTF-16 command line: nothing is lost.
QStringList commandArguments(int, char*[]) {
    return QCoreApplication::arguments();
}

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

}  // namespace harvelo
