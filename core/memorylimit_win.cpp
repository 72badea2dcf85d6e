/*
 * Halves the smaller of physical memory and the process's address space.
 */
#include "memorylimit.h"

#include <windows.h>

namespace harvelo {

qint64 textMemoryBound() {
    MEMORYSTATUSEX status = {};
    // The call fails unless the size is set first.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    return qint64(qMin(status.ullTotalPhys, status.ullTotalVirtual) / 2);
}

}  // namespace harvelo
