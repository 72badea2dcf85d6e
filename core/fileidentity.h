#pragma once

#include <QString>

namespace harvelo {

// Whether two paths name the same file: the same file on disk where both
// exist (through links, "." and "..", and letter case where the file system
// ignores it), otherwise the same place once their folders are resolved.
bool sameFile(const QString& a, const QString& b);

}  // namespace harvelo
