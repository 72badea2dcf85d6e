#pragma once

// Makes the window and everything in it follow the display's scaling (125 %,
// 150 % … on Windows; the logical DPI, Xft.dpi or QT_FONT_DPI, on Linux).
// Must run before the QApplication is created.
void enableDisplayScaling();
