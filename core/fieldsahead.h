#pragma once

#include "rowcellnames.h"
#include "texttable.h"

#include "common/orderedpool.h"

#include <QVariant>

#include <memory>
#include <vector>

namespace harvelo {

// The fields of a run of records, split and decoded ahead of the requests
// that send them, with the A1 names of their cells, which the requests send
// too. Records go in blocks to worker threads ("fields"), each
// of which decodes a whole block into values reused from block to block;
// the caller takes the blocks in order. At most a few blocks exist at a time,
// so memory stays flat however many records. One worker starts where the
// process may use two processors or more (the fields cost a fraction of the
// requests); a run of one block, or a process on one processor, starts none
// and decodes each record as it is asked for.
class FieldsAhead {
public:
    // Records [first, first + count) of `table`, which must outlive this;
    // record `first` goes to 0-based row `firstRow` of a sheet, each next
    // record to the next row.
    FieldsAhead(const LineTable& table, int first, int count, int firstRow);
    // Stops the workers; blocks not taken are dropped.
    ~FieldsAhead();
    FieldsAhead(const FieldsAhead&) = delete;
    FieldsAhead& operator=(const FieldsAhead&) = delete;

    // One record as its requests send it, valid until the next call of
    // next(). The arrays may hold more, unused, values.
    struct Record {
        const QVariant* fields = nullptr;
        const QVariant* names = nullptr;  // the A1 name of each field's cell
        int count = 0;                    // how many fields
        int cells = 0;                    // the fields that are not empty
    };
    // The next record. Throws std::bad_alloc when memory ran out on a worker.
    Record next();

private:
    // The fields and cell names of a record, as its requests send them.
    struct Values {
        std::vector<QVariant> fields;
        std::vector<QVariant> names;
    };
    struct Block {
        int first = 0;  // the record of the table it starts with
        int count = 0;
        std::vector<Values> records;
        std::vector<int> fieldCounts;
        std::vector<int> cellCounts;
        RowCellNames cellNames;  // the block's own: the caller may decode one too
    };
    // A worker that ran out of memory.
    struct Failure {
        bool failed = false;
        bool ok() const { return !failed; }
    };

    void queueBlocks();
    void decode(Block& block) const;
    // Decodes record `index` into `values`, naming its cells with `cellNames`;
    // returns how many fields and sets `cells`.
    int decodeRecord(int index, Values& values, RowCellNames& cellNames, int& cells) const;

    const LineTable& table_;
    const int first_;
    const int firstRow_;
    const int end_;
    int nextRecord_;      // the caller's next record
    int nextBlockFirst_;  // the first record of the next block to queue
    size_t threads_ = 0;  // the most workers that may start
    Values own_;          // with no workers: the record being sent
    RowCellNames ownNames_;
    std::unique_ptr<Block> taken_;  // the block the caller reads from
    int takenAt_ = 0;
    std::unique_ptr<OrderedPool<Block, Failure>> pool_;
};

}  // namespace harvelo
