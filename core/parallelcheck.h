#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace harvelo {

// Checks large runs of whole lines for bytes that break UTF-8 or are NUL on
// worker threads ("read"), by blocks of lines, ahead of the line-by-line
// reading that then need not check them again. It only ever answers "all
// valid": where a block holds a fault, or the text is too small for several
// blocks, or there is one processor, the reading checks line by line as
// always, so a refusal names the first faulty line and says what a
// one-threaded read says. Workers start at the first text large enough,
// fewer than the processors the process may use (the caller checks a block
// too), and stay until the reading ends.
class ParallelCheck {
public:
    ParallelCheck();
    ~ParallelCheck();
    ParallelCheck(const ParallelCheck&) = delete;
    ParallelCheck& operator=(const ParallelCheck&) = delete;

    // Whether every byte of `text`, whole lines, is known to be valid UTF-8
    // and not NUL; false when it could not tell.
    bool allValid(const char* text, qint64 size);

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
    size_t nextBlock_ = 0;
    size_t unfinished_ = 0;
    bool faultFound_ = false;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace harvelo
