#pragma once

#include <QtGlobal>

namespace harvelo {

// Asks the system to back the whole 2 MiB pages inside [data, data + size)
// with huge pages where it offers them: a 20 MB source otherwise costs some
// five thousand page faults, a tenth of a conversion's time on a virtual
// machine. Only advice: nothing changes where the system has none.
void adviseHugePages(const char* data, qint64 size);

}  // namespace harvelo
