#include "automation/busyserver_win.h"

#include "automation/busyspell.h"
#include "automation/comobjectbase_win.h"

#include <QtGlobal>

namespace harvelo::automation {

namespace {

constexpr std::chrono::milliseconds kDefaultBusyLimit{60000};
constexpr std::chrono::milliseconds kFirstPause{20};
constexpr std::chrono::milliseconds kLongestPause{1000};
// VBA_E_IGNORE: Excel's "not now" while a cell is being edited.
constexpr HRESULT kExcelBusy = HRESULT(0x800AC472);

volatile LONG filtersAlive = 0;

// This thread's server's busy spell: trivially destructible, as a
// thread-local must be under Wine (one that needs a destructor kept MinGW
// programs from ending once a worker thread had used it).
thread_local BusySpell busySpell;

class BusyRetryFilter final : public ComObjectBase<IMessageFilter> {
public:
    BusyRetryFilter() : ComObjectBase(IID_IMessageFilter, filtersAlive) {}

    // A client takes no calls of its own, but lets COM handle any.
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
        return SERVERCALL_ISHANDLED;
    }
    // `elapsed`: milliseconds since the call began. -1 gives up, and the call
    // returns RPC_E_CALL_REJECTED.
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD elapsed, DWORD rejectType) override {
        if (rejectType != SERVERCALL_RETRYLATER && rejectType != SERVERCALL_REJECTED)
            return DWORD(-1);
        const auto waited =
            busyFor(std::chrono::steady_clock::now() - std::chrono::milliseconds(elapsed));
        const auto limit = busyLimit();
        if (waited >= limit)
            return DWORD(-1);
        return DWORD(std::min(busyPause(waited), limit - waited).count());
    }
    // Messages that arrive while a call is out are handled as usual.
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override {
        return PENDINGMSG_WAITDEFPROCESS;
    }
};

}  // namespace

bool isBusyRefusal(HRESULT hr) {
    return hr == RPC_E_CALL_REJECTED || hr == RPC_E_SERVERCALL_RETRYLATER || hr == kExcelBusy;
}

bool isServerGone(HRESULT hr) {
    switch (hr) {
        case RPC_E_DISCONNECTED:
        case RPC_E_SERVER_DIED:
        case RPC_E_SERVER_DIED_DNE:
        case CO_E_OBJNOTCONNECTED:
        case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):
        case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED):
        case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE):
            return true;
        default:
            return false;
    }
}

std::chrono::milliseconds busyLimit() {
    bool ok = false;
    const int milliseconds = qEnvironmentVariableIntValue("HARVELO_BUSY_LIMIT_MS", &ok);
    return ok && milliseconds >= 0 ? std::chrono::milliseconds(milliseconds) : kDefaultBusyLimit;
}

std::chrono::milliseconds busyFor(std::chrono::steady_clock::time_point callStart) {
    return busySpell.refused(callStart, std::chrono::steady_clock::now());
}

void endBusySpell() {
    busySpell.end();
}

std::chrono::milliseconds busyPause(std::chrono::milliseconds waited) {
    return std::clamp(waited, kFirstPause, kLongestPause);
}

IMessageFilter* newBusyRetryFilter() {
    return new BusyRetryFilter;
}

}  // namespace harvelo::automation
