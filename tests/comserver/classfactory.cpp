/*
 * Makes spreadsheet Applications for COM clients through a maker function that each factory is
 * given or defaults. Factories and locks share one counter, which tells whether the DLL is still
 * needed; a second counts the Applications made and never falls.
 */
#include "tests/comserver/classfactory.h"

#include "automation/comface_win.h"
#include "automation/comobjectbase_win.h"
#include "spreadsheet/spreadsheetserver.h"

namespace harvelo::testserver {

namespace {

// The live factories and the locks LockServer holds.
volatile LONG factoriesAndLocks = 0;
volatile LONG made = 0;

IDispatch* newSpreadsheetFace() {
    // A COM client passes no working folder: the workbooks keep their
    // working files in the temp folder.
    return automation::newComFace(spreadsheet::newApplication(QString()));
}

class ClassFactory final : public automation::ComObjectBase<IClassFactory> {
public:
    explicit ClassFactory(ApplicationMaker make)
        : ComObjectBase(IID_IClassFactory, factoriesAndLocks),
          make_(make ? make : newSpreadsheetFace) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Refused before the maker runs, so a failed aggregation neither makes nor counts an
        // Application.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IDispatch* face = make_();
        // Counted even when the query below fails: the local server then sees that it has served
        // and can end.
        InterlockedIncrement(&made);
        const HRESULT hr = face->QueryInterface(iid, object);
        // Drops the maker's reference: the client's own, from a successful query, keeps the face
        // alive.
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

private:
    ApplicationMaker make_;
};

}  // namespace

IClassFactory* newClassFactory(ApplicationMaker make) {
    return new ClassFactory(make);
}

long applicationsMade() {
    return long(made);
}

bool factoriesInUse() {
    return factoriesAndLocks > 0;
}

}  // namespace harvelo::testserver
