/*
 * Recognises a source's byte-order mark and re-encodes UTF-16 or UTF-32 as UTF-8. Converting and
 * searching for line feeds both assemble each unit byte by byte, so the input needs no alignment.
 * Conversion stops at the first invalid character and reports the line reached so far.
 */
#include "core/widetext.h"

#include "common/messages.h"
#include "common/utf8.h"

#include <cstring>

namespace harvelo {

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
            // A high surrogate without two more bytes gets 0 as its partner, which fails the range
            // test instead of reading past the end.
            const char32_t low = i + 4 <= n ? unitAt(s + i + 2, 2, bigEndian) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return invalid(QT_TRANSLATE_NOOP("Messages", "a surrogate without its pair"));
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step below skips the
            // low half.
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
    // Rounds down to a unit's start, since a unit begun before `from` may end after it. The scan
    // likewise starts at the last whole unit: 7 bytes of UTF-16 start it at 4.
    from -= from % unitSize;
    for (qint64 at = n - n % unitSize - unitSize; at >= from; at -= unitSize) {
        // The low byte alone rules out most units cheaply, but U+010A shares it, so the whole unit
        // is compared too.
        if (u[at + (bigEndian ? unitSize - 1 : 0)] == '\n' &&
            unitAt(u + at, unitSize, bigEndian) == '\n')
            return at + unitSize;
    }
    return 0;
}

}  // namespace harvelo
