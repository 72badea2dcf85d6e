/*
 * Shares a hold flag and the latest recorded signal between normal code and a signal handler.
 */
#include "common/savestate.h"

#include <atomic>

namespace harvelo {

namespace {

std::atomic<bool> held{false};
std::atomic<int> pending{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only use lock-free atomics");

}  // namespace

void holdStops() {
    held = true;
}

int releaseStops() {
    held = false;
    // Reads and clears in one step, so no recorded signal is returned twice.
    return pending.exchange(0);
}

bool stopsHeld() {
    return held;
}

void recordHeldStop(int signal) {
    pending = signal;
}

}  // namespace harvelo
