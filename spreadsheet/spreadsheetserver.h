#pragma once

#include "automation/dispatch.h"

#include <QString>

namespace harvelo::spreadsheet {

// Registers the in-process spreadsheet server under "Excel.Application" in
// automation::ServerRegistry. Each creation gives a new, independent
// Application; the workbooks it writes are real .xlsx files. Its working
// files have no name, so a process that ends in a hurry leaves none behind.
void registerServer();

// A new Application object, as the registered server makes one: its
// workbooks keep their working files in `workingFolder` (empty: the system's
// temp folder). Quit, or the object's destruction, discards every workbook
// it holds.
automation::DispatchPtr newApplication(const QString& workingFolder = QString());

}  // namespace harvelo::spreadsheet
