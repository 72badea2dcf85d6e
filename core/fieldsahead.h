#pragma once

#include "common/orderedpool.h"
#include "core/texttable.h"

#include <QVariant>

#include <memory>
#include <vector>

namespace harvelo {

// The fields of a run of records, split and decoded ahead of the requests
// that send them. Records go in blocks to worker threads ("fields"), each
// of which decodes a whole block into values reused from block to block;
// the caller takes the blocks in order. At most a few blocks exist at a time,
// so memory stays flat however many records. One worker starts where the
// process may use two processors or more (the fields cost a fraction of the
// requests); a run of one block, or a process on one processor, starts none
// and decodes each record as it is asked for.
class FieldsAhead {
public:
    // Records [first, first + count) of `table`, which must outlive this.
    FieldsAhead(const LineTable& table, int first, int count);
    // Stops the workers; blocks not taken are dropped.
    ~FieldsAhead();
    FieldsAhead(const FieldsAhead&) = delete;
    FieldsAhead& operator=(const FieldsAhead&) = delete;

    // The fields of the next record into `fields`, valid until the next
    // call; returns how many (the array may hold more, unused, values).
    // Throws std::bad_alloc when memory ran out on a worker.
    int next(const QVariant*& fields);

private:
    struct Block {
        int first = 0;  // the record of the table it starts with
        int count = 0;
        std::vector<std::vector<QVariant>> records;
        std::vector<int> fieldCounts;
    };
    // A worker that ran out of memory.
    struct Failure {
        bool failed = false;
        bool ok() const { return !failed; }
    };

    void queueBlocks();
    void decode(Block& block) const;

    const LineTable& table_;
    const int end_;
    int nextRecord_;                // the caller's next record
    int nextBlockFirst_;            // the first record of the next block to queue
    size_t threads_ = 0;            // the most workers that may start
    std::vector<QVariant> own_;     // with no workers: the record being sent
    std::unique_ptr<Block> taken_;  // the block the caller reads from
    int takenAt_ = 0;
    std::unique_ptr<OrderedPool<Block, Failure>> pool_;
};

}  // namespace harvelo
