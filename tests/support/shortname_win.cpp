// Prints the 8.3 short name Windows gives the last part of a path (as
// "dir /x" shows it), for tests/windows/spellings.
//
// Usage: shortname PATH
#include <cstdio>
#include <cwchar>

#include <windows.h>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        std::fputs("usage: shortname PATH\n", stderr);
        return 2;
    }
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetShortPathNameW(argv[1], buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        std::fprintf(stderr, "shortname: no short name (error %lu)\n", GetLastError());
        return 1;
    }
    const wchar_t* name = buffer;
    for (const wchar_t* c = buffer; *c; ++c) {
        if (*c == L'\\' || *c == L'/')
            name = c + 1;
    }
    std::printf("%ls\n", name);
    return 0;
}
