#include "core/fieldsahead.h"

#include "common/threads.h"

#include <algorithm>
#include <new>

namespace harvelo {

namespace {

// Large enough that a block costs one lock in hundreds of records, small
// enough that the blocks in flight hold little (16 blocks: about 6 MiB of
// values). The worker shares the processors with the sheet and deflate
// workers and is sometimes kept off one for milliseconds: 16 blocks ahead
// (not 4) keep the requests from waiting for it meanwhile.
constexpr int kRecordsPerBlock = 512;
constexpr size_t kMostBlocks = 16;

}  // namespace

FieldsAhead::FieldsAhead(const LineTable& table, int first, int count)
    : table_(table), end_(first + count), nextRecord_(first), nextBlockFirst_(first) {
    // One worker keeps ahead of the requests, which cost several times what
    // the fields do; more would only take processors from the other work.
    // None for a run of one block or on one processor.
    if (count > kRecordsPerBlock)
        threads_ = size_t(std::min(usableProcessors() - 1, 1));
    if (threads_ == 0)
        return;
    OrderedPool<Block, Failure>::Setup setup;
    setup.role = "fields";
    setup.threads = threads_;
    setup.outOfMemory = Failure{true};
    setup.work = [this](Block& block, char&) { decode(block); };
    // Without room for a worker, the caller decodes.
    setup.callerMayWork = true;
    setup.mostQueued = kMostBlocks;
    pool_ = std::make_unique<OrderedPool<Block, Failure>>(std::move(setup));
    queueBlocks();
}

FieldsAhead::~FieldsAhead() = default;

int FieldsAhead::next(const QVariant*& fields) {
    if (threads_ == 0) {
        const int count = table_.fields(nextRecord_++, own_);
        fields = own_.data();
        return count;
    }
    if (!taken_ || takenAt_ == taken_->count) {
        if (taken_)
            pool_->giveBack(std::move(taken_));
        queueBlocks();
        taken_ = pool_->takeFirst();
        if (!taken_)
            throw std::bad_alloc();
        takenAt_ = 0;
        queueBlocks();
    }
    ++nextRecord_;
    fields = taken_->records[size_t(takenAt_)].data();
    return taken_->fieldCounts[size_t(takenAt_++)];
}

// Queues blocks up to the bound, starting a worker for a block that would
// wait for one.
void FieldsAhead::queueBlocks() {
    // The block the caller reads from counts too.
    while (nextBlockFirst_ < end_ && pool_->queued() + 1 < kMostBlocks) {
        std::unique_ptr<Block> block = pool_->takeFree();
        if (!block)
            block = std::make_unique<Block>();
        block->first = nextBlockFirst_;
        block->count = std::min(kRecordsPerBlock, end_ - nextBlockFirst_);
        nextBlockFirst_ += block->count;
        static_cast<void>(pool_->submit(std::move(block)));  // a failure comes with the block
    }
}

void FieldsAhead::decode(Block& block) const {
    if (block.records.size() < size_t(block.count)) {
        block.records.resize(size_t(block.count));
        block.fieldCounts.resize(size_t(block.count));
    }
    for (int r = 0; r < block.count; ++r)
        block.fieldCounts[size_t(r)] = table_.fields(block.first + r, block.records[size_t(r)]);
}

}  // namespace harvelo
