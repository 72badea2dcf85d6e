#pragma once

#include <QString>

namespace harvelo {

// Whether the file name `name` matches `pattern` as Windows' own programs
// (cmd's "dir", "copy") take one: * stands for any run of characters, ? for
// any one character, and every other character, [ and ] included, for
// itself, ignoring letter case. Portable, so that Linux tests it too.
bool matchesWildcard(const QString& name, const QString& pattern);

// Whether `name` holds a wildcard (* or ?).
bool hasWildcard(const QString& name);

}  // namespace harvelo
