#include "xlsx/sheetrules.h"

#include "common/messages.h"
#include "common/utf8.h"

using harvelo::Messages;

namespace xlsx {

namespace {

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Characters written as "_xHHHH_": the C0 controls but tab and line feed, and
// the two non-characters XML forbids.
bool becomesEscape(char16_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\n') || c >= 0xFFFE;
}

// Whether text[at] starts "_xHHHH_", or "_xHHHH" before a character whose
// escape supplies the closing "_". An 'X' counts too: escaping one needlessly
// is harmless, while missing one would lose a character.
bool startsEscapeLookalike(QStringView text, qsizetype at) {
    if (at + 7 > text.size())
        return false;
    const QChar* c = text.data() + at;
    return (c[1] == u'x' || c[1] == u'X') && isHexDigit(c[2].unicode()) &&
           isHexDigit(c[3].unicode()) && isHexDigit(c[4].unicode()) && isHexDigit(c[5].unicode()) &&
           (c[6] == u'_' || becomesEscape(c[6].unicode()));
}

void appendEscape(std::string& out, char16_t code) {
    static const char kHex[] = "0123456789ABCDEF";
    const char escape[] = {'_',
                           'x',
                           kHex[(code >> 12) & 0xF],
                           kHex[(code >> 8) & 0xF],
                           kHex[(code >> 4) & 0xF],
                           kHex[code & 0xF],
                           '_'};
    out.append(escape, sizeof escape);
}

// White space a reader keeps only with xml:space="preserve"; the other
// white-space controls are escaped.
bool isKeptSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

}  // namespace

Status cellTextProblem(QStringView text) {
    const qsizetype size = text.size();
    if (size > kMaxCellLength) {
        return Status::failure(ErrorKind::TooBigForSheet,
                               Messages::tr("the text has %1 characters; a cell holds at most %2")
                                   .arg(size)
                                   .arg(kMaxCellLength));
    }
    const char16_t* chars = text.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (c < 0xD800 || c > 0xDFFF)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1])) {
            ++i;
            continue;
        }
        return Status::failure(ErrorKind::NotText,
                               Messages::tr("the text holds an unpaired UTF-16 surrogate (U+%1) "
                                            "at character %2, which a workbook cannot store")
                                   .arg(uint(c), 4, 16, QLatin1Char('0'))
                                   .arg(i + 1));
    }
    return Status();
}

void appendCellXml(QStringView text, std::string& out) {
    const qsizetype size = text.size();
    const char16_t* chars = text.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != u'&' && c != u'<' && c != u'>' && c != u'_') {
                out.push_back(char(c));
            } else if (c == u'&') {
                out.append("&amp;");
            } else if (c == u'<') {
                out.append("&lt;");
            } else if (c == u'>') {
                out.append("&gt;");
            } else if (c == u'_') {
                if (startsEscapeLookalike(text, i))
                    appendEscape(out, u'_');
                else
                    out.push_back('_');
            } else if (becomesEscape(c)) {
                appendEscape(out, c);
            } else {
                out.push_back(char(c));  // tab, line feed
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < size) {
            // checkCellText() has paired every surrogate.
            harvelo::appendUtf8(out, QChar::surrogateToUcs4(c, chars[i + 1]));
            ++i;
        } else if (c >= 0xFFFE) {
            appendEscape(out, c);
        } else {
            harvelo::appendUtf8(out, c);
        }
    }
}

bool needsPreservedSpace(QStringView text) {
    if (text.isEmpty())
        return false;
    return isKeptSpace(text.front().unicode()) || isKeptSpace(text.back().unicode());
}

}  // namespace xlsx
