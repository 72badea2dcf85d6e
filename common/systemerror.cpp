/*
 * Turns a system error number into words for a person. Numbers listed in the switch get a
 * translatable text; others get the C library's own text, or, if that is null or empty, a message
 * that carries the number itself.
 */
#include "common/systemerror.h"

#include "common/messages.h"

#include <cerrno>
#include <cstring>

namespace harvelo {

QString systemErrorText(int error) {
    switch (error) {
        // Zero has to be caught here: strerror would describe it as success, though a write has
        // failed.
        case 0:
            return Messages::tr("the write failed without a reason from the system");
        case ENOSPC:
            return Messages::tr("No space left on device");
        case EFBIG:
            return Messages::tr("File too large");
#ifdef EDQUOT
        // Not every platform defines this number, so the case is compiled only where the macro
        // exists.
        case EDQUOT:
            return Messages::tr("Disk quota exceeded");
#endif
        case EACCES:
            return Messages::tr("Permission denied");
        case EPERM:
            return Messages::tr("Operation not permitted");
        case EROFS:
            return Messages::tr("Read-only file system");
        case EIO:
            return Messages::tr("Input/output error");
        case EPIPE:
            return Messages::tr("Broken pipe");
        case ENOENT:
            return Messages::tr("No such file or directory");
        case ENOTDIR:
            return Messages::tr("Not a directory");
        case EISDIR:
            return Messages::tr("Is a directory");
        case EMFILE:
            return Messages::tr("Too many open files");
        case ENAMETOOLONG:
            return Messages::tr("File name too long");
#ifdef ELOOP
        case ELOOP:
            return Messages::tr("Too many levels of symbolic links");
#endif
        default:
            break;
    }
    // strerror is not thread-safe, but only its text for this number is read,
    // and the numbers above cover what a save meets.
    const char* text = std::strerror(error);
    // strerror's bytes are in the locale's encoding, and a later call may overwrite them, so they
    // are decoded into a QString at once.
    return text && *text ? QString::fromLocal8Bit(text)
                         : Messages::tr("system error %1").arg(error);
}

}  // namespace harvelo
