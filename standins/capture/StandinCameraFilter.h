// Test equipment, not product: the stand-in camera's DirectShow capture source, one output pin
// and no crossbar. The pin names the capture category (IKsPropertySet), enumerates its media
// types and has a stream configuration (IAMStreamConfig) with its capabilities; both lists are
// given when the filter is made. It captures nothing. Used by the stand-in camera library and,
// in-process with other lists, by the tests of the device layer.
#pragma once

#include <windows.h>
#include <dshow.h>

#include <vector>

namespace standincamera {

// {6B1C2F1A-3D4E-4A5B-9C7D-8E9FA0B1C2D3}
constexpr CLSID kClsid = {0x6b1c2f1a, 0x3d4e, 0x4a5b, {0x9c, 0x7d, 0x8e, 0x9f, 0xa0, 0xb1, 0xc2, 0xd3}};

struct Format {
    int width, height;
    bool videoInfo2; // FORMAT_VideoInfo2 rather than FORMAT_VideoInfo
};

struct Formats {
    std::vector<Format> pinTypes; // what the pin enumerates
    std::vector<Format> caps;     // what the stream configuration lists
};

// The registered camera's: 320 x 240, 640 x 480 and 1280 x 720 on the pin, with a VideoInfo2
// 1920 x 1080; the capabilities add 720 x 480, a size the pin does not list.
Formats DefaultFormats();

// A new filter with one reference.
IBaseFilter *NewFilter(const Formats &formats);

// Live objects of this code in the process.
LONG LiveObjects();

extern LONG liveObjects;

// The reference count of the objects below; each deletes itself with its last reference.
class Counted {
public:
    Counted() { ::InterlockedIncrement(&liveObjects); }
    virtual ~Counted() { ::InterlockedDecrement(&liveObjects); }
    ULONG Add() { return static_cast<ULONG>(::InterlockedIncrement(&refs)); }
    ULONG Drop() {
        const LONG n = ::InterlockedDecrement(&refs);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

private:
    LONG refs = 1;
};

#define COUNTED_UNKNOWN                                                                                      \
    STDMETHODIMP_(ULONG) AddRef() override {                                                                 \
        return Add();                                                                                        \
    }                                                                                                        \
    STDMETHODIMP_(ULONG) Release() override {                                                                \
        return Drop();                                                                                       \
    }

// Answers QueryInterface for IUnknown and one interface.
template <typename Interface> HRESULT QueryOne(Interface *self, REFIID wanted, REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = iid == IID_IUnknown || iid == wanted ? self : nullptr;
    if (!*out)
        return E_NOINTERFACE;
    self->AddRef();
    return S_OK;
}

} // namespace standincamera
