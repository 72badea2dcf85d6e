#pragma once

#include "common/sheetlimits.h"

#include <QString>

#include <string>

namespace harvelo {

// The A1 names of cells, one builder that the conversion, the server and
// the sheet's XML all use.

// The longest name, "XFD1048576".
constexpr int kMaxCellNameLength = 10;

// Writes the A1 name of a cell, such as "C7" for row 6, column 2 (both
// 0-based), into `out` (room for kMaxCellNameLength characters) and returns
// its length; with a negative `row`, only the column's letters, A … Z, AA …
// XFD. The column and any row must be in the sheet.
inline int writeCellName(char* out, int row, int column) {
    char letters[3];
    int count = 0;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters[count++] = char('A' + (n - 1) % 26);
    int length = 0;
    while (count > 0)
        out[length++] = letters[--count];
    if (row < 0)
        return length;
    char digits[7];
    count = 0;
    for (int n = row + 1; n > 0; n /= 10)
        digits[count++] = char('0' + n % 10);
    while (count > 0)
        out[length++] = digits[--count];
    return length;
}

// Appends the A1 name of a cell (see writeCellName).
inline void appendCellName(std::string& out, int row, int column) {
    char name[kMaxCellNameLength];
    out.append(name, size_t(writeCellName(name, row, column)));
}

// Makes `name` the A1 name of a cell (see writeCellName), reusing its buffer:
// a caller that keeps a string per column names millions of cells without
// allocating.
inline void setCellName(QString& name, int row, int column) {
    char latin1[kMaxCellNameLength];
    const int length = writeCellName(latin1, row, column);
    name.resize(length);
    QChar* out = name.data();
    for (int i = 0; i < length; ++i)
        out[i] = QLatin1Char(latin1[i]);
}

// "A2" for row 1, column 0 (both 0-based); empty outside the sheet.
inline QString cellName(int row, int column) {
    if (column < 0 || column >= kMaxColumns || row < 0 || row >= kMaxRows)
        return QString();
    QString name;
    setCellName(name, row, column);
    return name;
}

// The letters of a 0-based column: "A" for 0, "XFD" for 16383; empty outside
// the sheet.
inline QString columnName(int column) {
    if (column < 0 || column >= kMaxColumns)
        return QString();
    QString letters;
    setCellName(letters, -1, column);
    return letters;
}

}  // namespace harvelo
