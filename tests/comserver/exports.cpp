// The entry points of an in-process COM server, as COM and regsvr32 call
// them; testserver.def exports them under these names.

#include "automation/comface_win.h"
#include "tests/comserver/classfactory.h"
#include "tests/comserver/registration.h"
#include "tests/comserver/testserverid.h"

#include <objbase.h>
#include <olectl.h>

namespace {

// This DLL, found through the address of something in it.
HMODULE thisModule() {
    static const char anchor = 0;
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&anchor), &module);
    return module;
}

const harvelo::testserver::ServerClass kServerClass = {harvelo::testserver::kClassId,
                                                       harvelo::testserver::kProgId, false};

}  // namespace

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, LPVOID* object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (classId != harvelo::testserver::kClassId)
        return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory* factory = harvelo::testserver::newClassFactory();
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

// The DLL may go once no factory, lock or object of its own is left.
STDAPI DllCanUnloadNow() {
    return harvelo::testserver::factoriesInUse() || harvelo::automation::comFacesAlive() > 0
               ? S_FALSE
               : S_OK;
}

// For the tests: how many times the faces of this DLL were asked for ids.
extern "C" long HarveloTestNameLookups() {
    return harvelo::automation::comFaceNameLookups();
}

STDAPI DllRegisterServer() {
    return harvelo::testserver::registerServer(kServerClass, thisModule());
}

STDAPI DllUnregisterServer() {
    return harvelo::testserver::unregisterServer(kServerClass);
}
