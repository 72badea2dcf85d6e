// The pool that deflates, writes the sheet XML and decodes the fields: jobs
// finished in any order come out in the order they went in, memory stays
// bounded, and failures reach the caller.
#include "common/orderedpool.h"
#include "common/threads.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace harvelo;

namespace {

struct Failure {
    QString message;
    bool ok() const { return message.isEmpty(); }
};

std::atomic<int> jobsMade{0};

struct Job {
    Job() { ++jobsMade; }
    int number = -1;
    int result = -1;
};

using Pool = OrderedPool<Job, Failure>;

// Later jobs of each few finish first: job n takes (3 - n % 4) × 0.2 ms.
void slowWork(Job& job, char&) {
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (3 - job.number % 4)));
    job.result = job.number * 7;
}

Pool::Setup setupFor(size_t threads) {
    Pool::Setup setup;
    setup.role = "pooltest";
    setup.threads = threads;
    setup.outOfMemory = Failure{QStringLiteral("out of memory")};
    setup.work = slowWork;
    return setup;
}

// Queues jobs 0 .. count-1, at most `most` at a time.
Failure queueJobs(Pool& pool, int count, size_t most) {
    for (int n = 0; n < count; ++n) {
        if (Failure failure = pool.waitForRoom(most); !failure.ok())
            return failure;
        std::unique_ptr<Job> job = pool.takeFree();
        if (!job)
            job = std::make_unique<Job>();
        job->number = n;
        job->result = -1;
        if (Failure failure = pool.submit(std::move(job)); !failure.ok())
            return failure;
    }
    return Failure();
}

class ScopedFault {
public:
    explicit ScopedFault(const char* fault) { qputenv("HARVELO_TEST_FAULT", fault); }
    ~ScopedFault() { qunsetenv("HARVELO_TEST_FAULT"); }
};

}  // namespace

class TestOrderedPool : public QObject {
    Q_OBJECT
private slots:
    void handsOnInOrder_data();
    void handsOnInOrder();
    void callerTakesInOrder_data();
    void callerTakesInOrder();
    void oneJobStartsNoWorker();
    void aFailureStopsTheHandingOn();
    void outOfMemoryOnAWorkerFails();
    void callerWorksWithoutRoomForAWorker();
};

void TestOrderedPool::handsOnInOrder_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("most");  // jobs queued at once
    QTest::newRow("one worker") << 1 << 3;
    QTest::newRow("three workers") << 3 << 7;
    QTest::newRow("eight workers, few jobs at once") << 8 << 2;
}

// Whatever order the workers finish in, the jobs are handed on in order,
// each once, and no more jobs exist than the bound (and the one being
// handed on).
void TestOrderedPool::handsOnInOrder() {
    QFETCH(int, threads);
    QFETCH(int, most);
    constexpr int kJobs = 400;
    std::vector<int> handed;
    jobsMade = 0;
    Pool::Setup setup = setupFor(size_t(threads));
    setup.handOn = [&](Job& job, bool failed) {
        if (!failed)
            handed.push_back(job.result);
        return Failure();
    };
    Pool pool(std::move(setup));
    QVERIFY(queueJobs(pool, kJobs, size_t(most)).ok());
    QVERIFY(pool.finish().ok());
    QCOMPARE(int(handed.size()), kJobs);
    for (int n = 0; n < kJobs; ++n)
        QCOMPARE(handed[size_t(n)], n * 7);
    QVERIFY2(jobsMade <= most + 1, qPrintable(QString::number(jobsMade)));
    QVERIFY(int(pool.workers()) <= threads);
}

void TestOrderedPool::callerTakesInOrder_data() {
    QTest::addColumn<int>("threads");
    QTest::newRow("one worker") << 1;
    QTest::newRow("four workers") << 4;
}

// Without a hand-on, the caller takes the jobs in order as they are done.
void TestOrderedPool::callerTakesInOrder() {
    QFETCH(int, threads);
    Pool pool(setupFor(size_t(threads)));
    int next = 0;
    for (int taken = 0; taken < 300; ++taken) {
        while (next < 300 && pool.queued() < 6) {
            auto job = std::make_unique<Job>();
            job->number = next++;
            QVERIFY(pool.submit(std::move(job)).ok());
        }
        std::unique_ptr<Job> job = pool.takeFirst();
        QVERIFY(job);
        QCOMPARE(job->number, taken);
        QCOMPARE(job->result, taken * 7);
        pool.giveBack(std::move(job));
    }
}

// A stream of one job is worked by finish() on the caller's thread.
void TestOrderedPool::oneJobStartsNoWorker() {
    int handed = 0;
    Pool::Setup setup = setupFor(4);
    setup.handOn = [&](Job& job, bool) {
        handed += job.result;
        return Failure();
    };
    Pool pool(std::move(setup));
    const int before = threadsStarted();
    auto job = std::make_unique<Job>();
    job->number = 3;
    QVERIFY(pool.submit(std::move(job), false).ok());
    QVERIFY(pool.finish().ok());
    QCOMPARE(handed, 21);
    QCOMPARE(threadsStarted(), before);
}

// The first failure of a hand-on is the pool's: later jobs are not handed
// on, and the caller hears of it.
void TestOrderedPool::aFailureStopsTheHandingOn() {
    std::vector<int> handed;
    Pool::Setup setup = setupFor(3);
    setup.handOn = [&](Job& job, bool failed) {
        if (failed)
            return Failure();
        handed.push_back(job.number);
        return job.number == 5 ? Failure{QStringLiteral("disk full")} : Failure();
    };
    Pool pool(std::move(setup));
    const Failure queued = queueJobs(pool, 50, 4);
    const Failure finished = pool.finish();
    QCOMPARE(finished.message, QStringLiteral("disk full"));
    QVERIFY(queued.ok() || queued.message == finished.message);
    QCOMPARE(handed, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// Memory that runs out on a worker fails the pool, never the process.
void TestOrderedPool::outOfMemoryOnAWorkerFails() {
    const ScopedFault fault("memory:pooltest");
    Pool::Setup setup = setupFor(2);
    setup.handOn = [](Job&, bool) { return Failure(); };
    Pool pool(std::move(setup));
    static_cast<void>(queueJobs(pool, 20, 4));
    QCOMPARE(pool.finish().message, QStringLiteral("out of memory"));
}

// Where the caller may work the jobs, no room for a worker leaves them to
// it; where it may not, the pool fails.
void TestOrderedPool::callerWorksWithoutRoomForAWorker() {
    const ScopedFault fault("start:pooltest");
    {
        Pool::Setup setup = setupFor(2);
        setup.callerMayWork = true;
        Pool pool(std::move(setup));
        for (int n = 0; n < 5; ++n) {
            auto job = std::make_unique<Job>();
            job->number = n;
            QVERIFY(pool.submit(std::move(job)).ok());
        }
        for (int n = 0; n < 5; ++n) {
            std::unique_ptr<Job> job = pool.takeFirst();
            QVERIFY(job);
            QCOMPARE(job->result, n * 7);
        }
        QCOMPARE(pool.workers(), size_t(0));
    }
    Pool::Setup setup = setupFor(2);
    setup.handOn = [](Job&, bool) { return Failure(); };
    Pool pool(std::move(setup));
    static_cast<void>(queueJobs(pool, 5, 4));
    QCOMPARE(pool.finish().message, QStringLiteral("out of memory"));
}

QTEST_GUILESS_MAIN(TestOrderedPool)
#include "tst_orderedpool.moc"
