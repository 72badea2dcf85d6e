#pragma once

#include "core/error.h"

#include <QByteArray>

namespace harvelo {

// The Windows code pages a source may be written in. Qt's codecs for them map
// the bytes a code page leaves undefined to C1 controls without a word, so
// these small tables decode instead (checked against iconv by the tests).
enum class CodePage { Windows1252, Windows1258 };

// Decodes single-byte text into UTF-8. Windows-1258 writes most Vietnamese
// letters as a base letter and a combining tone mark; they are composed (NFC)
// so that a cell holds the letters that typing them gives. A byte the code
// page does not define, and NUL, are errors naming their line; the bytes'
// first line is `firstLine` of the source.
// The character `byte` stands for in `codePage`; 0 where it defines none.
char16_t codePageCharacter(unsigned char byte, CodePage codePage);

Result<QByteArray> codePageToUtf8(const QByteArray& bytes, CodePage codePage, qint64 firstLine = 1);

}  // namespace harvelo
