#pragma once

#include "core/error.h"

#include <QByteArray>

namespace harvelo {

// A byte-order mark at the start of a source.
struct ByteOrderMark {
    const char* bytes;
    int size;
    int unitSize;  // 1 for UTF-8
    bool bigEndian;
    const char* name;
};

// The mark `bytes` starts with, or null. Needs the first four bytes of the
// source, or all of it when it is shorter.
const ByteOrderMark* byteOrderMarkOf(const QByteArray& bytes);

// Re-encodes UTF-16 or UTF-32 text (after its byte-order mark) as UTF-8; the
// text's first line is `firstLine` of the source, for the errors.
Result<QByteArray> wideToUtf8(const char* bytes, qint64 size, int unitSize, bool bigEndian,
                              const char* encoding, qint64 firstLine = 1);

// Offset just past the last line feed in [s, s + n) that starts at a multiple
// of `unitSize` and decodes as U+000A; 0 when there is none. Bytes before
// `from` hold no line feed.
qint64 endOfLastLine(const char* s, qint64 n, qint64 from, int unitSize, bool bigEndian);

}  // namespace harvelo
