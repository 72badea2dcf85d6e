#pragma once

#include <QtGlobal>

namespace harvelo {

// What kind of failure stopped a step, from the writer or the spreadsheet
// server up to the person: the workbook writer's Status, the automation reply
// (across COM too, inside an HRESULT) and the conversion's Error carry one
// beside their message, and each front end picks its status text and its
// advice by it. One list, as libxlsxwriter has one lxw_error.
enum class ErrorKind : quint8 {
    None,
    // The source text.
    SourceUnreadable,  // it cannot be opened or read
    NotUtf8,           // a byte sequence that UTF-8 does not allow
    NotInCodePage,     // a byte the chosen code page has no character for
    InvalidWideText,   // UTF-16 or UTF-32 units that make no character
    EncodingMismatch,  // the file's byte-order mark contradicts the encoding asked for
    NulCharacter,      // a NUL, which no cell can hold
    BadQuoting,        // a quoted field is never closed, or text follows its closing quote
    TooBigForSheet,    // more columns, or more characters in a cell, than a worksheet holds
    TooManyLines,      // more lines than a worksheet has rows (a split over sheets takes them)
    NotText,           // a value a workbook cannot store as text (an unpaired surrogate)
    // Writing the workbook.
    OutputFolderUnusable,  // the output's folder is missing, not a folder, or not writable
    OutputOpenElsewhere,   // another program holds the output open
    DiskFull,              // no room left, or a file-size limit reached
    OutOfMemory,           // memory (or a thread's room) ran out, the text taking much of it
    SystemOutOfMemory,     // memory ran out though the text is small: too little is left
    TooLargeToHold,  // more text than a conversion may hold here, refused before memory runs out
    Interrupted,     // writing stopped from outside: a reader went away
    CannotWrite,     // any other failure to write the output (a folder in its place)
    // The spreadsheet program.
    ServerUnavailable,  // it could not be started (not installed, not registered)
    NotASpreadsheet,    // what started under that name answers no spreadsheet request
    ServerRefused,      // it refused a request, with its own words
    ServerBusy,         // it turned every request away for too long
    ServerStopped,      // its process ended or went out of reach before the save
    NoSuchMember,       // it knows no member of that name
    Internal,           // a request it should not get, or a fault of ours
    // Asked for.
    Cancelled,        // the user stopped the conversion
    InvalidArgument,  // the caller asked for something that cannot be done
};

}  // namespace harvelo
