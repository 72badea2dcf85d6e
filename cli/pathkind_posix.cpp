#include "cli/pathkind.h"

#include <QFile>

#include <climits>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace harvelo {

namespace {

QByteArray folderOf(const QByteArray& path) {
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Whether `folder` (resolved) is a process's table of open files: a folder
// "fd" of the proc file system on Linux, the fdesc file system's /dev/fd
// elsewhere.
bool isOpenFileTable(const QByteArray& folder) {
    if (!folder.endsWith("/fd"))
        return false;
#ifdef __linux__
    constexpr long kProcMagic = 0x9fa0;  // PROC_SUPER_MAGIC
    struct statfs info = {};
    return ::statfs(folder.constData(), &info) == 0 && long(info.f_type) == kProcMagic;
#else
    return folder == "/dev/fd";
#endif
}

}  // namespace

PathKind pathKind(const QString& path) {
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return PathKind::Missing;
    if (S_ISREG(info.st_mode))
        return PathKind::RegularFile;
    return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Special;
}

// Follows the path's links one by one, as the system does, looking at the
// folder each of them lies in.
bool namesOpenFile(const QString& path) {
    QByteArray current = QFile::encodeName(path);
    for (int depth = 0; depth < 40; ++depth) {
        const QByteArray folder = folderOf(current);
        const std::unique_ptr<char, decltype(&std::free)> resolved(
            ::realpath(folder.constData(), nullptr), &std::free);
        if (!resolved)
            return false;
        if (isOpenFileTable(QByteArray(resolved.get())))
            return true;
        struct stat info = {};
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return false;
        char target[PATH_MAX];
        const ssize_t size = ::readlink(current.constData(), target, sizeof target);
        if (size <= 0 || size_t(size) >= sizeof target)
            return false;
        const QByteArray next(target, int(size));
        current = next.startsWith('/') ? next : QByteArray(resolved.get()) + '/' + next;
    }
    return false;
}

}  // namespace harvelo
