#include "xlsx/sheetxml.h"

#include "xlsx/sheetrules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace xlsx {

namespace {

void appendInt(std::string& out, qint64 value) {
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
        if (!any)
            out.append("<cols>");
        any = true;
        out.append("<col min=\"");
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
    if (extent.isEmpty())
        head.append("A1");
    else
        appendRange(head, extent);
    head.append(selected ? "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
                         : "\"/><sheetViews><sheetView workbookViewId=\"0\"/>");
    head.append("</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>");
    appendColumns(head, widths);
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

void beginRow(std::string& out, int row) {
    out.append("<row r=\"");
    appendInt(out, row + 1);
    out.append("\">");
}

void endRow(std::string& out) {
    out.append("</row>");
}

CellStarts::CellStarts(int row) : digitCount_(harvelo::writeRowDigits(digits_, row)) {
    std::memcpy(text_, "<c r=\"", kOpening);
}

void appendNumberCell(std::string& out, std::string_view start, int style, double value) {
    out.append(start);
    if (style != 0) {
        out.append(" s=\"");
        appendInt(out, style);
        out.append("\"><v>");
    } else {
        out.append("><v>");
    }
    appendNumber(out, value);
    out.append("</v></c>");
}

void appendNumberCell(std::string& out, int row, int column, int style, double value) {
    appendNumberCell(out, CellStarts(row).of(column), style, value);
}

void appendTextCell(std::string& out, std::string_view start, QStringView text) {
    out.append(start);
    if (needsPreservedSpace(text))
        out.append(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    else
        out.append(" t=\"inlineStr\"><is><t>");
    appendCellXml(text, out);
    out.append("</t></is></c>");
}

void appendTextCell(std::string& out, int row, int column, QStringView text) {
    appendTextCell(out, CellStarts(row).of(column), text);
}

void appendNumber(std::string& out, double value) {
    // A whole number below 2^53 (every such one is a double) has its own
    // digits as its shortest text, and %G writes them out plainly: the same
    // text, at a fraction of the cost. Negative zero keeps its sign below.
    constexpr double kWholeLimit = 9007199254740992.0;  // 2^53
    if (std::fabs(value) < kWholeLimit && value == std::trunc(value) &&
        !(value == 0 && std::signbit(value))) {
        appendInt(out, qint64(value));
        return;
    }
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
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);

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
        out.append("0.");
        out.append(size_t(-exponent - 1), '0');
        out.append(digits, size_t(count));
    } else if (count <= exponent + 1) {
        out.append(digits, size_t(count));
        out.append(size_t(exponent + 1 - count), '0');
    } else {
        out.append(digits, size_t(exponent + 1));
        out.push_back('.');
        out.append(digits + exponent + 1, size_t(count - exponent - 1));
    }
}

}  // namespace xlsx
