#pragma once

// What the test spreadsheet servers are registered under: their classes and
// programmatic identifiers, for the servers and for the tests that register
// them. The DLL is an in-process server, the program a local server of its
// own process, as an installed Excel is.

#include <windows.h>

namespace harvelo::testserver {

// {CEC85576-2141-4828-A0AF-DA623ED5CD9A}
constexpr CLSID kClassId = {
    0xcec85576, 0x2141, 0x4828, {0xa0, 0xaf, 0xda, 0x62, 0x3e, 0xd5, 0xcd, 0x9a}};

constexpr wchar_t kProgId[] = L"Harvelo.TestSpreadsheet";

// {9BF4DF2D-87DE-4CAE-8F70-4A33336AF2AE}
constexpr CLSID kLocalClassId = {
    0x9bf4df2d, 0x87de, 0x4cae, {0x8f, 0x70, 0x4a, 0x33, 0x33, 0x6a, 0xf2, 0xae}};

constexpr wchar_t kLocalProgId[] = L"Harvelo.TestSpreadsheetLocal";

}  // namespace harvelo::testserver
