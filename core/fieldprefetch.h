#pragma once

#include "texttable.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace harvelo {

// Splits records of a table into their fields on a thread of its own, a
// batch of records ahead of the caller, so that decoding the text runs
// beside the requests that write it. The strings are reused from batch to
// batch.
class FieldPrefetch {
public:
    // The records first … first + count - 1 of `table`, which must outlive this.
    FieldPrefetch(const LineTable& table, int first, int count);
    // Stops the worker, whether or not every record was taken.
    ~FieldPrefetch();
    FieldPrefetch(const FieldPrefetch&) = delete;
    FieldPrefetch& operator=(const FieldPrefetch&) = delete;

    // The fields of the next record (more strings than `count` may follow
    // them), valid until the next call.
    const std::vector<QString>& next(int* count);

private:
    static constexpr int kBatchRecords = 512;
    static constexpr int kBatches = 3;
    struct Batch {
        std::vector<std::vector<QString>> records;
        std::vector<int> counts;
        int size = 0;
    };

    void run();

    const LineTable& table_;
    const int first_;
    const int count_;
    Batch batches_[kBatches];
    std::mutex mutex_;
    std::condition_variable changed_;
    // Batches the worker finished, and batches the caller is done with; the
    // worker fills a slot only once the caller let go of what it held.
    long filled_ = 0;
    long released_ = 0;
    bool stop_ = false;
    Batch* current_ = nullptr;
    int position_ = 0;
    std::thread worker_;
};

}  // namespace harvelo
