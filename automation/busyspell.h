#pragma once

#include <chrono>

namespace harvelo::automation {

// How long a server has been turning calls away: since the first call it
// turned away after it last took one (its busy spell), so that the bound on
// waiting for it holds once for a request's calls (a member's id, a
// setter's, the call itself) and for the requests that follow (closing,
// quitting), not once for each. A refusal long after the last one (more than
// kSpellGap: no request was waiting on it in between, as in a later
// conversion) starts a new spell. Portable, so that Linux tests it too;
// busyserver_win keeps one for each thread.
class BusySpell {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSpellGap{5000};

    // A call that began at `callStart` was turned away at `now` (COM may
    // have been retrying it since): how long the spell has lasted.
    std::chrono::milliseconds refused(Clock::time_point callStart, Clock::time_point now);
    // The server took a call, or answered otherwise than busy.
    void end() { active_ = false; }

private:
    bool active_ = false;
    Clock::time_point start_;
    Clock::time_point lastRefusal_;
};

}  // namespace harvelo::automation
