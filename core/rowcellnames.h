#pragma once

#include "common/cellnames.h"
#include "common/qtinternals.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

namespace harvelo {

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
    // one of the row's columns (see setRow() and writeCellName()).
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
