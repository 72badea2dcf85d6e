#include "console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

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

// The console behind `stream`, ready for the progress bar's escape sequences.
HANDLE textConsoleOf(std::FILE* stream) {
    DWORD mode = 0;
    HANDLE handle = consoleOf(stream, &mode);
    if (!handle)
        return nullptr;
    // The progress bar clears its line with an escape sequence, which a
    // console of Windows 10 and later understands once asked to.
    if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return handle;
}

}  // namespace

void writeText(std::FILE* stream, const QString& text) {
    HANDLE console = textConsoleOf(stream);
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

void useBinaryMode(std::FILE* stream) {
    _setmode(_fileno(stream), _O_BINARY);
}

ClosedStreams occupyClosedStandardStreams() {
    return {};
}
