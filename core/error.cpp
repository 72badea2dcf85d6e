#include "error.h"

#include "common/messages.h"
#include "common/standardoutput.h"

#include <QDir>

namespace harvelo {

QString Error::withLine(FrontEnd shownBy) const {
    const QString& text =
        shownBy == FrontEnd::Window && !windowMessage.isEmpty() ? windowMessage : message;
    if (line <= 0)
        return text;
    return Messages::tr("line %1: %2").arg(line).arg(text);
}

ErrorKind errorKindOf(FailureCode code) {
    switch (code) {
        case FailureCode::None:
            return ErrorKind::None;
        case FailureCode::SourceUnreadable:
            return ErrorKind::CannotRead;
        case FailureCode::NotText:
            return ErrorKind::NotUtf8;
        case FailureCode::TooBigForSheet:
            return ErrorKind::TooLarge;
        case FailureCode::OutputFolderUnusable:
            return ErrorKind::OutputFolderUnusable;
        case FailureCode::OutputOpenElsewhere:
            return ErrorKind::OutputOpenElsewhere;
        case FailureCode::DiskFull:
            return ErrorKind::DiskFull;
        case FailureCode::OutOfMemory:
            return ErrorKind::OutOfMemory;
        case FailureCode::Interrupted:
            return ErrorKind::Interrupted;
        case FailureCode::CannotWrite:
            return ErrorKind::SaveFailed;
        case FailureCode::ServerUnavailable:
            return ErrorKind::SpreadsheetMissing;
        case FailureCode::ServerRefused:
            return ErrorKind::SpreadsheetRefused;
        case FailureCode::ServerBusy:
            return ErrorKind::SpreadsheetBusy;
        case FailureCode::ServerStopped:
            return ErrorKind::SpreadsheetStopped;
        case FailureCode::Internal:
        case FailureCode::NoSuchMember:
            break;
    }
    return ErrorKind::SpreadsheetFailed;
}

QString systemReason(const QString& reason) {
    // Qt words these system errors itself, and only in English
    // (QFileDevice::errorString()); the others come from the system, in the
    // user's language.
    static const char* const kQtWords[] = {
        QT_TRANSLATE_NOOP("Messages", "Permission denied"),
        QT_TRANSLATE_NOOP("Messages", "Too many open files"),
        QT_TRANSLATE_NOOP("Messages", "No such file or directory"),
        QT_TRANSLATE_NOOP("Messages", "No space left on device"),
    };
    for (const char* words : kQtWords) {
        if (reason == QLatin1String(words))
            return Messages::tr(words);
    }
    return reason;
}

Error spreadsheetError(FailureCode code, const QString& engineReason, const QString& outputPath,
                       const QString& detail) {
    const ErrorKind kind = errorKindOf(code);
    const QString reason = systemReason(engineReason);
    const QString output = outputPath == standardOutputPath()
                               ? Messages::tr("standard output")
                               : QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(outputPath));
    QString message;
    // The window writes beside the source and shows no details: its advice
    // is what can be done there.
    QString windowMessage;
    switch (kind) {
        case ErrorKind::OutputFolderUnusable:
            message = Messages::tr(
                          "cannot write %1: %2; choose a folder that exists and that "
                          "you may write to")
                          .arg(output, reason);
            windowMessage = Messages::tr(
                                "cannot write %1: %2; move the text file to a folder that "
                                "you may write to and convert it there")
                                .arg(output, reason);
            break;
        case ErrorKind::OutputOpenElsewhere:
            message = Messages::tr(
                          "cannot write %1: it is open in another program; close it "
                          "there and convert again")
                          .arg(output);
            break;
        case ErrorKind::DiskFull:
            message = Messages::tr("cannot write %1: %2; make room, or write it elsewhere")
                          .arg(output, reason);
            windowMessage = Messages::tr("cannot write %1: %2; make room and convert again")
                                .arg(output, reason);
            break;
        case ErrorKind::OutOfMemory:
            return outOfMemoryError();
        case ErrorKind::Interrupted:
            message = Messages::tr(
                          "cannot write %1: %2; writing was cut off before the "
                          "workbook was complete")
                          .arg(output, reason);
            break;
        case ErrorKind::SaveFailed:
            message = Messages::tr("cannot write %1: %2").arg(output, reason);
            break;
        case ErrorKind::SpreadsheetMissing:
            message = Messages::tr(
                          "the spreadsheet program could not be started (%1); nothing was "
                          "written")
                          .arg(reason);
            break;
        case ErrorKind::SpreadsheetRefused:
            message = Messages::tr(
                          "the spreadsheet program stopped the conversion: %1; nothing was "
                          "written")
                          .arg(reason);
            break;
        case ErrorKind::SpreadsheetBusy:
            message = Messages::tr("the spreadsheet program stayed busy (%1); nothing was written")
                          .arg(reason);
            break;
        case ErrorKind::SpreadsheetStopped:
            message = Messages::tr(
                "the spreadsheet program stopped before the workbook was saved; nothing was "
                "written");
            break;
        case ErrorKind::SpreadsheetFailed:
            // Where the details are to be had is the front end's to say.
            message =
                Messages::tr("an internal error stopped the conversion and nothing was written");
            windowMessage = message;
            break;
        default:
            // A fault of the source's text (too long for a cell, no text):
            // the engine's words, with the line the caller knows.
            message = reason;
            break;
    }
    Error error(kind, message);
    error.windowMessage = windowMessage;
    error.detail = detail;
    return error;
}

Error outOfMemoryError() {
    return Error(ErrorKind::OutOfMemory,
                 Messages::tr("not enough memory to hold the text and its workbook; try a smaller "
                              "file, or close other programs and convert again"));
}

Error nulCharacterError(qint64 line) {
    return Error(ErrorKind::NotUtf8,
                 Messages::tr("the line contains a NUL character, which a worksheet cell "
                              "cannot hold"),
                 line);
}

}  // namespace harvelo
