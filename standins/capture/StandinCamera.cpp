// Test equipment, not product: a DirectShow video capture source with one output pin and no
// crossbar, registered under the video input device category so the system device enumerator
// lists it. The pin names the capture category (IKsPropertySet), offers three sizes as
// FORMAT_VideoInfo media types and one FORMAT_VideoInfo2 type, and its stream configuration
// (IAMStreamConfig) has those plus 720 x 480, a size the pin does not list. It captures nothing.
#include "ComRegistration.h"
#include "StandinCameraFilter.h"

#include <olectl.h>

#include <new>
#include <string>

using standincamera::Counted;
using standincamera::QueryOne;

namespace {

HMODULE thisModule = nullptr;

constexpr wchar_t kClassId[] = L"{6B1C2F1A-3D4E-4A5B-9C7D-8E9FA0B1C2D3}";
constexpr wchar_t kProgId[] = L"Velmora.StandinCamera.1";
constexpr wchar_t kFriendlyName[] = L"Velmora Test Camera";
constexpr CLSID kClsid = standincamera::kClsid;

class Factory final : public Counted, public IClassFactory {
public:
    COUNTED_UNKNOWN
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        return QueryOne<IClassFactory>(this, IID_IClassFactory, iid, out);
    }
    STDMETHODIMP CreateInstance(IUnknown *outer, REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IBaseFilter *filter = standincamera::NewFilter(standincamera::DefaultFormats());
        if (!filter)
            return E_OUTOFMEMORY;
        const HRESULT hr = filter->QueryInterface(iid, out);
        filter->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// The mapper that writes and removes the category's entry for the filter.
HRESULT WithMapper(HRESULT (*use)(IFilterMapper2 *)) {
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IFilterMapper2 *mapper = nullptr;
    HRESULT hr = ::CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                    reinterpret_cast<void **>(&mapper));
    if (SUCCEEDED(hr)) {
        hr = use(mapper);
        mapper->Release();
    }
    if (SUCCEEDED(init))
        ::CoUninitialize();
    return hr;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        thisModule = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
    HRESULT hr = RegisterComServer(thisModule, kProgId, kClassId, kFriendlyName);
    if (FAILED(hr))
        return hr;
    // Callers of any apartment use the filter directly: it is never marshalled.
    static const wchar_t kBoth[] = L"Both";
    if (::RegSetKeyValueW(HKEY_CLASSES_ROOT,
                          (std::wstring(L"CLSID\\") + kClassId + L"\\InprocServer32").c_str(),
                          L"ThreadingModel", REG_SZ, kBoth, sizeof(kBoth)) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    return WithMapper([](IFilterMapper2 *mapper) {
        REGFILTERPINS2 pin = {};
        pin.dwFlags = 0;
        pin.cInstances = 1;
        REGPINTYPES type = {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24};
        pin.nMediaTypes = 1;
        pin.lpMediaType = &type;
        pin.clsPinCategory = &PIN_CATEGORY_CAPTURE;
        REGFILTER2 filter = {};
        filter.dwVersion = 2;
        filter.dwMerit = MERIT_DO_NOT_USE;
        filter.cPins2 = 1;
        filter.rgPins2 = &pin;
        return mapper->RegisterFilter(kClsid, kFriendlyName, nullptr, &CLSID_VideoInputDeviceCategory,
                                      kFriendlyName, &filter);
    });
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
    const HRESULT hr = WithMapper([](IFilterMapper2 *mapper) {
        return mapper->UnregisterFilter(&CLSID_VideoInputDeviceCategory, kFriendlyName, kClsid);
    });
    UnregisterComServer(kProgId, kClassId);
    return hr;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID clsid, REFIID iid, void **object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != kClsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = new (std::nothrow) Factory;
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return standincamera::LiveObjects() == 0 ? S_OK : S_FALSE;
}

// Test equipment: the number of live objects of this module.
extern "C" __declspec(dllexport) LONG STDAPICALLTYPE StandinLiveObjects() {
    return standincamera::LiveObjects();
}
