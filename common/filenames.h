#pragma once

#include <QString>

namespace harvelo {

// Why the last part of `path` cannot name a file on this system (on
// Windows: a device name such as CON or aux.txt, a character such as : or ?,
// which would open something else than a file, or a final dot or space,
// which Windows drops), for a person to read; empty when it can. One half
// per platform: system_posix.cpp, filenames_win.cpp.
QString fileNameProblem(const QString& path);

// The path a command-line argument names, in the form both Qt and the system
// read the same way. On Windows the prefixes that ask for a path as it is
// written or through the device namespace (\\?\C:\…, \\.\C:\…,
// \\?\UNC\server\share\…, \\.\UNC\server\share\…,
// \\?\GLOBALROOT\??\C:\…), which Qt would take for folders named "?",
// "." and "UNC", become the plain forms; elsewhere the argument as it is.
QString pathFromArgument(const QString& argument);

}  // namespace harvelo
