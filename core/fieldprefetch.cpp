/*
 * A worker thread decodes records into three reused batches, used as a ring, while the caller
 * takes them out one by one through next(). The counters filled_ and released_, guarded by mutex_,
 * say whose turn a slot is, so the records themselves are read and written without the lock.
 */
#include "fieldprefetch.h"

#include <algorithm>

namespace harvelo {

FieldPrefetch::FieldPrefetch(const LineTable& table, int first, int count)
    : table_(table), first_(first), count_(count) {
    worker_ = std::thread([this] { run(); });
}

FieldPrefetch::~FieldPrefetch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void FieldPrefetch::run() {
    for (long batch = 0; long(batch) * kBatchRecords < count_; ++batch) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // With filled_ at 3 and released_ at 0 the worker waits, since batch 3 would overwrite
            // slot 0.
            changed_.wait(lock, [&] { return stop_ || filled_ - released_ < kBatches; });
            if (stop_)
                return;
        }
        Batch& slot = batches_[batch % kBatches];
        const int begin = int(batch * kBatchRecords);
        // Of 1000 records, batch 1 begins at 512 and holds 488.
        slot.size = std::min(kBatchRecords, count_ - begin);
        slot.records.resize(size_t(slot.size));
        slot.counts.resize(size_t(slot.size));
        for (int k = 0; k < slot.size; ++k)
            slot.counts[size_t(k)] = table_.fields(first_ + begin + k, slot.records[size_t(k)]);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++filled_;
        }
        changed_.notify_all();
    }
}

// Call at most count_ times: after the last record no batch follows, and the wait would not end.
const std::vector<QString>& FieldPrefetch::next(int* count) {
    if (!current_ || position_ == current_->size) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (current_)
            ++released_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return filled_ > released_; });
        current_ = &batches_[released_ % kBatches];
        position_ = 0;
    }
    *count = current_->counts[size_t(position_)];
    return current_->records[size_t(position_++)];
}

}  // namespace harvelo
