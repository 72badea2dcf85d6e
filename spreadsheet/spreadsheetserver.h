#pragma once

namespace spreadsheet {

// Registers the in-process spreadsheet server under "Excel.Application" in
// automation::ServerRegistry. Each creation gives a new, independent
// Application; the workbooks it writes are real .xlsx files. Its working
// files have no name, so a process that ends in a hurry leaves none behind.
void registerServer();

}  // namespace spreadsheet
