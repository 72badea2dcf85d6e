#pragma once

#include "spreadsheet/cellvalue.h"

#include <QString>
#include <QStringView>

#include <string>
#include <vector>

namespace spreadsheet {

struct RowCell {
    int column = 0;
    CellKind kind = CellKind::Empty;
    qint8 decimals = kGeneralFormat;
    double number = 0;
    quint32 textOffset = 0;  // into the row's text bytes
};

// The cells of the one row being written, held compactly: a small record per
// cell and all texts in one byte buffer, both reused from row to row. Cells may
// arrive in any column order and overwrite each other; settle() leaves one
// cell per column, in column order, the last write winning.
class RowBuffer {
public:
    int row() const { return row_; }
    bool isEmpty() const { return cells_.empty(); }
    // Starts the given 0-based row, dropping what the buffer held.
    void reset(int row);

    void setNumber(int column, double number, int decimals);
    // Returns a null string, or why the text cannot be stored (see appendCellText).
    QString setText(int column, QStringView text);
    void setEmpty(int column);

    void settle();
    const std::vector<RowCell>& cells() const { return cells_; }
    // The NUL-terminated UTF-8 text of a text cell.
    const char* text(const RowCell& cell) const { return texts_.data() + cell.textOffset; }

    void swap(RowBuffer& other) noexcept;

private:
    void append(const RowCell& cell);

    int row_ = -1;
    std::vector<RowCell> cells_;
    std::string texts_;
    bool ordered_ = true;  // columns strictly ascending, nothing empty
};

}  // namespace spreadsheet
