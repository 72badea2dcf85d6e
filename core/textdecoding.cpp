#include "textdecoding.h"

#include "common/messages.h"
#include "common/qtinternals.h"
#include "common/utf8.h"
#include "utf8check.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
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
    // Sixteen bytes at a time: a byte's top bit marks it as not ASCII, and
    // comparing with zero sets every bit of a NUL.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const int marks = _mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, zero)));
        if (marks != 0)
            return i + qCountTrailingZeroBits(uint(marks));
    }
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
    // only for a character the bytes before it leave unfinished.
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

namespace {

// Bytes in the character that lead byte `c` of valid UTF-8 starts.
int sequenceLength(unsigned char c) {
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

}  // namespace

qint64 wholeUtf8Prefix(const char* s, qint64 n) {
    // Step back over at most three continuation bytes to the lead byte.
    qint64 lead = n;
    while (lead > 0 && n - lead < 4 && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return n;
    const qint64 length = sequenceLength(static_cast<unsigned char>(s[lead - 1]));
    return n - (lead - 1) < length ? lead - 1 : n;
}

qint64 utf16Length(const char* s, qint64 n) {
    qint64 units = 0;
    for (qint64 i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80)
            units += sequenceLength(c) == 4 ? 2 : 1;
    }
    return units;
}

namespace {

// Copies the ASCII bytes at the start of [s, s + n) to `d`, a unit each, and
// returns how many there are. The units after them, up to d[n - 1], may be
// written too: the caller writes over them.
qint64 widenAscii(const unsigned char* s, qint64 n, char16_t* d) {
    qint64 i = 0;
#ifdef __SSE2__
    // Blocks of sixteen, eight and four bytes, each widened (interleaved with
    // zero bytes) before its top bits are looked at.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(bytes, zero));
        if (const int high = _mm_movemask_epi8(bytes))
            return i + qCountTrailingZeroBits(uint(high));
    }
    if (i + 8 <= n) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(bytes, zero));
        if (const int high = _mm_movemask_epi8(bytes))
            return i + qCountTrailingZeroBits(uint(high));
        i += 8;
    }
    // Then four bytes at a time; fewer than four left after at least four,
    // as the block of four that ends at the end (whose bytes before `i` are
    // ASCII, written again unchanged).
    while (i < n && (i + 4 <= n || i >= 4)) {
        const qint64 at = std::min(i, n - 4);
        const __m128i bytes = _mm_cvtsi32_si128(qFromUnaligned<int>(s + at));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + at), _mm_unpacklo_epi8(bytes, zero));
        if (const int high = _mm_movemask_epi8(bytes))
            return at + qCountTrailingZeroBits(uint(high));
        i = at + 4;
    }
#endif
    for (; i < n && s[i] < 0x80; ++i)
        d[i] = s[i];
    return i;
}

}  // namespace

