/*
 * Halves the smaller of physical memory and the soft address-space limit.
 */
#include "core/memorylimit.h"

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace harvelo {

qint64 textMemoryBound() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    qint64 memory = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
    rlimit limit = {};
    // If physical memory is unknown (0), the limit alone counts; with neither known the result
    // stays 0.
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        memory = memory > 0 ? std::min(memory, qint64(limit.rlim_cur)) : qint64(limit.rlim_cur);
    return memory / 2;
}

}  // namespace harvelo
