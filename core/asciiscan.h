#pragma once

#include <QtAlgorithms>
#include <QtGlobal>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Most bytes of a text are ASCII: the UTF-8 check (utf8check.cpp) and the
// decoding (utf8decoding.cpp) both step over them sixteen at a time, through
// this one scan. Inline: it is the inner loop of both.
namespace harvelo::ascii {

#ifdef __SSE2__

// The bytes of `block` that are not ASCII, a bit each (bit k for byte k): a
// byte's top bit marks it.
inline uint notAscii(__m128i block) {
    return uint(_mm_movemask_epi8(block));
}

// The same, and the NUL bytes too: comparing with zero sets every bit of one.
inline uint notAsciiOrNul(__m128i block) {
    return notAscii(_mm_or_si128(block, _mm_cmpeq_epi8(block, _mm_setzero_si128())));
}

// Steps over [s, s + n) a block of sixteen bytes at a time from `at` on,
// handing each block to `each(block, offset)` before it is looked at (the
// decoding widens it there, whatever it holds). Returns true with `at` on the
// first byte `marks` picks out; false, with `at` past the last whole block,
// when the whole blocks hold none (the bytes after them are the caller's).
template <uint (*marks)(__m128i), typename Each>
inline bool scanBlocks(const unsigned char* s, qint64 n, qint64& at, Each each) {
    for (; at + 16 <= n; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        each(block, at);
        if (const uint found = marks(block)) {
            at += qCountTrailingZeroBits(found);
            return true;
        }
    }
    return false;
}

#endif

}  // namespace harvelo::ascii
