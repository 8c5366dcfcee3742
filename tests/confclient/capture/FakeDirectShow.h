// Fakes of the DirectShow device objects behind CBLComCalls: the system enumerator, its
// monikers and their property bags, a graph builder and a crossbar; the filter a moniker binds
// is the stand-in camera's, made in-process with the formats each case needs, or one the test
// gives. Shared by the device layer's and the camera control's tests.
#pragma once

#include "StandinCameraFilter.h"

#include "library/BLVideoInputDevice.h"

#include "classlib/ComPtr.h"

#include <strmif.h>
#include <uuids.h>
#include <vfwmsgs.h>
#include <objbase.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace fakedshow {

using classlib::ComObject;
using standincamera::Formats;

// Describes one camera as plain data, from which the fakes below build their answers. FakeCom
// makes the enumerator, which hands out monikers; a moniker gives the property bag, the filter,
// and a display name "fake:n" holding its index. Parsing that name records n as the opened device,
// and the graph builder later takes the crossbar from there. The objects refer to the shared
// FakeSystem, so it has to outlive them, and each starts with one reference that belongs to its
// maker.
struct FakeDevice {
    std::optional<std::wstring> name; // "FriendlyName"; none = the bag lacks it
    bool extras = false;              // "Description", "DevicePath", "WaveInID"
    Formats formats;
    std::vector<LONG> crossbar; // input pin types; empty = no crossbar
    bool displayNameFails = false;
    HRESULT bagResult = S_OK;          // a failure code makes the property bag fail to bind
    classlib::ComPtr<IUnknown> filter; // bound in place of the stand-in camera's filter when set
};

// The fakes' shared state: the devices, and what was asked of them.
struct FakeSystem {
    // A device is known by its index here. Monikers keep the index but bags keep a reference to
    // the element, so the vector must not be replaced or resized while a bag is alive.
    std::vector<FakeDevice> devices;
    HRESULT createEnumerator = S_OK; // a failure code makes the system enumerator fail
    HRESULT parse = S_OK;            // likewise for MkParseDisplayName
    int opened = -1;                 // the device of the last parsed display name
    // Counts the calls of BindToObject, successful or not, so a test can show that no bind was
    // tried.
    int filterBinds = 0;
};

// Fills in the interface methods the tests do not need, without which the fakes would stay
// abstract. The commas of a parameter list are inside its own parentheses, so a whole signature
// passes as one macro argument.
#define NOT_USED(signature)                                                                                  \
    STDMETHODIMP signature override {                                                                        \
        return E_NOTIMPL;                                                                                    \
    }

// QueryInterface for a fake with a single interface, where one pointer answers for both IUnknown
// and the wanted interface. An object with several interfaces needs a cast for each, as
// FakePtzFilter does. Any other iid leaves null in *out.
template <typename Interface> HRESULT Answer(Interface *self, REFIID wanted, REFIID iid, void **out) {
    *out = iid == IID_IUnknown || iid == wanted ? self : nullptr;
    if (!*out)
        return E_NOINTERFACE;
    // This reference is the caller's; the maker still holds its own and has to release it.
    self->AddRef();
    return S_OK;
}

// Clears the variant first, which frees a string it may hold but requires that the caller has
// initialised it. The new BSTR belongs to the caller. The type the caller asked for in vt is not
// looked at.
inline HRESULT PutText(VARIANT *value, const std::wstring &text) {
    ::VariantClear(value);
    value->vt = VT_BSTR;
    value->bstrVal = ::SysAllocString(text.c_str());
    return S_OK;
}

class FakeBag final : public ComObject<IPropertyBag> {
public:
    // Refers to the device rather than copying it, so the bag reads the state of the moment.
    explicit FakeBag(const FakeDevice &device) : device(device) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        return Answer(this, IID_IPropertyBag, iid, out);
    }
    // A property the device lacks gives E_FAIL and leaves the variant as it was; this is the
    // 0x80004005 that the enumeration test expects for a device without a name.
    STDMETHODIMP Read(LPCOLESTR name, VARIANT *value, IErrorLog *) override {
        const std::wstring key(name);
        if (key == L"FriendlyName" && device.name)
            return PutText(value, *device.name);
        if (device.extras && key == L"Description")
            return PutText(value, L"a fake camera");
        if (device.extras && key == L"DevicePath")
            return PutText(value, L"\\\\?\\fake#1");
        if (device.extras && key == L"WaveInID")
            return PutText(value, L"7"); // a text that converts
        return E_FAIL;
    }
    NOT_USED(Write(LPCOLESTR, VARIANT *))

