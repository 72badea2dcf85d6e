#pragma once

#include <windows.h>

namespace testserver {

// Registers the class of the server in `module` under HKEY_CLASSES_ROOT: the
// class id with the DLL's path (InprocServer32, apartment-threaded) and its
// programmatic identifier, and the identifier with the class id. What was
// written is removed again when a step fails.
HRESULT registerServer(HMODULE module);

// Removes what registerServer() wrote; nothing there is no failure.
HRESULT unregisterServer();

}  // namespace testserver
