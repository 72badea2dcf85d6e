// The POSIX halves of cli/'s units that take a few lines there.

#include "cli/wildcards.h"

namespace harvelo {

// The shell has expanded them already.
QStringList expandWildcards(const QStringList& arguments, QString*) {
    return arguments;
}

}  // namespace harvelo
