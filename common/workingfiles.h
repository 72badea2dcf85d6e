#pragma once

// POSIX only: the names of working files that exist for a while, where the
// file system has no files without a name (O_TMPFILE), so that a signal that
// ends the process removes them too.

#include <QByteArray>

namespace harvelo {

// A name kept for removal until forgotten; -1 when every place is taken
// (the file is then only removed by its owner).
int rememberWorkingFile(const QByteArray& path);
void forgetWorkingFile(int slot);

// Removes every remembered file. Async-signal-safe: for a signal handler.
void removeWorkingFiles();

}  // namespace harvelo
