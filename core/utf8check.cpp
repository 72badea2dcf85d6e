#include "core/utf8check.h"

#include "core/asciiscan.h"

#include <QtEndian>

// The block check of UTF-8 needs SSSE3, which x86-64 does not promise: it is
// compiled for it alone (GCC and Clang) and run where the processor has it.
#if defined(__SSE2__) && defined(__GNUC__)
#define HARVELO_UTF8_BLOCKS 1
#define HARVELO_SSSE3 __attribute__((target("ssse3")))
#include <tmmintrin.h>
#endif

namespace harvelo {

namespace {

// How many bytes at the start of [s, s + n) are ASCII other than NUL: whole
// files are checked, and most of their bytes are such.
qint64 plainAsciiPrefix(const unsigned char* s, qint64 n) {
    qint64 i = 0;
#ifdef __SSE2__
    if (ascii::scanBlocks<ascii::notAsciiOrNul>(s, n, i, [](__m128i, qint64) {}))
        return i;
#endif
    // Eight bytes at a time: the high bit of each byte that is not ASCII, or
    // is NUL (the subtraction borrows only from a zero byte on, so the lowest
    // mark is exact).
    for (; i + 8 <= n; i += 8) {
        const quint64 w = qFromLittleEndian<quint64>(s + i);
        const quint64 marks = (w | ((w - 0x0101010101010101ULL) & ~w)) & 0x8080808080808080ULL;
        if (marks != 0)
            return i + qCountTrailingZeroBits(marks) / 8;
    }
    while (i < n && s[i] != 0 && s[i] < 0x80)
        ++i;
    return i;
}

}  // namespace

namespace utf8check {

qint64 scalar(const unsigned char* s, qint64 n) {
    qint64 i = 0;
    while (i < n) {
        i += plainAsciiPrefix(s + i, n - i);
        if (i == n)
            break;
        const unsigned char c = s[i];
        int extra;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0;  // overlong
            else if (c == 0xED)
                hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;  // overlong
            else if (c == 0xF4)
                hi = 0x8F;  // past U+10FFFF
        } else {
            return i;  // NUL, a continuation byte, or a lead byte UTF-8 never uses
        }
        if (i + extra >= n)
            return i;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return i;
        for (int k = 2; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += extra + 1;
    }
    return -1;
}

#ifdef HARVELO_UTF8_BLOCKS
namespace {

// The block check after Keiser and Lemire ("Validating UTF-8 in less than one
// instruction per byte", 2021). Each byte is checked against the one before
// it, sixteen pairs at a time. Every fault a pair of bytes can show has a bit;
// three tables say which of these faults the high nibble of the first byte,
// its low nibble and the high nibble of the second byte each take part in;
// a pair shows a fault when all three of its lookups hold the fault's bit.
constexpr unsigned char kTooShort = 0x01;   // a lead byte, then no continuation byte
constexpr unsigned char kTooLong = 0x02;    // ASCII, then a continuation byte
constexpr unsigned char kOverlong3 = 0x04;  // E0, then 80..9F
constexpr unsigned char kTooLarge = 0x08;   // F4..FF, then 90..BF: past U+10FFFF
constexpr unsigned char kSurrogate = 0x10;  // ED, then A0..BF
constexpr unsigned char kOverlong2 = 0x20;  // C0 or C1, then a continuation byte
// F0, then 80..8F (overlong); or F5..FF, then 80..8F (past U+10FFFF). One bit
// serves both: their first bytes have the same high nibble and their second
// bytes the same range, so its tables let no other pair through.
constexpr unsigned char kOverlong4 = 0x40;
// Two continuation bytes: a fault unless the second is the third or fourth
// byte of a character, which the pair alone cannot tell (blockFaults can).
constexpr unsigned char kTwoContinuations = 0x80;

// Shorter names for the tables' columns.
constexpr unsigned char kAscii = kTooLong;            // a first byte 00..7F
constexpr unsigned char kFollow = kTwoContinuations;  // a first byte 80..BF
constexpr unsigned char kAnyLow = kTooShort | kTooLong | kTwoContinuations;
constexpr unsigned char kLarge = kTooLarge | kOverlong4;  // of F5..FF
constexpr unsigned char kNotNext = kTooShort;             // a second byte that continues nothing
constexpr unsigned char kNext = kTooLong | kTwoContinuations | kOverlong2;  // 80..BF

// clang-format off
// By the high nibble of the first byte: ASCII, a continuation byte, or the
// lead byte of two (C_, D_), three (E_) or four bytes (F_).
alignas(16) constexpr unsigned char kFirstHigh[16] = {
    kAscii, kAscii, kAscii, kAscii, kAscii, kAscii, kAscii, kAscii,
    kFollow, kFollow, kFollow, kFollow,
    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kOverlong4,
};
// By the low nibble of the first byte: which lead bytes the faults of one
// lead byte concern (C0 C1, E0, ED, F0, F4, F5..FF).
alignas(16) constexpr unsigned char kFirstLow[16] = {
    kAnyLow | kOverlong2 | kOverlong3 | kOverlong4, kAnyLow | kOverlong2, kAnyLow, kAnyLow,
    kAnyLow | kTooLarge, kAnyLow | kLarge, kAnyLow | kLarge, kAnyLow | kLarge,
    kAnyLow | kLarge, kAnyLow | kLarge, kAnyLow | kLarge, kAnyLow | kLarge,
    kAnyLow | kLarge, kAnyLow | kLarge | kSurrogate, kAnyLow | kLarge, kAnyLow | kLarge,
};
// By the high nibble of the second byte: no continuation byte, or one of
// 80..8F, 90..9F, A0..BF.
alignas(16) constexpr unsigned char kSecondHigh[16] = {
    kNotNext, kNotNext, kNotNext, kNotNext, kNotNext, kNotNext, kNotNext, kNotNext,
    kNext | kOverlong3 | kOverlong4, kNext | kOverlong3 | kTooLarge,
    kNext | kSurrogate | kTooLarge, kNext | kSurrogate | kTooLarge,
    kNotNext, kNotNext, kNotNext, kNotNext,
};
// clang-format on

HARVELO_SSSE3 inline __m128i lookUp(const unsigned char (&table)[16], __m128i nibbles) {
    return _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(table)), nibbles);
}

HARVELO_SSSE3 inline __m128i highNibbles(__m128i bytes) {
    return _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
}

// Nonzero where one of the first three of `bytes`, the three before some
// place, starts a character that would go on past it: a lead byte of four
// bytes three before, of three or more two before, of any length one before.
HARVELO_SSSE3 inline __m128i unfinished(__m128i bytes) {
    const __m128i leads = _mm_setr_epi8(char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1), -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    return _mm_subs_epu8(bytes, leads);
}

// Nonzero bytes where block `bytes` breaks UTF-8 or holds NUL, given the same
// block moved on by one, two and three bytes (`prev1`, `prev2`, `prev3`: the
// bytes before each). A character the block ends inside is no fault of it.
HARVELO_SSSE3 inline __m128i blockFaults(__m128i bytes, __m128i prev1, __m128i prev2,
                                         __m128i prev3) {
    const __m128i nul = _mm_cmpeq_epi8(bytes, _mm_setzero_si128());
    // ASCII (whole lines of it, or the digits of a few fields) can be wrong
    // only for a character the bytes before it leave unfinished. (Asked of
    // the block directly: through ascii::notAscii() GCC orders the branches
    // of findInvalidInBlocks() otherwise.)
    if (_mm_movemask_epi8(bytes) == 0)
        return _mm_or_si128(nul, unfinished(prev3));
    const __m128i pairs =
        _mm_and_si128(_mm_and_si128(lookUp(kFirstHigh, highNibbles(prev1)),
                                    lookUp(kFirstLow, _mm_and_si128(prev1, _mm_set1_epi8(0x0F)))),
                      lookUp(kSecondHigh, highNibbles(bytes)));
    // A byte is the third or fourth of a character where the byte two before
    // is E0 or more, or the one three before F0 or more (the top bit of the
    // saturated differences): exactly there two continuation bytes are right.
    const __m128i thirdOrFourth =
        _mm_and_si128(_mm_or_si128(_mm_subs_epu8(prev2, _mm_set1_epi8(0xE0 - 0x80)),
                                   _mm_subs_epu8(prev3, _mm_set1_epi8(0xF0 - 0x80))),
                      _mm_set1_epi8(char(kTwoContinuations)));
    return _mm_or_si128(_mm_xor_si128(pairs, thirdOrFourth), nul);
}

HARVELO_SSSE3 inline __m128i load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The faults of the block at `p`, which has three bytes of the text before it.
HARVELO_SSSE3 inline __m128i blockFaultsAt(const unsigned char* p) {
    return blockFaults(load(p), load(p - 1), load(p - 2), load(p - 3));
}

// Inlined where findInvalidInBlocks() calls it, once a line; the tests call it
// through blocks().
HARVELO_SSSE3 inline __attribute__((always_inline)) bool validInBlocks(const unsigned char* s,
                                                                       qint64 n) {
    constexpr qint64 kBlock = 16;
    if (n < kBlock + 3)
        return scalar(s, n) < 0;
    // The first block has nothing before it: zeros, ASCII to the check.
    const __m128i first = load(s);
    __m128i faults = blockFaults(first, _mm_slli_si128(first, 1), _mm_slli_si128(first, 2),
                                 _mm_slli_si128(first, 3));
    qint64 at = kBlock;
    for (; at + kBlock <= n; at += kBlock)
        faults = _mm_or_si128(faults, blockFaultsAt(s + at));
    // The last block ends with the text: the bytes it checks again, with the
    // same bytes before them, give the same answer.
    const unsigned char* last = s + n - kBlock;
    if (at < n)
        faults = _mm_or_si128(faults, blockFaultsAt(last));
    // Nor may the text end inside a character.
    faults = _mm_or_si128(faults, unfinished(_mm_srli_si128(load(last), 13)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(faults, _mm_setzero_si128())) == 0xFFFF;
}

// The same answer as scalar(), which looks for the fault where there is one.
HARVELO_SSSE3 qint64 findInvalidInBlocks(const unsigned char* s, qint64 n) {
    // ASCII before the first other byte needs no more than the quicker look
    // for ASCII: all of a line of it.
    const qint64 ascii = plainAsciiPrefix(s, n);
    if (ascii == n || validInBlocks(s + ascii, n - ascii))
        return -1;
    return scalar(s, n);
}

// Asked once: the processor does not change.
const bool kHasSsse3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));

}  // namespace
#endif

Verdict blocks() {
#ifdef HARVELO_UTF8_BLOCKS
    if (kHasSsse3)
        return validInBlocks;
#endif
    return nullptr;
}

}  // namespace utf8check

qint64 findInvalidUtf8(const unsigned char* s, qint64 n) {
#ifdef HARVELO_UTF8_BLOCKS
    if (utf8check::kHasSsse3)
        return utf8check::findInvalidInBlocks(s, n);
#endif
    return utf8check::scalar(s, n);
}

}  // namespace harvelo
