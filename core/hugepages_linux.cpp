/*
 * Rounds a buffer inward to 2 MiB boundaries before advising, and ignores madvise's result.
 */
#include "core/hugepages.h"

#include <sys/mman.h>

namespace harvelo {

void adviseHugePages(const char* data, qint64 size) {
    constexpr quintptr kHugePage = 2 << 20;
    const quintptr at = quintptr(data);
    const quintptr begin = (at + kHugePage - 1) & ~(kHugePage - 1);
    const quintptr end = (at + quintptr(size)) & ~(kHugePage - 1);
    // Addresses 1 to 1.5 MiB give begin 2 MiB and end 0, whose unsigned difference would wrap.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace harvelo
