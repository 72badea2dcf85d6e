#include "xlsx/backgroundrowsink.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace harvelo::xlsx {

namespace {

constexpr size_t kRowsPerBatch = 256;

}  // namespace

BackgroundRowSink::BackgroundRowSink(SheetStream& target, NumberStyles& styles, int threads)
    : target_(target),
      styles_(styles),
      // Enough batches that every worker has one and the next waits, and
      // that the converting thread goes on while the workers are kept off
      // the processors for a while: 8 made it wait about a tenth of its time.
      maxQueued_(std::max<size_t>(16, 2 * size_t(std::max(threads, 1)) + 2)),
      pool_([&] {
          decltype(pool_)::Setup setup;
          setup.role = "sheet";
          setup.threads = size_t(std::max(threads, 1));
          setup.outOfMemory = Status::outOfMemory();  // made while there is memory
          setup.work = [](Batch& batch, char&) {
              batch.status = Status();
              try {
                  renderRows(batch.rows.data(), batch.count, batch.styles, batch.rendered);
              } catch (const std::bad_alloc&) {
                  batch.status = Status::outOfMemory();
              }
          };
          setup.handOn = [this](Batch& batch, bool failed) { return handOn(batch, failed); };
          setup.mostQueued = maxQueued_;
          return setup;
      }()) {}

BackgroundRowSink::~BackgroundRowSink() = default;

Status BackgroundRowSink::writeRow(Row& row) {
    if (!filling_) {
        filling_ = pool_.takeFree();
        if (!filling_) {
            filling_ = std::make_unique<Batch>();
            filling_->rows.resize(kRowsPerBatch);
        }
    }
    // Styles are given in the order the rows come, here, so that workers
    // writing later rows first still write the same style numbers.
    styles_.learn(row);
    filling_->rows[filling_->count++].swap(row);
    if (filling_->count < kRowsPerBatch)
        return Status();
    // Wait while the workers are behind, so queued rows cannot pile up; after
    // a failure the batch is queued all the same, to be dropped.
    static_cast<void>(pool_.waitForRoom(maxQueued_));  // returned by queueFilling()
    return queueFilling(true);
}

// Queues the batch being filled, starting a worker when it would wait for
// one and `mayStart`.
Status BackgroundRowSink::queueFilling(bool mayStart) {
    filling_->styles = styles_.table();
    return pool_.submit(std::move(filling_), mayStart);
}

Status BackgroundRowSink::drain() {
    // The last batch starts no worker: with none, it is written here, so a
    // sheet of one batch is written on the caller's thread.
    if (filling_ && filling_->count > 0)
        static_cast<void>(queueFilling(false));  // its status is returned below
    const Status status = pool_.finish();
    pool_.stop();
    return status;
}

// Joins a rendered batch to the sheet, in order; one thread at a time. Its
// rows are made ready for reuse, whatever came before.
Status BackgroundRowSink::handOn(Batch& batch, bool failed) {
    Status status = batch.status;
    if (!failed && status.ok()) {
        try {
            status = target_.writeRendered(batch.rendered);
        } catch (const std::bad_alloc&) {
            status = Status::outOfMemory();
        } catch (const std::system_error&) {
            status = Status::outOfMemory();  // no room for the deflater's threads
        }
    }
    for (size_t i = 0; i < batch.count; ++i)
        batch.rows[i].reset(-1);
    batch.count = 0;
    return status;
}

}  // namespace harvelo::xlsx
