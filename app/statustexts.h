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

// A short error for the status line; the full message goes in its tooltip.
inline QString failed(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::NotUtf8:
        case ErrorKind::NotInCodePage:
        case ErrorKind::InvalidWideText:
        case ErrorKind::EncodingMismatch:
        case ErrorKind::NulCharacter:
        case ErrorKind::NotText:
            return QStringLiteral("Lỗi: file không phải UTF-8");
        case ErrorKind::TooBigForSheet:
        case ErrorKind::TooManyLines:
        case ErrorKind::OutOfMemory:
        case ErrorKind::TooLargeToHold:
            return QStringLiteral("Lỗi: file quá lớn");
        case ErrorKind::CannotWrite:
        case ErrorKind::OutputFolderUnusable:
        case ErrorKind::OutputOpenElsewhere:
        case ErrorKind::DiskFull:
            return QStringLiteral("Lỗi: không lưu được file");
        case ErrorKind::ServerUnavailable:
        case ErrorKind::NotASpreadsheet:
        case ErrorKind::ServerRefused:
        case ErrorKind::ServerBusy:
        case ErrorKind::ServerStopped:
        case ErrorKind::NoSuchMember:
        case ErrorKind::Internal:
        case ErrorKind::SystemOutOfMemory:
            return QStringLiteral("Lỗi: không tạo được bảng");
        case ErrorKind::Cancelled:
        case ErrorKind::Interrupted:
            return QStringLiteral("Đã dừng");
        case ErrorKind::SourceUnreadable:
        case ErrorKind::BadQuoting:
        case ErrorKind::InvalidArgument:
        case ErrorKind::None:
            break;
    }
    return QStringLiteral("Lỗi: không đọc được file");
}

}  // namespace harvelo::status
