#include "xlsx/backgroundrowsink.h"

#include "common/threads.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace xlsx {

namespace {

constexpr size_t kRowsPerBatch = 256;

}  // namespace

BackgroundRowSink::BackgroundRowSink(SheetStream& target, NumberStyles& styles, int threads)
    : target_(target),
      styles_(styles),
      threads_(size_t(std::max(threads, 1))),
      // Enough batches that every worker has one and the next waits, and
      // that the converting thread goes on while the workers are kept off
      // the processors for a while: 8 made it wait about a tenth of its time.
      maxQueued_(std::max<size_t>(16, 2 * threads_ + 2)) {
    static_cast<void>(Status::outOfMemory());  // made while there is memory
    workers_.reserve(threads_);
    // Every batch but the one being filled can come back at once.
    free_.reserve(maxQueued_ + 2);
}

BackgroundRowSink::~BackgroundRowSink() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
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
    // Styles are given in the order the rows come, here, so that workers
    // writing later rows first still write the same style numbers.
    styles_.learn(row);
    filling_->rows[filling_->count++].swap(row);
    if (filling_->count < kRowsPerBatch)
        return Status();

    std::unique_lock<std::mutex> lock(mutex_);
    // Wait while the workers are behind, so queued rows cannot pile up.
    changed_.wait(lock, [this] { return inOrder_.size() < maxQueued_ || !status_.ok(); });
    const Status status = queueFilling(lock, true);
    lock.unlock();
    changed_.notify_all();
    return status;
}

// Queues the batch being filled, starting a worker when it would wait for
// one and `mayStart`; called with the lock held.
Status BackgroundRowSink::queueFilling(std::unique_lock<std::mutex>& lock, bool mayStart) {
    static_cast<void>(lock);
    filling_->styles = styles_.table();
    waiting_.push_back(filling_.get());
    inOrder_.push_back(std::move(filling_));
    if (mayStart && status_.ok() && waiting_.size() > idle_ && workers_.size() < threads_) {
        try {
            workers_.push_back(harvelo::startThread("sheet", [this] { work(); }));
        } catch (const std::system_error&) {
            // No room for another thread: those running go on alone, and
            // without any the sheet cannot be written.
            if (workers_.empty())
                status_ = Status::outOfMemory();
        }
    }
    return status_;
}

Status BackgroundRowSink::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (filling_ && filling_->count > 0) {
        // The last batch starts no worker: with none, it is written here.
        static_cast<void>(queueFilling(lock, false));  // its status is returned below
        changed_.notify_all();
    }
    // A sheet of one batch is written here, on the caller's thread.
    if (workers_.empty()) {
        while (!waiting_.empty() && status_.ok())
            render(lock);
    }
    changed_.wait(lock, [this] { return (inOrder_.empty() && !writing_) || !status_.ok(); });
    stopping_ = true;
    lock.unlock();
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    lock.lock();
    return status_;
}

// Running out of memory here ends the sheet with that failure; rows still
// coming are dropped (writeRow() returns it), never the process.
void BackgroundRowSink::work() {
    try {
        harvelo::failFirstAllocationIfAsked("sheet");
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            --idle_;
            if (stopping_)
                return;
            render(lock);
        }
    } catch (const std::bad_alloc&) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (status_.ok())
            status_ = Status::outOfMemory();
        changed_.notify_all();
    }
}

// Turns the first waiting batch into XML, then joins what is ready; called
// with the lock held, which it lets go of while rendering.
void BackgroundRowSink::render(std::unique_lock<std::mutex>& lock) {
    Batch* batch = waiting_.front();
    waiting_.pop_front();
    const bool failed = !status_.ok();
    lock.unlock();

    batch->status = Status();
    if (!failed) {
        try {
            renderRows(batch->rows.data(), batch->count, batch->styles, batch->rendered);
        } catch (const std::bad_alloc&) {
            batch->status = Status::outOfMemory();
        }
    }

    lock.lock();
    batch->done = true;
    writeRendered(lock);
}

// Joins the rendered batches at the front to the sheet, in order; one
// thread at a time.
void BackgroundRowSink::writeRendered(std::unique_lock<std::mutex>& lock) {
    if (writing_)
        return;
    writing_ = true;
    while (!inOrder_.empty() && inOrder_.front()->done) {
        std::unique_ptr<Batch> batch = std::move(inOrder_.front());
        inOrder_.pop_front();
        const bool failed = !status_.ok() || stopping_;
        lock.unlock();
        Status status = batch->status;
        if (!failed && status.ok()) {
            try {
                status = target_.writeRendered(batch->rendered);
            } catch (const std::bad_alloc&) {
                status = Status::outOfMemory();
            } catch (const std::system_error&) {
                status = Status::outOfMemory();  // no room for the deflater's threads
            }
        }
        for (size_t i = 0; i < batch->count; ++i)
            batch->rows[i].reset(-1);
        batch->count = 0;
        batch->done = false;
        lock.lock();
        if (status_.ok() && !status.ok())
            status_ = status;
        free_.push_back(std::move(batch));
        changed_.notify_all();
    }
    writing_ = false;
    changed_.notify_all();
}

}  // namespace xlsx
