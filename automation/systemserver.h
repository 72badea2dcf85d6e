#pragma once

#include "automation/dispatch.h"
#include "automation/serverregistry.h"

namespace harvelo::automation {

// Automation servers installed on the system (COM on Windows), as opposed to
// the in-process ones of ServerRegistry: an installed Excel, or an office
// suite that registers the same interface under its own identifier.
namespace SystemServers {

// Whether this platform has them at all (Windows only).
bool available();

// Starts the server registered under `progId` and returns its top-level
// object, or null with why in `error`. Objects of a system server must be
// used and released on the thread that created them.
DispatchPtr create(const QString& progId, QString* error);

// A factory for ServerRegistry that starts `progId` on the system whenever
// the identifier it is registered under is created.
ServerFactory factory(const QString& progId);

}  // namespace SystemServers

}  // namespace harvelo::automation
