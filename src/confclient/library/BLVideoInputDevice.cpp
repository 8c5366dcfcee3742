/*
 * Lists the capture devices of a DirectShow category and, for one opened device, reads its sizes,
 * formats and crossbar inputs. EnumDevices turns the system's monikers into records, and
 * OpenDevice parses the displayName of such a record back into a moniker. OpenDevice also creates
 * the graph builder, so it has to succeed before EnumFormats or EnumCrossbarInputs, which both
 * bind their own filter from the moniker. EnumFormats gathers offeredSizes first and then uses
 * them to choose which capabilities become formats. RecordCom turns a failed COM call into the
 * object's stored error.
 */
#include "BLVideoInputDevice.h"

#include "shell/ClientLog.h"

#include "classlib/ComPtr.h"

#include <dshow.h>
#include <oleauto.h>

#include <cstring>
#include <cwchar>
#include <memory>

using classlib::ComPtr;

namespace {
constexpr wchar_t kSourceFile[] = L"BLVideoInputDevice.cpp";
// No device of the category: ERROR_NO_MORE_ITEMS as an HRESULT.
constexpr HRESULT kNoDevices = static_cast<HRESULT>(0x80070103);
// More capabilities or media types than any camera has: a broken driver, not a list to walk.
constexpr int kMostEntries = 4096;

// A property of the bag as a new BSTR, NULL when absent or not a text.
BSTR ReadText(IPropertyBag *bag, const wchar_t *name, HRESULT *result = nullptr) {
    VARIANT value;
    ::VariantInit(&value);
    // The type set before Read asks the bag for a text; the type that comes back is still checked,
    // as the bag may answer with another one.
    value.vt = VT_BSTR;
    HRESULT hr = bag->Read(name, &value, nullptr);
    BSTR text = nullptr;
    if (SUCCEEDED(hr) && value.vt == VT_BSTR && value.bstrVal) {
        text = value.bstrVal;
        value.vt = VT_EMPTY; // handed on, not cleared
    } else if (SUCCEEDED(hr)) {
        // The read worked but gave no usable text, so *result must not stay a success code:
        // EnumDevices relies on a failure here to say why the name is missing.
        hr = DISP_E_TYPEMISMATCH;
    }
    ::VariantClear(&value);
    if (result)
        *result = hr;
    return text;
}

// Reads a number whatever type the bag stores it in: the variant goes in empty, so the bag picks
// the type, and VariantChangeType then converts it in place. A stored text "3" gives 3; a missing
// value or the text "abc" gives 0, which a caller cannot tell from a stored 0.
int ReadInt(IPropertyBag *bag, const wchar_t *name) {
    VARIANT value;
    ::VariantInit(&value);
    int result = 0;
    if (SUCCEEDED(bag->Read(name, &value, nullptr)) &&
        SUCCEEDED(::VariantChangeType(&value, &value, 0, VT_I4)))
        result = value.lVal;
    ::VariantClear(&value);
    return result;
}

// Release function of the list in EnumDevices. The record's destructor frees whatever strings are
// still in it, so strings swapped out beforehand are left alone.
void FreeDevice(BLSYSTEM_DEVICEINFO *device) {
    delete device;
}

// The video-info picture of a media type, NULL when it is another format or too short.
const VIDEOINFOHEADER *VideoInfoOf(const AM_MEDIA_TYPE *type) {
    // All of these tests must pass before the cast: the format block is only as long as cbFormat
    // says, and reading 88 bytes from a shorter one would run past its end.
    if (!type || type->formattype != FORMAT_VideoInfo || !type->pbFormat ||
        type->cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    // Points into the media type's own format block, so it is valid only while that media type
    // lives; callers copy what they need.
    return reinterpret_cast<const VIDEOINFOHEADER *>(type->pbFormat);
}
} // namespace

HRESULT CBLComCalls::CreateInstance(REFCLSID clsid, REFIID iid, void **out) {
    return ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

HRESULT CBLComCalls::ParseDisplayName(IBindCtx *context, LPCWSTR name, ULONG *eaten, IMoniker **out) {
    return ::MkParseDisplayName(context, name, eaten, out);
}

// One shared instance, built on the first call and alive until the program ends, so device objects
// can hold a plain reference to it.
CBLComCalls &CBLComCalls::System() {
    static CBLComCalls calls;
    return calls;
}

// Video connectors are numbered from 1 and audio connectors from 4096, so 11 gives "Video USB",
// 4098 gives "Audio Microphone" and 14 falls to the default. The result is a literal that callers
// must not free.
const wchar_t *PhysicalConnectorName(int type) {
    switch (type) {
    case 1:
        return L"Video Tuner";
    case 2:
        return L"Video Composite";
    case 3:
        return L"S-Video";
    case 4:
        return L"Video RGB";
    case 5:
        return L"Video YRYBY";
    case 6:
        return L"Video Serial Digital";
    case 7:
        return L"Video Parallel Digital";
    case 8:
        return L"Video SCSI";
    case 9:
        return L"Video AUX";
    case 10:
        return L"Video 1394";
    case 11:
        return L"Video USB";
    case 12:
        return L"Video Decoder";
    case 13:
        return L"Video Encoder";
    case 4096:
        return L"Audio Tuner";
    case 4097:
        return L"Audio Line";
    case 4098:
        return L"Audio Microphone";
    case 4099:
        return L"Audio AES/EBU Digital";
    case 4100:
        return L"Audio S/PDIF";
    case 4101:
        return L"Audio SCSI";
    case 4102:
        return L"Audio AUX";
    case 4103:
        return L"Audio 1394";
    case 4104:
        return L"Audio USB";
    case 4105:
        return L"Audio Decoder";
    default:
        return L"Unknown Type";
    }
}

// Takes the line from the caller because __LINE__ in here would name this function. GetErrorInfo
// hands over the thread's error object and clears it, so call this right after the failure, before
// another COM call can replace that object.
BOOL CBLInputDevice::RecordCom(HRESULT hr, int line) {
    IErrorInfo *info = nullptr;
    if (::GetErrorInfo(0, &info) != S_OK)
        info = nullptr;
    CBLErrorText text(hr, info);
    if (info)
        info->Release();
    // A call that failed with a success code still failed.
    return SetErrorInfo(FAILED(hr) ? hr : E_FAIL, kSourceFile, line, L"%s", text.text ? text.text : L"");
}

// Builds the records in a local list and moves them to devices at the end, so a failure halfway
// through the walk does not leave a partial result there.
BOOL CBLInputDevice::EnumDevices(const GUID *category) {
    devices.SetSize(0);
    ComPtr<ICreateDevEnum> system;
    HRESULT hr = com.CreateInstance(CLSID_SystemDeviceEnum, IID_ICreateDevEnum, system.ReceiveVoid());
    if (FAILED(hr) || !system)
        return RecordCom(hr, __LINE__);
    ComPtr<IEnumMoniker> monikers;
    hr = system->CreateClassEnumerator(category ? *category : GUID_NULL, monikers.Receive(), 0);
    // S_FALSE is a success code, so FAILED alone would miss it: the enumerator uses it for an
    // empty category and then returns no object.
    if (hr == S_FALSE || (SUCCEEDED(hr) && !monikers)) {
        CBLErrorText text(kNoDevices, nullptr);
        return SetErrorInfo(kNoDevices, kSourceFile, __LINE__, L"%s", text.text ? text.text : L"");
    }
    if (FAILED(hr))
        return RecordCom(hr, __LINE__);
    monikers->Reset();

    CBLPtrList<BLSYSTEM_DEVICEINFO> found(&FreeDevice);
    int skipped = 0;
    // position also counts the devices left out, so the number in the log is the place in the
    // system's enumeration, not an index into devices.
    for (int position = 0;; ++position) {
        ComPtr<IMoniker> moniker;
        if (monikers->Next(1, moniker.Receive(), nullptr) != S_OK || !moniker)
            break;
        ComPtr<IPropertyBag> bag;
        hr = moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid());
        BSTR friendly = nullptr;
        // The read overwrites hr, so the test below sees the cause from whichever step failed, the
        // binding or the name.
        if (SUCCEEDED(hr) && bag)
            friendly = ReadText(bag.Get(), L"FriendlyName", &hr);
        if (!friendly) {
            // One faulty driver must not hide every other camera: this one is left out.
            RecordCom(FAILED(hr) ? hr : E_FAIL, __LINE__);
            ::AddLog(LOG_ERROR, L"[EnumDevices] device %d has no readable name and is left out: %s", position,
                     GetLastErrorText() ? GetLastErrorText() : L"");
            ++skipped;
            continue;
        }
        auto *device = new (std::nothrow) BLSYSTEM_DEVICEINFO;
        if (!device) {
            ::SysFreeString(friendly);
            // No record owns friendly yet, which is why it is freed by hand just above; from the
            // assignment below on, the record's destructor does that.
            return RecordCom(E_OUTOFMEMORY, __LINE__);
        }
        device->friendlyName = friendly;
        // Only the friendly name is required. A missing description or path stays NULL and a
        // missing wave-in id stays 0.
        device->description = ReadText(bag.Get(), L"Description");
        device->devicePath = ReadText(bag.Get(), L"DevicePath");
        device->waveInId = ReadInt(bag.Get(), L"WaveInID");
        // Adding at the tail keeps the system's order. If the insert fails the list has not taken
        // the record, so it is deleted here together with its strings.
        if (!found.InsertAfter(found.tail, device)) {
            delete device;
            return RecordCom(E_OUTOFMEMORY, __LINE__);
        }
        LPOLESTR display = nullptr;
        hr = moniker->GetDisplayName(nullptr, nullptr, &display);
        // The display name comes from the COM task allocator, while the record frees its strings
        // with SysFreeString, so it is copied into a BSTR and the original is released.
        if (SUCCEEDED(hr) && display) {
            device->displayName = ::SysAllocString(display);
            ::CoTaskMemFree(display);
        } else {
            // Listed all the same, without a name to open it by.
            RecordCom(hr, __LINE__);
        }
    }
    // With three devices of which one is faulty, two are listed and the call succeeds; only when
    // all were skipped does it fail.
    if (skipped && found.count == 0)
        return FALSE; // every device was faulty; the last cause is recorded
    devices.SetSize(found.count);
    if (devices.count != found.count)
        return RecordCom(E_OUTOFMEMORY, __LINE__);
    int i = 0;
    for (auto *node = found.head; node; node = node->next, ++i) {
        // The strings move into the array's element; the list's copy is emptied.
        BLSYSTEM_DEVICEINFO &to = devices.data[i];
        // The record cannot be copied, and copying the bare pointers would make both destructors
        // free the same string. Swapping leaves each string with one owner.
        std::swap(to.friendlyName, node->payload->friendlyName);
        std::swap(to.description, node->payload->description);
        std::swap(to.devicePath, node->payload->devicePath);
        std::swap(to.displayName, node->payload->displayName);
        to.waveInId = node->payload->waveInId;
    }
    return TRUE;
}

// moniker and builder are raw pointers that each own one reference, so they are released by hand.
CBLVideoInputDevice::~CBLVideoInputDevice() {
    offeredSizes.clear();
    crossbarInputs.SetSize(0);
    formats.SetSize(0);
    if (builder)
        builder->Release();
    if (moniker)
        moniker->Release();
}

// Replaces the moniker first and then the builder. If the name cannot be parsed, the builder of an
// earlier device remains while moniker is NULL; BindFilter covers that state. Only offeredSizes is
// emptied here, as formats and crossbarInputs are cleared by their own enumerations.
BOOL CBLVideoInputDevice::OpenDevice(LPCWSTR displayName) {
    // The sizes belong to the device they were read from.
    offeredSizes.clear();
    ComPtr<IBindCtx> context;
    HRESULT hr = ::CreateBindCtx(0, context.Receive());
    if (FAILED(hr))
        return RecordCom(hr, __LINE__);
    if (moniker) {
        moniker->Release();
        moniker = nullptr;
    }
    ULONG eaten = 0;
    hr = com.ParseDisplayName(context.Get(), displayName ? displayName : L"", &eaten, &moniker);
    if (FAILED(hr) || !moniker) {
        if (moniker) {
            moniker->Release();
            moniker = nullptr;
        }
        return RecordCom(hr, __LINE__);
    }
    if (builder) {
        builder->Release();
        builder = nullptr;
    }
    hr = com.CreateInstance(CLSID_CaptureGraphBuilder2, IID_ICaptureGraphBuilder2,
                            reinterpret_cast<void **>(&builder));
    if (FAILED(hr) || !builder) {
        builder = nullptr;
        return RecordCom(hr, __LINE__);
    }
    return TRUE;
}

// Gives the caller a new filter reference to release. A missing moniker becomes E_POINTER, and a
// success without an object becomes E_NOINTERFACE, so callers need to test only FAILED.
HRESULT CBLVideoInputDevice::BindFilter(IBaseFilter **filter) {
    *filter = nullptr;
    const HRESULT hr =
        moniker ? moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void **>(filter))
                : E_POINTER;
    return SUCCEEDED(hr) && !*filter ? E_NOINTERFACE : hr;
}

