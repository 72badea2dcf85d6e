#pragma once

#include <QtGlobal>

namespace harvelo {

// What kind of failure stopped a step, as a program can act on it (the way
// libxlsxwriter's lxw_error goes with lxw_strerror): the workbook writer's
// Status and the automation reply carry one beside their message, and the
// conversion maps it to the error a front end words (harvelo::errorKindOf).
enum class FailureCode : quint8 {
    None,
    SourceUnreadable,      // the text to convert cannot be opened or read
    NotText,               // bytes that are no text in the encoding, or a NUL
    TooBigForSheet,        // more rows, columns or characters than a sheet holds
    OutputFolderUnusable,  // the output's folder is missing, not a folder, or not writable
    OutputOpenElsewhere,   // another program holds the output open
    DiskFull,              // no room left, or a file-size limit reached
    OutOfMemory,           // memory (or a thread's room) ran out
    Interrupted,           // writing stopped from outside: a reader went away
    CannotWrite,           // any other failure to write the output (a folder in its place)
    ServerUnavailable,     // the automation server could not be started (not installed)
    ServerRefused,         // the automation server refused a request, with its own words
    Internal,              // a request the server should not get, or a fault of ours
    NoSuchMember,          // the server knows no member of that name: another kind of program
    ServerBusy,            // the automation server turned every request away for too long
    ServerStopped,         // the automation server's process ended or went out of reach
};

}  // namespace harvelo
