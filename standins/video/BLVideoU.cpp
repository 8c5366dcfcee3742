// Stand-in of the closed video control (test equipment, see README.md): a send control that
// "opens" a camera of a test pattern and plays pretend media files, firing real frame bytes on
// a timer, and a receive control that accepts packets, counts them and "decodes" them. Both
// journal each call.
#include "ComRegistration.h"
#include "StandinCodecs.h"
#include "StandinControl.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
HMODULE thisModule = nullptr;
constexpr wchar_t kSendProgId[] = L"BLVideo.BLVideoSendCtrl.1";
constexpr wchar_t kSendClassId[] = L"{5976EAC9-8C14-4253-ABD5-B3BE4D3E1DC8}";
constexpr wchar_t kRecvProgId[] = L"BLVideo.BLVideoRecvCtrl.1";
constexpr wchar_t kRecvClassId[] = L"{6A6ABBA7-EC69-4151-957C-B59DCD56DDDD}";
const CLSID kSendClsid = {0x5976eac9, 0x8c14, 0x4253, {0xab, 0xd5, 0xb3, 0xbe, 0x4d, 0x3e, 0x1d, 0xc8}};
const CLSID kRecvClsid = {0x6a6abba7, 0xec69, 0x4151, {0x95, 0x7c, 0xb5, 0x9d, 0xcd, 0x56, 0xdd, 0xdd}};
// The event interfaces of this stand-in; hosts find them through IProvideClassInfo2.
const IID kSendEventIid = {0x5976eac9, 0x8c14, 0x4253, {0xab, 0xd5, 0xb3, 0xbe, 0x4d, 0x3e, 0x1d, 0xc9}};
const IID kRecvEventIid = {0x6a6abba7, 0xec69, 0x4151, {0x95, 0x7c, 0xb5, 0x9d, 0xcd, 0x56, 0xdd, 0xde}};

constexpr long kErrorNoCamera = static_cast<long>(0xA0020003);
constexpr long kErrorBadSize = static_cast<long>(0xA0020004);
constexpr UINT_PTR kFrameTimer = 1;
// A pretend media file lasts this many seconds; each timer tick plays one of them.
constexpr long kMediaSeconds = 10;
constexpr long kSoundPacketBytes = 1280;

// A still picture handed over with SetStillImage, copied: rows from the top, in the display's
// format, which the stand-in reads as 2, 3 or 4 bytes a pixel (blue, green, red first).
struct StillPicture {
    std::vector<uint8_t> bytes;
    long width = 0, height = 0, stride = 0;

    bool Empty() const { return bytes.empty(); }
    // false, nothing kept, when the size does not hold the rows the picture's size needs.
    bool Take(const uint8_t *pixels, long size, short w, short h) {
        if (!pixels || size <= 0 || w <= 0 || h <= 0 || size % h != 0 || size / h < w * 2)
            return false;
        bytes.assign(pixels, pixels + size);
        width = w;
        height = h;
        stride = size / h;
        return true;
    }
    uint32_t Rgb(long x, long y) const {
        const long pixelBytes = stride / width >= 4 ? 4 : stride / width;
        const uint8_t *p = bytes.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * pixelBytes;
        if (pixelBytes == 2) {
            const unsigned v = p[0] | (p[1] << 8u);
            return ((v >> 11) & 0x1F) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3;
        }
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    // The luma of the point of a w x h frame over this picture (nearest pixel).
    uint8_t Luma(long x, long y, long w, long h) const {
        const uint32_t rgb = Rgb(x * width / w, y * height / h);
        const unsigned r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    }
    // "still <w>x<h> <FNV-1a of the bytes> <centre RRGGBB>": what a test reads off the control.
    std::wstring Describe() const {
        uint32_t hash = 2166136261u;
        for (const uint8_t b : bytes)
            hash = (hash ^ b) * 16777619u;
        wchar_t text[80];
        std::swprintf(text, 80, L"still %ldx%ld %08X %06X", width, height, hash, Rgb(width / 2, height / 2));
        return text;
    }
};

// Receive-control test hooks (beside the shared ones of StandinControl).
enum : DISPID { kDispPacketCount = 0x6010, kDispByteCount = 0x6011, kDispDecodedCount = 0x6012 };
// Send control test hook: (code) every later OpenCamera fails with that code; 0 ends it.
constexpr DISPID kDispFailOpen = 0x6013;

class SendControl final : public standin::StandinControl {
public:
    SendControl() : StandinControl(kSendClsid, kSendEventIid, L"BLVideoSend") {}

protected:
    HRESULT Call(DISPID id, WORD flags, const standin::CallArgs &a, VARIANT *result) override;
    void OnTimer(UINT_PTR id) override;
    void Paint(HDC dc, const RECT &client) override;

private:
    void Schedule();
    void FireFrame(long position);

