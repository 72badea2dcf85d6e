#pragma once

#include "error.h"

#include <QByteArray>
#include <QString>

namespace harvelo {

// Offset of the first byte in [s, s + n) that breaks UTF-8 or is NUL, or -1.
// Rejects overlong forms, surrogates and code points past U+10FFFF.
qint64 findInvalidUtf8(const unsigned char* s, qint64 n);

// Where the last whole character of UTF-8 text [s, s + n) ends: n, or less
// when the text stops inside a character.
qint64 wholeUtf8Prefix(const char* s, qint64 n);

// Length of valid UTF-8 text in UTF-16 code units, the unit of the cell limit.
qint64 utf16Length(const char* s, qint64 n);

// Decodes valid UTF-8 text [s, s + n) into `out`, reusing its buffer when
// nobody shares it: a caller that keeps one string per field converts
// millions of fields without allocating. Unlike QString::fromUtf8(), a
// U+FEFF at the start is kept (only a file's first bytes are a byte-order
// mark, and those are gone by now).
void decodeUtf8Into(QString& out, const char* s, qint64 n);
// The same, where all `readable` bytes from `s` on (at least n) may be read:
// a field within a record is decoded faster so.
void decodeUtf8Into(QString& out, const char* s, qint64 n, qint64 readable);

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
