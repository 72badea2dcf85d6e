#pragma once

#include "error.h"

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

// The words of those errors, for both platforms: that the file is not there,
// that it is a folder, or the system's `reason` (in the user's language).
Error sourceMissingError();
Error sourceIsFolderError();
Error cannotOpenSourceError(const QString& reason);

}  // namespace harvelo