private:
    const FakeDevice &device;
};

class FakeMoniker final : public ComObject<IMoniker> {
public:
    FakeMoniker(FakeSystem &system, int index) : system(system), index(index) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        return Answer(this, IID_IMoniker, iid, out);
    }
    STDMETHODIMP BindToObject(IBindCtx *, IMoniker *, REFIID iid, void **out) override {
        // Raised before anything can fail, so an unsuccessful bind counts too.
        ++system.filterBinds;
        // A given filter is the same object at every bind, which lets the test keep watching it;
        // the device holds its own reference and QueryInterface adds the caller's.
        if (const auto &given = system.devices[static_cast<size_t>(index)].filter)
            return given->QueryInterface(iid, out);
        // Otherwise each bind makes a new filter. The smart pointer holds the first reference and
        // drops it on return, leaving only the caller's, or destroying the filter if the interface
        // was refused.
        classlib::ComPtr<IBaseFilter> filter;
        *filter.Receive() = standincamera::NewFilter(system.devices[static_cast<size_t>(index)].formats);
        return filter->QueryInterface(iid, out);
    }
    STDMETHODIMP BindToStorage(IBindCtx *, IMoniker *, REFIID iid, void **out) override {
        // Decided before a bag exists, so a failing device hands out null with exactly the code
        // the test chose.
        if (FAILED(system.devices[static_cast<size_t>(index)].bagResult)) {
            *out = nullptr;
            return system.devices[static_cast<size_t>(index)].bagResult;
        }
        auto *bag = new FakeBag(system.devices[static_cast<size_t>(index)]);
        // QueryInterface followed by Release leaves the caller as sole owner, and on failure
        // destroys the bag, so neither way leaks.
        const HRESULT hr = bag->QueryInterface(iid, out);
        bag->Release();
        return hr;
    }
    STDMETHODIMP GetDisplayName(IBindCtx *, IMoniker *, LPOLESTR *out) override {
        // This code reaches the enumeration test as 0x8007000E.
        if (system.devices[static_cast<size_t>(index)].displayNameFails)
            return E_OUTOFMEMORY;
        // The index in the text is what FakeCom::ParseDisplayName reads back, so the two formats
        // must change together. The text is allocated with CoTaskMemAlloc because the caller frees
        // a display name with CoTaskMemFree; "fake:0" takes seven characters with its terminator.
        const std::wstring name = L"fake:" + std::to_wstring(index);
        *out = static_cast<LPOLESTR>(::CoTaskMemAlloc((name.size() + 1) * sizeof(wchar_t)));
        std::wcscpy(*out, name.c_str());
        return S_OK;
    }
    NOT_USED(GetClassID(CLSID *))
    NOT_USED(IsDirty())
    NOT_USED(Load(IStream *))
    NOT_USED(Save(IStream *, WINBOOL))
    NOT_USED(GetSizeMax(ULARGE_INTEGER *))
    NOT_USED(Reduce(IBindCtx *, DWORD, IMoniker **, IMoniker **))
    NOT_USED(ComposeWith(IMoniker *, WINBOOL, IMoniker **))
    NOT_USED(Enum(WINBOOL, IEnumMoniker **))
    NOT_USED(IsEqual(IMoniker *))
    NOT_USED(Hash(DWORD *))
    NOT_USED(IsRunning(IBindCtx *, IMoniker *, IMoniker *))
    NOT_USED(GetTimeOfLastChange(IBindCtx *, IMoniker *, FILETIME *))
    NOT_USED(Inverse(IMoniker **))
    NOT_USED(CommonPrefixWith(IMoniker *, IMoniker **))
    NOT_USED(RelativePathTo(IMoniker *, IMoniker **))
    NOT_USED(ParseDisplayName(IBindCtx *, IMoniker *, LPOLESTR, ULONG *, IMoniker **))
    NOT_USED(IsSystemMoniker(DWORD *))

