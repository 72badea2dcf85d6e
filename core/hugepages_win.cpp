#include "hugepages.h"

namespace harvelo {

// Large pages on Windows need a privilege that users do not have.
void adviseHugePages(const char*, qint64) {}

}  // namespace harvelo
