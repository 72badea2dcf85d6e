#pragma once

#include "common/orderedpool.h"
#include "xlsx/row.h"
#include "xlsx/rowsink.h"
#include "xlsx/sheetstream.h"

#include <memory>
#include <vector>

namespace harvelo::xlsx {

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
        Status status;
    };

    Status queueFilling(bool mayStart);
    Status handOn(Batch& batch, bool failed);

    SheetStream& target_;
    NumberStyles& styles_;
    const size_t maxQueued_;
    std::unique_ptr<Batch> filling_;
    harvelo::OrderedPool<Batch, Status> pool_;
};

}  // namespace harvelo::xlsx
