#include "xlsx/sheetrules.h"

#include "common/messages.h"

#include <array>
#include <cstring>

namespace harvelo::xlsx {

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
    // The pattern spans seven units, the last being the closing one. A text that ends in "_x0041"
    // has no seventh and needs no escape, since no character of it follows to supply the "_".
    if (at + 7 > text.size())
        return false;
    const QChar* c = text.data() + at;
    // c[6] may be a carriage return: "_x0041" before it would come out as "_x0041_x000D_", and a
    // reader would take "_x0041_" for "A".
    return (c[1] == u'x' || c[1] == u'X') && isHexDigit(c[2].unicode()) &&
           isHexDigit(c[3].unicode()) && isHexDigit(c[4].unicode()) && isHexDigit(c[5].unicode()) &&
           (c[6] == u'_' || becomesEscape(c[6].unicode()));
}

char* writeEscape(char* out, char16_t code) {
    static const char kHex[] = "0123456789ABCDEF";
    out[0] = '_';
    out[1] = 'x';
    out[2] = kHex[(code >> 12) & 0xF];
    out[3] = kHex[(code >> 8) & 0xF];
    out[4] = kHex[(code >> 4) & 0xF];
    out[5] = kHex[code & 0xF];
    out[6] = '_';
    return out + 7;
}

// The ASCII characters written as they are: the printable ones but those
// that become entities and the underscore, which may start a lookalike.
constexpr bool isPlain(char16_t c) {
    return c >= 0x20 && c < 0x80 && c != u'&' && c != u'<' && c != u'>' && c != u'_';
}
constexpr std::array<bool, 128> kPlain = [] {
    std::array<bool, 128> plain{};
    for (char16_t c = 0; c < 128; ++c)
        plain[c] = isPlain(c);
    return plain;
}();

char* writeUtf8(char* out, char32_t cp) {
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return out + 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return out + 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return out + 4;
}

#ifdef __SSE2__
// How many of the eight units at `chars` are plain ASCII from the first on;
// their bytes (and those of the rest, to be written over) are stored at `out`.
inline int plainRun(const char16_t* chars, char* out) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
    // Signed compares: units from 0x8000 up are negative, below 0x20.
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16(0x1F)),
                                            _mm_cmplt_epi16(units, _mm_set1_epi16(0x80)));
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('&')),
                                                      _mm_cmpeq_epi16(units, _mm_set1_epi16('<'))),
                                         _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('>')),
                                                      _mm_cmpeq_epi16(units, _mm_set1_epi16('_'))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
    const unsigned plain = unsigned(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
    return plain == 0xFFFF ? 8 : __builtin_ctz(~plain) / 2;
}
#endif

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
    const size_t at = out.size();
    out.resize(at + kMaxXmlBytesPerUnit * size_t(text.size()));
    out.resize(size_t(writeCellXml(text, &out[at]) - out.data()));
}

char* writeCellXml(QStringView text, char* out) {
    const qsizetype size = text.size();
    const char16_t* chars = text.utf16();
    qsizetype i = 0;
    while (i < size) {
#ifdef __SSE2__
        // Most texts are runs of plain ASCII: eight units at a time. The
        // eight bytes stored fit in the room of the units left.
        if (size - i >= 8) {
            const int plain = plainRun(chars + i, out);
            out += plain;
            i += plain;
            if (plain == 8)
                continue;
        }
#endif
        const char16_t c = chars[i];
        if (c < 0x80) {
            if (kPlain[c]) {
                *out++ = char(c);
            } else if (c == u'&') {
                std::memcpy(out, "&amp;", 5);
                out += 5;
            } else if (c == u'<') {
                std::memcpy(out, "&lt;", 4);
                out += 4;
            } else if (c == u'>') {
                std::memcpy(out, "&gt;", 4);
                out += 4;
            } else if (c == u'_') {
                if (startsEscapeLookalike(text, i))
                    out = writeEscape(out, u'_');
                else
                    *out++ = '_';
            } else if (becomesEscape(c)) {
                out = writeEscape(out, c);
            } else {
                *out++ = char(c);  // tab, line feed
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < size) {
            // checkCellText() has paired every surrogate.
            out = writeUtf8(out, QChar::surrogateToUcs4(c, chars[i + 1]));
            ++i;
        } else if (c >= 0xFFFE) {
            out = writeEscape(out, c);
        } else {
            out = writeUtf8(out, c);
        }
        ++i;
    }
    return out;
}

bool needsPreservedSpace(QStringView text) {
    if (text.isEmpty())
        return false;
    return isKeptSpace(text.front().unicode()) || isKeptSpace(text.back().unicode());
}

}  // namespace harvelo::xlsx
