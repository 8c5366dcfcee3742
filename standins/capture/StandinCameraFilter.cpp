/*
 * Builds the source filter, its single output pin and their enumerators, and makes media types on
 * demand from two lists of sizes. A caller reaches the pin through EnumPins or FindPin, then the
 * listed types through EnumMediaTypes or the capabilities through GetStreamCaps; both ways end in
 * NewMediaType. The pin is a member of the filter and counts its references there, so a held pin
 * or pin enumerator keeps the filter alive, while a media type enumerator has its own copy of the
 * list. Stop, Pause and Run only record the state, and no samples flow.
 */
#include "StandinCameraFilter.h"

#include <dvdmedia.h>
#include <ks.h>
#include <ksmedia.h>

#include <cstring>
#include <cwchar>
#include <new>

namespace standincamera {

LONG liveObjects = 0;

// DllCanUnloadNow lets the module go only when this is zero.
LONG LiveObjects() {
    return liveObjects;
}

// The second list has 720 x 480 in addition, so positions differ between the two: 1280 x 720 is at
// index 2 in the first and 3 in the second. An index from one list must not be used in the other.
Formats DefaultFormats() {
    return {
        {{320, 240, false}, {640, 480, false}, {1280, 720, false}, {1920, 1080, true}},
        {{320, 240, false}, {640, 480, false}, {720, 480, false}, {1280, 720, false}, {1920, 1080, true}}};
}

namespace {

// A new media type of the given size, from the COM task allocator as DirectShow's callers free it.
AM_MEDIA_TYPE *NewMediaType(const Format &f) {
    // A media type is two allocations, this structure and the block in pbFormat, and the receiver
    // has to free both.
    auto *type = static_cast<AM_MEDIA_TYPE *>(::CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!type)
        return nullptr;
    *type = AM_MEDIA_TYPE{};
    type->majortype = MEDIATYPE_Video;
    type->subtype = MEDIASUBTYPE_RGB24;
    type->bFixedSizeSamples = TRUE;
    // Three bytes a pixel: 640 x 480 gives 921600. Bitmap rows are padded to four bytes, which
    // adds nothing for the default widths, all multiples of four.
    type->lSampleSize = static_cast<ULONG>(f.width * f.height * 3);
    BITMAPINFOHEADER *bitmap = nullptr;
    if (f.videoInfo2) {
        type->formattype = FORMAT_VideoInfo2;
        type->cbFormat = sizeof(VIDEOINFOHEADER2);
        auto *info = static_cast<VIDEOINFOHEADER2 *>(::CoTaskMemAlloc(sizeof(VIDEOINFOHEADER2)));
        if (info) {
            *info = VIDEOINFOHEADER2{};
            // Counted in units of 100 ns: about 33.3 ms a frame, or 30 frames a second.
            info->AvgTimePerFrame = 333333;
            // Both format structures embed the same bitmap header, so either branch leaves a
            // pointer to it and the sizes are filled in once below.
            bitmap = &info->bmiHeader;
        }
        type->pbFormat = reinterpret_cast<BYTE *>(info);
    } else {
        type->formattype = FORMAT_VideoInfo;
        type->cbFormat = sizeof(VIDEOINFOHEADER);
        auto *info = static_cast<VIDEOINFOHEADER *>(::CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
        if (info) {
            *info = VIDEOINFOHEADER{};
            info->AvgTimePerFrame = 333333;
            bitmap = &info->bmiHeader;
        }
        type->pbFormat = reinterpret_cast<BYTE *>(info);
    }
    // Still null only if the format block could not be allocated, so the outer structure is all
    // there is to free.
    if (!bitmap) {
        ::CoTaskMemFree(type);
        return nullptr;
    }
    bitmap->biSize = sizeof(BITMAPINFOHEADER);
    bitmap->biWidth = f.width;
    bitmap->biHeight = f.height;
    bitmap->biPlanes = 1;
    bitmap->biBitCount = 24;
    bitmap->biSizeImage = type->lSampleSize;
    return type;
}

// An enumerator of a fixed number of items; Derived makes item i and its own clone.
template <typename Interface, typename Item, typename Derived>
class Enumerator : public Counted, public Interface {
public:
    // A new enumerator starts at position 0; Copy passes the current position so that a clone
    // continues from the same place.
    Enumerator(ULONG total, ULONG position) : total(total), position(position) {}
    COUNTED_UNKNOWN
    STDMETHODIMP Next(ULONG wanted, Item **items, ULONG *fetched) override {
        if (!items)
            return E_POINTER;
        ULONG n = 0;
        // Each item handed out belongs to the caller: a newly built media type, or the pin with a
        // reference added. Asking for two pins fetches the single one and returns S_FALSE.
        while (n < wanted && position < total)
            items[n++] = static_cast<Derived *>(this)->Make(position++);
        if (fetched)
            *fetched = n;
        return n == wanted ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG n) override {
        // The position may pass the end: with four items, Skip(2) from position 3 leaves 5 and
        // returns S_FALSE. Next then fetches nothing until Reset.
        position += n;
        return position <= total ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        position = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(Interface **out) override {
        if (!out)
            return E_POINTER;
        *out = static_cast<Derived *>(this)->Copy(position);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

private:
    ULONG total;
    ULONG position;
};

class MediaTypes final : public Enumerator<IEnumMediaTypes, AM_MEDIA_TYPE, MediaTypes> {
public:
    // The base is constructed before the member, so the total must come from the parameter, which
    // hides the member of the same name here.
    MediaTypes(const std::vector<Format> &types, ULONG position)
        : Enumerator(static_cast<ULONG>(types.size()), position), types(types) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        return QueryOne<IEnumMediaTypes>(this, IID_IEnumMediaTypes, iid, out);
    }
    AM_MEDIA_TYPE *Make(ULONG i) { return NewMediaType(types[i]); }
    MediaTypes *Copy(ULONG position) { return new (std::nothrow) MediaTypes(types, position); }

private:
    std::vector<Format> types; // a copy: the enumerator may outlive its filter
};

class Filter;

// The output pin; its references are the filter's.
class Pin final : public IPin, public IKsPropertySet, public IAMStreamConfig {
public:
    explicit Pin(Filter &owner) : owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IPin: never connected; capture is not this stand-in's business.
    STDMETHODIMP Connect(IPin *, const AM_MEDIA_TYPE *) override { return VFW_E_NO_ACCEPTABLE_TYPES; }
    STDMETHODIMP ReceiveConnection(IPin *, const AM_MEDIA_TYPE *) override { return E_UNEXPECTED; }
    // S_FALSE is the success code for a pin that was not connected.
    STDMETHODIMP Disconnect() override { return S_FALSE; }
    STDMETHODIMP ConnectedTo(IPin **pin) override {
        if (pin)
            *pin = nullptr;
        return VFW_E_NOT_CONNECTED;
    }
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE *) override { return VFW_E_NOT_CONNECTED; }
    STDMETHODIMP QueryPinInfo(PIN_INFO *info) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION *direction) override {
        if (!direction)
            return E_POINTER;
        *direction = PINDIR_OUTPUT;
        return S_OK;
    }
    // The caller frees the string with CoTaskMemFree. The name is the one FindPin accepts, so an
    // id from here leads back to this pin.
    STDMETHODIMP QueryId(LPWSTR *id) override {
        if (!id)
            return E_POINTER;
        *id = static_cast<LPWSTR>(::CoTaskMemAlloc(sizeof(L"Capture")));
        if (!*id)
            return E_OUTOFMEMORY;
        std::memcpy(*id, L"Capture", sizeof(L"Capture"));
        return S_OK;
    }
    // Refuses every type, even those EnumMediaTypes lists, in keeping with Connect.
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE *) override { return S_FALSE; }
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes **out) override {
        if (!out)
            return E_POINTER;
        *out = NewMediaTypes();
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP QueryInternalConnections(IPin **, ULONG *) override { return E_NOTIMPL; }
    STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
    STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

    // IKsPropertySet: the pin's category is the capture category.
    STDMETHODIMP Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_PROP_SET_UNSUPPORTED; }
    STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD size,
                     DWORD *returned) override {
        if (set != AMPROPSETID_Pin)
            return E_PROP_SET_UNSUPPORTED;
        if (id != AMPROPERTY_PIN_CATEGORY)
            return E_PROP_ID_UNSUPPORTED;
        // Written before the buffer is checked, so a caller can pass null data to ask for the
        // size, and one whose buffer is too small still learns what is needed.
        if (returned)
            *returned = sizeof(GUID);
        if (!data)
            return returned ? S_OK : E_POINTER;
        if (size < sizeof(GUID))
            return E_UNEXPECTED;
        *static_cast<GUID *>(data) = PIN_CATEGORY_CAPTURE;
        return S_OK;
    }
    STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD *support) override {
        if (set != AMPROPSETID_Pin)
            return E_PROP_SET_UNSUPPORTED;
        if (id != AMPROPERTY_PIN_CATEGORY)
            return E_PROP_ID_UNSUPPORTED;
        if (support)
            *support = KSPROPERTY_SUPPORT_GET;
        return S_OK;
    }

    // IAMStreamConfig: the capabilities, one of them of a size the pin does not list.
    STDMETHODIMP SetFormat(AM_MEDIA_TYPE *) override { return E_NOTIMPL; }
    // Reports the first capability, 320 x 240 by default, as a new media type the caller frees.
    // SetFormat is not implemented, so the answer does not change.
    STDMETHODIMP GetFormat(AM_MEDIA_TYPE **type) override {
        if (!type)
            return E_POINTER;
        *type = GetCaps().empty() ? nullptr : NewMediaType(GetCaps()[0]);
        return *type ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP GetNumberOfCapabilities(int *count, int *size) override {
        if (!count || !size)
            return E_POINTER;
        *count = static_cast<int>(GetCaps().size());
        *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    STDMETHODIMP GetStreamCaps(int index, AM_MEDIA_TYPE **type, BYTE *caps) override {
        if (!type || !caps)
            return E_POINTER;
        const std::vector<Format> &list = GetCaps();
        // S_FALSE marks the end for callers that count up until it appears; with the default list
        // that is index 5. Neither output is written then.
        if (index < 0 || index >= static_cast<int>(list.size()))
            return S_FALSE;
        *type = NewMediaType(list[index]);
        if (!*type)
            return E_OUTOFMEMORY;
        // The caller's buffer must have at least the size GetNumberOfCapabilities reports, since
        // the whole structure is cleared and filled.
        auto *c = reinterpret_cast<VIDEO_STREAM_CONFIG_CAPS *>(caps);
        *c = VIDEO_STREAM_CONFIG_CAPS{};
        c->guid = FORMAT_VideoInfo;
        // Equal minimum and maximum make each capability one fixed size rather than a range; the
        // cropping and step fields stay zero.
        c->InputSize = c->MinOutputSize = c->MaxOutputSize = {list[index].width, list[index].height};
        c->MinFrameInterval = c->MaxFrameInterval = 333333;
        return S_OK;
    }

private:
    // Defined after Filter, because their bodies need the complete class and Filter in turn
    // contains a Pin.
    IEnumMediaTypes *NewMediaTypes();
    const std::vector<Format> &GetCaps() const;

    // A plain reference without a count: the pin lives inside the filter, and a count held here
    // would keep the filter from ever being destroyed.
    Filter &owner;
};

class Pins final : public Enumerator<IEnumPins, IPin, Pins> {
public:
    Pins(Filter &owner, ULONG position);
    ~Pins() override;
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        return QueryOne<IEnumPins>(this, IID_IEnumPins, iid, out);
    }
    IPin *Make(ULONG);
    Pins *Copy(ULONG position) { return new (std::nothrow) Pins(owner, position); }

private:
    // Counted by the constructor and released by the destructor, so the filter and its pin outlive
    // the enumerator.
    Filter &owner;
};

