#pragma once

#include "common/typedvalue.h"
#include "xlsx/status.h"

#include <QByteArray>
#include <QStringView>

#include <memory>
#include <vector>

namespace harvelo::xlsx {

enum class CellKind : quint8 { Empty, Number, Text };

// Number formats are kept as keys (see common/typedvalue.h): General, a
// count of decimal places, or a custom format.
using harvelo::kFirstCustomFormat;
using harvelo::kGeneralFormat;
using harvelo::kMaxDecimalPlaces;

// The number format code of a key: empty for General, "0", "0.0", "0.00" …
// for decimal places, a custom format's own code.
QByteArray numberFormatCode(int format);

struct RowCell {
    int column = 0;
    CellKind kind = CellKind::Empty;
    qint16 format = kGeneralFormat;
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

    void setNumber(int column, double number, int format);
    // Refuses a text that no cell can hold (see checkCellText).
    Status setText(int column, QStringView text);
    void setEmpty(int column);

    void settle();
    const std::vector<RowCell>& cells() const { return cells_; }
    // Bit d is set once a number with d decimal places was written since
    // reset(), kCustomFormatSeen once one with a custom format was; a cell
    // written over may leave its bit behind.
    quint32 formatsSeen() const { return formatsSeen_; }
    // The units of text written since reset(), those written over included.
    quint32 textUnits() const { return textsSize_; }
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
    quint32 formatsSeen_ = 0;
};
constexpr quint32 kCustomFormatSeen = quint32(1) << 31;
static_assert(kMaxDecimalPlaces < 31, "Row::formatsSeen() holds a bit per count of places");

}  // namespace harvelo::xlsx
