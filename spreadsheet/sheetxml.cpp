/*
 * Writes worksheet rows and cells as XML text appended to a caller's string. A row is beginRow(),
 * its cells, then endRow(); the caller keeps that order, as nothing here tracks it. Rows and
 * columns come in 0-based and are written as references such as "A1". Texts are stored inline in
 * the cell, escaped through a table fixed at compile time.
 */
#include "spreadsheet/sheetxml.h"

#include <charconv>
#include <cstring>

namespace spreadsheet {

namespace {

void appendInt(std::string& out, int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, size_t(end - digits));
}

void appendReference(std::string& out, int row, int column) {
    char letters[4];
    int count = 0;
    // Letters come out last first, in a base 26 without a zero, hence the n - 1. Column 27 gives n
    // = 28, so 'B', then n = 1, so 'A'; the loop below reverses them to "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters[count++] = char('A' + (n - 1) % 26);
    while (count > 0)
        out.push_back(letters[--count]);
    appendInt(out, row + 1);
}

// Bytes replaced in an inline string: the escaped controls and the three XML
// specials.
struct EscapeTable {
    bool escaped[256] = {};
    constexpr EscapeTable() {
        // Starts at 1 because a NUL ends the text and never reaches the table. Bytes from 0x80 up
        // stay false, so multi-byte UTF-8 is copied unchanged.
        for (int c = 0x01; c < 0x20; ++c)
            escaped[c] = isEscapedControl(char32_t(c));
        escaped[int('&')] = escaped[int('<')] = escaped[int('>')] = true;
    }
};
constexpr EscapeTable kEscapes;

void appendEscaped(std::string& out, unsigned char c) {
    switch (c) {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        default: {
            static const char kHex[] = "0123456789ABCDEF";
            // Only controls below 0x20 get here, so two hex digits are enough: 0x1F becomes
            // "_x001F_".
            const char escape[] = {'_', 'x', '0', '0', kHex[c >> 4], kHex[c & 0xF], '_'};
            out.append(escape, sizeof escape);
        }
    }
}

// What libxlsxwriter's isspace() test on the escaped text's ends can see: the
// other white-space controls are escaped by then.
bool isKeptSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

void beginRow(std::string& out, int row) {
    out.append("<row r=\"");
    appendInt(out, row + 1);
    out.append("\">");
}

void endRow(std::string& out) {
    out.append("</row>");
}

void appendNumberCell(std::string& out, int row, int column, int style, double value) {
    out.append("<c r=\"");
    appendReference(out, row, column);
    if (style != 0) {
        out.append("\" s=\"");
        appendInt(out, style);
    }
    out.append("\"><v>");
    appendNumber(out, value);
    out.append("</v></c>");
}

void appendTextCell(std::string& out, int row, int column, const char* text) {
    const size_t size = std::strlen(text);
    out.append("<c r=\"");
    appendReference(out, row, column);
    // Without xml:space="preserve" a reader may drop white space at the ends of the text.
    if (size > 0 && (isKeptSpace(text[0]) || isKeptSpace(text[size - 1])))
        out.append("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    else
        out.append("\" t=\"inlineStr\"><is><t>");
    // Unsigned, because a byte above 0x7F in a signed char would index the table with a negative
    // number.
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t run = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < size; ++i) {
        if (!kEscapes.escaped[s[i]])
            continue;
        // Copies the plain bytes since the last escape in one go: "a<b" appends "a", then "&lt;",
        // and the final append after the loop adds "b".
        out.append(text + run, i - run);
        appendEscaped(out, s[i]);
        run = i + 1;
    }
    out.append(text + run, size - run);
    out.append("</t></is></c>");
}

// The value must be finite: "inf" and "nan" have no 'e' for the search below to find. Zero comes
// through as "0e+00" and is written "0".
void appendNumber(std::string& out, double value) {
    // The shortest digits that read back as the same double, in scientific
    // form ("-1.2345e+03"), laid out again the way %G would.
    char sci[32];
    const char* end =
        std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* p = sci;
    if (*p == '-')
        out.push_back(*p++);
    const char* e = static_cast<const char*>(std::memchr(p, 'e', size_t(end - p)));
    char digits[24];
    int count = 0;
    for (const char* d = p; d < e; ++d) {
        if (*d != '.')
            digits[count++] = *d;
    }
    int exponent = 0;
    // from_chars() accepts a minus sign but no plus, so only a plus is skipped.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);

    // These are the limits %G uses at 16 digits of precision: 1e16 becomes "1E+16" and 0.000015
    // becomes "1.5E-05", with at least two exponent digits.
    if (exponent < -4 || exponent >= 16) {
        out.push_back(digits[0]);
        if (count > 1) {
            out.push_back('.');
            out.append(digits + 1, size_t(count - 1));
        }
        out.push_back('E');
        out.push_back(exponent < 0 ? '-' : '+');
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            out.push_back('0');
        appendInt(out, magnitude);
    } else if (exponent < 0) {
        // 0.00012 has digits "12" and exponent -4, so three zeros follow the point.
        out.append("0.");
        out.append(size_t(-exponent - 1), '0');
        out.append(digits, size_t(count));
    } else if (count <= exponent + 1) {
        // A whole number: 1200 has digits "12" and exponent 3, so two zeros are added.
        out.append(digits, size_t(count));
        out.append(size_t(exponent + 1 - count), '0');
    } else {
        // The point falls inside the digits: 123.45 has exponent 2, so three digits come before
        // it.
        out.append(digits, size_t(exponent + 1));
        out.push_back('.');
        out.append(digits + exponent + 1, size_t(count - exponent - 1));
    }
}

}  // namespace spreadsheet
