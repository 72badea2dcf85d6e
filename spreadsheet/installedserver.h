#pragma once

#include "automation/serverregistry.h"

#include <QString>

namespace harvelo::spreadsheet {

// The objects `inner` makes, with every cell value written through them
// typed as our own server types it (a block's one by one): a number by our
// rules travels as a number, and a text gets a leading apostrophe, so that a
// spreadsheet program that reads its input as typed ("00123" as 123, "1/2"
// as a date, "=A1" as a formula) keeps it as the text it was. Empty stays
// empty.
automation::ServerFactory withTypedCellValues(automation::ServerFactory inner);

// Registers the installed automation server `progId` (COM, Windows only)
// under "Excel.Application" in place of our own, with typed cell values,
// taking its cells as `transfer` says.
void registerInstalledServer(const QString& progId,
                             automation::CellTransfer transfer = automation::CellTransfer::Blocks);

}  // namespace harvelo::spreadsheet
