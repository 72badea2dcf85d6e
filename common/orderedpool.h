#pragma once

#include "common/threads.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace harvelo {

// Jobs worked on by threads in any order and handed on in the order they
// came: the deflate pieces, the batches of sheet rows, the blocks of fields.
// The caller queues jobs; workers start one at a time as jobs wait for one,
// up to a number; whichever worker finishes the earliest job hands on the
// finished ones in order (one thread at a time), or the caller takes them in
// order itself (takeFirst()). Jobs are recycled, and at most a set number
// exist at once, so memory stays flat however many come.
//
// `Failure` is the first failure, kept for the caller: a value with
// `bool ok() const`, an ok one default-constructed. Running out of memory on
// a worker, or (unless the caller may work the jobs) having no room for any
// worker, fails with `outOfMemory`.
//
// Waking: the caller is the only thread that waits for progress, and workers
// are woken one at a time and only when one is idle, so that waking costs
// neither the caller's turn on its processor nor a futex call per job.
template <typename Job, typename Failure, typename WorkerState = char>
class OrderedPool {
public:
    // Works a job, on a worker or the caller, without the lock; keeps its
    // own failures in the job (only std::bad_alloc may come out).
    using Work = std::function<void(Job& job, WorkerState& state)>;
    // Hands a finished job on, in order, without the lock; `failed`: a
    // failure came before, so the job is only to be made ready for reuse.
    using HandOn = std::function<Failure(Job& job, bool failed)>;

    struct Setup {
        const char* role = "";  // names the workers (HARVELO_TEST_FAULT)
        size_t threads = 1;     // the most workers
        Failure outOfMemory{};
        Work work;
        HandOn handOn;  // empty: the caller takes the jobs with takeFirst()
        // Makes each worker's own state, on the worker.
        std::function<std::unique_ptr<WorkerState>()> makeState;
        // With no room for any worker, the caller works the jobs.
        bool callerMayWork = false;
        // The most jobs the caller keeps queued at once.
        size_t mostQueued = 0;
    };

    explicit OrderedPool(Setup setup) : setup_(std::move(setup)) {
        if (!setup_.makeState)
            setup_.makeState = [] { return std::make_unique<WorkerState>(); };
        workers_.reserve(setup_.threads);
        // Room for every job that exists at once (those queued and the one
        // the caller fills), so that giving a job back allocates nothing,
        // even once memory ran out.
        free_.reserve(setup_.mostQueued + 1);
    }
    // Stops the workers; jobs not handed on are dropped.
    ~OrderedPool() { stop(); }
    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    // A job handed on or taken before, or null.
    std::unique_ptr<Job> takeFree() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (free_.empty())
            return nullptr;
        std::unique_ptr<Job> job = std::move(free_.back());
        free_.pop_back();
        return job;
    }
    // Gives back a job taken with takeFirst().
    void giveBack(std::unique_ptr<Job> job) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(job));
    }

    // Jobs queued and not yet handed on or taken.
    size_t queued() {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_.size();
    }
    // Waits until fewer than `most` jobs are queued, or something failed;
    // returns the first failure.
    Failure waitForRoom(size_t most) {
        std::unique_lock<std::mutex> lock(mutex_);
        waitForProgress(lock, [&] { return jobs_.size() < most; });
        return failure_;
    }

    // Queues `job`, starting a worker where it would wait for one and
    // `mayStart`. Returns the first failure.
    Failure submit(std::unique_ptr<Job> job, bool mayStart = true) {
        std::unique_lock<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        done_.push_back(false);
        if (mayStart && failure_.ok() && waiting() > idle_ && workers_.size() < setup_.threads) {
            try {
                workers_.push_back(startThread(setup_.role, [this] { run(); }));
            } catch (const std::system_error&) {
                // Those running go on alone; with none, the caller works the
                // jobs where it may, or the jobs cannot be done.
                if (workers_.empty() && !setup_.callerMayWork)
                    failWith(setup_.outOfMemory);
            }
        }
        const bool wake = idle_ > 0;
        const Failure failure = failure_;
        lock.unlock();
        if (wake)
            work_.notify_one();
        return failure;
    }

    // The earliest job once it is done, for the caller to read and give
    // back; null after a failure. Works it on the caller if no worker runs.
    std::unique_ptr<Job> takeFirst() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (workers_.empty() && waiting() > 0)
            workOne(lock, callerState(lock));
        waitForProgress(lock, [&] { return done_.front(); });
        if (!failure_.ok())
            return nullptr;
        std::unique_ptr<Job> job = std::move(jobs_.front());
        jobs_.pop_front();
        done_.pop_front();
        ++first_;
        return job;
    }

    // Works the queued jobs on the caller if no worker started, and waits
    // until every job has been handed on; returns the first failure.
    Failure finish() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (workers_.empty()) {
            while (waiting() > 0 && failure_.ok())
                workOne(lock, callerState(lock));
        }
        waitForProgress(lock, [&] { return jobs_.empty() && !handing_; });
        return failure_;
    }

    // Stops and joins the workers; jobs still queued stay undone.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
        workers_.clear();
    }

    Failure failure() {
        std::lock_guard<std::mutex> lock(mutex_);
        return failure_;
    }
    size_t workers() const { return workers_.size(); }  // the caller's thread only

