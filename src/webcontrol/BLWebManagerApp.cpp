// The module object of the web control library `CBLWebManagerApp` and its exports: the two class
// factories (control and property page), DllGetClassObject, DllCanUnloadNow and the
// self-registration entries.
#include "BLWebManagerCtrl.h"
#include "Module.h"
#include "PropPage.h"
#include "Registration.h"
#include "WebControlIds.h"

#include <new>

namespace webctl {

namespace {
// A class factory living as long as the module; its references are server locks.
class CFactory final : public IClassFactory {
public:
    using Maker = HRESULT (*)(REFIID iid, void **out);
    explicit CFactory(Maker maker) : maker(maker) {}

    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
            return E_NOINTERFACE;
        *out = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        LockModule();
        return 2;
    }
    STDMETHODIMP_(ULONG) Release() override {
        UnlockModule();
        return 1;
    }
    STDMETHODIMP CreateInstance(IUnknown *outer, REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return maker(iid, out);
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock)
            LockModule();
        else
            UnlockModule();
        return S_OK;
    }

private:
    Maker maker;
};

HRESULT MakeControl(REFIID iid, void **out) {
    return CBLWebManagerCtrl::Create(ControlServices::Default(), iid, out);
}

// The module object and the two factories are static: made when the library loads.
struct CBLWebManagerApp {
    CFactory controlFactory{&MakeControl};
    CFactory pageFactory{&CBLWebManagerPropPage::Create};
} theApp;
} // namespace

} // namespace webctl

extern "C" {

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (clsid == webctl::kControlClsid)
        return webctl::theApp.controlFactory.QueryInterface(iid, out);
    if (clsid == webctl::kPropPageClsid)
        return webctl::theApp.pageFactory.QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
    return webctl::IsModuleInUse() ? S_FALSE : S_OK;
}

STDAPI DllRegisterServer() {
    return webctl::RegisterServer();
}

STDAPI DllUnregisterServer() {
    return webctl::UnregisterServer();
}

} // extern "C"
