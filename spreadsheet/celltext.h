#pragma once

#include <QString>
#include <QStringView>

#include <string>

namespace spreadsheet {

constexpr int kMaxCellLength = 32767;  // UTF-16 code units, as Excel counts

// Appends a cell's text to `out` as NUL-terminated UTF-8, ready for the sheet
// writer, which (as libxlsxwriter does) writes U+0001..U+001F but tab and line
// feed as "_xHHHH_". Readers turn every "_xHHHH_" back into one character, so
// text that merely looks like such an escape gets its underscore escaped
// ("_x0041_" is written "_x005F_x0041_"; so is "_x0041" before a character
// that will be escaped, whose escape would supply the closing "_"), and the
// characters XML cannot hold (U+0000, U+FFFE, U+FFFF) are escaped here.
// Returns a null string, or why the text cannot be stored (too long, an
// unpaired surrogate); `out` is then left as it was.
QString appendCellText(QStringView text, std::string& out);

}  // namespace spreadsheet
