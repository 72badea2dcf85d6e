#include "classfactory.h"

#include <automation/comface_win.h>
#include <automation/comobjectbase_win.h>
#include <spreadsheet/spreadsheetserver.h>

namespace testserver {

namespace {

// The live factories and the locks LockServer holds.
volatile LONG factoriesAndLocks = 0;

class ClassFactory final : public automation::ComObjectBase<IClassFactory> {
public:
    ClassFactory() : ComObjectBase(IID_IClassFactory, factoriesAndLocks) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // A COM client passes no working folder: the workbooks keep their
        // working files in the temp folder.
        IDispatch* face = automation::newComFace(spreadsheet::newApplication(QString()));
        const HRESULT hr = face->QueryInterface(iid, object);
        face->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            InterlockedIncrement(&factoriesAndLocks);
        else
            InterlockedDecrement(&factoriesAndLocks);
        return S_OK;
    }
};

}  // namespace

IClassFactory* newClassFactory() {
    return new ClassFactory;
}

bool factoriesInUse() {
    return factoriesAndLocks > 0;
}

}  // namespace testserver
