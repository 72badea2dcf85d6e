#include "core/parallelcheck.h"

#include "common/threads.h"
#include "core/utf8check.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace harvelo {

namespace {

// Large enough that a block costs little to hand over, small enough that a
// piece of reading (4 MiB) gives every worker one.
constexpr qint64 kBlockSize = 512 * 1024;

}  // namespace

ParallelCheck::ParallelCheck() : threads_(size_t(std::max(usableProcessors() - 1, 0))) {}

ParallelCheck::~ParallelCheck() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

bool ParallelCheck::allValid(const char* text, qint64 size) {
    size_t blocks = 0;
    const Work check = [](size_t, const char* block, qint64 blockSize) {
        return findInvalidUtf8(reinterpret_cast<const unsigned char*>(block), blockSize) < 0;
    };
    return forEachBlock(text, size, blocks, check);
}

size_t ParallelCheck::mostBlocks(qint64 size) {
    // Every block but the last holds at least kBlockSize bytes.
    return size_t(size / kBlockSize) + 1;
}

bool ParallelCheck::forEachBlock(const char* text, qint64 size, size_t& blocks, const Work& job) {
    blocks = 0;
    if (threads_ == 0 || size < 2 * kBlockSize)
        return false;
    std::unique_lock<std::mutex> lock(mutex_);
    // Blocks end after a line feed: a character never spans one.
    blocks_.clear();
    for (qint64 at = 0; at < size;) {
        qint64 end = std::min(at + kBlockSize, size);
        if (end < size) {
            const void* lf = std::memchr(text + end, '\n', size_t(size - end));
            end = lf ? static_cast<const char*>(lf) - text + 1 : size;
        }
        blocks_.push_back({text + at, end - at});
        at = end;
    }
    blocks = blocks_.size();
    work_ = &job;
    nextBlock_ = 0;
    unfinished_ = blocks_.size();
    faultFound_ = false;
    while (workers_.size() < std::min(threads_, blocks_.size() - 1)) {
        try {
            workers_.push_back(startThread("read", [this] { work(); }));
        } catch (const std::system_error&) {
            break;  // those running, and the caller, check them
        }
    }
    lock.unlock();
    changed_.notify_all();
    lock.lock();
    checkBlocks(lock);
    changed_.wait(lock, [this] { return unfinished_ == 0; });
    work_ = nullptr;
    return !faultFound_;
}

void ParallelCheck::checkBlocks(std::unique_lock<std::mutex>& lock) {
    while (nextBlock_ < blocks_.size()) {
        const size_t index = nextBlock_++;
        const Block block = blocks_[index];
        const bool skip = faultFound_;
        lock.unlock();
        bool fault = false;
        if (!skip) {
            // Memory that runs out in a block leaves its piece to the
            // line-by-line reading, which reports it as a one-threaded read
            // does; it never ends the process from a worker.
            try {
                failFirstAllocationIfAsked("block");
                fault = !(*work_)(index, block.text, block.size);
            } catch (const std::bad_alloc&) {
                fault = true;
            }
        }
        lock.lock();
        faultFound_ = faultFound_ || fault;
        if (--unfinished_ == 0)
            changed_.notify_all();
    }
}

// A worker that runs out of memory leaves the blocks to the others and the
// caller, never ends the process.
void ParallelCheck::work() {
    try {
        failFirstAllocationIfAsked("read");
    } catch (const std::bad_alloc&) {
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || nextBlock_ < blocks_.size(); });
        if (stopping_)
            return;
        checkBlocks(lock);
    }
}

}  // namespace harvelo
