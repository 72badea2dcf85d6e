#pragma once

#include <QString>

namespace harvelo {

// Decodes valid UTF-8 text [s, s + n) into `out`, reusing its buffer when
// nobody shares it: a caller that keeps one string per field converts
// millions of fields without allocating. Unlike QString::fromUtf8(), a
// U+FEFF at the start is kept (only a file's first bytes are a byte-order
// mark, and those are gone by now).
void decodeUtf8Into(QString& out, const char* s, qint64 n);
// The same, where all `readable` bytes from `s` on (at least n) may be read:
// a field within a record is decoded faster so.
void decodeUtf8Into(QString& out, const char* s, qint64 n, qint64 readable);

}  // namespace harvelo
