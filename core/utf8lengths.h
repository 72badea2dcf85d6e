#pragma once

#include <QtGlobal>

namespace harvelo {

// Where the last whole character of UTF-8 text [s, s + n) ends: n, or less
// when the text stops inside a character.
qint64 wholeUtf8Prefix(const char* s, qint64 n);

// Length of valid UTF-8 text in UTF-16 code units, the unit of the cell limit.
qint64 utf16Length(const char* s, qint64 n);

}  // namespace harvelo
