#include "xlsx/row.h"

#include "xlsx/sheetrules.h"

#include <algorithm>

namespace harvelo::xlsx {

QByteArray numberFormatCode(int format) {
    if (format < 0)
        return QByteArray();
    if (format >= kFirstCustomFormat)
        return harvelo::customFormat(format).code;
    const int decimals = format;
    QByteArray code("0");
    if (decimals > 0)
        code.append('.').append(decimals, '0');
    return code;
}

void Row::reset(int row) {
    row_ = row;
    cells_.clear();
    textsSize_ = 0;
    ordered_ = true;
    formatsSeen_ = 0;
}

inline void Row::append(const RowCell& cell) {
    if (!cells_.empty() && cell.column <= cells_.back().column)
        ordered_ = false;
    cells_.push_back(cell);
}

void Row::setNumber(int column, double number, int format) {
    RowCell cell;
    cell.column = column;
    cell.kind = CellKind::Number;
    cell.format = qint16(format);
    cell.number = number;
    if (format >= 0 && format <= kMaxDecimalPlaces)
        formatsSeen_ |= quint32(1) << format;
    else if (format >= kFirstCustomFormat)
        formatsSeen_ |= kCustomFormatSeen;
    append(cell);
}

Status Row::setText(int column, QStringView text) {
    if (text.isEmpty()) {
        setEmpty(column);
        return Status();
    }
    if (text.size() > kMaxCellLength)
        return cellTextProblem(text);
    const quint32 size = quint32(text.size());
    if (textsCapacity_ - textsSize_ < size)
        reserveTexts(size);
    // Copied while it is looked through for surrogates (the check of
    // checkCellText(), in the same pass): a text that holds one is taken
    // back unless they are all paired.
    if (Q_UNLIKELY(holdsSurrogate(text, texts_.get() + textsSize_))) {
        Status status = cellTextProblem(text);
        if (!status.ok())
            return status;
    }
    RowCell cell;
    cell.column = column;
    cell.kind = CellKind::Text;
    cell.textOffset = textsSize_;
    cell.textSize = size;
    textsSize_ += size;
    append(cell);
    return Status();
}

void Row::reserveTexts(quint32 size) {
    // Doubled, so that a row's texts are copied a few times at most.
    const quint32 capacity = std::max(2 * textsCapacity_, textsSize_ + size);
    std::unique_ptr<char16_t[]> texts(new char16_t[capacity]);
    std::copy(texts_.get(), texts_.get() + textsSize_, texts.get());
    texts_ = std::move(texts);
    textsCapacity_ = capacity;
}

void Row::setEmpty(int column) {
    // Beyond the last cell there is nothing to clear.
    if (cells_.empty() || (ordered_ && column > cells_.back().column))
        return;
    RowCell cell;
    cell.column = column;
    cell.kind = CellKind::Empty;
    cells_.push_back(cell);
    ordered_ = false;
}

void Row::settle() {
    if (ordered_)
        return;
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

void Row::swap(Row& other) noexcept {
    std::swap(row_, other.row_);
    cells_.swap(other.cells_);
    texts_.swap(other.texts_);
    std::swap(textsSize_, other.textsSize_);
    std::swap(textsCapacity_, other.textsCapacity_);
    std::swap(ordered_, other.ordered_);
    std::swap(formatsSeen_, other.formatsSeen_);
}

}  // namespace harvelo::xlsx
