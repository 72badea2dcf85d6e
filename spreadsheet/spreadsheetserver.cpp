/*
 * Plugs the application into the registry: the factory added here takes the working folder from
 * the options and hands it to newApplication().
 */
#include "spreadsheet/spreadsheetserver.h"

#include "automation/serverregistry.h"

namespace harvelo::spreadsheet {

void registerServer() {
    automation::ServerRegistry::add(
        QStringLiteral("Excel.Application"),
        [](const automation::ServerOptions& options, QString*) -> automation::DispatchPtr {
            return newApplication(options.workingFolder);
        });
}

}  // namespace harvelo::spreadsheet
