#pragma once

#include <QString>
#include <QStringList>

namespace harvelo {

// The command line's arguments as they were given. On POSIX they are bytes:
// each byte that is not part of valid UTF-8 becomes the lone surrogate
// U+DC80 + byte (as Python's "surrogateescape" does), where Qt would put a
// U+FFFD and so name another file; such a name can then be told from the
// others and shown as its bytes (\xe9). On Windows they are UTF-16 already.
// One half per platform: commandarguments_posix.cpp, system_win.cpp.
QStringList commandArguments(int argc, char* argv[]);

// Whether `name` holds such a byte: a name the system has, that no UTF-8
// text (nor Qt's file functions) can carry.
bool hasUndecodableBytes(const QString& name);

// The byte a character of commandArguments() stands for, or -1 when it is
// a character. A low surrogate right after a high one is half of a pair.
int undecodableByteAt(const QString& text, int index);

}  // namespace harvelo
