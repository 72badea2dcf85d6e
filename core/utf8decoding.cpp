#include "core/utf8decoding.h"

#include "common/qtinternals.h"
#include "core/asciiscan.h"

#include <QtEndian>

#include <algorithm>

namespace harvelo {

namespace {

#ifdef __SSE2__
// Writes the sixteen bytes of `bytes` to d[0..15], a unit each (interleaved
// with zero bytes): right for those that are ASCII.
inline void widenBlock(__m128i bytes, char16_t* d) {
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(bytes, zero));
}
#endif

// Copies the ASCII bytes at the start of [s, s + n) to `d`, a unit each, and
// returns how many there are. The units after them, up to d[n - 1], may be
// written too: the caller writes over them.
qint64 widenAscii(const unsigned char* s, qint64 n, char16_t* d) {
    qint64 i = 0;
#ifdef __SSE2__
    // Blocks of sixteen, eight and four bytes, each widened (interleaved with
    // zero bytes) before its top bits are looked at.
    if (ascii::scanBlocks<ascii::notAscii>(
            s, n, i, [d](__m128i bytes, qint64 at) { widenBlock(bytes, d + at); }))
        return i;
    const __m128i zero = _mm_setzero_si128();
    if (i + 8 <= n) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(bytes, zero));
        if (const uint high = ascii::notAscii(bytes))
            return i + qCountTrailingZeroBits(high);
        i += 8;
    }
    // Then four bytes at a time; fewer than four left after at least four,
    // as the block of four that ends at the end (whose bytes before `i` are
    // ASCII, written again unchanged).
    while (i < n && (i + 4 <= n || i >= 4)) {
        const qint64 at = std::min(i, n - 4);
        const __m128i bytes = _mm_cvtsi32_si128(qFromUnaligned<int>(s + at));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + at), _mm_unpacklo_epi8(bytes, zero));
        if (const uint high = ascii::notAscii(bytes))
            return at + qCountTrailingZeroBits(high);
        i = at + 4;
    }
#endif
    for (; i < n && s[i] < 0x80; ++i)
        d[i] = s[i];
    return i;
}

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
        widenBlock(bytes16, d);
        d[n] = 0;
        const uint high = ascii::notAscii(bytes16) & ((1u << n) - 1);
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

}  // namespace harvelo
