#pragma once

// A spreadsheet program in a process of its own turns calls away while it is
// busy (a dialog open, a recalculation, a person typing in a cell): COM then
// answers RPC_E_CALL_REJECTED or RPC_E_SERVERCALL_RETRYLATER. Our client
// sends such a call again, after a pause that grows from 20 ms to 1 s, until
// the server takes it or the bound has passed: 60 seconds, or the
// milliseconds in the environment variable HARVELO_BUSY_LIMIT_MS (for the
// tests, which want the failure in a moment). Two places retry: the message
// filter COM consults on Windows before it gives a rejection back
// (IMessageFilter::RetryRejectedCall), and our own calls, for the runtimes
// that do not consult it (Wine's) and once the filter has given up. Both
// count from the start of the server's busy spell: the first call it turned
// away since it last took one. So the bound is what the message says ("it
// took no request for 60 seconds"), waited for once however many calls a
// request makes (a member's id, a setter's, the call itself) and however
// many requests follow it (closing, quitting): once it has passed, a call
// the server still turns away fails at once. A server that went away
// altogether is told apart too. Windows only.

#include <windows.h>

#include <objidl.h>

#include <algorithm>
#include <chrono>

namespace harvelo::automation {

// Whether `hr` is a busy server's refusal of a call: COM's two, and the one
// Excel answers with itself while a person edits a cell.
bool isBusyRefusal(HRESULT hr);

// Whether `hr` says the server's process ended or cannot be reached any more.
bool isServerGone(HRESULT hr);

// How long a call may be turned away before it fails: 60 s, or
// HARVELO_BUSY_LIMIT_MS.
std::chrono::milliseconds busyLimit();

// The pause before the next try of a call turned away for `waited` so far:
// as long as it has waited, from 20 ms to 1 s, so the pauses double.
std::chrono::milliseconds busyPause(std::chrono::milliseconds waited);

// How long the server has been turning calls away on this thread (each
// conversion's thread has its own server), for a call that began at
// `callStart` and was just turned away: automation/busyspell.h.
std::chrono::milliseconds busyFor(std::chrono::steady_clock::time_point callStart);
// The server took a call, or answered it otherwise than busy: the spell is over.
void endBusySpell();

// Makes `call` (returning an HRESULT) until the server takes it, it fails in
// another way or the bound has passed; returns its last HRESULT.
template <class Call>
HRESULT callWhileBusy(Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    const auto limit = busyLimit();
    HRESULT hr = call();
    while (isBusyRefusal(hr)) {
        const auto waited = busyFor(start);
        if (waited >= limit)
            return hr;
        Sleep(DWORD(std::min(busyPause(waited), limit - waited).count()));
        hr = call();
    }
    endBusySpell();
    return hr;
}

// A new message filter, with one reference for the caller, whose
// RetryRejectedCall asks COM to try again after busyPause() until
// busyLimit() has passed since the call began.
IMessageFilter* newBusyRetryFilter();

}  // namespace harvelo::automation
