#pragma once

// What every COM object of ours does alike: QueryInterface for IUnknown and
// the one interface it implements, a reference count that ends it at zero,
// and a count of the live objects of its kind, which an in-process server
// answers DllCanUnloadNow with. Windows only.

#include <windows.h>

#include <unknwn.h>

namespace harvelo::automation {

// COM interfaces have no virtual destructor; ours is virtual, and an object
// ends in its own Release(), never through a pointer to its interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <class Interface>
class ComObjectBase : public Interface {
public:
    ComObjectBase(const ComObjectBase&) = delete;
    ComObjectBase& operator=(const ComObjectBase&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == interfaceId_) {
            *object = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

protected:
    // One reference, the creator's; `alive` counts the objects of this kind.
    ComObjectBase(const IID& interfaceId, volatile LONG& alive)
        : interfaceId_(interfaceId), alive_(alive) {
        InterlockedIncrement(&alive_);
    }
    virtual ~ComObjectBase() { InterlockedDecrement(&alive_); }

private:
    const IID& interfaceId_;
    volatile LONG& alive_;
    volatile LONG references_ = 1;
};
#pragma GCC diagnostic pop

}  // namespace harvelo::automation