// Works in two stages: the media types of the first output pin fill offeredSizes, then the stream
// capabilities are read and kept only if their size is among them. Trouble in the first stage is
// not an error by itself; with no sizes collected, no capability matches and formats ends up
// empty.
BOOL CBLVideoInputDevice::EnumFormats() {
    if (!builder)
        return FALSE;
    formats.SetSize(0);
    ComPtr<IBaseFilter> filter;
    HRESULT hr = BindFilter(filter.Receive());
    if (FAILED(hr))
        return RecordCom(hr, __LINE__);

    // The sizes the first output pin offers.
    ComPtr<IEnumPins> pins;
    if (SUCCEEDED(filter->EnumPins(pins.Receive())) && pins) {
        for (;;) {
            ComPtr<IPin> pin;
            if (pins->Next(1, pin.Receive(), nullptr) != S_OK || !pin)
                break;
            PIN_DIRECTION direction = PINDIR_INPUT;
            // Input pins are passed over; the break at the end of the loop body stops at the first
            // output pin, whether or not its types could be read.
            if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_OUTPUT)
                continue;
            ComPtr<IEnumMediaTypes> types;
            if (SUCCEEDED(pin->EnumMediaTypes(types.Receive())) && types) {
                for (int n = 0; n < kMostEntries; ++n) {
                    AM_MEDIA_TYPE *type = nullptr;
                    if (types->Next(1, &type, nullptr) != S_OK || !type)
                        break;
                    // Frees the media type at the end of each round, so the size is copied out
                    // before then. Types that share a size store it repeatedly, which does not
                    // matter to HasCaptureSize.
                    AmMediaTypePtr owner(type);
                    if (const VIDEOINFOHEADER *info = VideoInfoOf(type))
                        offeredSizes.push_back({info->bmiHeader.biWidth, info->bmiHeader.biHeight});
                }
            }
            break;
        }
    }

    ComPtr<IAMStreamConfig> config;
    hr = builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, filter.Get(), IID_IAMStreamConfig,
                                config.ReceiveVoid());
    if (FAILED(hr) || !config)
        return RecordCom(FAILED(hr) ? hr : E_NOINTERFACE, __LINE__);
    int count = 0, capsBytes = 0;
    hr = config->GetNumberOfCapabilities(&count, &capsBytes);
    if (FAILED(hr))
        return RecordCom(hr, __LINE__);
    // Both numbers come from the driver and size the allocations below, so negative or huge values
    // are refused first; capsBytes may be at most 65536.
    if (count < 0 || count > kMostEntries || capsBytes < 0 || capsBytes > 0x10000)
        return RecordCom(E_UNEXPECTED, __LINE__);

    // Collected in a local array, so a failure partway frees the media types read so far and
    // leaves formats empty.
    CBLArray<BLSYSTEM_VIDEOINPUTINFO> read;
    read.SetSize(count);
    if (read.count != count)
        return RecordCom(E_OUTOFMEMORY, __LINE__);
    // The device writes as many bytes as it named, which may be more than the record holds.
    std::unique_ptr<BYTE[]> caps(new (std::nothrow) BYTE[capsBytes > 128 ? capsBytes : 128]());
    if (!caps)
        return RecordCom(E_OUTOFMEMORY, __LINE__);
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE *type = nullptr;
        hr = config->GetStreamCaps(i, &type, caps.get());
        // Taken over before hr is tested, so a media type handed out by a failing call is freed
        // too.
        read.data[i].Reset(type);
        if (FAILED(hr))
            return RecordCom(hr, __LINE__);
        // Copies the 128 bytes of the record, whatever the device named: with 200 the rest is
        // dropped, and with 64 the buffer is still 128 bytes long, so the copy stays inside it.
        std::memcpy(&read.data[i].caps, caps.get(), sizeof(VIDEO_STREAM_CONFIG_CAPS));
    }
    // The first pass counts the matches so that formats is sized once, and the second fills it
    // with the same test. Of ten capabilities with four offered sizes, kept is 4 and their order
    // is preserved.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const VIDEOINFOHEADER *info = VideoInfoOf(read.data[i].mediaType);
        if (info && HasCaptureSize(info->bmiHeader.biWidth, info->bmiHeader.biHeight))
            ++kept;
    }
    formats.SetSize(kept);
    int at = 0;
    // The bound on at keeps the writes inside the array even if SetSize provided fewer elements
    // than asked for.
    for (int i = 0; i < count && at < formats.count; ++i) {
        const VIDEOINFOHEADER *info = VideoInfoOf(read.data[i].mediaType);
        if (info && HasCaptureSize(info->bmiHeader.biWidth, info->bmiHeader.biHeight))
            formats.data[at++].videoInfo = *info;
    }
    return TRUE;
}

