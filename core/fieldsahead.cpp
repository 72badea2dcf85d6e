#include "fieldsahead.h"

#include "common/threads.h"

#include <algorithm>
#include <new>
#include <system_error>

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
    maxBlocks_ = kMostBlocks;
    workers_.reserve(threads_);
    free_.reserve(maxBlocks_);
    std::unique_lock<std::mutex> lock(mutex_);
    queueBlocks(lock);
}

FieldsAhead::~FieldsAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

int FieldsAhead::next(const QVariant*& fields) {
    if (threads_ == 0) {
        const int count = table_.fields(nextRecord_++, own_);
        fields = own_.data();
        return count;
    }
    if (!taken_ || takenAt_ == taken_->count) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (taken_)
            free_.push_back(std::move(taken_));
        queueBlocks(lock);
        changed_.wait(lock, [this] { return inOrder_.front()->done || failed_; });
        if (failed_)
            throw std::bad_alloc();
        taken_ = std::move(inOrder_.front());
        inOrder_.pop_front();
        takenAt_ = 0;
        queueBlocks(lock);
        lock.unlock();
        changed_.notify_all();
    }
    ++nextRecord_;
    fields = taken_->records[size_t(takenAt_)].data();
    return taken_->fieldCounts[size_t(takenAt_++)];
}

// Queues blocks up to the bound, starting a worker for a block that would
// wait for one; called with the lock held. With no worker at all (no room
// for one), the block is decoded here.
void FieldsAhead::queueBlocks(std::unique_lock<std::mutex>& lock) {
    while (nextBlockFirst_ < end_ && inOrder_.size() + 1 < maxBlocks_) {
        std::unique_ptr<Block> block;
        if (free_.empty()) {
            block = std::make_unique<Block>();
        } else {
            block = std::move(free_.back());
            free_.pop_back();
        }
        block->first = nextBlockFirst_;
        block->count = std::min(kRecordsPerBlock, end_ - nextBlockFirst_);
        block->done = false;
        nextBlockFirst_ += block->count;
        waiting_.push_back(block.get());
        inOrder_.push_back(std::move(block));
        if (waiting_.size() > idle_ && workers_.size() < threads_) {
            try {
                workers_.push_back(startThread("fields", [this] { work(); }));
            } catch (const std::system_error&) {
                // Those running go on alone; with none, the caller decodes.
            }
        }
    }
    if (workers_.empty()) {
        while (!waiting_.empty())
            decodeFirstWaiting(lock);
    }
}

// Decodes the first block no worker took, letting go of the lock meanwhile;
// called with the lock held.
void FieldsAhead::decodeFirstWaiting(std::unique_lock<std::mutex>& lock) {
    Block* block = waiting_.front();
    waiting_.pop_front();
    lock.unlock();
    decode(*block);
    lock.lock();
    block->done = true;
}

// Running out of memory on a worker ends it and fails the run, never the
// process: the caller throws it on its own thread at its next block.
void FieldsAhead::work() {
    try {
        failFirstAllocationIfAsked("fields");
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            --idle_;
            if (stopping_)
                return;
            decodeFirstWaiting(lock);
            changed_.notify_all();
        }
    } catch (const std::bad_alloc&) {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        changed_.notify_all();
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
