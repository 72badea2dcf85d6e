#pragma once

#include <QtGlobal>

namespace harvelo {

// Offset of the first byte in [s, s + n) that breaks UTF-8 or is NUL, or -1.
// Rejects overlong forms, surrogates and code points past U+10FFFF.
qint64 findInvalidUtf8(const unsigned char* s, qint64 n);

}  // namespace harvelo

// The two ways findInvalidUtf8() checks text, which it chooses between once
// by what the processor can do: here for the tests, which hold both to the
// same answers.
namespace harvelo::utf8check {

// A byte at a time past runs of ASCII: the exact check, on any processor.
qint64 scalar(const unsigned char* s, qint64 n);

// Whether [s, s + n) is valid UTF-8 without NUL, seen sixteen bytes at a time
// (SSSE3): findInvalidUtf8() asks scalar() where the fault is only when this
// says there is one.
using Verdict = bool (*)(const unsigned char* s, qint64 n);

// That check, or null when this processor or build cannot run it.
Verdict blocks();

}  // namespace harvelo::utf8check
