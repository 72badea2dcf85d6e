#pragma once

#include "common/systemerror.h"
#include "xlsx/status.h"

#include <QIODevice>

#include <cerrno>

namespace harvelo::xlsx {

// Writes all of `data`, going on after a short write, so that a write that
// cannot finish fails with its own cause: a device reports an error only for
// a write that wrote nothing. On failure `error`, when given, gets the
// system's error number of that write (errno right after it; 0 when the
// device gave none).
inline bool writeAll(QIODevice& device, const char* data, qint64 size, int* error = nullptr) {
    while (size > 0) {
        errno = 0;
        const qint64 written = device.write(data, size);
        if (written <= 0) {
            if (error)
                *error = errno;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// The kind of failure a system error number (errno, read right after a
// failed open, write or rename) stands for.
inline ErrorKind failureFromSystemError(int error) {
    switch (error) {
        case ENOSPC:
        case EFBIG:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return ErrorKind::DiskFull;
        case EPIPE:
            return ErrorKind::Interrupted;
        case EACCES:
        case EPERM:
        case EROFS:
        case ENOENT:
        case ENOTDIR:
            return ErrorKind::OutputFolderUnusable;
        default:
            return ErrorKind::CannotWrite;
    }
}

// A failure the system gave as `error` (errno), with its reason in words;
// `message` says what was being done ("cannot write the working file in …").
inline Status systemFailure(int error, const QString& message = QString()) {
    const QString reason = harvelo::systemErrorText(error);
    return Status::failure(failureFromSystemError(error),
                           message.isEmpty() ? reason : message + QStringLiteral(": ") + reason,
                           reason);
}

}  // namespace harvelo::xlsx
