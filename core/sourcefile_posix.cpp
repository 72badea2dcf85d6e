/*
 * Asks the system about text files through stat, open and fstat, whose errno tells a missing file
 * from other refusals. A path can be tested first, then opened into a QFile, whose descriptor
 * later gives the state to compare.
 */
#include "common/systemerror.h"
#include "core/sourcefile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harvelo {

namespace {

Error errorOf(int error) {
    return error == ENOENT ? sourceMissingError() : cannotOpenSourceError(systemErrorText(error));
}

}  // namespace

Error sourceUnreachable(const QString& path) {
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errorOf(errno);
    return S_ISDIR(info.st_mode) ? sourceIsFolderError() : Error();
}

// Opened by the system itself, so that its reason for refusing is known.
Error openSourceFile(const QString& path, QFile& file) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errorOf(errno);
    struct stat info = {};
    // Opening a folder read-only succeeds, so it is caught here, on the descriptor: the path could
    // name something else by now.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return sourceIsFolderError();
    }
    // Once open, the QFile owns the descriptor and closes it; each failure before that must close
    // it here.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return cannotOpenSourceError(systemReason(file.errorString()));
    }
    return Error();
}

SourceState sourceStateOf(QFile& file) {
    struct stat info = {};
    if (::fstat(file.handle(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    SourceState state;
    state.known = true;
    state.size = qint64(info.st_size);
    // Nanoseconds: 2 s and 5 ns give 2000000005.
    state.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return state;
}

}  // namespace harvelo
