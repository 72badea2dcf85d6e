#pragma once

// What the local test server can be told to do as a real spreadsheet program
// does now and then, through the environment it starts with (COM starts it
// from the client's process under Wine, which passes the client's on):
//
//   HARVELO_TESTSERVER_BUSY=N[,P[,SEED]]  turn away the first N requests
//       (GetIDsOfNames and Invoke) as busy, and after them P percent, picked
//       at random from SEED; by turns rejected by the message filter
//       (RPC_E_CALL_REJECTED) and answered RPC_E_SERVERCALL_RETRYLATER
//   HARVELO_TESTSERVER_BUSY_FROM=N        turn away every request from the
//       N-th on as busy, as above
//   HARVELO_TESTSERVER_EXIT_AT=N          end the process, at once and
//       without a word, when the N-th request comes in
//   HARVELO_TESTSERVER_PIDFILE=PATH       write the process id to PATH
//
// Windows only, test code.

#include <windows.h>

#include <oaidl.h>
#include <objidl.h>

namespace harvelo::testserver {

struct ServerFaults {
    long busyFirst = 0;
    int busyPercent = 0;
    unsigned seed = 0;
    long busyFrom = 0;
    long exitAt = 0;

    bool any() const { return busyFirst > 0 || busyPercent > 0 || busyFrom > 0 || exitAt > 0; }
    static ServerFaults fromEnvironment();
};

// Installs the message filter that plays `faults` in this thread's
// single-threaded apartment; every request passes it first.
HRESULT playFaults(const ServerFaults& faults);

// `face` (whose reference it takes) behind a face that answers the requests
// the filter marked RPC_E_SERVERCALL_RETRYLATER, as do the objects it gives.
// Wine's COM lets such a call through where Windows turns it away itself.
IDispatch* newBusyFace(IDispatch* face);

}  // namespace harvelo::testserver
