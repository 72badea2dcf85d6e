#pragma once

namespace harvelo {

// Makes the window and everything in it follow the display's scaling (125 %,
// 150 % … on Windows; the logical DPI, Xft.dpi or QT_FONT_DPI, on Linux).
// Must run before the QApplication is created.
void enableDisplayScaling();

// Whether the display names a logical DPI of its own (on X11, Xft.dpi in the
// X resources); where it names none, Qt 5 would take the screen's physical
// DPI, and the window is drawn at 100 % instead. Asked before the
// QApplication exists.
bool displayNamesLogicalDpi();

}  // namespace harvelo
