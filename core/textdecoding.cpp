#include "textdecoding.h"

#include "common/messages.h"
#include "common/utf8.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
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

qint64 findInvalidUtf8(const unsigned char* s, qint64 n) {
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

// Gives `text` the length `size` (UTF-16 units) in a buffer with room for
// `room` units (at least `size`), and returns its units to write. A string
// that owns a buffer with the room (and a unit for the terminating NUL) is
// changed in place, the very steps QString::resize() takes then, without its
// call: a string reused for a field nearly always has the room. (A buffer
// from QString::fromRawData() is not owned and has no room, its `alloc` being
// 0: it is copied, by reserve() and data().)
inline char16_t* setLength(QString& text, int size, int room) {
    QString::DataPtr& d = text.data_ptr();
    if (Q_UNLIKELY(d->ref.isShared() || uint(room) + 1u > d->alloc)) {
        text.reserve(room);
        text.resize(size);
        return reinterpret_cast<char16_t*>(text.data());
    }
    d->size = size;
    d->data()[size] = 0;
    return reinterpret_cast<char16_t*>(d->data());
}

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
