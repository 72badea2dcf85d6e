#pragma once

namespace harvelo {

// Signals that would end the program without a word are turned into errors
// that a conversion reports: a file-size limit (SIGXFSZ) makes the write fail
// with "File too large" naming the output, and a reader that goes away
// (SIGPIPE) makes the write to it fail. Where the system has no such
// signals, nothing changes.
void turnWriteSignalsIntoErrors();

// On a request to stop (SIGTERM), writes `message` (UTF-8, worded in the
// user's language beforehand) and a line break to standard error and ends
// the process with exit status 1. Every working file of a conversion is
// nameless, so nothing is left behind. `message` must outlive the process.
void stopWithMessageOnTermination(const char* message);

}  // namespace harvelo
