#pragma once

#include <QtGlobal>

namespace harvelo {

// The most bytes of text one conversion holds: half of the memory this
// process may have (the computer's physical memory, or an address-space
// limit where that is lower), so that a text too large, or an endless
// stream with --split, is refused with a message before the system's
// out-of-memory killer ends the process unannounced. 0 when the system does
// not say. One half per platform: memorylimit_posix.cpp, system_win.cpp.
qint64 textMemoryBound();

}  // namespace harvelo