private:
    size_t waiting() const { return size_t(first_ + jobs_.size() - next_); }

    void failWith(const Failure& failure) {
        if (failure_.ok())
            failure_ = failure;
    }

    // Waits, with the lock held, until `ready` or a failure.
    template <typename Ready>
    void waitForProgress(std::unique_lock<std::mutex>& lock, Ready ready) {
        while (failure_.ok() && !ready()) {
            callerWaits_ = true;
            progress_.wait(lock);
            callerWaits_ = false;
        }
    }
    void tellCaller() {
        if (callerWaits_)
            progress_.notify_one();
    }

    WorkerState& callerState(std::unique_lock<std::mutex>& lock) {
        if (!callerState_) {
            lock.unlock();
            std::unique_ptr<WorkerState> state = setup_.makeState();
            lock.lock();
            callerState_ = std::move(state);
        }
        return *callerState_;
    }

    // A worker's life; running out of memory ends it and fails the pool,
    // never the process.
    void run() {
        try {
            failFirstAllocationIfAsked(setup_.role);
            const std::unique_ptr<WorkerState> state = setup_.makeState();
            std::unique_lock<std::mutex> lock(mutex_);
            for (;;) {
                ++idle_;
                work_.wait(lock, [this] { return stopping_ || waiting() > 0; });
                --idle_;
                if (stopping_)
                    return;
                workOne(lock, *state);
            }
        } catch (const std::bad_alloc&) {
            std::lock_guard<std::mutex> lock(mutex_);
            failWith(setup_.outOfMemory);
            tellCaller();
        }
    }

    // Works the first waiting job, letting go of the lock meanwhile, then
    // hands on what is ready; called with the lock held.
    void workOne(std::unique_lock<std::mutex>& lock, WorkerState& state) {
        const uint64_t at = next_++;
        Job& job = *jobs_[size_t(at - first_)];
        lock.unlock();
        bool outOfMemory = false;
        try {
            setup_.work(job, state);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        lock.lock();
        if (outOfMemory)
            failWith(setup_.outOfMemory);
        done_[size_t(at - first_)] = true;
        if (setup_.handOn)
            handOnReady(lock);
        else if (at == first_ || outOfMemory)
            tellCaller();
    }

    // Hands on the finished jobs at the front, in order; one thread at a time.
    void handOnReady(std::unique_lock<std::mutex>& lock) {
        if (handing_)
            return;
        handing_ = true;
        while (!jobs_.empty() && done_.front()) {
            std::unique_ptr<Job> job = std::move(jobs_.front());
            jobs_.pop_front();
            done_.pop_front();
            ++first_;
            const bool failed = !failure_.ok() || stopping_;
            lock.unlock();
            Failure failure;
            try {
                failure = setup_.handOn(*job, failed);
            } catch (const std::bad_alloc&) {
                failure = setup_.outOfMemory;
            }
            lock.lock();
            if (!failure.ok())
                failWith(failure);
            free_.push_back(std::move(job));
            tellCaller();
        }
        handing_ = false;
        tellCaller();
    }

    Setup setup_;
    std::mutex mutex_;
    std::condition_variable work_;           // workers wait here for jobs
    std::condition_variable progress_;       // the caller waits here
    std::deque<std::unique_ptr<Job>> jobs_;  // queued, in order, not yet handed on
    std::deque<bool> done_;                  // which of them are done
    uint64_t first_ = 0;                     // the number of jobs_.front()
    uint64_t next_ = 0;                      // the number of the next job to work
    std::vector<std::unique_ptr<Job>> free_;
    std::unique_ptr<WorkerState> callerState_;
    size_t idle_ = 0;  // workers waiting for a job
    bool callerWaits_ = false;
    bool handing_ = false;
    bool stopping_ = false;
    Failure failure_{};
    std::vector<std::thread> workers_;
};

}  // namespace harvelo
