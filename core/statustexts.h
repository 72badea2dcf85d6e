#pragma once

#include <QString>

// The status line's own texts, in one place. They are shown as they stand
// (not translated).
namespace harvelo::status {

inline QString notLoaded() { return QStringLiteral("Chưa Load File"); }
inline QString loaded() { return QStringLiteral("Đã Load xong file"); }
inline QString outputExists() { return QStringLiteral("Đã tồn tại"); }
inline QString outputAbsent() { return QStringLiteral("Không tồn tại"); }
inline QString convertOk() { return QStringLiteral("Convert OK !"); }

}  // namespace harvelo::status
