#pragma once

namespace spreadsheet {

// Registers the in-process spreadsheet server under "Excel.Application" in
// automation::ServerRegistry. Each creation gives a new, independent
// Application; the workbooks it writes are real .xlsx files (libxlsxwriter).
void registerServer();

// Removes the working files of saves still in progress on other threads. For a
// process about to end without waiting for them: nothing is left in the temp
// folder, and the files being saved never appear.
void removeTemporaryFiles();

}  // namespace spreadsheet
