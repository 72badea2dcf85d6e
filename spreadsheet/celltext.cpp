/*
 * Turns one cell's UTF-16 text into UTF-8 at the end of a caller's buffer, checking, escaping and
 * counting in a single pass. Two limits apply: the UTF-16 length before the pass and the escaped
 * length after it. Bytes are appended before the text is known to be storable, so each refusal
 * inside or after the pass cuts the buffer back to where it started.
 */
#include "spreadsheet/celltext.h"

#include "spreadsheet/sheetxml.h"

namespace spreadsheet {

namespace {

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Characters written as an "_xHHHH_" escape: ours (NUL, U+FFFE, U+FFFF) and
// the sheet writer's.
bool becomesEscape(char16_t c) {
    return isEscapedControl(c) || c >= 0xFFFE;
}

// Whether text[at] starts "_xHHHH_", or "_xHHHH" before a character whose
// escape supplies the closing "_". An 'X' counts too, since escaping one
// needlessly is harmless while missing one would lose a character.
bool startsEscapeLookalike(QStringView text, qsizetype at) {
    // All seven units must exist, which also keeps the reads up to c[6] in range. c[0] is not
    // tested: the caller has already seen the "_".
    if (at + 7 > text.size())
        return false;
    const QChar* c = text.data() + at;
    return (c[1] == u'x' || c[1] == u'X') && isHexDigit(c[2].unicode()) &&
           isHexDigit(c[3].unicode()) && isHexDigit(c[4].unicode()) && isHexDigit(c[5].unicode()) &&
           (c[6] == u'_' || becomesEscape(c[6].unicode()));
}

void appendEscape(std::string& out, char16_t code) {
    static const char kHex[] = "0123456789ABCDEF";
    // Seven characters without a terminating NUL, so sizeof is exactly the length to append.
    const char escape[] = {'_',
                           'x',
                           kHex[(code >> 12) & 0xF],
                           kHex[(code >> 8) & 0xF],
                           kHex[(code >> 4) & 0xF],
                           kHex[code & 0xF],
                           '_'};
    out.append(escape, sizeof escape);
}

}  // namespace

QString appendCellText(QStringView text, std::string& out) {
    const qsizetype size = text.size();
    if (size > kMaxCellLength) {
        return QStringLiteral("the text has %1 characters; a cell holds at most %2")
            .arg(size)
            .arg(kMaxCellLength);
    }
    const size_t start = out.size();
    // Unescaped text needs at most three bytes per unit (a surrogate pair takes four for two
    // units), plus the final NUL. Escapes take seven, so the buffer may still grow.
    out.reserve(start + size_t(size) * 3 + 1);
    // The stored text is held to 32,767 code points counted after our escapes
    // but before the writer's, the limit libxlsxwriter's string call applies.
    qsizetype written = 0;
    const QChar* chars = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        // Counts one per code point: a surrogate pair passes here once, because its second half is
        // skipped below. An escape adds 6 more for its seven characters, so "_x0041_" alone counts
        // 13.
        ++written;
        if (c < 0x80) {
            if (c == 0) {
                appendEscape(out, c);
                written += 6;
            } else if (c == u'_' && startsEscapeLookalike(text, i)) {
                appendEscape(out, u'_');  // "_x005F_" stands for the "_" alone
                written += 6;
            } else {
                out.push_back(char(c));
            }
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A low half that comes first, or a high half at the end or before anything but a low
            // half, is unpaired.
            const bool paired = c <= 0xDBFF && i + 1 < size && chars[i + 1].unicode() >= 0xDC00 &&
                                chars[i + 1].unicode() <= 0xDFFF;
            if (!paired) {
                out.resize(start);
                return QStringLiteral(
                           "the text holds an unpaired UTF-16 surrogate (U+%1) at character "
                           "%2, which a workbook cannot store")
                    .arg(uint(c), 4, 16, QLatin1Char('0'))
                    .arg(i + 1);
            }
            // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            const char32_t code =
                0x10000 + ((char32_t(c) - 0xD800) << 10) + (chars[i + 1].unicode() - 0xDC00);
            ++i;
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (c >= 0xFFFE) {
            appendEscape(out, c);
            written += 6;
        } else {
            // Surrogates, U+FFFE and U+FFFF were taken by the branches above, so only characters
            // with a valid three-byte form get here.
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    // Escapes can push a text that passed the first check over the limit: 5,000 NULs count as
    // 35,000.
    if (written > kMaxCellLength) {
        out.resize(start);
        return QStringLiteral(
                   "the text has %1 characters once its \"_xHHHH_\"-like sequences and "
                   "U+0000, U+FFFE or U+FFFF are escaped; a cell holds at most %2")
            .arg(written)
            .arg(kMaxCellLength);
    }
    // The only NUL byte this call adds, since a NUL in the text was written as "_x0000_"; a reader
    // can therefore stop at the first one.
    out.push_back('\0');
    return QString();
}

}  // namespace spreadsheet
