#include "common/threads.h"

#include <algorithm>
#include <climits>

#include <unistd.h>

namespace harvelo {

// Other POSIX systems tell the processors online, not an affinity or a quota.
int usableProcessors() {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(std::min<long>(online, INT_MAX)) : 1;
}

void boundThreadMemory() {}

}  // namespace harvelo
