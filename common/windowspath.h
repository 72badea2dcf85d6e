#pragma once

// Windows only: the one rule by which our own calls to Windows (CreateFileW
// and the like) turn a path into what the system opens, so that they reach
// the very file Qt reads and writes under the same spelling.

#include <QString>

#include <string>

namespace harvelo {

// The absolute path as Windows reads it (GetFullPathNameW: "." and ".."
// resolved, and the dots and spaces Windows drops from a name dropped),
// with the \\?\ prefix (\\?\UNC\ for a share) that lifts the 260-character
// limit.
std::wstring windowsLongPath(const QString& path);

}  // namespace harvelo
