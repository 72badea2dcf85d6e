#pragma once

#include "xlsx/row.h"
#include "xlsx/rowsink.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace xlsx {

// Hands finished rows to another sink on a second thread, so that turning
// cells into XML overlaps with the requests that fill the next rows. Rows
// travel in batches (one lock per batch, not per row), and at most a few
// batches wait at any time, so memory stays flat.
class BackgroundRowSink final : public RowSink {
public:
    // `target` is used only by the background thread until drain() returns.
    explicit BackgroundRowSink(RowSink& target);
    // Stops the thread; rows still queued are dropped.
    ~BackgroundRowSink() override;

    BackgroundRowSink(const BackgroundRowSink&) = delete;
    BackgroundRowSink& operator=(const BackgroundRowSink&) = delete;

    // Takes the row's contents (swapping in an empty buffer). Returns the
    // first failure the target reported so far.
    Status writeRow(Row& row) override;
    // Writes out every queued row and stops the thread; no rows may follow.
    // Returns the first failure the target reported.
    Status drain();

private:
    struct Batch {
        std::vector<Row> rows;
        size_t count = 0;
    };

    void run();
    void writeQueued();
    Status writeGuarded(Row& row);
    std::unique_ptr<Batch> takeFreeBatch();  // called with the lock held

    RowSink& target_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Batch>> queued_;
    std::vector<std::unique_ptr<Batch>> free_;
    std::unique_ptr<Batch> filling_;
    Status status_;
    bool finishing_ = false;  // write what is queued, then end
    bool dropping_ = false;   // end now
    std::thread thread_;
};

}  // namespace xlsx
