#include "xlsx/sheetxml.h"

#include "xlsx/sheetrules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace harvelo::xlsx {

namespace {

void appendInt(std::string& out, qint64 value) {
    // The longest qint64, "-9223372036854775808", takes 20 characters, so the conversion fits and
    // its error code needs no test.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, size_t(end - digits));
}

// "A2:J200001", or "A2" for a single cell.
void appendRange(std::string& out, const SheetExtent& extent) {
    appendCellName(out, extent.firstRow, extent.firstColumn);
    if (extent.lastRow != extent.firstRow || extent.lastColumn != extent.firstColumn) {
        out.push_back(':');
        appendCellName(out, extent.lastRow, extent.lastColumn);
    }
}

// One <col> per column wider than the default, as libxlsxwriter writes a
// width set column by column.
void appendColumns(std::string& out, const ColumnWidths& widths) {
    bool any = false;
    for (int column = 0; column < widths.count(); ++column) {
        const int pixels = widths.pixels(column);
        if (pixels <= ColumnWidths::kDefaultPixels)
            continue;
        // Opened only at the first wide column, since the schema wants at least one col element
        // inside cols.
        if (!any)
            out.append("<cols>");
        any = true;
        out.append("<col min=\"");
        // Columns count from 0 here and from 1 in the file; min and max are equal, so each element
        // covers a single column.
        appendInt(out, column + 1);
        out.append("\" max=\"");
        appendInt(out, column + 1);
        out.append("\" width=\"");
        char width[32];
        const auto end =
            std::to_chars(width, width + sizeof width, columnWidthInCharacters(pixels)).ptr;
        out.append(width, size_t(end - width));
        out.append("\" customWidth=\"1\"/>");
    }
    if (any)
        out.append("</cols>");
}

}  // namespace

void SheetExtent::add(int row, int column) {
    // The -1 marks have to be replaced, not compared, or min() would keep them. Adding cells (1,
    // 0) and (4, 9) gives the range A2:J5.
    if (firstRow < 0) {
        firstRow = lastRow = row;
        firstColumn = lastColumn = column;
        return;
    }
    firstRow = std::min(firstRow, row);
    lastRow = std::max(lastRow, row);
    firstColumn = std::min(firstColumn, column);
    lastColumn = std::max(lastColumn, column);
}

void SheetExtent::merge(const SheetExtent& other) {
    if (other.isEmpty())
        return;
    add(other.firstRow, other.firstColumn);
    add(other.lastRow, other.lastColumn);
}

std::string sheetHead(const SheetExtent& extent, const ColumnWidths& widths, bool selected) {
    std::string head(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"");
    // An empty extent still holds -1, which names no cell.
    if (extent.isEmpty())
        head.append("A1");
    else
        appendRange(head, extent);
    head.append(selected ? "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
                         : "\"/><sheetViews><sheetView workbookViewId=\"0\"/>");
    head.append("</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>");
    appendColumns(head, widths);
    // An empty sheet closes the element at once and sheetTail() then leaves out the closing tag,
    // so both must be given the same extent.
    head.append(extent.isEmpty() ? "<sheetData/>" : "<sheetData>");
    return head;
}

std::string sheetTail(const SheetExtent& extent) {
    std::string tail(extent.isEmpty() ? "" : "</sheetData>");
    tail.append(
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/>");
    if (!extent.isEmpty()) {
        tail.append("<ignoredErrors><ignoredError sqref=\"");
        appendRange(tail, extent);
        tail.append("\" numberStoredAsText=\"1\"/></ignoredErrors>");
    }
    tail.append("</worksheet>");
    return tail;
}

namespace {

// Appends what `write` writes at a pointer into room for `room` bytes.
template <typename Write>
void appendWritten(std::string& out, size_t room, Write&& write) {
    const size_t at = out.size();
    out.resize(at + room);
    out.resize(size_t(write(&out[at]) - out.data()));
}

template <size_t N>
char* writeText(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

// The digits of `value` (at most 19 and a sign), two at a time from the last.
char* writeInt(char* out, qint64 value) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    if (value < 0)
        *out++ = '-';
    quint64 n = value < 0 ? 0 - quint64(value) : quint64(value);
    if (n < 10) {
        *out = char('0' + n);  // such as a style's index
        return out + 1;
    }
    // The digits from the bits: log10(2) is about 1233 / 4096, which
    // overshoots a power of ten by at most one.
    static constexpr quint64 kPowers[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000,
                                          10000000000000,
                                          100000000000000,
                                          1000000000000000,
                                          10000000000000000,
                                          100000000000000000,
                                          1000000000000000000,
                                          10000000000000000000ULL};
    const int guess = ((64 - __builtin_clzll(n)) * 1233) >> 12;
    const int count = guess + 1 - (n < kPowers[guess] ? 1 : 0);
    char* p = out + count;
    while (n >= 100) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (n >= 10)
        std::memcpy(p - 2, kPairs + 2 * n, 2);
    else
        p[-1] = char('0' + n);
    return out + count;
}

constexpr int kMaxQuickPlaces = 9;
constexpr double kPowersOfTen[kMaxQuickPlaces + 1] = {1,   1e1, 1e2, 1e3, 1e4,
                                                      1e5, 1e6, 1e7, 1e8, 1e9};
constexpr qint64 kIntPowersOfTen[kMaxQuickPlaces + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// A number that is exactly what `places` decimals of it read back as, such as
// 43190.68 with two, written without the general search for its digits;
// returns null when it is not. The digits are then the shortest: while a
// unit in the last place is below 10^-places (the bound on the magnitude),
// no other decimal with as few digits rounds to the same double. Below 1E-4
// the text would take an exponent.
char* writeExactDecimals(char* out, double value, int places) {
    if (places < 1 || places > kMaxQuickPlaces)
        return nullptr;
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4 && magnitude < kPowersOfTen[kMaxQuickPlaces - places] * 1e6))
        return nullptr;
    const qint64 scaled = std::llround(magnitude * kPowersOfTen[places]);
    // Both exact (below 2^53), so the quotient is the double the text reads as.
    if (double(scaled) / kPowersOfTen[places] != magnitude)
        return nullptr;
    if (value < 0)
        *out++ = '-';
    const qint64 unit = kIntPowersOfTen[places];
    out = writeInt(out, scaled / unit);
    *out++ = '.';
    qint64 fraction = scaled % unit;  // not 0: whole numbers go their own way
    int digits = places;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    return out + digits;
}

}  // namespace