namespace {

// Decodes valid UTF-8 [s, s + n) into `d`, the units of `out` (room for n),
// whose first `ascii` units already hold the ASCII bytes the text starts
// with; and cuts `out` to the units written.
void decodeRest(QString& out, char16_t* d, const unsigned char* s, qint64 n, qint64 ascii) {
    qint64 i = ascii;
    qint64 units = ascii;
    while (i != n) {
        // One character of two, three or four bytes, all there: the text is valid.
        const char32_t c = s[i];
        if (c < 0xE0) {
            d[units++] = char16_t((c & 0x1F) << 6 | (s[i + 1] & 0x3F));
            i += 2;
        } else if (c < 0xF0) {
            d[units++] = char16_t((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
            i += 3;
        } else {
            const char32_t code = ((c & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 |
                                   (s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F)) -
                                  0x10000;
            d[units++] = char16_t(0xD800 + (code >> 10));
            d[units++] = char16_t(0xDC00 + (code & 0x3FF));
            i += 4;
        }
        // The ASCII after it: a block at a time when the text goes on for a
        // block, else a byte at a time (between the letters of a word the
        // runs are short).
        if (n - i >= 16) {
            const qint64 run = widenAscii(s + i, n - i, d + units);
            i += run;
            units += run;
        } else {
            for (; i != n && s[i] < 0x80; ++i)
                d[units++] = s[i];
        }
    }
    if (units != n)
        setLength(out, int(units), int(units));  // shorter, so in place
}

}  // namespace

void decodeUtf8Into(QString& out, const char* bytes, qint64 n) {
    decodeUtf8Into(out, bytes, n, n);
}

void decodeUtf8Into(QString& out, const char* bytes, qint64 n, qint64 readable) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
#ifdef __SSE2__
    // A text of at most sixteen bytes, with sixteen to read: one block,
    // widened whole into a buffer kept with room for sixteen units (the units
    // past the text are not part of it). Most fields are such, and ASCII.
    if (n <= 16 && readable >= 16) {
        char16_t* d = setLength(out, int(n), 16);
        const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(bytes16, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(bytes16, zero));
        d[n] = 0;
        const uint high = uint(_mm_movemask_epi8(bytes16)) & ((1u << n) - 1);
        if (high != 0)
            decodeRest(out, d, s, n, qCountTrailingZeroBits(high));
        return;
    }
#endif
    // UTF-16 never needs more units than UTF-8 has bytes: the text is decoded
    // into room for that many and cut to its length once, at the end.
    char16_t* d = setLength(out, int(n), int(n));
    decodeRest(out, d, s, n, widenAscii(s, n, d));
}

namespace {

// UTF-32 LE first: its mark begins with the UTF-16 LE one.
constexpr ByteOrderMark kByteOrderMarks[] = {
    {"\xFF\xFE\x00\x00", 4, 4, false, "UTF-32LE"}, {"\x00\x00\xFE\xFF", 4, 4, true, "UTF-32BE"},
    {"\xFF\xFE", 2, 2, false, "UTF-16LE"},         {"\xFE\xFF", 2, 2, true, "UTF-16BE"},
    {"\xEF\xBB\xBF", 3, 1, false, "UTF-8"},
};

char32_t unitAt(const unsigned char* s, int unitSize, bool bigEndian) {
    char32_t v = 0;
    for (int k = 0; k < unitSize; ++k) {
        const int shift = bigEndian ? 8 * (unitSize - 1 - k) : 8 * k;
        v |= char32_t(s[k]) << shift;
    }
    return v;
}

}  // namespace

const ByteOrderMark* byteOrderMarkOf(const QByteArray& bytes) {
    for (const ByteOrderMark& mark : kByteOrderMarks) {
        if (bytes.size() >= mark.size &&
            std::memcmp(bytes.constData(), mark.bytes, size_t(mark.size)) == 0)
            return &mark;
    }
    return nullptr;
}

Result<QByteArray> wideToUtf8(const char* bytes, qint64 n, int unitSize, bool bigEndian,
                              const char* encoding, qint64 firstLine) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    QByteArray out;
    out.reserve(int(n));
    qint64 line = firstLine;
    auto invalid = [&](const char* what) {
        return Error(ErrorKind::InvalidWideText,
                     Messages::tr("the text is not valid %1 (%2)")
                         .arg(QString::fromLatin1(encoding), Messages::tr(what)),
                     line);
    };
    for (qint64 i = 0; i < n; i += unitSize) {
        if (i + unitSize > n)
            return invalid(
                QT_TRANSLATE_NOOP("Messages", "the file ends in the middle of a character"));
        char32_t cp = unitAt(s + i, unitSize, bigEndian);
        if (unitSize == 2 && cp >= 0xD800 && cp <= 0xDBFF) {
            const char32_t low = i + 4 <= n ? unitAt(s + i + 2, 2, bigEndian) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return invalid(QT_TRANSLATE_NOOP("Messages", "a surrogate without its pair"));
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            return invalid(QT_TRANSLATE_NOOP("Messages", "a character outside Unicode"));
        }
        if (cp == 0)
            return nulCharacterError(line);
        if (cp == '\n')
            ++line;
        appendUtf8(out, cp);
    }
    return out;
}

qint64 endOfLastLine(const char* s, qint64 n, qint64 from, int unitSize, bool bigEndian) {
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    from -= from % unitSize;
    for (qint64 at = n - n % unitSize - unitSize; at >= from; at -= unitSize) {
        if (u[at + (bigEndian ? unitSize - 1 : 0)] == '\n' &&
            unitAt(u + at, unitSize, bigEndian) == '\n')
            return at + unitSize;
    }
    return 0;
}

}  // namespace harvelo
