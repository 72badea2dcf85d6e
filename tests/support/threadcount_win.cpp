/*
 * Counts the threads that belong to this process in a snapshot of the system's threads.
 */
#include "tests/support/threadcount.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

int threadCountOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD self = GetCurrentProcessId();
    int count = 0;
    THREADENTRY32 entry;
    // Thread32First() fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    // A thread snapshot covers every process, whatever id it was asked for, so the owner is
    // compared.
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self)
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}
