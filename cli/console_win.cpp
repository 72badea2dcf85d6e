#include "console.h"

#include <io.h>
#include <windows.h>

namespace {

// The console behind `stream`, or null when it is redirected to a file or a pipe.
HANDLE consoleOf(std::FILE* stream) {
    const intptr_t osHandle = _get_osfhandle(_fileno(stream));
    if (osHandle == -1)
        return nullptr;
    HANDLE handle = reinterpret_cast<HANDLE>(osHandle);
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode))
        return nullptr;
    // The progress bar clears its line with an escape sequence, which a
    // console of Windows 10 and later understands once asked to.
    if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return handle;
}

}  // namespace

void writeText(std::FILE* stream, const QString& text) {
    HANDLE console = consoleOf(stream);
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
