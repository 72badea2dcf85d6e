#pragma once

#include "common/errorkind.h"
#include "core/textencoding.h"

#include <QString>

#include <optional>
#include <utility>

namespace harvelo {

struct Error {
    ErrorKind kind = ErrorKind::None;
    // What happened, in a person's words; each front end adds its own advice
    // by the kind (what to do differs between the window and the command).
    QString message;
    qint64 line = 0;  // 1-based line of the source file, 0 when no line is concerned
    // The step that failed, in a person's words ("saving the workbook"), for
    // harvelo-convert -v. Empty when the message says it all.
    QString detail;
    // How it came about, for those who debug (HARVELO_DEBUG=1 with -v): the
    // request that failed and the engine's own words.
    QString trace;
    // Of a text refused as UTF-8 (not valid, or a NUL): the encoding its
    // bytes plausibly are, for a hint to read it so.
    std::optional<TextEncoding> likelyEncoding;

    Error() = default;
    Error(ErrorKind k, QString text, qint64 atLine = 0)
        : kind(k), message(std::move(text)), line(atLine) {}

    bool isError() const { return kind != ErrorKind::None; }
    // "line 12: message", or the message alone when no line is concerned.
    QString withLine() const;
};

// A failure of the spreadsheet side, worded for a person: for a failure to
// write, what happened to `outputPath` (standardOutputPath() is standard
// output), with the engine's short `reason`; `detail` names the step for -v.
// The one place that turns the engine's kinds into words.
Error spreadsheetError(ErrorKind kind, const QString& reason, const QString& outputPath,
                       const QString& detail);

// `reason`, a system error as QFileDevice::errorString() words it, in the
// user's language.
QString systemReason(const QString& reason);

// Memory ran out while the text was read, checked or written: nothing was
// written. When the text of `textBytes` (-1: not known, as for a stream) is
// a large part of the memory the program may have, a smaller text may well
// go through (OutOfMemory); when it is small, it is not what does not fit
// (SystemOutOfMemory): other programs, or a limit, leave too little.
Error outOfMemoryError(qint64 textBytes = -1);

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
