#pragma once

#include "automation/dispatch.h"

#include <functional>

namespace harvelo::automation {

// What a caller may tell a server as it starts it. None of it is a request:
// an in-process server reads it once, and a server may ignore it.
struct ServerOptions {
    // A folder the server may keep its working files in: where the caller
    // will have it save, so that the files are on the same disk as the result
    // and never left in a shared temp folder. Empty: the server chooses.
    QString workingFolder;
};

// Creates a server's top-level object, or returns null and says why: a
// sentence for a person, in their language, and after a line break, where
// there is one, what only those who debug need (an HRESULT).
using ServerFactory = std::function<DispatchPtr(const ServerOptions& options, QString* error)>;

// How a conversion sends a server its cells: a Range and a Value write for
// each cell, or for each block of rows at once (a rectangle as one Range,
// its values as one two-dimensional array, see valuearray.h). A server in
// another process pays for every request as for a thousand cells in ours,
// so it is worth it there; ours gets the requests a cell each.
enum class CellTransfer { PerCell, Blocks };

// The servers this process can start, by programmatic identifier (letter case
// ignored). A test registers a recording server in place of the real one.
namespace ServerRegistry {
void add(const QString& progId, ServerFactory factory,
         CellTransfer transfer = CellTransfer::PerCell);
void remove(const QString& progId);
// How the server registered under `progId` takes its cells; PerCell when
// none is.
CellTransfer cellTransfer(const QString& progId);
DispatchPtr create(const QString& progId, const ServerOptions& options, QString* error);
}  // namespace ServerRegistry

}  // namespace harvelo::automation