    bool cameraOpen = false;
    long width = 0;
    long height = 0;
    long errorCode = 0;
    long failOpenWith = 0;
    std::wstring errorText;
    short fps = 15;
    short fpsLimit = 30;
    short sourceMode = 0;
    bool mediaOpen = false;
    short mediaState = 0;
    long mediaPosition = 0;
    uint32_t mediaInfo[7] = {};
    std::vector<uint8_t> frame;
    std::vector<uint8_t> sound;
    unsigned frameCount = 0;
    StillPicture still;
};

void SendControl::Schedule() {
    if (!Window())
        return;
    const bool running = cameraOpen || (mediaOpen && mediaState == 3);
    if (!running) {
        ::KillTimer(Window(), kFrameTimer);
        return;
    }
    const short rate = fps < 1 ? 1 : (fps > fpsLimit ? fpsLimit : fps);
    ::SetTimer(Window(), kFrameTimer, 1000 / rate, nullptr);
}

// One I420 frame: a diagonal luma ramp that moves one step a frame, grey chroma; a still source
// gives the luma of the last still picture handed over, or a flat dark picture without one.
void SendControl::FireFrame(long position) {
    const long w = mediaOpen && mediaState == 3 ? static_cast<long>(mediaInfo[3]) : width;
    const long h = mediaOpen && mediaState == 3 ? static_cast<long>(mediaInfo[4]) : height;
    const size_t luma = static_cast<size_t>(w) * h;
    frame.assign(luma * 3 / 2, 128);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            frame[static_cast<size_t>(y) * w + x] = sourceMode == 0 ? static_cast<uint8_t>((x + y + frameCount) & 0xFF)
                                                     : still.Empty()   ? 16
                                                                       : still.Luma(x, y, w, h);
    ++frameCount;
    standin::EventArgs args;
    args.Address(frame.data())
        .Long(static_cast<long>(frame.size()))
        .String(L"I420")
        .Long(w)
        .Long(h)
        .Long(position);
    Fire(1, args);
}

void SendControl::OnTimer(UINT_PTR id) {
    if (id != kFrameTimer)
        return;
    if (mediaOpen && mediaState == 3) {
        if (mediaPosition >= kMediaSeconds) {
            mediaState = 0;
            mediaPosition = 0;
            Schedule();
            standin::EventArgs none;
            Fire(3, none);
            return;
        }
        sound.assign(kSoundPacketBytes, static_cast<uint8_t>(mediaPosition));
        standin::EventArgs args;
        args.Address(sound.data()).Long(kSoundPacketBytes).Long(mediaPosition);
        Fire(2, args);
        FireFrame(mediaPosition);
        ++mediaPosition;
        return;
    }
    if (cameraOpen)
        FireFrame(0);
}

HRESULT SendControl::Call(DISPID id, WORD, const standin::CallArgs &a, VARIANT *result) {
    bool ok = true;
    switch (id) {
    case 1: { // OpenCamera (device, width, height, crossbar pin, deinterlace, 0) -> BOOL
        const short device = a.Short(0, ok);
        const short w = a.Short(1, ok), h = a.Short(2, ok);
        a.Long(3, ok);
        a.Bool(4, ok);
        a.Short(5, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        cameraOpen = false;
        if (failOpenWith != 0) {
            errorCode = failOpenWith;
            errorText = L"asked to fail";
        } else if (device != 0) { // one camera: the test pattern
            errorCode = kErrorNoCamera;
            errorText = L"no camera at this index";
        } else if (w <= 0 || h <= 0 || w > 1920 || h > 1080 || (w % 2) || (h % 2)) {
            errorCode = kErrorBadSize;
            errorText = L"capture size not supported";
        } else {
            cameraOpen = true;
            width = w;
            height = h;
            errorCode = 0;
            errorText.clear();
        }
        Schedule();
        SetBool(result, cameraOpen);
        return S_OK;
    }
    case kDispFailOpen:
        failOpenWith = a.Long(0, ok);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 5: // ShowPropertyPage () -> BOOL: nothing to set on a test pattern
        SetBool(result, cameraOpen);
        return S_OK;
    case 9:
        SetLong(result, errorCode);
        return S_OK;
    case 10:
        SetString(result, errorText);
        return S_OK;
    case 13: // SelectCrossbarInput (pin) -> BOOL: the test pattern has one input, 0
        SetBool(result, cameraOpen && a.Long(0, ok) == 0);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 15:
        SetString(result, L"stand-in GDI renderer");
        return S_OK;
    case 17: { // OpenMediaFile (path) -> BOOL: any existing file plays as 10 s of 320 x 240
        const std::wstring path = a.String(0, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        mediaOpen = !path.empty() && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        mediaState = mediaOpen ? 2 : 0;
        mediaPosition = 0;
        const uint32_t info[7] = {mediaOpen ? 1u : 0u, 0, 0, 320, 240, 25, 0};
        for (int i = 0; i < 7; ++i)
            mediaInfo[i] = info[i];
        Schedule();
        SetBool(result, mediaOpen);
        return S_OK;
    }
    case 18: { // SeekMedia (seconds) -> BOOL
        const long s = a.Long(0, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        const bool valid = mediaOpen && s >= 0 && s < kMediaSeconds;
        if (valid)
            mediaPosition = s;
        SetBool(result, valid);
        return S_OK;
    }
    case 19: { // SetMediaVolume (0..127) -> BOOL
        const short v = a.Short(0, ok);
        SetBool(result, mediaOpen && v >= 0 && v <= 127);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    }
    case 21:
        SetLong(result, mediaPosition);
        return S_OK;
    case 22:
        SetShort(result, mediaState);
        return S_OK;
    case 23: // PlayMedia
        if (mediaOpen)
            mediaState = 3;
        Schedule();
        SetBool(result, mediaOpen);
        return S_OK;
    case 24: // PauseMedia
        if (mediaOpen && mediaState == 3)
            mediaState = 4;
        Schedule();
        SetBool(result, mediaOpen);
        return S_OK;
    case 25: // StopMedia
        if (mediaOpen) {
            mediaState = 0;
            mediaPosition = 0;
        }
        Schedule();
        SetBool(result, mediaOpen);
        return S_OK;
    case 26: // SetSourceMode (0 live, 1/2 still)
        sourceMode = a.Short(0, ok);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 27: // SetFrameRate
        fps = a.Short(0, ok);
        Schedule();
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 28: // GetMediaInfo -> address of 7 words
        SetAddress(result, mediaInfo);
        return S_OK;
    case 29: { // SeekMediaBy (delta) -> BOOL, clamped to the file
        const long delta = a.Long(0, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        if (mediaOpen) {
            long p = mediaPosition + delta;
            mediaPosition = p < 0 ? 0 : (p >= kMediaSeconds ? kMediaSeconds - 1 : p);
        }
        SetBool(result, mediaOpen);
        return S_OK;
    }
    case 30: // SetFrameRateLimit
        fpsLimit = a.Short(0, ok);
        if (fpsLimit < 1)
            fpsLimit = 1;
        Schedule();
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 32: // ShowCaption -> BOOL
    case 34: // ShowOverlay -> BOOL
        a.Bool(0, ok);
        SetBool(result, true);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 33: // SetVoiceLevel -> BOOL
        a.Short(0, ok);
        SetBool(result, true);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 38: { // SetStillImage (pixels, size, width, height) -> BOOL; the bytes are read now
        const auto *pixels = reinterpret_cast<const uint8_t *>(a.Address(0, ok));
        const long size = a.Long(1, ok);
        const short w = a.Short(2, ok), h = a.Short(3, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        SetBool(result, still.Take(pixels, size, w, h));
        return S_OK;
    }
    // Calls the control only takes note of (the journal keeps them).
    case 8:  // SetFlip
    case 11: // SetDeinterlace
    case 16: // SetSourceChannel
    case 31: // SetCaption
    case 36: // SetCaptionLarge
    case 37: // SetCaptionPosition
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

void SendControl::Paint(HDC dc, const RECT &client) {
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(cameraOpen ? GRAY_BRUSH : BLACK_BRUSH)));
}

// The factory exports of the decoder indexes of the codec table; other indexes name none.
const char *DecoderExport(short index) {
    switch (index) {
    case 3:
        return "GetH263RtpDecoder";
    case 4:
        return "GetH264RtpDecoder";
    case 7:
        return "GetH263Decoder";
    case 8:
        return "GetH264Decoder";
    default:
        return nullptr;
    }
}

// A decoder of a codec library in this module's own folder; the library stays loaded.
class LoadedDecoder {
public:
    LoadedDecoder() = default;
    LoadedDecoder(const LoadedDecoder &) = delete;
    LoadedDecoder &operator=(const LoadedDecoder &) = delete;
    ~LoadedDecoder() { Reset(); }

    bool Load(const std::wstring &library, const char *exportName) {
        Reset();
        if (library.empty() || library.find_first_of(L"\\/:") != std::wstring::npos)
            return false;
        wchar_t own[MAX_PATH] = {};
        const DWORD n = ::GetModuleFileNameW(thisModule, own, MAX_PATH);
        if (n == 0 || n >= MAX_PATH)
            return false;
        std::wstring path(own, n);
        path = path.substr(0, path.find_last_of(L'\\') + 1) + library;
        const HMODULE module = ::LoadLibraryW(path.c_str());
        if (!module)
            return false;
        using Factory = IBLObject *(__cdecl *)();
        const auto factory =
            reinterpret_cast<Factory>(reinterpret_cast<void *>(::GetProcAddress(module, exportName)));
        IBLObject *made = factory ? factory() : nullptr;
        decoder = made ? dynamic_cast<standincodec::IBLVideoDecoder *>(made) : nullptr;
        if (!decoder) {
            IBLObject::Destroy(made);
            return false;
        }
        return decoder->Init({30, 0, kCodecMaxPayload, 0, 0}) != FALSE;
    }
    void Reset() {
        if (decoder)
            decoder->Destroy();
        decoder = nullptr;
    }
    // One packet; true when it completed a picture. Packets the codec refuses are passed over.
    bool Take(const uint8_t *packet, long length) {
        standincodec::PacketHeader h;
        if (!decoder || !standincodec::ReadHeader(packet, static_cast<int32_t>(length), h))
            return false;
        const size_t capacity = size_t{h.pictureWidth} * h.pictureHeight * 4;
        if (picture.size() < capacity)
            picture.resize(capacity);
        ImageDesc desc = {};
        BOOL complete = FALSE;
        return decoder->Decode(packet, static_cast<int32_t>(length), picture.data(),
                               static_cast<int32_t>(picture.size()), &desc, &complete) &&
               complete;
    }
    bool Loaded() const { return decoder != nullptr; }

private:
    standincodec::IBLVideoDecoder *decoder = nullptr;
    std::vector<uint8_t> picture;
};

class RecvControl final : public standin::StandinControl {
public:
    RecvControl() : StandinControl(kRecvClsid, kRecvEventIid, L"BLVideoRecv") {}

protected:
    HRESULT Call(DISPID id, WORD flags, const standin::CallArgs &a, VARIANT *result) override;
    void Paint(HDC dc, const RECT &client) override;

private:
    void ShowDecodedCount();
    void ShowStill();

    StillPicture still;
    HWND stillLabel = nullptr;
    bool ready = false;
    bool decoderLoaded = false;
    bool pending = false;
    bool sized = false;
    bool noVideo = false;
    long packets = 0;
    long bytes = 0;
    long decoded = 0;
    // With a decoder index the packets go through the library's decoder and a picture is
    // pending only when one completes; any other index takes every packet as a picture.
    LoadedDecoder codec;
};

void RecvControl::ShowDecodedCount() {
    if (!Window())
        return;
    wchar_t text[32];
    std::swprintf(text, 32, L"decoded %ld", decoded);
    ::SetWindowTextW(Window(), text);
}

// The still picture's description goes in a hidden child window of the control, so the
// control's own text stays the decoded count.
void RecvControl::ShowStill() {
    if (!Window())
        return;
    if (!stillLabel || !::IsWindow(stillLabel))
        stillLabel = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 0, 0, Window(), nullptr, thisModule, nullptr);
    if (stillLabel)
        ::SetWindowTextW(stillLabel, still.Describe().c_str());
    Redraw();
}

HRESULT RecvControl::Call(DISPID id, WORD, const standin::CallArgs &a, VARIANT *result) {
    bool ok = true;
    switch (id) {
    case kDispPacketCount:
        SetLong(result, packets);
        return S_OK;
    case kDispByteCount:
        SetLong(result, bytes);
        return S_OK;
    case kDispDecodedCount:
        SetLong(result, decoded);
        return S_OK;
    case 1: // Reset
        packets = bytes = decoded = 0;
        pending = sized = false;
        ShowDecodedCount();
        Redraw();
        return S_OK;
    case 2: { // PutData (address, length): one packet, read now
        const auto *data = reinterpret_cast<const uint8_t *>(a.Address(0, ok));
        const long length = a.Long(1, ok);
        if (!ok || length < 0 || (length > 0 && !data))
            return DISP_E_TYPEMISMATCH;
        if (!ready)
            return E_UNEXPECTED;
        if (length > 0) {
            volatile uint8_t touch = data[0];
            touch = data[length - 1];
            (void)touch;
        }
        ++packets;
        bytes += length;
        if (!codec.Loaded())
            pending = true;
        else if (codec.Take(data, length))
            pending = true;
        return S_OK;
    }
    case 6: // SetNoVideo
        noVideo = a.Bool(0, ok);
        Redraw();
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 7: // Initialize (0) -> BOOL
        a.Long(0, ok);
        ready = ok;
        SetBool(result, ready);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 11: { // LoadDecoder (library, codec index, options) -> BOOL
        const std::wstring library = a.String(0, ok);
        const short index = a.Short(1, ok);
        a.String(2, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        const char *exportName = DecoderExport(index);
        if (exportName) {
            decoderLoaded = codec.Load(library, exportName);
        } else {
            codec.Reset();
            decoderLoaded = !library.empty() && index >= 0;
        }
        SetBool(result, decoderLoaded);
        return S_OK;
    }
    case 12: { // Decode -> BOOL; the first picture after a reset reports its size
        const bool done = ready && decoderLoaded && pending;
        if (done) {
            pending = false;
            ++decoded;
            ShowDecodedCount();
            Redraw();
        }
        SetBool(result, done);
        if (done && !sized) {
            sized = true;
            standin::EventArgs none;
            Fire(1, none);
        }
        return S_OK;
    }
    case 13:
        SetString(result, L"stand-in GDI renderer");
        return S_OK;
    case 15: // ShowCaption -> BOOL
    case 17: // ShowOverlay -> BOOL
        a.Bool(0, ok);
        SetBool(result, true);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 16: // SetVoiceLevel -> BOOL
        a.Short(0, ok);
        SetBool(result, true);
        return ok ? S_OK : DISP_E_TYPEMISMATCH;
    case 21: { // SetStillImage (pixels, size, width, height) -> BOOL
        const auto *pixels = reinterpret_cast<const uint8_t *>(a.Address(0, ok));
        const long size = a.Long(1, ok);
        const short w = a.Short(2, ok), h = a.Short(3, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        const bool taken = still.Take(pixels, size, w, h);
        if (taken)
            ShowStill();
        SetBool(result, taken);
        return S_OK;
    }
    case 8:  // SetFlip
    case 14: // SetCaption
    case 19: // SetCaptionLarge
    case 20: // SetCaptionPosition
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

void RecvControl::Paint(HDC dc, const RECT &client) {
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(noVideo ? BLACK_BRUSH : DKGRAY_BRUSH)));
    // Without decoded video the still picture stands in the control, stretched over it.
    if (!still.Empty() && (noVideo || decoded == 0)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = still.width;
        info.bmiHeader.biHeight = -still.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(still.stride / still.width >= 4 ? 32 : still.stride / still.width * 8);
        ::StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, still.width, still.height, still.bytes.data(),
                        &info, DIB_RGB_COLORS, SRCCOPY);
    }
    wchar_t text[64];
    std::swprintf(text, 64, L"%ld packets, %ld pictures", packets, decoded);
    RECT r = client;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

standin::StandinControl *CreateSend() {
    return new SendControl();
}
standin::StandinControl *CreateRecv() {
    return new RecvControl();
}
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        thisModule = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
    const HRESULT send =
        RegisterComServer(thisModule, kSendProgId, kSendClassId, L"Velmora stand-in video control");
    if (FAILED(send))
        return send;
    return RegisterComServer(thisModule, kRecvProgId, kRecvClassId,
                             L"Velmora stand-in video receive control");
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
    UnregisterComServer(kRecvProgId, kRecvClassId);
    return UnregisterComServer(kSendProgId, kSendClassId);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID clsid, REFIID iid, void **object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    standin::ClassFactory::Creator creator = nullptr;
    if (clsid == kSendClsid)
        creator = &CreateSend;
    else if (clsid == kRecvClsid)
        creator = &CreateRecv;
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = new standin::ClassFactory(creator);
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return standin::CanUnload() ? S_OK : S_FALSE;
}

// Test equipment: the number of live control objects of this module.
extern "C" __declspec(dllexport) LONG STDAPICALLTYPE StandinLiveObjects() {
    return standin::LiveObjects();
}
