#include "error.h"

#include "common/standardoutput.h"

#include <QDir>

namespace harvelo {

QString Error::withLine() const {
    if (line <= 0)
        return message;
    return QStringLiteral("line %1: %2").arg(line).arg(message);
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
        case FailureCode::Interrupted:
            return ErrorKind::Interrupted;
        case FailureCode::CannotWrite:
            return ErrorKind::SaveFailed;
        case FailureCode::Internal:
            break;
    }
    return ErrorKind::SpreadsheetFailed;
}

Error spreadsheetError(FailureCode code, const QString& reason, const QString& outputPath,
                       const QString& detail) {
    const ErrorKind kind = errorKindOf(code);
    const QString output = outputPath == standardOutputPath()
                               ? QStringLiteral("standard output")
                               : QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(outputPath));
    const QString cannotWrite = QStringLiteral("cannot write %1: %2").arg(output, reason);
    QString message;
    switch (kind) {
        case ErrorKind::OutputFolderUnusable:
            message = cannotWrite + QStringLiteral(
                                        "; choose a folder that exists and that you "
                                        "may write to");
            break;
        case ErrorKind::OutputOpenElsewhere:
            message = QStringLiteral(
                          "cannot write %1: it is open in another program; close it "
                          "there and convert again")
                          .arg(output);
            break;
        case ErrorKind::DiskFull:
            message = cannotWrite + QStringLiteral(
                                        "; the disk is full or the file would pass a "
                                        "size limit: make room or write elsewhere");
            break;
        case ErrorKind::Interrupted:
            message = cannotWrite + QStringLiteral(
                                        "; writing was cut off before the workbook was "
                                        "complete");
            break;
        case ErrorKind::SaveFailed:
            message = cannotWrite;
            break;
        case ErrorKind::SpreadsheetFailed:
            message = QStringLiteral(
                "an internal error stopped the conversion and nothing was "
                "written (harvelo-convert -v shows the details)");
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

Error nulCharacterError(qint64 line) {
    return Error(ErrorKind::NotUtf8,
                 QStringLiteral("the line contains a NUL character, which a worksheet cell "
                                "cannot hold"),
                 line);
}

}  // namespace harvelo
