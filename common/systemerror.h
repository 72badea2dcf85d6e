#pragma once

#include <QString>

namespace harvelo {

// A system error number (errno) in a person's words, in their language:
// "No space left on device", "File too large", "Disk quota exceeded" …; our
// own translation where we have one, the system's words otherwise, never
// "Unknown error". 0 stands for a write that failed without a number (a
// device that is not a file).
QString systemErrorText(int error);

}  // namespace harvelo
