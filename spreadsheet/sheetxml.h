#pragma once

#include <string>

namespace spreadsheet {

// A sheet's rows as XML, laid out byte for byte as libxlsxwriter's
// constant-memory mode writes them into its working file:
//   <row r="2"><c r="A2"><v>12</v></c><c r="B2" s="1"><v>3.5</v></c>
//   <c r="C2" t="inlineStr"><is><t>text</t></is></c></row>
// so that a whole row goes into that file in one write, instead of a library
// call, two allocations and a printf per cell.
//
// Numbers differ in one way: libxlsxwriter prints them with "%.16G", which
// costs glibc's multi-precision arithmetic on every cell and can drop the
// seventeenth digit that some doubles need. Here a number is the shortest text
// that reads back as the same double, in the same layout: plain digits from
// 1E-4 up to 1E+16, "1.5E-07" style outside. For a decimal of up to 15
// significant digits both give the same number.

// The characters a text cell holds as "_xHHHH_": the C0 controls but tab and
// line feed (NUL is escaped before it gets here, see appendCellText).
constexpr bool isEscapedControl(char32_t c) {
    return c < 0x20 && c != u'\t' && c != u'\n';
}

// Rows are 0-based here and 1-based in the XML, as in libxlsxwriter's calls.
void beginRow(std::string& out, int row);
void endRow(std::string& out);

// A number cell; `style` is the format's index in the workbook's styles, 0 for
// none. The value must be finite.
void appendNumberCell(std::string& out, int row, int column, int style, double value);

// An inline text cell without a format. `text` is non-empty, NUL-terminated
// UTF-8 with our own escapes already applied (see appendCellText); control
// characters become "_xHHHH_" and &, < and > entities here, as libxlsxwriter
// does, and leading or trailing white space is marked to be kept.
void appendTextCell(std::string& out, int row, int column, const char* text);

// The number alone, as appendNumberCell writes it.
void appendNumber(std::string& out, double value);

}  // namespace spreadsheet
