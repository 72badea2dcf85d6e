#pragma once

#include <QString>

namespace harvelo {

// Why the last part of `path` cannot name a file on this system (on
// Windows: a device name such as CON or aux.txt, a character such as : or ?,
// which would open something else than a file, or a final dot or space,
// which Windows drops), for a person to read; empty when it can. One file
// per platform: filenames_posix.cpp, filenames_win.cpp.
QString fileNameProblem(const QString& path);

}  // namespace harvelo
