#pragma once

#include <QString>
#include <QStringList>

namespace harvelo {

// The INPUT arguments as the system's own programs take them. On Windows the
// shell (cmd.exe, PowerShell with a native program) passes "*.txt" on as it
// is written and each program expands it itself: an argument holding * or ?
// that names no file as written becomes the files its last part matches in
// its folder, sorted by name; one that matches nothing is an error (`why`,
// and an empty list). Elsewhere the shell has already expanded them, and the
// arguments come back as they are. One half per platform: system_posix.cpp,
// wildcards_win.cpp.
QStringList expandWildcards(const QStringList& arguments, QString* why);

}  // namespace harvelo
