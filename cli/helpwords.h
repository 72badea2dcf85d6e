#pragma once

#include "cli/commandline.h"

#include <QString>

namespace harvelo {

// The paragraphs of the help that differ from one system to the next (what
// is not a regular file there, how a file is piped into a program, what
// stops a run), each worded and wrapped whole, so that no line of any
// language grows past the others' width.
struct HelpWords {
    QString inputs;      // INPUT -, and the inputs that are no regular file
    QString exitStatus;  // with SIGTERM where a signal stops a run
};

HelpWords helpWords(CommandSystem system);

}  // namespace harvelo