private:
    FakeSystem &system;
    int index;
};

// Walks the shared devices themselves, not a copy, and makes a new moniker for every position it
// passes.
class FakeMonikers final : public ComObject<IEnumMoniker> {
public:
    explicit FakeMonikers(FakeSystem &system) : system(system) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        return Answer(this, IID_IEnumMoniker, iid, out);
    }
    // Gives as many monikers as remain, each with its first reference passed to the caller. With
    // two devices and wanted = 1 the calls answer S_OK, S_OK and then S_FALSE with a count of 0;
    // asking for three at once gives S_FALSE with two valid entries.
    STDMETHODIMP Next(ULONG wanted, IMoniker **out, ULONG *fetched) override {
        ULONG n = 0;
        while (n < wanted && position < system.devices.size())
            out[n++] = new FakeMoniker(system, static_cast<int>(position++));
        // COM lets a caller who wants a single element pass null here.
        if (fetched)
            *fetched = n;
        return n == wanted ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        position = 0;
        return S_OK;
    }
    NOT_USED(Skip(ULONG))
    NOT_USED(Clone(IEnumMoniker **))

private:
    FakeSystem &system;
    size_t position = 0;
};

class FakeDeviceEnumerator final : public ComObject<ICreateDevEnum> {
public:
    explicit FakeDeviceEnumerator(FakeSystem &system) : system(system) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        return Answer(this, IID_ICreateDevEnum, iid, out);
    }
    // The category is ignored: every class id lists the same devices.
    STDMETHODIMP CreateClassEnumerator(REFCLSID, IEnumMoniker **out, DWORD) override {
        *out = nullptr;
        // S_FALSE is a success code, so a caller that tests only with SUCCEEDED would go on to use
        // the null enumerator.
        if (system.devices.empty())
            return S_FALSE; // what the system answers for an empty category
        *out = new FakeMonikers(system);
        return S_OK;
    }

private:
    FakeSystem &system;
};

class FakeCrossbar final : public ComObject<IAMCrossbar> {
public:
    // Holds its own copy of the pin types, so it does not depend on the device list afterwards.
    explicit FakeCrossbar(std::vector<LONG> inputs) : inputs(std::move(inputs)) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        return Answer(this, IID_IAMCrossbar, iid, out);
    }
    STDMETHODIMP get_PinCounts(LONG *outputs, LONG *inputCount) override {
        *outputs = 1;
        *inputCount = static_cast<LONG>(inputs.size());
        return S_OK;
    }
    // Inputs and outputs are numbered separately, each from 0; the single output accepts only
    // index 0.
    STDMETHODIMP get_CrossbarPinInfo(WINBOOL isInput, LONG index, LONG *related, LONG *type) override {
        *related = 0;
        if (!isInput) {
            *type = 12; // the video decoder it feeds
            return index == 0 ? S_OK : E_INVALIDARG;
        }
        // Checked while still signed, since the cast below would turn a negative index into a huge
        // one.
        if (index < 0 || index >= static_cast<LONG>(inputs.size()))
            return E_INVALIDARG;
        *type = inputs[static_cast<size_t>(index)];
        return S_OK;
    }
    NOT_USED(CanRoute(LONG, LONG))
    NOT_USED(Route(LONG, LONG))
    NOT_USED(get_IsRoutedTo(LONG, LONG *))

private:
    std::vector<LONG> inputs;
};

