/*
 * Starts threads and counts them, and lets a test make a start or an allocation fail for one role.
 * startThread() checks for the asked failure first, so it throws before any thread exists.
 */
#include "common/threads.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>

namespace harvelo {

namespace {

std::atomic<int> started{0};

// HARVELO_TEST_FAULT=start:ROLE,memory:ROLE …, read at each start (a few
// a conversion), so that a test can change it between conversions.
bool faultAsked(const char* kind, const char* role) {
    if (!qEnvironmentVariableIsSet("HARVELO_TEST_FAULT"))
        return false;
    const QList<QByteArray> asked = qgetenv("HARVELO_TEST_FAULT").split(',');
    const QByteArray wanted = QByteArray(kind) + ':' + role;
    // Entries must match whole: a space after a comma prevents it.
    return asked.contains(wanted);
}

}  // namespace

std::thread startThread(const char* role, std::function<void()> body) {
    failThreadStartIfAsked(role);
    std::thread thread(std::move(body));
    // A start that threw never gets here, so only successful ones count.
    started.fetch_add(1, std::memory_order_relaxed);
    return thread;
}

void failFirstAllocationIfAsked(const char* role) {
    if (faultAsked("memory", role))
        throw std::bad_alloc();
}

void failThreadStartIfAsked(const char* role) {
    if (faultAsked("start", role))
        throw std::system_error(EAGAIN, std::generic_category());
}

int threadsStarted() {
    return started.load(std::memory_order_relaxed);
}

}  // namespace harvelo
