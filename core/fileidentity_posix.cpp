#include "common/systemerror.h"
#include "core/fileidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace harvelo {

namespace {

// The path of a file that may not exist yet with its folder resolved by the
// system (links first, then ".."), in the system's own bytes; the path as
// written where the folder does not exist either.
QByteArray placeOf(const QString& path) {
    QByteArray bytes = QFile::encodeName(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    const int slash = bytes.lastIndexOf('/');
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : bytes.left(slash);
    const QByteArray name = bytes.mid(slash + 1);
    char resolved[PATH_MAX];
    if (::realpath(folder.constData(), resolved) == nullptr)
        return QFile::encodeName(
                   QDir::cleanPath(QFileInfo(QFile::decodeName(folder)).absoluteFilePath())) +
               '/' + name;
    const QByteArray base(resolved);
    return (base.endsWith('/') ? base : base + '/') + name;
}

// What stat() says of a missing file, as against one it cannot describe.
bool isMissing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

}  // namespace

Sameness sameFile(const QString& a, const QString& b, QString* why) {
    struct stat sa, sb;
    const int errorA = ::stat(QFile::encodeName(a).constData(), &sa) == 0 ? 0 : errno;
    const int errorB = ::stat(QFile::encodeName(b).constData(), &sb) == 0 ? 0 : errno;
    if (errorA == 0 && errorB == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? Sameness::Same
                                                                : Sameness::Different;
    for (const int error : {errorA, errorB}) {
        if (error != 0 && !isMissing(error)) {
            if (why)
                *why = systemErrorText(error);
            return Sameness::Unknown;
        }
    }
    return placeOf(a) == placeOf(b) ? Sameness::Same : Sameness::Different;
}

}  // namespace harvelo
