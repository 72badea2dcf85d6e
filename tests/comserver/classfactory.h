#pragma once

#include <windows.h>

#include <unknwn.h>

namespace harvelo::testserver {

// The face of a new Application of our spreadsheet server, with one
// reference for the caller.
using ApplicationMaker = IDispatch* (*)();

// A new class factory, holding one reference for the caller, that makes an
// Application with `make`; without one, our spreadsheet server's behind its
// COM face.
IClassFactory* newClassFactory(ApplicationMaker make = nullptr);

// How many Applications the factories of this module have made.
long applicationsMade();

// Whether a factory or a lock on the server (IClassFactory::LockServer) is
// alive.
bool factoriesInUse();

}  // namespace harvelo::testserver
