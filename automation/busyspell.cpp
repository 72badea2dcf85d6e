/*
 * Dates a busy spell from the start of its first refused call.
 */
#include "automation/busyspell.h"

namespace harvelo::automation {

std::chrono::milliseconds BusySpell::refused(Clock::time_point callStart, Clock::time_point now) {
    // The gap ends at this call's start, so one long-retried call does not split a spell.
    if (!active_ || callStart < start_ || callStart - lastRefusal_ > kSpellGap) {
        active_ = true;
        start_ = callStart;
    }
    lastRefusal_ = now;
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
}

}  // namespace harvelo::automation