// Finding a crossbar needs a filter graph: the builder is given a new one, the device's filter is
// added to it, and only then can the search go upstream from that filter. Without a builder this
// records E_POINTER, whereas EnumFormats fails silently.
BOOL CBLVideoInputDevice::EnumCrossbarInputs() {
    crossbarInputs.SetSize(0);
    if (!builder)
        return RecordCom(E_POINTER, __LINE__);
    ComPtr<IGraphBuilder> graph;
    HRESULT hr = com.CreateInstance(CLSID_FilterGraph, IID_IGraphBuilder, graph.ReceiveVoid());
    if (FAILED(hr) || !graph)
        return RecordCom(FAILED(hr) ? hr : E_NOINTERFACE, __LINE__);
    hr = builder->SetFiltergraph(graph.Get());
    if (FAILED(hr))
        return RecordCom(hr, __LINE__);
    ComPtr<IBaseFilter> filter;
    hr = BindFilter(filter.Receive());
    if (FAILED(hr))
        return RecordCom(hr, __LINE__);
    if (FAILED(graph->AddFilter(filter.Get(), L"Video Capture")))
        return FALSE;
    ComPtr<IAMCrossbar> crossbar;
    hr = builder->FindInterface(&LOOK_UPSTREAM_ONLY, nullptr, filter.Get(), IID_IAMCrossbar,
                                crossbar.ReceiveVoid());
    if (FAILED(hr) || !crossbar)
        return RecordCom(FAILED(hr) ? hr : E_NOINTERFACE, __LINE__);
    LONG outputs = 0, inputs = 0;
    hr = crossbar->get_PinCounts(&outputs, &inputs);
    if (FAILED(hr))
        return RecordCom(hr, __LINE__);
    if (outputs < 0 || inputs < 0 || outputs > kMostEntries || inputs > kMostEntries)
        return RecordCom(E_UNEXPECTED, __LINE__);
    // Nothing is kept from the outputs, but one that cannot be read fails the whole call before
    // any input is listed.
    for (LONG i = 0; i < outputs; ++i) {
        LONG related = 0, type = 0;
        hr = crossbar->get_CrossbarPinInfo(FALSE, i, &related, &type);
        if (FAILED(hr))
            return RecordCom(hr, __LINE__);
    }
    // Gathered aside so that crossbarInputs stays empty if a later pin fails. Inputs of types 1,
    // 2, 3 and 4098 leave 2 and 3; two connectors of the same type are both kept.
    std::vector<int> video;
    for (LONG i = 0; i < inputs; ++i) {
        LONG related = 0, type = 0;
        hr = crossbar->get_CrossbarPinInfo(TRUE, i, &related, &type);
        if (FAILED(hr))
            return RecordCom(hr, __LINE__);
        // Composite to USB only: tuners, decoders, encoders and audio inputs are dropped.
        if (type >= 2 && type <= 11)
            video.push_back(static_cast<int>(type));
    }
    crossbarInputs.SetSize(static_cast<int>(video.size()));
    for (int i = 0; i < crossbarInputs.count; ++i)
        crossbarInputs.data[i] = video[static_cast<size_t>(i)];
    return TRUE;
}

// Compares the sign as well: a top-down format with height -480 does not match an offered 480.
// With no offered sizes the answer is FALSE for every pair.
BOOL CBLVideoInputDevice::HasCaptureSize(int width, int height) const {
    for (const _S_USECAPTURESIZE &size : offeredSizes)
        if (size.width == width && size.height == height)
            return TRUE;
    return FALSE;
}
