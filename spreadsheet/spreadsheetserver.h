#pragma once

namespace spreadsheet {

// Registers the in-process spreadsheet server under "Excel.Application" in
// automation::ServerRegistry. Each creation gives a new, independent
// Application; the workbooks it writes are real .xlsx files (libxlsxwriter).
void registerServer();

}  // namespace spreadsheet
