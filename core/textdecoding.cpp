#include "textdecoding.h"

#include "common/messages.h"
#include "common/utf8.h"

#include <QtEndian>

#include <cstring>

namespace harvelo {

qint64 findInvalidUtf8(const unsigned char* s, qint64 n) {
    qint64 i = 0;
    while (i < n) {
        // Plain ASCII without NUL, eight bytes at a time; a word that holds
        // another byte is stepped over up to that byte.
        if (i + 8 <= n) {
            const quint64 w = qFromLittleEndian<quint64>(s + i);
            // The high bit of each byte that is not ASCII, or is NUL (the
            // subtraction borrows only from a zero byte on, so the lowest
            // mark is exact).
            const quint64 marks = (w | ((w - 0x0101010101010101ULL) & ~w)) & 0x8080808080808080ULL;
            if (marks == 0) {
                i += 8;
                continue;
            }
            i += qCountTrailingZeroBits(marks) / 8;
        }
        const unsigned char c = s[i];
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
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
            return i;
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

void decodeUtf8Into(QString& out, const char* bytes, qint64 n) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    // UTF-16 never needs more units than UTF-8 has bytes; plain ASCII, most
    // fields, needs as many.
    if (out.size() != n)
        out.resize(int(n));
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    qint64 i = 0;
    while (i < n && s[i] < 0x80) {
        d[i] = s[i];
        ++i;
    }
    if (i == n)
        return;
    qint64 units = i;
    while (i < n) {
        char32_t c = s[i];
        if (c < 0x80) {
            d[units++] = char16_t(c);
            ++i;
            continue;
        }
        const int extra = sequenceLength(s[i]) - 1;
        c &= 0x3F >> extra;
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | (s[i + k] & 0x3F);
        i += extra + 1;
        if (c >= 0x10000) {
            d[units++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
            d[units++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            d[units++] = char16_t(c);
        }
    }
    out.truncate(int(units));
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
