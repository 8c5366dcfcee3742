#include "CaptureSizeManager.h"

#include <dshow.h>
#include <ole2.h>

namespace {
// Local owner of one COM pointer: released once, on every path.
template <typename T> struct ComRef {
    T *p = nullptr;
    ~ComRef() {
        if (p)
            p->Release();
    }
};
} // namespace

void CCaptureSizeManager::EnumVideoDevices() {
    deviceNames.clear();
    ComRef<ICreateDevEnum> devices;
    if (FAILED(::CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                  reinterpret_cast<void **>(&devices.p))))
        return;
    ComRef<IEnumMoniker> monikers;
    // S_FALSE means the category is empty: no device, and no enumerator.
    if (devices.p->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers.p, 0) != S_OK ||
        !monikers.p)
        return;
    for (;;) {
        ComRef<IMoniker> moniker;
        if (monikers.p->Next(1, &moniker.p, nullptr) != S_OK)
            break;
        std::wstring name;
        ComRef<IPropertyBag> bag;
        if (SUCCEEDED(moniker.p->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                               reinterpret_cast<void **>(&bag.p)))) {
            VARIANT value;
            ::VariantInit(&value);
            if (SUCCEEDED(bag.p->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR &&
                value.bstrVal)
                name = value.bstrVal;
            ::VariantClear(&value);
        }
        deviceNames.push_back(name);
    }
}
