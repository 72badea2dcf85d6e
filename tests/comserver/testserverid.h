#pragma once

// What the test spreadsheet server is registered under: its class and its
// programmatic identifier, for the server and for the tests that register it.

#include <windows.h>

namespace testserver {

// {CEC85576-2141-4828-A0AF-DA623ED5CD9A}
constexpr CLSID kClassId = {
    0xcec85576, 0x2141, 0x4828, {0xa0, 0xaf, 0xda, 0x62, 0x3e, 0xd5, 0xcd, 0x9a}};

constexpr wchar_t kProgId[] = L"Harvelo.TestSpreadsheet";

}  // namespace testserver
