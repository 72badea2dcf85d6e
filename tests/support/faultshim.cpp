// A library preloaded into harvelo-convert (LD_PRELOAD) that makes the file
// system refuse what some real ones refuse, as the variables say:
//   HARVELO_FAIL_TMPFILE=ERRNO  every open with O_TMPFILE fails so (FAT,
//                               exFAT, SMB and NFS have no nameless files)
//   HARVELO_FAIL_FSYNC=ERRNO    every fsync and fdatasync of a regular file
//                               fails so (a disk that lost a write: EIO)
// ERRNO is a name (EOPNOTSUPP, EIO, EINVAL, ENOSPC, EROFS) or a number.
// Everything else goes to the C library unchanged.
// Built without large-file names and fortified wrappers, which would rename
// or wrap the functions defined here.
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

int errorFrom(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0')
        return 0;
    static const struct {
        const char* name;
        int error;
    } kNames[] = {{"EOPNOTSUPP", EOPNOTSUPP},
                  {"EIO", EIO},
                  {"EINVAL", EINVAL},
                  {"ENOSPC", ENOSPC},
                  {"EROFS", EROFS}};
    for (const auto& known : kNames) {
        if (std::strcmp(value, known.name) == 0)
            return known.error;
    }
    return std::atoi(value);
}

bool isNameless(int flags) {
#ifdef O_TMPFILE
    return (flags & O_TMPFILE) == O_TMPFILE;
#else
    static_cast<void>(flags);
    return false;
#endif
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether a refused O_TMPFILE open stops here (with errno set).
bool refusedNameless(int flags) {
    const int error = isNameless(flags) ? errorFrom("HARVELO_FAIL_TMPFILE") : 0;
    if (error == 0)
        return false;
    errno = error;
    return true;
}

// O_TMPFILE includes O_DIRECTORY, so a mode is passed whenever it is set.
mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || isNameless(flags) ? mode_t(va_arg(arguments, int)) : 0;
}

int syncOrFail(int fd, int (*sync)(int)) {
    struct stat info = {};
    const int error = errorFrom("HARVELO_FAIL_FSYNC");
    if (error != 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        errno = error;
        return -1;
    }
    return sync(fd);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (refusedNameless(flags))
        return -1;
    return next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (refusedNameless(flags))
        return -1;
    return next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (refusedNameless(flags))
        return -1;
    return next<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    if (refusedNameless(flags))
        return -1;
    return next<int (*)(int, const char*, int, ...)>("openat64")(folder, path, flags, mode);
}

__attribute__((visibility("default"))) int fsync(int fd) {
    return syncOrFail(fd, next<int (*)(int)>("fsync"));
}

__attribute__((visibility("default"))) int fdatasync(int fd) {
    return syncOrFail(fd, next<int (*)(int)>("fdatasync"));
}

}  // extern "C"
