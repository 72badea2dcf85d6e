/*
 * Makes a server misbehave on purpose, as its environment tells it. The message filter sees a
 * request first, counts it and either ends the process, rejects the call, or lets it through with
 * a mark. The mark is a plain flag that the busy face takes back as it answers the same request,
 * so filter and faces must work in one thread and be used together.
 */
#include "tests/comserver/serverfaults.h"

#include "automation/comobjectbase_win.h"

#include <QByteArrayList>
#include <QtGlobal>

#include <random>

namespace harvelo::testserver {

namespace {

// IDispatch's methods as COM numbers them for a proxy.
constexpr WORD kGetIDsOfNames = 5;
// Counted in vtable order from 0: IUnknown's three methods, GetTypeInfoCount, GetTypeInfo, then
// these two.
constexpr WORD kInvoke = 6;

// Whether the request coming in now is to be answered
// RPC_E_SERVERCALL_RETRYLATER by the face; one thread serves them all.
bool retryLaterPending = false;

volatile LONG filtersAlive = 0;
volatile LONG busyFacesAlive = 0;

class FaultFilter final : public automation::ComObjectBase<IMessageFilter> {
public:
    explicit FaultFilter(const ServerFaults& faults)
        : ComObjectBase(IID_IMessageFilter, filtersAlive), faults_(faults), random_(faults.seed) {}

    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO call) override {
        // Only the requests: references and queries always go through.
        if (!call || call->iid != IID_IDispatch ||
            (call->wMethod != kGetIDsOfNames && call->wMethod != kInvoke))
            return SERVERCALL_ISHANDLED;
        // Refused requests count too, so a client's retries use up the busy ones: with busyFirst
        // 3, request 1 is rejected, 2 is marked for the face, 3 is rejected and 4 goes through.
        ++requests_;
        if (faults_.exitAt > 0 && requests_ >= faults_.exitAt)
            TerminateProcess(GetCurrentProcess(), 3);
        bool busy = requests_ <= faults_.busyFirst ||
                    (faults_.busyFrom > 0 && requests_ >= faults_.busyFrom);
        // Draws 0 to 99, so 30 percent refuses on 0 to 29. Requests already busy draw nothing,
        // which keeps the random sequence for a seed starting at the first request after them.
        if (!busy && faults_.busyPercent > 0)
            busy = std::uniform_int_distribution<int>(0, 99)(random_) < faults_.busyPercent;
        if (!busy)
            return SERVERCALL_ISHANDLED;
        // Odd refusals are rejected here, even ones by the face.
        if (++refusals_ % 2)
            return SERVERCALL_REJECTED;
        // The call must count as handled, or it would never reach the face that answers it.
        retryLaterPending = true;
        return SERVERCALL_ISHANDLED;
    }
    // Cancels this thread's own outgoing calls when they are rejected, without a retry.
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override { return DWORD(-1); }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override {
        return PENDINGMSG_WAITDEFPROCESS;
    }

private:
    ServerFaults faults_;
    std::mt19937 random_;
    long requests_ = 0;
    long refusals_ = 0;
};

// Clears the mark as it reads it, so that one mark refuses one request.
bool takeRetryLater() {
    const bool pending = retryLaterPending;
    retryLaterPending = false;
    return pending;
}

class BusyFace final : public automation::ComObjectBase<IDispatch> {
public:
    explicit BusyFace(IDispatch* face)
        : ComObjectBase(IID_IDispatch, busyFacesAlive), face_(face) {}
    ~BusyFace() override { face_->Release(); }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return face_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return face_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        if (takeRetryLater())
            return RPC_E_SERVERCALL_RETRYLATER;
        return face_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* badArgument) override {
        if (takeRetryLater())
            return RPC_E_SERVERCALL_RETRYLATER;
        const HRESULT hr =
            face_->Invoke(dispid, iid, locale, flags, parameters, result, exception, badArgument);
        // The new face takes over the reference the result held, so none is added; clearing the
        // result later releases both.
        if (hr >= 0 && result && result->vt == VT_DISPATCH && result->pdispVal)
            result->pdispVal = newBusyFace(result->pdispVal);
        return hr;
    }

private:
    IDispatch* face_;
};

// Empty, malformed or overflowing text gives 0, which leaves that fault off.
long number(const QByteArray& text) {
    bool ok = false;
    const long value = text.trimmed().toLong(&ok);
    return ok ? value : 0;
}

}  // namespace

ServerFaults ServerFaults::fromEnvironment() {
    ServerFaults faults;
    // "5,30,7" gives busyFirst 5, busyPercent 30 and seed 7; with "5" alone the missing parts read
    // as empty and become 0.
    const QByteArrayList busy = qgetenv("HARVELO_TESTSERVER_BUSY").split(',');
    faults.busyFirst = number(busy.value(0));
    faults.busyPercent = int(number(busy.value(1)));
    faults.seed = unsigned(number(busy.value(2)));
    faults.busyFrom = number(qgetenv("HARVELO_TESTSERVER_BUSY_FROM"));
    faults.exitAt = number(qgetenv("HARVELO_TESTSERVER_EXIT_AT"));
    return faults;
}

HRESULT playFaults(const ServerFaults& faults) {
    IMessageFilter* filter = new FaultFilter(faults);
    const HRESULT hr = CoRegisterMessageFilter(filter, nullptr);
    filter->Release();
    return hr;
}

IDispatch* newBusyFace(IDispatch* face) {
    return new BusyFace(face);
}

}  // namespace harvelo::testserver
