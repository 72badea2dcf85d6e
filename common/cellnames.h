#pragma once

#include "common/sheetlimits.h"

#include <QString>

#include <string>

namespace harvelo {

// The A1 names of cells, one builder that the conversion, the server and
// the sheet's XML all use.

// The longest name, "XFD1048576".
constexpr int kMaxCellNameLength = 10;

// Writes the letters of a 0-based column, A … Z, AA … XFD, into `out` (room
// for three) and returns their count. The column must be in the sheet.
inline int writeColumnLetters(char* out, int column) {
    char reversed[3];
    int count = 0;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        reversed[count++] = char('A' + (n - 1) % 26);
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

// Writes the number of a 0-based row, 1 … 1048576, into `out` (room for
// seven digits) and returns their count. The row must be in the sheet.
inline int writeRowDigits(char* out, int row) {
    char reversed[7];
    int count = 0;
    for (int n = row + 1; n > 0; n /= 10)
        reversed[count++] = char('0' + n % 10);
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

// Writes the A1 name of a cell, such as "C7" for row 6, column 2 (both
// 0-based), into `out` (room for kMaxCellNameLength characters) and returns
// its length; with a negative `row`, only the column's letters. The column
// and any row must be in the sheet.
inline int writeCellName(char* out, int row, int column) {
    const int letters = writeColumnLetters(out, column);
    return row < 0 ? letters : letters + writeRowDigits(out + letters, row);
}

// Appends the A1 name of a cell (see writeCellName).
inline void appendCellName(std::string& out, int row, int column) {
    char name[kMaxCellNameLength];
    out.append(name, size_t(writeCellName(name, row, column)));
}

// "A2" for row 1, column 0 (both 0-based); empty outside the sheet.
inline QString cellName(int row, int column) {
    if (column < 0 || column >= kMaxColumns || row < 0 || row >= kMaxRows)
        return QString();
    char latin1[kMaxCellNameLength];
    return QString::fromLatin1(latin1, writeCellName(latin1, row, column));
}

// The letters of a 0-based column: "A" for 0, "XFD" for 16383; empty outside
// the sheet.
inline QString columnName(int column) {
    if (column < 0 || column >= kMaxColumns)
        return QString();
    char latin1[kMaxCellNameLength];
    return QString::fromLatin1(latin1, writeCellName(latin1, -1, column));
}

}  // namespace harvelo
