#pragma once

#include "xlsx/columnwidths.h"
#include "xlsx/row.h"

#include <string>

namespace xlsx {

// A worksheet's XML, written as a stream: the head (which names the used
// range, known only after the last row), the rows as they come, the tail.
// Cells are laid out as libxlsxwriter's constant-memory mode lays them out:
//   <row r="2"><c r="A2"><v>12</v></c><c r="B2" s="1"><v>3.5</v></c>
//   <c r="C2" t="inlineStr"><is><t>text</t></is></c></row>
//
// A number is the shortest text that reads back as the same double, laid out
// like "%G": plain digits from 1E-4 up to 1E+16, "1.5E-07" style outside.

// The cells a sheet holds, grown row by row; empty until the first cell.
struct SheetExtent {
    int firstRow = -1, lastRow = -1;  // 0-based
    int firstColumn = -1, lastColumn = -1;

    bool isEmpty() const { return firstRow < 0; }
    void add(int row, int column);
};

// Everything before the first row, for a sheet whose cells span `extent`:
// columns wider than the default get a <col> of their own. The workbook opens
// on its `selected` sheet, the first.
std::string sheetHead(const SheetExtent& extent, const ColumnWidths& widths, bool selected = true);
// Everything after the last row. Codes such as "0817077201" are texts on
// purpose, so the used range asks the spreadsheet not to flag numbers stored
// as text.
std::string sheetTail(const SheetExtent& extent);

// Appends one settled row (see Row::settle). `styleOf(decimals)` gives the
// style index of a number format (0 for none). Returns false, appending
// nothing, when the row has no cell to write.
template <typename StyleOf>
bool appendRow(std::string& out, const Row& row, StyleOf&& styleOf);

void beginRow(std::string& out, int row);
void endRow(std::string& out);
// A number cell; `style` 0 is none. The value must be finite.
void appendNumberCell(std::string& out, int row, int column, int style, double value);
// An inline text cell; `text` is not empty and has passed checkCellText().
void appendTextCell(std::string& out, int row, int column, QStringView text);
// The number alone, as appendNumberCell writes it.
void appendNumber(std::string& out, double value);

template <typename StyleOf>
bool appendRow(std::string& out, const Row& row, StyleOf&& styleOf) {
    if (row.isEmpty())
        return false;
    beginRow(out, row.index());
    for (const RowCell& cell : row.cells()) {
        if (cell.kind == CellKind::Number)
            appendNumberCell(out, row.index(), cell.column, styleOf(cell.decimals), cell.number);
        else
            appendTextCell(out, row.index(), cell.column, row.text(cell));
    }
    endRow(out);
    return true;
}

}  // namespace xlsx
