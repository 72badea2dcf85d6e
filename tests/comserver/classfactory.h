#pragma once

#include <windows.h>

#include <unknwn.h>

namespace testserver {

// A new class factory, holding one reference for the caller, that makes an
// Application of our spreadsheet server behind its COM face.
IClassFactory* newClassFactory();

// Whether a factory or a lock on the server (IClassFactory::LockServer) is
// alive.
bool factoriesInUse();

}  // namespace testserver
