#pragma once

#include "common/cellnames.h"
#include "xlsx/columnwidths.h"
#include "xlsx/row.h"

#include <cstring>
#include <string>

namespace harvelo::xlsx {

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
    // Grows to hold `other` as well.
    void merge(const SheetExtent& other);
};

// Everything before the first row, for a sheet whose cells span `extent`:
// columns wider than the default get a <col> of their own. The workbook opens
// on its `selected` sheet, the first.
std::string sheetHead(const SheetExtent& extent, const ColumnWidths& widths, bool selected = true);
// Everything after the last row. Codes such as "0817077201" are texts on
// purpose, so the used range asks the spreadsheet not to flag numbers stored
// as text.
std::string sheetTail(const SheetExtent& extent);

void beginRow(std::string& out, int row);
void endRow(std::string& out);

// The start of a cell's element, `<c r="C7"`, for the cells of one row: the
// row's digits are made once, a cell's letters each time. Writes fixed-size
// pieces, so it needs room for kMaxCellStartBytes.
class CellStarts {
public:
    explicit CellStarts(int row);
    char* write(char* out, int column) const {
        std::memcpy(out, "<c r=\"", 6);
        out += 6;
        // Most sheets have no more than 26 columns: one letter.
        if (column < 26)
            *out++ = char('A' + column);
        else
            out += harvelo::writeColumnLetters(out, column);
        std::memcpy(out, digits_, sizeof digits_);
        return out + digitCount_ + 1;
    }

private:
    char digits_[8];  // and the closing quote
    int digitCount_;
};
constexpr size_t kMaxCellStartBytes = 6 + 3 + 8;

// A number cell; `style` 0 is none. The value must be finite.
void appendNumberCell(std::string& out, int row, int column, int style, double value);
// An inline text cell; `text` is not empty and has passed checkCellText().
void appendTextCell(std::string& out, int row, int column, QStringView text);
// The number alone, as appendNumberCell writes it.
void appendNumber(std::string& out, double value);

// The same, written at `out`, which has room for what they write (see
// kMaxCellXmlBytes, kMaxRowXmlBytes), returning the end. `places`, the
// decimal places of the number's format (or -1), only shows the way to its
// text: the text does not depend on it.
char* writeNumberCell(char* out, const CellStarts& starts, int column, int style, double value,
                      int places);
char* writeTextCell(char* out, const CellStarts& starts, int column, QStringView text);
char* writeNumber(char* out, double value, int places = -1);
char* writeRowStart(char* out, int row);
char* writeRowEnd(char* out);
// The most a cell's XML takes beside its text's bytes (kMaxXmlBytesPerUnit a
// unit), and a row's beside its cells'.
constexpr size_t kMaxCellXmlBytes = 96;
constexpr size_t kMaxRowXmlBytes = 32;

}  // namespace harvelo::xlsx
