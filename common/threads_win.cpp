#include "common/threads.h"

#include <windows.h>

#include <bitset>

namespace harvelo {

// The processors of the process's affinity mask (start /affinity, a job's
// processor set); a process in one processor group sees up to 64.
int usableProcessors() {
    static const int usable = [] {
        DWORD_PTR process = 0;
        DWORD_PTR system = 0;
        if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0)
            return 1;
        return int(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    }();
    return usable;
}

// A thread reserves its stack as the executable says, and the process heap
// is shared by every thread: nothing to bound.
void boundThreadMemory() {}

}  // namespace harvelo
