#pragma once

#include <QString>

namespace harvelo {

// Whether two paths name one file, as far as the system can tell.
enum class Sameness {
    Different,
    Same,
    // One of them exists, or may, but what it is cannot be read (a folder
    // one may not enter, a loop of links, a spelling the system cannot
    // open): to be taken as the same file by anyone about to write.
    Unknown,
};

// Whether two paths name the same file: the same file on disk where both
// exist (through links, "." and "..", and letter case where the file system
// ignores it), otherwise the same place once their folders are resolved as
// the system resolves them. When Unknown, `why` (if given) gets the
// system's reason ("Too many levels of symbolic links").
Sameness sameFile(const QString& a, const QString& b, QString* why = nullptr);

}  // namespace harvelo
