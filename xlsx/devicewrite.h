#pragma once

#include <QIODevice>

namespace xlsx {

// Writes all of `data`, going on after a short write, so that a write that
// cannot finish fails with its own reason ("File too large", "Broken pipe",
// "No space left on device") in the device's errorString(): a device reports
// an error only for a write that wrote nothing.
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

}  // namespace xlsx
