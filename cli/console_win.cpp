#include "cli/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace harvelo {

namespace {

// The console behind `stream`, or null when it is redirected to a file, a
// pipe or NUL.
HANDLE consoleOf(std::FILE* stream, DWORD* mode) {
    const intptr_t osHandle = _get_osfhandle(_fileno(stream));
    if (osHandle == -1)
        return nullptr;
    HANDLE handle = reinterpret_cast<HANDLE>(osHandle);
    return GetConsoleMode(handle, mode) ? handle : nullptr;
}

}  // namespace

void writeText(std::FILE* stream, const QString& text) {
    DWORD mode = 0;
    HANDLE console = consoleOf(stream, &mode);
    if (!console) {
        std::fputs(text.toUtf8().constData(), stream);
        return;
    }
    std::fflush(stream);
    const auto* data = reinterpret_cast<const wchar_t*>(text.utf16());
    DWORD left = DWORD(text.size());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(console, data, left, &written, nullptr) || written == 0)
            return;
        data += written;
        left -= written;
    }
}

bool isTerminal(std::FILE* stream) {
    DWORD mode = 0;
    return consoleOf(stream, &mode) != nullptr;
}

int terminalColumns(std::FILE* stream) {
    DWORD mode = 0;
    HANDLE console = consoleOf(stream, &mode);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console && GetConsoleScreenBufferInfo(console, &info) &&
        info.srWindow.Right > info.srWindow.Left)
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

bool enableEscapeSequences(std::FILE* stream) {
    DWORD mode = 0;
    HANDLE console = consoleOf(stream, &mode);
    if (!console)
        return false;
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)
        return true;
    // A console that does not know the flag refuses the whole mode; one
    // that takes it without a word is asked again what it holds.
    if (!SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        return false;
    return GetConsoleMode(console, &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void useBinaryMode(std::FILE* stream) {
    _setmode(_fileno(stream), _O_BINARY);
}

ClosedStreams occupyClosedStandardStreams() {
    return {};
}

}  // namespace harvelo
