// The sheet XML our writer produces for any cell. The first byte chooses:
// even, the next 8 bytes are a double for appendNumber(), which must read back
// as the same double; odd, the rest is a text (UTF-16 units) stored as a cell
// would be, whose XML must be well-formed character data that a reader
// unescapes, "_xHHHH_" included, to exactly the text it came from.
#include "fuzz/fuzzcheck.h"
#include "xlsx/sheetrules.h"
#include "xlsx/sheetxml.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void checkNumber(const uint8_t* data, size_t size) {
    double value;
    if (size < sizeof value)
        return;
    std::memcpy(&value, data, sizeof value);
    if (!std::isfinite(value))
        return;
    std::string out;
    harvelo::xlsx::appendNumber(out, value);
    for (char c : out)
        FUZZ_CHECK((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E');
    char* end = nullptr;
    const double back = std::strtod(out.c_str(), &end);
    FUZZ_CHECK(end == out.c_str() + out.size());
    FUZZ_CHECK(back == value && std::signbit(back) == std::signbit(value));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// What a reader makes of the XML character data: entities, then "_xHHHH_".
QString readBack(const std::string& data) {
    std::string text;
    for (size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        FUZZ_CHECK(c != '<' && c != '>');
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n');
        if (c != '&') {
            text.push_back(c);
            continue;
        }
        const size_t semicolon = data.find(';', i);
        FUZZ_CHECK(semicolon != std::string::npos);
        const std::string entity = data.substr(i, semicolon + 1 - i);
        FUZZ_CHECK(entity == "&amp;" || entity == "&lt;" || entity == "&gt;");
        text.push_back(entity == "&amp;" ? '&' : entity == "&lt;" ? '<' : '>');
        i = semicolon;
    }
    // fromUtf8() drops a leading U+FEFF, which a cell keeps; shield it.
    text.insert(text.begin(), ' ');
    const QString decoded = QString::fromUtf8(text.data(), int(text.size())).mid(1);
    QString out;
    for (int i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == u'_' && i + 6 < decoded.size() && decoded[i + 1] == u'x' &&
            decoded[i + 6] == u'_') {
            int code = 0;
            bool hex = true;
            for (int k = 2; k < 6; ++k) {
                const int digit = hexValue(char(decoded[i + k].unicode()));
                hex = hex && decoded[i + k].unicode() < 0x80 && digit >= 0;
                code = code * 16 + digit;
            }
            if (hex) {
                out.append(QChar(char16_t(code)));
                i += 6;
                continue;
            }
        }
        out.append(decoded[i]);
    }
    return out;
}

void checkText(const uint8_t* data, size_t size) {
    const QString text(reinterpret_cast<const QChar*>(data), int(size / 2));
    if (!harvelo::xlsx::checkCellText(text).ok() || text.isEmpty())
        return;  // refused texts never reach the sheet; empty ones leave the cell empty
    std::string xml;
    harvelo::xlsx::appendTextCell(xml, 1, 0, text);
    const std::string open = "<c r=\"A2\" t=\"inlineStr\"><is><t";
    const std::string close = "</t></is></c>";
    FUZZ_CHECK(xml.compare(0, open.size(), open) == 0);
    FUZZ_CHECK(xml.size() >= open.size() + close.size() + 1);
    FUZZ_CHECK(xml.compare(xml.size() - close.size(), close.size(), close) == 0);
    const size_t start = xml.find('>', open.size()) + 1;
    const std::string attributes = xml.substr(open.size(), start - 1 - open.size());
    const std::string content = xml.substr(start, xml.size() - close.size() - start);
    FUZZ_CHECK(attributes.empty() || attributes == " xml:space=\"preserve\"");
    // Without the marker a reader would drop white space at the ends.
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; };
    if (isSpace(text.front()) || isSpace(text.back()))
        FUZZ_CHECK(!attributes.empty());
    FUZZ_CHECK(readBack(content) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        checkNumber(data + 1, size - 1);
    else
        checkText(data + 1, size - 1);
    return 0;
}
