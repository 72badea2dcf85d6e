#pragma once

#include <windows.h>

namespace harvelo::testserver {

// A class of ours as the registry holds it: its id, its programmatic
// identifier, and where COM finds the server: a DLL (InprocServer32,
// apartment-threaded) or a program of its own (LocalServer32).
struct ServerClass {
    const CLSID& classId;
    const wchar_t* progId;
    bool local;
};

// Registers `serverClass` under HKEY_CLASSES_ROOT, served by `module` (this
// DLL, or this program): the class id with the module's path and its
// programmatic identifier, and the identifier with the class id. What was
// written is removed again when a step fails.
HRESULT registerServer(const ServerClass& serverClass, HMODULE module);

// Removes what registerServer() wrote; nothing there is no failure.
HRESULT unregisterServer(const ServerClass& serverClass);

}  // namespace harvelo::testserver
