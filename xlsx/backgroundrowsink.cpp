#include "xlsx/backgroundrowsink.h"

#include "common/threads.h"

#include <new>
#include <system_error>

namespace xlsx {

namespace {

constexpr size_t kRowsPerBatch = 256;
constexpr size_t kMaxQueuedBatches = 8;

}  // namespace

BackgroundRowSink::BackgroundRowSink(RowSink& target) : target_(target) {
    static_cast<void>(Status::outOfMemory());  // made while there is memory
    // Every batch but the one being filled can come back at once.
    free_.reserve(kMaxQueuedBatches + 2);
    try {
        thread_ = harvelo::startThread("sheet", [this] { run(); });
    } catch (const std::system_error&) {
        status_ = Status::outOfMemory();  // no room for the thread
    }
}

BackgroundRowSink::~BackgroundRowSink() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::unique_ptr<BackgroundRowSink::Batch> BackgroundRowSink::takeFreeBatch() {
    if (free_.empty()) {
        auto batch = std::make_unique<Batch>();
        batch->rows.resize(kRowsPerBatch);
        return batch;
    }
    std::unique_ptr<Batch> batch = std::move(free_.back());
    free_.pop_back();
    return batch;
}

Status BackgroundRowSink::writeRow(Row& row) {
    if (!filling_) {
        std::lock_guard<std::mutex> lock(mutex_);
        filling_ = takeFreeBatch();
    }
    filling_->rows[filling_->count++].swap(row);
    if (filling_->count < kRowsPerBatch)
        return Status();

    std::unique_lock<std::mutex> lock(mutex_);
    // Wait while the writer is behind, so queued rows cannot pile up.
    changed_.wait(lock, [this] { return queued_.size() < kMaxQueuedBatches || !status_.ok(); });
    queued_.push_back(std::move(filling_));
    const Status status = status_;
    lock.unlock();
    changed_.notify_all();
    return status;
}

Status BackgroundRowSink::drain() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (filling_ && filling_->count > 0)
            queued_.push_back(std::move(filling_));
        finishing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

// An exception that left this thread would end the process: running out of
// memory becomes the sink's failure instead.
Status BackgroundRowSink::writeGuarded(Row& row) {
    try {
        return target_.writeRow(row);
    } catch (const std::bad_alloc&) {
        return Status::outOfMemory();
    } catch (const std::system_error&) {
        return Status::outOfMemory();  // no room for the deflater's threads
    }
}

// Running out of memory here ends the sheet with that failure; rows still
// coming are dropped (writeRow() returns it), never the process.
void BackgroundRowSink::run() {
    try {
        harvelo::failFirstAllocationIfAsked("sheet");
        writeQueued();
    } catch (const std::bad_alloc&) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (status_.ok())
            status_ = Status::outOfMemory();
    }
    changed_.notify_all();
}

void BackgroundRowSink::writeQueued() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return dropping_ || finishing_ || !queued_.empty(); });
        if (dropping_ || (queued_.empty() && finishing_))
            return;
        std::unique_ptr<Batch> batch = std::move(queued_.front());
        queued_.pop_front();
        const bool failed = !status_.ok();
        lock.unlock();
        changed_.notify_all();

        Status status;
        for (size_t i = 0; i < batch->count; ++i) {
            if (!failed && status.ok())
                status = writeGuarded(batch->rows[i]);
            batch->rows[i].reset(-1);
        }
        batch->count = 0;

        lock.lock();
        if (status_.ok() && !status.ok())
            status_ = status;
        free_.push_back(std::move(batch));
    }
}

}  // namespace xlsx
