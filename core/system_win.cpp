// The Windows halves of core/'s units that take a few lines there.

#include "core/hugepages.h"
#include "core/memorylimit.h"

#include <windows.h>

namespace harvelo {

// Large pages on Windows need a privilege that users do not have.
void adviseHugePages(const char*, qint64) {}

qint64 textMemoryBound() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    return qint64(qMin(status.ullTotalPhys, status.ullTotalVirtual) / 2);
}

}  // namespace harvelo
