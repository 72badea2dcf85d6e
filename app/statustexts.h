#pragma once

#include "core/error.h"

#include <QString>
#include <QStringList>

// The status line's own texts, in one place: the window words what the
// conversion reports (see harvelo::ConversionObserver). They are shown as they
// stand (not translated).
namespace harvelo::status {

inline QString notLoaded() {
    return QStringLiteral("Chưa Load File");
}
inline QString loaded() {
    return QStringLiteral("Đã Load xong file");
}
inline QString outputExists() {
    return QStringLiteral("Đã tồn tại");
}
inline QString outputAbsent() {
    return QStringLiteral("Không tồn tại");
}
inline QString convertOk() {
    return QStringLiteral("Convert OK !");
}

// The status line's tooltip after a success: where the workbook went, and
// how many sheets it has when a long file took several.
inline QString written(const QString& workbook, int sheets) {
    return sheets > 1 ? QStringLiteral("%1 (%2 sheets)").arg(workbook).arg(sheets) : workbook;
}

// The tooltip after several dropped files: the workbooks written, then those
// that failed with their reasons, one a line.
inline QString batchSummary(const QStringList& written, const QStringList& failed) {
    QStringList lines;
    if (!written.isEmpty())
        lines << QStringLiteral("Written:") << written;
    if (!failed.isEmpty())
        lines << QStringLiteral("Failed:") << failed;
    return lines.join(QLatin1Char('\n'));
}

// A short error for the status line; the full message goes in its tooltip.
inline QString failed(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::NotUtf8:
            return QStringLiteral("Lỗi: file không phải UTF-8");
        case ErrorKind::TooLarge:
        case ErrorKind::TooManyLines:
            return QStringLiteral("Lỗi: file quá lớn");
        case ErrorKind::SaveFailed:
        case ErrorKind::OutputFolderUnusable:
        case ErrorKind::OutputOpenElsewhere:
        case ErrorKind::DiskFull:
            return QStringLiteral("Lỗi: không lưu được file");
        case ErrorKind::SpreadsheetFailed:
            return QStringLiteral("Lỗi: không tạo được bảng");
        case ErrorKind::Cancelled:
        case ErrorKind::Interrupted:
            return QStringLiteral("Đã dừng");
        case ErrorKind::CannotRead:
        case ErrorKind::BadQuoting:
        case ErrorKind::InvalidArgument:
        case ErrorKind::None:
            break;
    }
    return QStringLiteral("Lỗi: không đọc được file");
}

}  // namespace harvelo::status