// Finds the capture pin's stream configuration on the filter, and the device's crossbar.
class FakeBuilder final : public ComObject<ICaptureGraphBuilder2> {
public:
    explicit FakeBuilder(FakeSystem &system) : system(system) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        return Answer(this, IID_ICaptureGraphBuilder2, iid, out);
    }
    // The graph is accepted but not kept, because FindInterface works from the filter it is given.
    STDMETHODIMP SetFiltergraph(IGraphBuilder *) override { return S_OK; }
    // Looking upstream leads to the crossbar, any other category, or none, to the capture pin. The
    // media type is ignored.
    STDMETHODIMP FindInterface(const GUID *category, const GUID *, IBaseFilter *filter, REFIID iid,
                               void **out) override {
        *out = nullptr;
        if (category && *category == LOOK_UPSTREAM_ONLY) {
            // The filter does not tell which device it came from, so the last parsed display name
            // decides. A name must have been parsed first: opened starts at -1, which is no valid
            // index.
            const auto &inputs = system.devices[static_cast<size_t>(system.opened)].crossbar;
            if (inputs.empty())
                return E_NOINTERFACE;
            auto *crossbar = new FakeCrossbar(inputs);
            const HRESULT hr = crossbar->QueryInterface(iid, out);
            crossbar->Release();
            return hr;
        }
        // The pin is found by its name, so the filter has to call it "Capture". The local
        // reference ends with this call and the caller keeps the one from QueryInterface.
        classlib::ComPtr<IPin> pin;
        const HRESULT hr = filter->FindPin(L"Capture", pin.Receive());
        return FAILED(hr) ? hr : pin->QueryInterface(iid, out);
    }
    NOT_USED(GetFiltergraph(IGraphBuilder **))
    NOT_USED(SetOutputFileName(const GUID *, LPCOLESTR, IBaseFilter **, IFileSinkFilter **))
    NOT_USED(RenderStream(const GUID *, const GUID *, IUnknown *, IBaseFilter *, IBaseFilter *))
    NOT_USED(ControlStream(const GUID *, const GUID *, IBaseFilter *, REFERENCE_TIME *, REFERENCE_TIME *,
                           WORD, WORD))
    NOT_USED(AllocCapFile(LPCOLESTR, DWORDLONG))
    NOT_USED(CopyCaptureFile(LPOLESTR, LPOLESTR, WINBOOL, IAMCopyCaptureFileProgress *))
    NOT_USED(FindPin(IUnknown *, PIN_DIRECTION, const GUID *, const GUID *, WINBOOL, int, IPin **))

private:
    FakeSystem &system;
};

// The seam: the system enumerator, monikers and the graph builder are fakes; the filter graph
// is Wine's own.
class FakeCom final : public CBLComCalls {
public:
    // Only two classes are replaced; any other class id goes to the real implementation, which is
    // how the filter graph comes to be Wine's.
    HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void **out) override {
        IUnknown *made = nullptr;
        if (clsid == CLSID_SystemDeviceEnum) {
            // Fails before anything is made, as if the class could not be created.
            if (FAILED(system.createEnumerator))
                return system.createEnumerator;
            made = new FakeDeviceEnumerator(system);
        } else if (clsid == CLSID_CaptureGraphBuilder2) {
            made = new FakeBuilder(system);
        } else {
            return CBLComCalls::CreateInstance(clsid, iid, out);
        }
        // The object has one reference from new; after this pair it belongs to the caller alone,
        // or is gone if the interface was refused.
        const HRESULT hr = made->QueryInterface(iid, out);
        made->Release();
        return hr;
    }
    // Turns "fake:n" back into the moniker of device n. The index is not checked against the
    // device list, so the name should come from GetDisplayName of a current device.
    HRESULT ParseDisplayName(IBindCtx *, LPCWSTR name, ULONG *eaten, IMoniker **out) override {
        *out = nullptr;
        const std::wstring text(name);
        // The code set by the test wins over the check of the name, so even a valid name fails.
        // Searching backwards from position 0 can match only at the start, which makes it a prefix
        // test.
        if (FAILED(system.parse) || text.rfind(L"fake:", 0) != 0)
            return FAILED(system.parse) ? system.parse : MK_E_SYNTAX;
        // Skips the five characters of "fake:", so "fake:1" gives 1. The crossbar lookup in
        // FakeBuilder relies on this being stored.
        system.opened = std::stoi(text.substr(5));
        *eaten = static_cast<ULONG>(text.size());
        *out = new FakeMoniker(system, system.opened);
        return S_OK;
    }
    // Public, because the tests set the devices and failure codes here and read the counters back.
    FakeSystem system;
};

} // namespace fakedshow
