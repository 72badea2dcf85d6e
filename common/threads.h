#pragma once

#include <functional>
#include <thread>

namespace harvelo {

// Threads at need: the program never starts more threads for a piece of work
// than the processors it may run on, and each costs little address space,
// so that a memory limit (ulimit -v) holds the same on 1 core and on 64.

// The processors this process may run on: its affinity mask (taskset, a
// job's processor set) and, on Linux, a cgroup CPU quota (a container's
// --cpus), whichever is lower; at least 1.
int usableProcessors();

// Bounds what each later thread reserves: a stack of kThreadStack instead of
// the system's 8 MiB, and (glibc) two malloc arenas in all instead of one per
// thread, each of which reserves 64 MiB. Called first thing in main().
void boundThreadMemory();
// AddressSanitizer's frames are several times larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kThreadStack = 8 << 20;
#else
constexpr size_t kThreadStack = 1 << 20;
#endif

// Starts `body` on a thread of its own. `role` names it for a test setting
// (HARVELO_TEST_FAULT, see docs/testing.md) that makes the start fail, or
// makes the thread's first allocation fail, as a full address space would.
// Throws std::system_error when the system has no room for the thread.
// `body` must not let an exception out: running out of memory on a thread
// is its owner's failure, never the end of the process.
std::thread startThread(const char* role, std::function<void()> body);

// Throws std::bad_alloc where the test setting says the first allocation of
// the thread named `role` fails; does nothing otherwise. Called by a
// thread's body inside its own guard.
void failFirstAllocationIfAsked(const char* role);
// Throws std::system_error where the test setting says starting the thread
// named `role` fails; for threads that do not come from startThread().
void failThreadStartIfAsked(const char* role);

// How many threads startThread() has started in this process, for the
// tests and the benchmark.
int threadsStarted();

}  // namespace harvelo