class Filter final : public Counted, public IBaseFilter {
public:
    explicit Filter(const Formats &formats) : formats(formats) {}
    COUNTED_UNKNOWN
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        // These interfaces form one inheritance chain, so a single pointer serves them all. The
        // pin's interfaces are not answered here; the pin is a separate COM object.
        if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IMediaFilter || iid == IID_IBaseFilter)
            *out = static_cast<IBaseFilter *>(this);
        else
            *out = nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetClassID(CLSID *clsid) override {
        if (!clsid)
            return E_POINTER;
        *clsid = kClsid;
        return S_OK;
    }
    STDMETHODIMP Stop() override {
        state = State_Stopped;
        return S_OK;
    }
    STDMETHODIMP Pause() override {
        state = State_Paused;
        return S_OK;
    }
    STDMETHODIMP Run(REFERENCE_TIME) override {
        state = State_Running;
        return S_OK;
    }
    // State changes take effect at once, so the timeout has nothing to wait for.
    STDMETHODIMP GetState(DWORD, FILTER_STATE *out) override {
        if (!out)
            return E_POINTER;
        *out = state;
        return S_OK;
    }
    STDMETHODIMP SetSyncSource(IReferenceClock *) override { return S_OK; }
    STDMETHODIMP GetSyncSource(IReferenceClock **clock) override {
        if (!clock)
            return E_POINTER;
        *clock = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnumPins(IEnumPins **out) override {
        if (!out)
            return E_POINTER;
        *out = new (std::nothrow) Pins(*this, 0);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP FindPin(LPCWSTR id, IPin **out) override {
        if (!id || !out)
            return E_POINTER;
        *out = nullptr;
        if (std::wcscmp(id, L"Capture") != 0)
            return VFW_E_NOT_FOUND;
        // Goes through to the filter's count, so the caller's Release on the pin gives back a
        // reference of the filter.
        pin.AddRef();
        *out = &pin;
        return S_OK;
    }
    STDMETHODIMP QueryFilterInfo(FILTER_INFO *info) override {
        if (!info)
            return E_POINTER;
        std::wcsncpy(info->achName, name, MAX_FILTER_NAME - 1);
        // wcsncpy writes no terminator when it cuts a name, so names of 128 characters or more end
        // here after 127.
        info->achName[MAX_FILTER_NAME - 1] = L'\0';
        info->pGraph = graph;
        // The caller of QueryFilterInfo releases pGraph, so it needs a reference of its own.
        if (graph)
            graph->AddRef();
        return S_OK;
    }
    // The graph holds the filter, so the filter keeps no reference of the graph.
    STDMETHODIMP JoinFilterGraph(IFilterGraph *newGraph, LPCWSTR newName) override {
        // Null when the filter leaves the graph, which also clears the pointer before it can go
        // stale.
        graph = newGraph;
        std::wcsncpy(name, newName ? newName : L"", MAX_FILTER_NAME - 1);
        name[MAX_FILTER_NAME - 1] = L'\0';
        return S_OK;
    }
    STDMETHODIMP QueryVendorInfo(LPWSTR *) override { return E_NOTIMPL; }

    // Constant for the filter's life, so the references GetCaps returns stay valid while the
    // filter exists.
    const Formats formats;
    // The pin only stores the reference, so it may be given the filter while that is still being
    // constructed.
    Pin pin{*this};

private:
    FILTER_STATE state = State_Stopped;
    IFilterGraph *graph = nullptr;
    wchar_t name[MAX_FILTER_NAME] = {};
};

STDMETHODIMP Pin::QueryInterface(REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    // IUnknown is answered with the IPin pointer whichever interface is asked, as COM compares
    // that pointer to tell objects apart.
    if (iid == IID_IUnknown || iid == IID_IPin)
        *out = static_cast<IPin *>(this);
    else if (iid == IID_IKsPropertySet)
        *out = static_cast<IKsPropertySet *>(this);
    else if (iid == IID_IAMStreamConfig)
        *out = static_cast<IAMStreamConfig *>(this);
    else
        *out = nullptr;
    if (!*out)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}
IEnumMediaTypes *Pin::NewMediaTypes() {
    return new (std::nothrow) MediaTypes(owner.formats.pinTypes, 0);
}
const std::vector<Format> &Pin::GetCaps() const {
    return owner.formats.caps;
}
// The pin has no count of its own; the last Release on it can destroy the filter and the pin with
// it.
STDMETHODIMP_(ULONG) Pin::AddRef() {
    return owner.AddRef();
}
STDMETHODIMP_(ULONG) Pin::Release() {
    return owner.Release();
}
STDMETHODIMP Pin::QueryPinInfo(PIN_INFO *info) {
    if (!info)
        return E_POINTER;
    info->pFilter = &owner;
    // The receiver of the pin information releases pFilter.
    owner.AddRef();
    info->dir = PINDIR_OUTPUT;
    std::wcscpy(info->achName, L"Capture");
    return S_OK;
}

// The total of 1 is the single pin; a clone may start at position 1 or beyond, already exhausted.
Pins::Pins(Filter &owner, ULONG position) : Enumerator(1, position), owner(owner) {
    owner.AddRef();
}
Pins::~Pins() {
    owner.Release();
}
// With one pin the index does not matter. The added reference is the caller's to release.
IPin *Pins::Make(ULONG) {
    owner.pin.AddRef();
    return &owner.pin;
}

} // namespace

// Returns null when memory runs out, which CreateInstance reports as E_OUTOFMEMORY. The lists are
// copied, so the argument may be a temporary.
IBaseFilter *NewFilter(const Formats &formats) {
    return new (std::nothrow) Filter(formats);
}

} // namespace standincamera
