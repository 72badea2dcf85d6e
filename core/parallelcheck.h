#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace harvelo {

// Works on large runs of whole lines on worker threads ("read"), by blocks
// of lines: checks them for bytes that break UTF-8 or are NUL, and splits
// them into records (LineTableBuilder), ahead of or instead of the
// line-by-line reading. It only ever answers "all done": where a block holds
// a fault, or the text is too small for several blocks, or there is one
// processor, the reading goes line by line as always, so a refusal names the
// first faulty line and says what a one-threaded read says. Workers start at
// the first text large enough, fewer than the processors the process may
// use (the caller takes blocks too), and stay until the reading ends.
class ParallelCheck {
public:
    ParallelCheck();
    ~ParallelCheck();
    ParallelCheck(const ParallelCheck&) = delete;
    ParallelCheck& operator=(const ParallelCheck&) = delete;

    // Whether every byte of `text`, whole lines, is known to be valid UTF-8
    // and not NUL; false when it could not tell.
    bool allValid(const char* text, qint64 size);

    // Calls job(block, text, size) for each block of `text` (whole lines),
    // blocks numbered from 0 in their order, on the workers and the caller;
    // true when there were several blocks and every call returned true.
    // `blocks` is set to how many there were. `job` may throw only
    // std::bad_alloc, which counts as a block not done.
    using Work = std::function<bool(size_t block, const char* text, qint64 size)>;
    bool forEachBlock(const char* text, qint64 size, size_t& blocks, const Work& job);
    // The most blocks forEachBlock() cuts `size` bytes into.
    static size_t mostBlocks(qint64 size);

private:
    struct Block {
        const char* text;
        qint64 size;
    };

    void work();
    // Checks blocks until none is left; called with the lock held.
    void checkBlocks(std::unique_lock<std::mutex>& lock);

    size_t threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Block> blocks_;
    const Work* work_ = nullptr;
    size_t nextBlock_ = 0;
    size_t unfinished_ = 0;
    bool faultFound_ = false;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace harvelo
