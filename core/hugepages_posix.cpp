#include "core/hugepages.h"

namespace harvelo {

// Huge pages for a range are Linux's madvise(MADV_HUGEPAGE) (hugepages_linux.cpp);
// elsewhere the pages stay as the system gives them.
void adviseHugePages(const char*, qint64) {}

}  // namespace harvelo