char* writeRowStart(char* out, int row) {
    out = writeText(out, "<row r=\"");
    out = writeInt(out, row + 1);
    return writeText(out, "\">");
}

char* writeRowEnd(char* out) {
    return writeText(out, "</row>");
}

void beginRow(std::string& out, int row) {
    appendWritten(out, kMaxRowXmlBytes, [row](char* at) { return writeRowStart(at, row); });
}

void endRow(std::string& out) {
    out.append("</row>");
}

CellStarts::CellStarts(int row) : digitCount_(harvelo::writeRowDigits(digits_, row)) {
    digits_[digitCount_] = '"';
}

char* writeNumberCell(char* out, const CellStarts& starts, int column, int style, double value,
                      int places) {
    out = starts.write(out, column);
    if (style != 0) {
        out = writeText(out, " s=\"");
        out = writeInt(out, style);
        out = writeText(out, "\"><v>");
    } else {
        out = writeText(out, "><v>");
    }
    out = writeNumber(out, value, places);
    return writeText(out, "</v></c>");
}

char* writeTextCell(char* out, const CellStarts& starts, int column, QStringView text) {
    out = starts.write(out, column);
    if (needsPreservedSpace(text))
        out = writeText(out, " t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    else
        out = writeText(out, " t=\"inlineStr\"><is><t>");
    out = writeCellXml(text, out);
    return writeText(out, "</t></is></c>");
}

void appendNumberCell(std::string& out, int row, int column, int style, double value) {
    appendWritten(out, kMaxCellXmlBytes, [&](char* at) {
        return writeNumberCell(at, CellStarts(row), column, style, value, -1);
    });
}

void appendTextCell(std::string& out, int row, int column, QStringView text) {
    appendWritten(out, kMaxCellXmlBytes + kMaxXmlBytesPerUnit * size_t(text.size()),
                  [&](char* at) { return writeTextCell(at, CellStarts(row), column, text); });
}

void appendNumber(std::string& out, double value) {
    appendWritten(out, kMaxCellXmlBytes, [value](char* at) { return writeNumber(at, value); });
}

char* writeNumber(char* out, double value, int places) {
    // A whole number below 2^53 (every such one is a double) has its own
    // digits as its shortest text, and %G writes them out plainly: the same
    // text, at a fraction of the cost. Negative zero keeps its sign below.
    constexpr double kWholeLimit = 9007199254740992.0;  // 2^53
    if (std::fabs(value) < kWholeLimit && value == std::trunc(value) &&
        !(value == 0 && std::signbit(value))) {
        return writeInt(out, qint64(value));
    }
    if (char* end = writeExactDecimals(out, value, places))
        return end;
    // The shortest digits that read back as the same double, in scientific
    // form ("-1.2345e+03"), laid out again the way %G would.
    char sci[32];
    const char* end =
        std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* p = sci;
    if (*p == '-')
        *out++ = *p++;
    const char* e = static_cast<const char*>(std::memchr(p, 'e', size_t(end - p)));
    char digits[24];
    int count = 0;
    for (const char* d = p; d < e; ++d) {
        if (*d != '.')
            digits[count++] = *d;
    }
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);

    if (exponent < -4 || exponent >= 16) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, size_t(count - 1));
            out += count - 1;
        }
        *out++ = 'E';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            *out++ = '0';
        return writeInt(out, magnitude);
    }
    if (exponent < 0) {
        out = writeText(out, "0.");
        std::memset(out, '0', size_t(-exponent - 1));
        out += -exponent - 1;
        std::memcpy(out, digits, size_t(count));
        return out + count;
    }
    if (count <= exponent + 1) {
        std::memcpy(out, digits, size_t(count));
        out += count;
        std::memset(out, '0', size_t(exponent + 1 - count));
        return out + exponent + 1 - count;
    }
    std::memcpy(out, digits, size_t(exponent + 1));
    out += exponent + 1;
    *out++ = '.';
    std::memcpy(out, digits + exponent + 1, size_t(count - exponent - 1));
    return out + count - exponent - 1;
}

}  // namespace harvelo::xlsx
