#include "core/encodingguess.h"

#include "core/codepages.h"

namespace harvelo {

namespace {

// Whether `bytes` read as UTF-16 of that byte order is text: whole
// characters (a last unit may be half of a pair the head cut), no NUL and no
// control character but a tab or a line end. Counts the units whose high
// byte is zero, as ASCII's are.
bool readsAsUtf16(const QByteArray& bytes, bool bigEndian, int* asciiUnits) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int units = bytes.size() / 2;
    *asciiUnits = 0;
    for (int i = 0; i < units; ++i) {
        const char16_t u = bigEndian ? char16_t(s[2 * i] << 8 | s[2 * i + 1])
                                     : char16_t(s[2 * i + 1] << 8 | s[2 * i]);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 == units)
                break;
            const char16_t next = bigEndian ? char16_t(s[2 * i + 2] << 8 | s[2 * i + 3])
                                            : char16_t(s[2 * i + 3] << 8 | s[2 * i + 2]);
            if (next < 0xDC00 || next > 0xDFFF)
                return false;
            ++i;
            continue;
        }
        if ((u >= 0xDC00 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF)
            return false;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            return false;
        if (u < 0x80)
            ++*asciiUnits;
    }
    return units > 0;
}

std::optional<TextEncoding> likelyUtf16(const QByteArray& head) {
    if (!head.contains('\0'))
        return std::nullopt;
    int little = 0;
    int big = 0;
    const bool asLittle = readsAsUtf16(head, false, &little);
    const bool asBig = readsAsUtf16(head, true, &big);
    // The texts converted here are mostly ASCII (digits, separators, line
    // ends, Latin letters), so at least half the units are; a stray NUL in
    // ASCII text reads as units of two letters instead.
    const int half = (head.size() / 2 + 1) / 2;
    if (asLittle && little >= half && (!asBig || little >= big))
        return TextEncoding::Utf16LittleEndian;
    if (asBig && big >= half)
        return TextEncoding::Utf16BigEndian;
    return std::nullopt;
}

bool isVowel(char16_t c) {
    switch (QChar(c).toLower().unicode()) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case 'y':
        case 0x00E2:
        case 0x00EA:
        case 0x00F4:  // â ê ô
        case 0x0103:
        case 0x01A1:
        case 0x01B0:  // ă ơ ư
            return true;
        default:
            return false;
    }
}

bool isToneMark(char16_t c) {
    return c == 0x0300 || c == 0x0301 || c == 0x0303 || c == 0x0309 || c == 0x0323;
}

bool isVietnameseLetter(char16_t c) {
    switch (QChar(c).toLower().unicode()) {
        case 0x0103:
        case 0x0111:
        case 0x01A1:
        case 0x01B0:  // ă đ ơ ư
            return true;
        default:
            return false;
    }
}

bool readsAsVietnamese(const QByteArray& bytes) {
    int beyondAscii = 0;
    int vietnamese = 0;
    bool toneAfterVowel = false;
    char16_t previous = 0;
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        const char16_t c = codePageCharacter(byte, CodePage::Windows1258);
        if (byte == 0 || c == 0)
            return false;
        if (byte >= 0x80) {
            ++beyondAscii;
            const bool tone = isToneMark(c) && isVowel(previous);
            toneAfterVowel = toneAfterVowel || tone;
            if (tone || isVietnameseLetter(c))
                ++vietnamese;
        }
        previous = c;
    }
    return toneAfterVowel && vietnamese * 2 >= beyondAscii;
}

}  // namespace

std::optional<TextEncoding> likelyEncodingOf(const QByteArray& head, const QByteArray& piece) {
    if (std::optional<TextEncoding> utf16 = likelyUtf16(head))
        return utf16;
    if (readsAsVietnamese(piece))
        return TextEncoding::Windows1258;
    return std::nullopt;
}

}  // namespace harvelo
