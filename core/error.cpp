#include "core/error.h"

#include "common/messages.h"
#include "common/standardoutput.h"
#include "core/memorylimit.h"

#include <QDir>

namespace harvelo {

QString Error::withLine() const {
    if (line <= 0)
        return message;
    // The message goes in last, so a "%1" inside it, from a file name for instance, is not taken
    // for a placeholder.
    return Messages::tr("line %1: %2").arg(line).arg(message);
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
    // The match is exact, against the untranslated English; any other text, an already translated
    // one included, is returned as it came.
    for (const char* words : kQtWords) {
        if (reason == QLatin1String(words))
            return Messages::tr(words);
    }
    return reason;
}

// The error returned names no line; a caller that knows one sets it afterwards, as convertTables()
// does for a fault of the field itself.
Error spreadsheetError(ErrorKind kind, const QString& engineReason, const QString& outputPath,
                       const QString& detail) {
    const QString reason = systemReason(engineReason);
    // The path "-" becomes the words for standard output, without quotes; any other path is
    // quoted, with the platform's separators.
    const QString output = outputPath == standardOutputPath()
                               ? Messages::tr("standard output")
                               : QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(outputPath));
    QString message;
    switch (kind) {
        case ErrorKind::OutputOpenElsewhere:
            message = Messages::tr("cannot write %1: it is open in another program").arg(output);
            break;
        case ErrorKind::OutOfMemory:
            // Returns at once, so neither the engine's reason nor `detail` is kept for this kind.
            return outOfMemoryError();
        case ErrorKind::Interrupted:
            // Both texts are filled in by one arg() call: with chained calls, a "%2" in a file
            // name such as "50%2.xlsx" would be replaced by the reason.
            message = Messages::tr(
                          "cannot write %1: %2; writing was cut off before the "
                          "workbook was complete")
                          .arg(output, reason);
            break;
        case ErrorKind::OutputFolderUnusable:
        case ErrorKind::DiskFull:
        case ErrorKind::CannotWrite:
            message = Messages::tr("cannot write %1: %2").arg(output, reason);
            break;
        case ErrorKind::ServerUnavailable:
            message = Messages::tr(
                          "the spreadsheet program could not be started (%1); nothing was "
                          "written")
                          .arg(reason);
            break;
        case ErrorKind::ServerRefused:
            message = Messages::tr(
                          "the spreadsheet program stopped the conversion: %1; nothing was "
                          "written")
                          .arg(reason);
            break;
        case ErrorKind::ServerBusy:
            message = Messages::tr("the spreadsheet program stayed busy (%1); nothing was written")
                          .arg(reason);
            break;
        case ErrorKind::ServerStopped:
            message = Messages::tr(
                "the spreadsheet program stopped before the workbook was saved; nothing was "
                "written");
            break;
        // These kinds share one general sentence without the engine's reason; `detail` still names
        // the step.
        case ErrorKind::NotASpreadsheet:
        case ErrorKind::NoSuchMember:
        case ErrorKind::Internal:
            // Where the details are to be had is the front end's to say.
            message =
                Messages::tr("an internal error stopped the conversion and nothing was written");
            break;
        default:
            // A fault of the source's text (too long for a cell, no text):
            // the engine's words, with the line the caller knows.
            message = reason;
            break;
    }
    Error error(kind, message);
    error.detail = detail;
    return error;
}

Error outOfMemoryError(qint64 textBytes) {
    // Held, a text costs several times its size (its characters in UTF-16,
    // the table of its lines and fields): past a sixteenth of the memory it
    // is a large part of what ran out.
    const qint64 memory = 2 * textMemoryBound();
    if (textBytes >= 0 && memory > 0 && textBytes * 16 < memory)
        return Error(ErrorKind::SystemOutOfMemory,
                     Messages::tr("not enough memory is left for the conversion"));
    return Error(ErrorKind::OutOfMemory,
                 Messages::tr("not enough memory to hold the text and its workbook"));
}

// The text says only "the line"; its number travels in the error, so that withLine() can put it in
// front.
Error nulCharacterError(qint64 line) {
    return Error(ErrorKind::NulCharacter,
                 Messages::tr("the line contains a NUL character, which a worksheet cell "
                              "cannot hold"),
                 line);
}

}  // namespace harvelo
