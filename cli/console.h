#pragma once

#include <QString>

#include <cstdio>

namespace harvelo {

// Writes text to a standard stream so that a person can read it: on a
// Windows console as UTF-16 through the console itself (the console's code
// page would garble Vietnamese), everywhere else, and when redirected, as
// UTF-8 bytes. One file per platform: console_posix.cpp, console_win.cpp.
void writeText(std::FILE* stream, const QString& text);

// Whether a standard stream is a terminal (on Windows a console: a NUL device
// counts as a character device but is none): where a workbook is no use on
// standard output, and where a progress bar belongs on standard error.
bool isTerminal(std::FILE* stream);

// The columns of the terminal behind `stream`: its window's width, or 80
// when it tells none.
int terminalColumns(std::FILE* stream);

// Asks the terminal behind `stream` to take escape sequences (the progress
// bar's "erase to the end of the line"), and says whether it does: a POSIX
// terminal does unless TERM is "dumb"; a Windows console only once it has
// taken virtual terminal processing, which Windows before 10, the legacy
// console and Wine's refuse.
bool enableEscapeSequences(std::FILE* stream);

// Which standard streams the program was started without (a shell's "<&-").
// Each is then opened on the null device, so that no file of ours gets its
// number: a workbook opened as descriptor 1 would get the -v lines. Called
// first thing in main(); on Windows they are left as they are.
struct ClosedStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};
ClosedStreams occupyClosedStandardStreams();

// Puts a standard stream into binary mode where the system has another
// (Windows opens them in text mode, where a line feed would become CR LF).
void useBinaryMode(std::FILE* stream);

}  // namespace harvelo
