#pragma once

#include "xlsx/row.h"
#include "xlsx/rowsink.h"
#include "xlsx/sheetstream.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace xlsx {

// Hands finished rows to worker threads that turn them into sheet XML, so
// that writing the XML overlaps with the requests that fill the next rows and
// is spread over the processors. Rows travel in batches (one lock per batch,
// not per row); whichever worker finishes the earliest batch joins the
// finished ones to the sheet in their order, so the sheet gets the same XML
// as from one thread. Workers start one at a time as batches wait for them,
// up to `threads`; a sheet of one batch is written by drain() and starts
// none. At most a few batches exist at any time, so memory stays flat.
class BackgroundRowSink final : public RowSink {
public:
    // `target` is used only by the workers until drain() returns; `styles`
    // only by the caller's thread.
    BackgroundRowSink(SheetStream& target, NumberStyles& styles, int threads);
    // Stops the workers; rows still queued are dropped.
    ~BackgroundRowSink() override;

    BackgroundRowSink(const BackgroundRowSink&) = delete;
    BackgroundRowSink& operator=(const BackgroundRowSink&) = delete;

    // Takes the settled row's contents (swapping in an empty buffer).
    // Returns the first failure reported so far.
    Status writeRow(Row& row) override;
    // Writes out every queued row and stops the workers; no rows may follow.
    // Returns the first failure reported.
    Status drain();

private:
    struct Batch {
        std::vector<Row> rows;
        size_t count = 0;
        // The styles as they stood once the batch's last row was learnt.
        StyleTable styles{};
        RenderedRows rendered;
        bool done = false;
        Status status;
    };

    Status queueFilling(std::unique_lock<std::mutex>& lock, bool mayStart);
    void work();
    void render(std::unique_lock<std::mutex>& lock);
    void writeRendered(std::unique_lock<std::mutex>& lock);
    std::unique_ptr<Batch> takeFreeBatch();  // called with the lock held

    SheetStream& target_;
    NumberStyles& styles_;
    const size_t threads_;
    const size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Batch>> inOrder_;  // every batch not yet joined
    std::deque<Batch*> waiting_;                  // batches no worker took yet
    std::vector<std::unique_ptr<Batch>> free_;
    std::unique_ptr<Batch> filling_;
    size_t idle_ = 0;  // workers waiting for a batch
    bool writing_ = false;
    bool stopping_ = false;
    Status status_;
    std::vector<std::thread> workers_;
};

}  // namespace xlsx
