/*
 * Collects one row's cells as they are written and sorts them out on demand. The setters append
 * records and leave ordered_ true only while columns strictly ascend, so settle() returns at once
 * for a row written left to right. Call settle() before reading cells() as one cell per column.
 */
#include "spreadsheet/rowbuffer.h"

#include "spreadsheet/celltext.h"

#include <algorithm>

namespace spreadsheet {

void RowBuffer::reset(int row) {
    row_ = row;
    cells_.clear();
    texts_.clear();
    ordered_ = true;
}

void RowBuffer::append(const RowCell& cell) {
    if (!cells_.empty() && cell.column <= cells_.back().column)
        ordered_ = false;
    cells_.push_back(cell);
}

void RowBuffer::setNumber(int column, double number, int decimals) {
    RowCell cell;
    cell.column = column;
    cell.kind = CellKind::Number;
    cell.decimals = qint8(decimals);
    cell.number = number;
    append(cell);
}

QString RowBuffer::setText(int column, QStringView text) {
    // Taken before appendCellText() adds to the buffer, so it marks where this text starts.
    const size_t offset = texts_.size();
    QString error = appendCellText(text, texts_);
    if (!error.isNull())
        return error;
    RowCell cell;
    cell.column = column;
    cell.kind = CellKind::Text;
    cell.textOffset = quint32(offset);
    append(cell);
    return QString();
}

void RowBuffer::setEmpty(int column) {
    // Beyond the last cell there is nothing to clear.
    if (cells_.empty() || (ordered_ && column > cells_.back().column))
        return;
    RowCell cell;
    cell.column = column;
    cell.kind = CellKind::Empty;
    cells_.push_back(cell);
    // Makes settle() do its full pass, which is what removes this record and the writes it
    // overrides.
    ordered_ = false;
}

void RowBuffer::settle() {
    if (ordered_)
        return;
    // The sort must be stable: equal columns stay in write order, so the last of a group is the
    // latest write. Writing columns 2 and 0, then clearing 2, sorts to 0, 2, 2 (empty), and only
    // column 0 survives.
    std::stable_sort(cells_.begin(), cells_.end(),
                     [](const RowCell& a, const RowCell& b) { return a.column < b.column; });
    // Keep the last write to each column, then drop the cells left empty.
    auto kept = cells_.begin();
    for (auto it = cells_.begin(); it != cells_.end(); ++it) {
        if (std::next(it) != cells_.end() && std::next(it)->column == it->column)
            continue;
        if (it->kind != CellKind::Empty)
            *kept++ = *it;
    }
    cells_.erase(kept, cells_.end());
    ordered_ = true;
}

void RowBuffer::swap(RowBuffer& other) noexcept {
    std::swap(row_, other.row_);
    cells_.swap(other.cells_);
    texts_.swap(other.texts_);
    std::swap(ordered_, other.ordered_);
}

}  // namespace spreadsheet
