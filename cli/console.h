#pragma once

#include <QString>

#include <cstdio>

// Writes text to a standard stream so that a person can read it: on a
// Windows console as UTF-16 through the console itself (the console's code
// page would garble Vietnamese), everywhere else, and when redirected, as
// UTF-8 bytes. One file per platform: console_posix.cpp, console_win.cpp.
void writeText(std::FILE* stream, const QString& text);
