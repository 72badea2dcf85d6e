// Threads as the machine allows: what each costs in address space, and the
// test setting that stands for a system without room for one.
#include "common/threads.h"

#include <QtTest>

#include <system_error>

#if defined(__linux__)
#include <pthread.h>
#endif

class TestThreads : public QObject {
    Q_OBJECT

private slots:
    void threadsGetTheSmallStack();
    void aStartCanBeMadeToFail_data();
    void aStartCanBeMadeToFail();
};

// Every thread started after boundThreadMemory(), ours and Qt's, reserves
// kThreadStack rather than the system's 8 MiB.
void TestThreads::threadsGetTheSmallStack() {
#if defined(__linux__)
    harvelo::boundThreadMemory();
    size_t stack = 0;
    std::thread thread = harvelo::startThread("test", [&stack] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
        }
    });
    thread.join();
    QCOMPARE(stack, harvelo::kThreadStack);
#else
    QSKIP("only glibc reserves a stack the size of the stack limit");
#endif
}

void TestThreads::aStartCanBeMadeToFail_data() {
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<bool>("fails");
    QTest::newRow("no setting") << QByteArray() << false;
    QTest::newRow("this thread") << QByteArray("start:test") << true;
    QTest::newRow("among others") << QByteArray("memory:sheet,start:test") << true;
    QTest::newRow("another thread") << QByteArray("start:sheet") << false;
    QTest::newRow("its memory, not its start") << QByteArray("memory:test") << false;
}

void TestThreads::aStartCanBeMadeToFail() {
    QFETCH(QByteArray, setting);
    QFETCH(bool, fails);
    qputenv("HARVELO_TEST_FAULT", setting);
    const int before = harvelo::threadsStarted();
    bool failed = false;
    try {
        harvelo::startThread("test", [] {}).join();
    } catch (const std::system_error&) {
        failed = true;
    }
    qunsetenv("HARVELO_TEST_FAULT");
    QCOMPARE(failed, fails);
    QCOMPARE(harvelo::threadsStarted(), before + (fails ? 0 : 1));
}

QTEST_GUILESS_MAIN(TestThreads)
#include "tst_threads.moc"
