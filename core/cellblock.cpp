/*
 * Gathers rows of fields into one rectangular array of values, bounded in rows and estimated
 * bytes. add() answers CellByCell for a row that is too big by itself and Full for one that must
 * wait until take() has emptied the block.
 */
#include "core/cellblock.h"

#include "common/varianttext.h"

#include <algorithm>

namespace harvelo {

namespace {

// A VARIANT's size on a 64-bit system, the larger one.
constexpr qint64 kValueBytes = 24;

// Counts the padding cells too: 3 rows by 10 columns cost 720 bytes before any text.
qint64 blockBytes(int rows, int columns, qint64 textBytes) {
    return qint64(rows) * columns * kValueBytes + textBytes;
}

// The length of the text a field holds (a field is always a text).
int sizeOf(const QVariant& field) {
    const QString* text = constTextOrNull(field);
    return text ? int(text->size()) : 0;
}

}  // namespace

qint64 CellBlock::bytesOf(const QVariant& field) {
    // A BSTR: its length, its characters and a terminating zero.
    return 4 + 2 * qint64(sizeOf(field)) + 2;
}

CellBlock::Fit CellBlock::add(const QVariant* fields, int count) {
    qint64 rowBytes = 0;
    for (int f = 0; f < count; ++f) {
        const QVariant& field = fields[f];
        if (sizeOf(field) > kLongestFieldInBlock)
            return Fit::CellByCell;
        rowBytes += bytesOf(field);
    }
    if (blockBytes(1, count, rowBytes) > kBlockBytes)
        return Fit::CellByCell;
    // Kept in a local so that Full leaves the block as it was; a wider row also widens the earlier
    // ones.
    const int columns = std::max(columns_, count);
    if (rows() == kBlockRows ||
        (!isEmpty() && blockBytes(rows() + 1, columns, textBytes_ + rowBytes) > kBlockBytes))
        return Fit::Full;
    // Rows lie end to end at their own lengths; take() pads the short ones with default values.
    starts_.push_back(int(fields_.size()));
    fields_.insert(fields_.end(), fields, fields + count);
    columns_ = columns;
    textBytes_ += rowBytes;
    return Fit::Added;
}

automation::ValueArray CellBlock::take() {
    automation::ValueArray block;
    block.rows = rows();
    block.columns = columns_;
    block.values.resize(block.rows * block.columns);
    for (int r = 0; r < block.rows; ++r) {
        const int start = starts_[size_t(r)];
        // The last row has no next start, so it ends with the fields.
        const int end = r + 1 < block.rows ? starts_[size_t(r) + 1] : int(fields_.size());
        QVariant* row = block.values.data() + r * block.columns;
        for (int f = start; f < end; ++f)
            row[f - start] = std::move(fields_[size_t(f)]);
    }
    fields_.clear();
    starts_.clear();
    columns_ = 0;
    textBytes_ = 0;
    return block;
}

}  // namespace harvelo
