#include "spreadsheet/spreadsheetserver.h"

#include "spreadsheet/application.h"
#include "spreadsheet/workbookwriter.h"

#include <automation/serverregistry.h>

namespace spreadsheet {

void registerServer() {
    automation::ServerRegistry::add(
        QStringLiteral("Excel.Application"),
        [](QString*) -> automation::DispatchPtr { return std::make_shared<Application>(); });
}

void removeTemporaryFiles() {
    WorkbookWriter::removeAllFolders();
}

}  // namespace spreadsheet
