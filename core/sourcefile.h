#pragma once

#include "core/error.h"

#include <QFile>
#include <QString>

namespace harvelo {

// Why the text file at `path` cannot be reached, before anything is read:
// the system's own reason (a folder one may not enter, a name too long, a
// loop of links, a file in place of a folder), "it does not exist" only for
// what does not. No error when it can be reached. Opens nothing, so that a
// named pipe is not read twice.
Error sourceUnreachable(const QString& path);

// Opens the text file at `path` for reading, unbuffered, into `file`; a
// folder, or the system's reason for refusing, is an error in the words
// sourceUnreachable() uses. One file per platform: sourcefile_posix.cpp,
// sourcefile_win.cpp.
Error openSourceFile(const QString& path, QFile& file);

// What an open source file looks like from outside: its size and the time
// of its last change, known only for a regular file (a pipe has neither).
// Taken when reading starts and when it ends, to tell whether the file
// changed while it was read. One file per platform.
struct SourceState {
    bool known = false;
    qint64 size = 0;
    qint64 modified = 0;  // in the system's own units
    bool operator==(const SourceState& other) const {
        return known == other.known && size == other.size && modified == other.modified;
    }
};
SourceState sourceStateOf(QFile& file);

// The words of those errors, for both platforms: that the file is not there,
// that it is a folder, or the system's `reason` (in the user's language).
Error sourceMissingError();
Error sourceIsFolderError();
Error cannotOpenSourceError(const QString& reason);
Error sourceChangedError();

}  // namespace harvelo
