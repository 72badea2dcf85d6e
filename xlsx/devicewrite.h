#pragma once

#include "xlsx/status.h"

#include <QIODevice>

#include <cerrno>

namespace xlsx {

// Writes all of `data`, going on after a short write, so that a write that
// cannot finish fails with its own reason ("File too large", "Broken pipe",
// "No space left on device") in the device's errorString(): a device reports
// an error only for a write that wrote nothing. On failure errno still holds
// the system's error number of that write.
inline bool writeAll(QIODevice& device, const char* data, qint64 size) {
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// The kind of failure a system error number (errno, read right after a
// failed open, write or rename) stands for.
inline FailureCode failureFromSystemError(int error) {
    switch (error) {
        case ENOSPC:
        case EFBIG:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return FailureCode::DiskFull;
        case EPIPE:
            return FailureCode::Interrupted;
        case EACCES:
        case EPERM:
        case EROFS:
        case ENOENT:
        case ENOTDIR:
            return FailureCode::OutputFolderUnusable;
        default:
            return FailureCode::CannotWrite;
    }
}

// The failure of a write to `device` that writeAll() just reported, with the
// device's reason; `message` says what was being written.
inline Status writeFailure(const QIODevice& device, const QString& message) {
    const int error = errno;
    const QString reason = device.errorString();
    return Status::failure(failureFromSystemError(error),
                           message.isEmpty() ? reason : message + QStringLiteral(": ") + reason,
                           reason);
}

}  // namespace xlsx
