#pragma once

namespace harvelo {

// Signals that would end the program without a word are turned into errors
// that a conversion reports: a file-size limit (SIGXFSZ) makes the write fail
// with "File too large" naming the output, and a reader that goes away
// (SIGPIPE) makes the write to it fail. A request to stop (SIGTERM, SIGINT,
// SIGHUP) still ends the program as before, but first removes the working
// files that have a name (where the file system has no nameless ones).
// Where the system has no such signals, nothing changes.
void turnWriteSignalsIntoErrors();

// On a request to stop (SIGTERM, SIGINT, SIGHUP), removes the named working
// files, writes `before`, the signal's name, `after` (UTF-8, worded in the
// user's language beforehand) and a line break to standard error and ends
// the process with exit status 1. While a workbook is being put in place
// and until the front end has reported it (holdStops() in
// common/savestate.h), the request waits: releaseStops() returns it, for the
// front end to end the run in its own words. The texts must outlive the
// process.
void stopWithMessageOnTermination(const char* before, const char* after);

// The name of a signal releaseStops() returned ("SIGTERM").
const char* stopSignalName(int signal);

}  // namespace harvelo
