#pragma once

#include <QString>

#include <string>

namespace harvelo {

// The worksheet's limits, as the spreadsheet has them.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Characters in one cell, counted as the spreadsheet counts them: UTF-16 code
// units of the text itself, before any escaping for the file.
constexpr int kMaxCellLength = 32767;

// Appends the A1 name of a cell, such as "C7" for row 6, column 2 (both
// 0-based); with a negative `row`, only the column's letters, A … Z, AA …
// XFD. The column and any row must be in the sheet.
inline void appendCellName(std::string& out, int row, int column) {
    char letters[3];
    int count = 0;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters[count++] = char('A' + (n - 1) % 26);
    while (count > 0)
        out.push_back(letters[--count]);
    if (row < 0)
        return;
    char digits[8];
    int length = 0;
    for (int n = row + 1; n > 0; n /= 10)
        digits[length++] = char('0' + n % 10);
    while (length > 0)
        out.push_back(digits[--length]);
}

// "A2" for row 1, column 0 (both 0-based); empty outside the sheet.
inline QString cellName(int row, int column) {
    if (column < 0 || column >= kMaxColumns || row < 0 || row >= kMaxRows)
        return QString();
    std::string name;
    appendCellName(name, row, column);
    return QString::fromLatin1(name.data(), int(name.size()));
}

// The letters of a 0-based column: "A" for 0, "XFD" for 16383; empty outside
// the sheet.
inline QString columnName(int column) {
    if (column < 0 || column >= kMaxColumns)
        return QString();
    std::string letters;
    appendCellName(letters, -1, column);
    return QString::fromLatin1(letters.data(), int(letters.size()));
}

}  // namespace harvelo
