#pragma once

#include "xlsx/status.h"

#include <QByteArray>
#include <QStringView>

#include <memory>
#include <vector>

namespace xlsx {

enum class CellKind : quint8 { Empty, Number, Text };

// Number formats are kept as a count of decimal places: 0 is "0", 2 is "0.00".
constexpr int kGeneralFormat = -1;
constexpr int kMaxDecimalPlaces = 30;

// The number format code for a count of decimal places: empty for General,
// "0", "0.0", "0.00" …
QByteArray numberFormatCode(int decimals);

struct RowCell {
    int column = 0;
    CellKind kind = CellKind::Empty;
    qint8 decimals = kGeneralFormat;
    double number = 0;
    quint32 textOffset = 0;  // into the row's UTF-16 text buffer
    quint32 textSize = 0;
};

// The typed cells of one row, held compactly: a small record per cell and all
// texts in one UTF-16 buffer, both reused from row to row. Texts stay UTF-16
// here so that turning them into XML happens once, on the writer's thread.
// Cells may arrive in any column order and overwrite each other; settle()
// leaves one cell per column, in column order, the last write winning.
class Row {
public:
    int index() const { return row_; }  // 0-based
    bool isEmpty() const { return cells_.empty(); }
    // Starts the given 0-based row, dropping what the buffer held.
    void reset(int row);

    void setNumber(int column, double number, int decimals);
    // Refuses a text that no cell can hold (see checkCellText).
    Status setText(int column, QStringView text);
    void setEmpty(int column);

    void settle();
    const std::vector<RowCell>& cells() const { return cells_; }
    // Bit d is set once a number with d decimal places was written since
    // reset(); a cell written over may leave its bit behind.
    quint32 decimalsSeen() const { return decimalsSeen_; }
    QStringView text(const RowCell& cell) const {
        return QStringView(texts_.get() + cell.textOffset, qsizetype(cell.textSize));
    }

    void swap(Row& other) noexcept;

private:
    void append(const RowCell& cell);
    // Makes room for `size` more units of text.
    void reserveTexts(quint32 size);

    int row_ = -1;
    std::vector<RowCell> cells_;
    // The cells' texts one after another, in a buffer kept from row to row
    // (only its used part is ever written or read).
    std::unique_ptr<char16_t[]> texts_;
    quint32 textsSize_ = 0;
    quint32 textsCapacity_ = 0;
    bool ordered_ = true;  // columns strictly ascending, nothing empty
    quint32 decimalsSeen_ = 0;
};
static_assert(kMaxDecimalPlaces < 32, "Row::decimalsSeen() holds a bit per count of places");

}  // namespace xlsx
