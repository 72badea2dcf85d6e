#pragma once

#include <QString>

namespace harvelo {

// What a path reaches, as the system tells it (the file at the end of its
// links), never guessed from its name: a regular file in /dev/shm is a
// regular file, a missing /proc/x.xlsx is missing. One half per platform:
// pathkind_posix.cpp, system_win.cpp.
enum class PathKind {
    Missing,  // nothing there, or nothing the system lets us look at
    RegularFile,
    Folder,
    Special,  // a device, a named pipe or a socket
};

PathKind pathKind(const QString& path);

// Whether `path` names an open file by its number (/dev/stdin, /dev/fd/3,
// /proc/self/fd/3: a link into a process's table of open files), so that it
// stands for whatever is open there and its folder is no place for a
// workbook. Always false where the system has no such names.
bool namesOpenFile(const QString& path);

}  // namespace harvelo
