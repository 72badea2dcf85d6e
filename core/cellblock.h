#pragma once

#include "automation/valuearray.h"

#include <QVariant>

#include <vector>

namespace harvelo {

// A block holds at most this many rows and, with every value as it travels
// (a VARIANT each, a text's characters and its length), about this many
// bytes. Measured under Wine, a block costs about 0.73 ms and 2 µs a value:
// at 1,000 rows of ten fields the call is under 4 % of it, so larger blocks
// gain little; they would cost memory on both sides (the array is copied
// into the call and again by the server), hold the progress bar still
// longer, and make a busy server's 60 seconds a call easier to reach.
constexpr int kBlockRows = 1000;
constexpr qint64 kBlockBytes = 8 * 1024 * 1024;
// Excel refuses an array that holds a text of more than about 8,200
// characters (the whole write fails), so a row holding a longer field goes
// cell by cell, as a row too large for a block alone does.
constexpr int kLongestFieldInBlock = 8000;

// The rows of one block, gathered until it is full. Rows of different
// widths fill the block's rectangle with empty values, which leave their
// cells empty: one request whatever the rows' widths, where rectangles of
// one width each would cost a request a row for a file of varying rows.
class CellBlock {
public:
    enum class Fit {
        Added,      // the row is in the block
        Full,       // the block has no room for it: send the block, then add it again
        CellByCell  // the row never goes in a block
    };

    // Adds the first `count` of `fields` (texts) as the block's next row.
    Fit add(const QVariant* fields, int count);
    bool isEmpty() const { return starts_.empty(); }
    int rows() const { return int(starts_.size()); }
    // The block as one array, its width the widest row's; the block is
    // empty afterwards.
    automation::ValueArray take();

private:
    static qint64 bytesOf(const QVariant& field);

    std::vector<QVariant> fields_;  // the rows' fields, one after another
    std::vector<int> starts_;       // where each row starts in fields_
    int columns_ = 0;
    qint64 textBytes_ = 0;
};

}  // namespace harvelo
