#pragma once

#include "common/qtinternals.h"
#include "common/sheetlimits.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

// Makes `name` the name [latin1, latin1 + length), reusing its buffer: a
// caller that keeps a string per column names millions of cells without
// allocating.
inline void assignCellName(QString& name, const char* latin1, int length) {
    if (name.size() != length)
        name.resize(length);
    QChar* out = name.data();
    for (int i = 0; i < length; ++i)
        out[i] = QLatin1Char(latin1[i]);
}

// Makes `name` the A1 name of a cell (see writeCellName), reusing its buffer.
inline void setCellName(QString& name, int row, int column) {
    char latin1[kMaxCellNameLength];
    assignCellName(name, latin1, writeCellName(latin1, row, column));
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

// Names the cells of one row after another, for a caller that names
// millions: a row's number is written out once, not once for each cell, and
// a column's letters once for all rows.
class RowCellNames {
public:
    // The cells named from now on are in 0-based `row`, which must be in the
    // sheet, and in its first `columns` columns.
    void setRow(int row, int columns) {
        char digits[7];
        digitCount_ = writeRowDigits(digits, row);
        std::copy(digits, digits + digitCount_, digits_);
        while (columns_.size() < size_t(columns)) {
            Letters letters;
            char latin1[3];
            letters.count = quint16(writeColumnLetters(latin1, int(columns_.size())));
            std::copy(latin1, latin1 + letters.count, letters.text);
            columns_.push_back(letters);
        }
    }
    // Makes `name` the A1 name of the cell of the row in 0-based `column`,
    // one of the row's columns (see setRow() and setCellName()).
    void setName(QString& name, int column) {
        Q_ASSERT(size_t(column) < columns_.size());
        const Letters& letters = columns_[size_t(column)];
        const int length = letters.count + digitCount_;
        if (name.size() != length)
            name.resize(length);
        // Copies of a fixed size only, which compile to moves: a call to
        // memcpy does not pay for a name this short.
        char16_t* out = writableUnits(name);
        for (int i = 0; i < letters.count; ++i)
            *out++ = letters.text[i];
        if (digitCount_ >= 4) {
            // Four digits at a time: the first four and the last four, which
            // overlap for a row of fewer than eight digits.
            std::memcpy(out, digits_, 4 * sizeof(char16_t));
            std::memcpy(out + digitCount_ - 4, digits_ + digitCount_ - 4, 4 * sizeof(char16_t));
        } else {
            for (int i = 0; i < digitCount_; ++i)
                out[i] = digits_[i];
        }
    }

private:
    struct Letters {
        char16_t text[3];
        quint16 count;  // eight bytes in all: a column's entry is found by a shift
    };
    std::vector<Letters> columns_;  // the letters of each column named so far
    char16_t digits_[7] = {};
    int digitCount_ = 0;
};

}  // namespace harvelo
