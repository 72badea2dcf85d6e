#include "spreadsheet/spreadsheetserver.h"

#include "spreadsheet/application.h"

#include <automation/serverregistry.h>

namespace spreadsheet {

void registerServer() {
    automation::ServerRegistry::add(
        QStringLiteral("Excel.Application"),
        [](const automation::ServerOptions& options, QString*) -> automation::DispatchPtr {
            return std::make_shared<Application>(options.workingFolder);
        });
}

}  // namespace spreadsheet
