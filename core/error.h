#pragma once

#include "common/failurecode.h"

#include <QString>

#include <utility>

namespace harvelo {

// What kind of failure stopped a conversion; the front ends pick their wording from it.
enum class ErrorKind {
    None,
    CannotRead,            // the source cannot be opened or read
    NotUtf8,               // the source is not valid text in a supported encoding
    BadQuoting,            // a quoted field is never closed, or text follows its closing quote
    TooLarge,              // more columns or characters than a worksheet holds
    TooManyLines,          // more lines than a worksheet has rows (a split over sheets takes them)
    SpreadsheetFailed,     // the spreadsheet server failed where it should not (internal)
    SpreadsheetMissing,    // the spreadsheet program chosen cannot be started (not installed)
    SpreadsheetRefused,    // the spreadsheet program chosen refused a request, in its own words
    SpreadsheetBusy,       // the spreadsheet program chosen stayed busy, taking no request
    SpreadsheetStopped,    // the spreadsheet program chosen ended before the workbook was saved
    SaveFailed,            // the workbook could not be written at the output path
    OutputFolderUnusable,  // the output's folder is missing, not a folder, or not writable
    OutputOpenElsewhere,   // another program holds the output open
    DiskFull,              // no room for the workbook, or a file-size limit
    OutOfMemory,           // the text or its workbook did not fit in memory
    Interrupted,           // writing stopped from outside (standard output's reader went away)
    Cancelled,             // the user stopped the conversion
    InvalidArgument,       // the caller asked for something that cannot be done
};

// Who shows a message: its advice names only what that front end offers.
enum class FrontEnd { Command, Window };

struct Error {
    ErrorKind kind = ErrorKind::None;
    QString message;  // a sentence a person can act on, as the command says it
    // The same as the window says it, where the command's advice names what
    // the window does not offer (-v, a folder of one's choice); empty when the
    // message suits both.
    QString windowMessage;
    qint64 line = 0;  // 1-based line of the source file, 0 when no line is concerned
    // The step that failed, in a person's words ("saving the workbook"), for
    // harvelo-convert -v. Empty when the message says it all.
    QString detail;
    // How it came about, for those who debug (HARVELO_DEBUG=1 with -v): the
    // request that failed and the engine's own words.
    QString trace;

    Error() = default;
    Error(ErrorKind k, QString text, qint64 atLine = 0)
        : kind(k), message(std::move(text)), line(atLine) {}

    bool isError() const { return kind != ErrorKind::None; }
    // "line 12: message", or the message alone when no line is concerned; in
    // the words of the front end that shows it.
    QString withLine(FrontEnd shownBy = FrontEnd::Command) const;
};

// The error kind a failure code of the spreadsheet side stands for.
ErrorKind errorKindOf(FailureCode code);

// A failure of the spreadsheet side, worded for a person: for a failure to
// write, what happened to `outputPath` (standardOutputPath() is standard
// output) and what to do, with the engine's short `reason`; `detail` names
// the step for -v. The one place that turns codes into words, for each front
// end.
Error spreadsheetError(FailureCode code, const QString& reason, const QString& outputPath,
                       const QString& detail);

// `reason`, a system error as QFileDevice::errorString() words it, in the
// user's language.
QString systemReason(const QString& reason);

// Memory ran out while the text was read, checked or written: nothing was
// written, and a smaller text may well go through.
Error outOfMemoryError();

// A NUL character on `line`: text that no worksheet cell can hold, whatever
// the encoding it came in.
Error nulCharacterError(qint64 line);

// Either a value or the error that prevented it.
template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.isError(); }
    const Error& error() const { return error_; }
    const T& value() const { return value_; }
    T& value() { return value_; }
    T take() { return std::move(value_); }

private:
    T value_{};
    Error error_;
};

}  // namespace harvelo
