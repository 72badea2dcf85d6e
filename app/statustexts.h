#pragma once

#include <QtGlobal>

// What the window's status line says about the source file. The first is shown
// through the translator when the form is built; the second is set as it is.
inline constexpr char kStatusNotLoaded[] = QT_TRANSLATE_NOOP("MainWindow", "Chưa Load File");
inline constexpr char kStatusLoaded[] = "Đã Load xong file";
