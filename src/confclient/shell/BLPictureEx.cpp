/*
 * Loads pictures from files, resources or the skin folder and draws them. CBLPictureEx copies the
 * bytes into a memory stream, has OLE make an IPicture from it, and turns its HIMETRIC size into
 * pixels for Draw. CPictureEx gives the same kind of stream to GDI+ and animates inside a
 * subclassed control: Load reads the frame count and delays, Draw starts a timer, and each tick
 * runs NextFrame, which invalidates the control so that PaintFrame draws the new current frame.
 */
#include "BLPictureEx.h"

#include "ConfClientApp.h"
#include "StartupHelpers.h"

#include "classlib/Gdi.h"
#include "classlib/Unique.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kDefaultDpi = 96;
constexpr int kHimetricPerInch = 2540;

struct GlobalTraits {
    static HGLOBAL Invalid() { return nullptr; }
    static bool IsValid(HGLOBAL h) { return h != nullptr; }
    static void Close(HGLOBAL h) { ::GlobalFree(h); }
};
using UniqueGlobal = classlib::Unique<HGLOBAL, GlobalTraits>;

// Movable global memory holding a copy of the bytes, with a stream that frees it on release.
IStream *StreamOverCopy(const void *bytes, size_t size) {
    // This owns the block until the stream takes it over, so an early return frees it. TRUE in
    // CreateStreamOnHGlobal moves the ownership; freeing it here as well would be a double free.
    // The caller gets one reference to release.
    UniqueGlobal memory(::GlobalAlloc(GMEM_MOVEABLE, size));
    if (!memory)
        return nullptr;
    void *dest = ::GlobalLock(memory.Get());
    if (!dest)
        return nullptr;
    memcpy(dest, bytes, size);
    ::GlobalUnlock(memory.Get());
    IStream *stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(memory.Get(), TRUE, &stream)))
        return nullptr;
    (void)memory.Release(); // the stream owns it now
    return stream;
}

SkinImageLoader &SkinLoader() {
    static SkinImageLoader loader;
    return loader;
}

} // namespace

CBLPictureEx::~CBLPictureEx() {
    Release();
}

// Drops the picture and its stream but leaves the pixel and HIMETRIC sizes as they were. The
// nulled pointers make a second call do nothing.
void CBLPictureEx::Release() {
    if (picture) {
        picture->Release();
        picture = nullptr;
    }
    if (stream) {
        stream->Release();
        stream = nullptr;
    }
}

// Overwrites picture without releasing an older one, so callers run Release first. On failure no
// member changes.
BOOL CBLPictureEx::LoadFromStream(IStream *source) {
    IPicture *loaded = nullptr;
    if (FAILED(::OleLoadPicture(source, 0, FALSE, IID_IPicture, reinterpret_cast<void **>(&loaded))) ||
        !loaded)
        return FALSE;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    loaded->get_Width(&hmWidth);
    loaded->get_Height(&hmHeight);
    picture = loaded;
    himetricWidth = static_cast<int>(hmWidth);
    himetricHeight = static_cast<int>(hmHeight);
    // The screen's DPI read at start-up; 0 when it could not be read, then 96 is meant.
    if (g_nLogPixelsX == 0)
        g_nLogPixelsX = kDefaultDpi;
    if (g_nLogPixelsY == 0)
        g_nLogPixelsY = kDefaultDpi;
    // An inch is 2540 HIMETRIC units: at 96 DPI a width of 1270 gives 1270 * 96 / 2540 = 48
    // pixels.
    width = ::MulDiv(himetricWidth, g_nLogPixelsX, kHimetricPerInch);
    height = ::MulDiv(himetricHeight, g_nLogPixelsY, kHimetricPerInch);
    return TRUE;
}

BOOL CBLPictureEx::LoadFromFile(const wchar_t *path) {
    Release();
    if (!path || !*path)
        return FALSE;
    classlib::UniqueHandle file(
        ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return FALSE;
    LARGE_INTEGER size = {};
    // Skin pictures are small; anything past 64 MB is not a picture of ours.
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > (64 << 20))
        return FALSE;
    std::vector<BYTE> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
        read != bytes.size())
        return FALSE;
    IStream *source = StreamOverCopy(bytes.data(), bytes.size());
    if (!source)
        return FALSE;
    const BOOL ok = LoadFromStream(source);
    source->Release();
    return ok;
}

BOOL CBLPictureEx::LoadResourceStream(HINSTANCE module, const wchar_t *type, UINT id, DWORD *size) {
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!info)
        return FALSE;
    const DWORD bytes = ::SizeofResource(module, info);
    HGLOBAL data = ::LoadResource(module, info);
    const void *view = data ? ::LockResource(data) : nullptr;
    if (!view || bytes == 0)
        return FALSE;
    IStream *opened = StreamOverCopy(view, bytes);
    if (!opened)
        return FALSE;
    // The old stream is released only once the new one is open, so a failed call leaves it in
    // place. The picture is not touched.
    if (stream)
        stream->Release();
    stream = opened;
    if (size)
        *size = bytes;
    return TRUE;
}

BOOL CBLPictureEx::LoadFromResource(HINSTANCE module, const wchar_t *type, UINT id) {
    Release();
    DWORD size = 0;
    if (!LoadResourceStream(module, type, id, &size))
        return FALSE;
    if (!LoadFromStream(stream)) {
        Release();
        return FALSE;
    }
    return TRUE;
}

BOOL CBLPictureEx::Draw(HDC dc, int x, int y, int cx, int cy, BOOL flip) {
    if (!picture)
        return FALSE;
    OLE_HANDLE paletteHandle = 0;
    HPALETTE previousPalette = nullptr;
    if (SUCCEEDED(picture->get_hPal(&paletteHandle)) && paletteHandle) {
        previousPalette =
            ::SelectPalette(dc, reinterpret_cast<HPALETTE>(static_cast<UINT_PTR>(paletteHandle)), FALSE);
        ::RealizePalette(dc);
    }
    // Each axis is handled on its own, and a given size sticks: after a draw at 40 by 20, a call
    // with -1 for both draws at 40 by 20 again.
    if (cx == -1)
        cx = width;
    else
        width = cx;
    if (cy == -1)
        cy = height;
    else
        height = cy;
    // The picture's y axis runs upwards in HIMETRIC: starting at its height with a negative
    // extent draws it upright; starting at 0 with a positive extent flips it.
    const HRESULT hr =
        flip ? picture->Render(dc, x, y, cx, cy, 0, 0, himetricWidth, himetricHeight, nullptr)
             : picture->Render(dc, x, y, cx, cy, 0, himetricHeight, himetricWidth, -himetricHeight, nullptr);
    if (previousPalette)
        ::SelectPalette(dc, previousPalette, FALSE);
    return SUCCEEDED(hr);
}

void SetSkinImageLoader(SkinImageLoader loader) {
    // An empty loader brings back the lookup in the skin folder.
    SkinLoader() = std::move(loader);
}

BOOL LoadKitSkinImage(const wchar_t *fileName, CBLPictureEx *picture) {
    if (SkinLoader())
        return SkinLoader()(fileName, picture);
    const std::wstring path = GetProgramFolderPath() + L"\\skin\\" + fileName;
    // Tested first because LoadFromFile begins by releasing the old picture, which a missing file
    // must leave unchanged.
    if (!FileExists(path))
        return 0;
    return picture->LoadFromFile(path.c_str());
}

// ---------------------------------------------------------------------- CPictureEx

namespace {
namespace gp = Gdiplus::DllExports;
constexpr UINT_PTR kFrameTimer = 1549;
constexpr PROPID kFrameDelayTag = 0x5100; // PropertyTagFrameDelay: hundredths of a second per frame
constexpr UINT kShortestDelayMs = 20;
} // namespace

CPictureEx::CPictureEx() {
    Gdiplus::GdiplusStartupInput input;
    gdiplusStarted = Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr) == Gdiplus::Ok;
}

CPictureEx::~CPictureEx() {
    Stop();
    // GDI+ objects must be gone before GdiplusShutdown, so the image is disposed of first.
    Unload();
    if (gdiplusStarted)
        Gdiplus::GdiplusShutdown(gdiplusToken);
}

void CPictureEx::Unload() {
    // The image goes before the stream it reads its frames from.
    if (image)
        gp::GdipDisposeImage(image);
    image = nullptr;
    if (source)
        source->Release();
    source = nullptr;
    delays.clear();
    frameCount = 0;
    frame = 0;
    size = {};
}

BOOL CPictureEx::Load(HINSTANCE module, const wchar_t *type, UINT id) {
    // The old picture is given up before the new one is looked for, so a failed load leaves the
    // object empty. Stop comes first so that no timer runs on for the old frames.
    Stop();
    Unload();
    if (!gdiplusStarted)
        return FALSE;
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    HGLOBAL data = info ? ::LoadResource(module, info) : nullptr;
    const void *view = data ? ::LockResource(data) : nullptr;
    const DWORD bytes = info ? ::SizeofResource(module, info) : 0;
    if (!view || bytes == 0)
        return FALSE;
    source = StreamOverCopy(view, bytes);
    if (!source)
        return FALSE;
    Gdiplus::GpImage *loaded = nullptr;
    if (gp::GdipLoadImageFromStream(source, &loaded) != Gdiplus::Ok || !loaded) {
        Unload();
        return FALSE;
    }
    image = loaded;
    UINT width = 0, height = 0;
    gp::GdipGetImageWidth(image, &width);
    gp::GdipGetImageHeight(image, &height);
    size = {static_cast<LONG>(width), static_cast<LONG>(height)};

    // A still picture has no time dimension: one frame.
    frameCount = 1;
    UINT dimensions = 0;
    GUID dimension = {};
    if (gp::GdipImageGetFrameDimensionsCount(image, &dimensions) == Gdiplus::Ok && dimensions > 0 &&
        gp::GdipImageGetFrameDimensionsList(image, &dimension, 1) == Gdiplus::Ok) {
        UINT count = 0;
        if (gp::GdipImageGetFrameCount(image, &dimension, &count) == Gdiplus::Ok && count > 0)
            frameCount = count;
    }
    // 100 ms stands for each frame the picture gives no delay for; a list shorter than the frame
    // count changes only the first entries.
    delays.assign(frameCount, 100);
    UINT propertyBytes = 0;
    if (frameCount > 1 && gp::GdipGetPropertyItemSize(image, kFrameDelayTag, &propertyBytes) == Gdiplus::Ok &&
        propertyBytes >= sizeof(Gdiplus::PropertyItem)) {
        // PropertyItem holds a pointer and needs its alignment, hence 8-byte words. The size is
        // rounded up: 45 bytes give (45 + 7) / 8 = 6 words.
        std::vector<uint64_t> storage((propertyBytes + 7) / 8);
        auto *item = reinterpret_cast<Gdiplus::PropertyItem *>(storage.data());
        if (gp::GdipGetPropertyItem(image, kFrameDelayTag, propertyBytes, item) == Gdiplus::Ok &&
            item->value) {
            // The values lie in the same block; never read past what it holds.
            const size_t values = std::min<size_t>(item->length / 4, frameCount);
            const auto *bytesIn = static_cast<const BYTE *>(item->value);
            const auto *end = reinterpret_cast<const BYTE *>(storage.data()) + propertyBytes;
            for (size_t i = 0; i < values && bytesIn + 4 * i + 4 <= end; ++i) {
                const BYTE *v = bytesIn + 4 * i;
                // Put together byte by byte, lowest first: 0A 00 00 00 is 10 hundredths, so 100
                // ms. Anything above 6000 becomes one minute, tested before the multiplication so
                // that it cannot overflow.
                const uint32_t hundredths =
                    v[0] | (v[1] << 8) | (v[2] << 16) | (static_cast<uint32_t>(v[3]) << 24);
                delays[i] = hundredths > 6000 ? 60000u : hundredths * 10u;
            }
        }
    }
    return TRUE;
}

// Short delays are raised on reading, not in the stored list: a stored 0 or 10 gives 20, while 100
// stays 100. An index past the end gives 20 too.
UINT CPictureEx::FrameDelay(UINT index) const {
    if (index >= delays.size())
        return kShortestDelayMs;
    return delays[index] < kShortestDelayMs ? kShortestDelayMs : delays[index];
}

BOOL CPictureEx::Draw() {
    if (!image || !m_hWnd)
        return FALSE;
    // Ends a run already under way, so a second call starts again at frame 0. A still picture
    // counts as playing but gets no timer.
    Stop();
    frame = 0;
    playing = TRUE;
    Invalidate(FALSE);
    if (frameCount > 1)
        ::SetTimer(m_hWnd, kFrameTimer, FrameDelay(0), nullptr);
    return TRUE;
}

void CPictureEx::Stop() {
    if (playing && m_hWnd)
        ::KillTimer(m_hWnd, kFrameTimer);
    playing = FALSE;
}

void CPictureEx::NextFrame() {
    if (!image || frameCount == 0)
        return;
    // Wraps at the end: with 3 frames, frame 2 is followed by 0. The timer is set anew because
    // delays differ, and only while playing; otherwise a call just steps one frame.
    frame = (frame + 1) % frameCount;
    if (m_hWnd) {
        Invalidate(FALSE);
        if (playing)
            ::SetTimer(m_hWnd, kFrameTimer, FrameDelay(frame), nullptr);
    }
}

void CPictureEx::PaintFrame(HDC dc) {
    const RECT client = GetClientRect();
    // The parent's background for static controls behind the frame.
    HBRUSH background = reinterpret_cast<HBRUSH>(::SendMessageW(::GetParent(m_hWnd), WM_CTLCOLORSTATIC,
                                                                reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(m_hWnd)));
    ::FillRect(dc, &client, background ? background : ::GetSysColorBrush(COLOR_BTNFACE));
    if (!image)
        return;
    UINT dimensions = 0;
    GUID dimension = {};
    if (frameCount > 1 && gp::GdipImageGetFrameDimensionsCount(image, &dimensions) == Gdiplus::Ok &&
        dimensions > 0 && gp::GdipImageGetFrameDimensionsList(image, &dimension, 1) == Gdiplus::Ok)
        gp::GdipImageSelectActiveFrame(image, &dimension, frame);
    Gdiplus::GpGraphics *graphics = nullptr;
    if (gp::GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok || !graphics)
        return;
    // Centred in the control at its own size.
    const int x = (client.right - client.left - size.cx) / 2;
    // A picture larger than the control gets a negative offset and is cropped on both sides: 100
    // pixels of client and 140 of picture give -20.
    const int y = (client.bottom - client.top - size.cy) / 2;
    gp::GdipDrawImageRectI(graphics, image, x, y, size.cx, size.cy);
    gp::GdipDeleteGraphics(graphics);
}

LRESULT CPictureEx::WindowProc(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_PAINT: {
        classlib::PaintDC dc(m_hWnd);
        PaintFrame(dc);
        return 0;
    }
    case WM_ERASEBKGND:
        // PaintFrame fills the whole client area itself, so erasing first would only add flicker.
        return TRUE;
    case WM_TIMER:
        // Windows timers repeat, so the old one is killed before NextFrame sets one with the next
        // frame's delay.
        if (wParam == kFrameTimer) {
            ::KillTimer(m_hWnd, kFrameTimer);
            NextFrame();
            return 0;
        }
        break;
    case WM_DESTROY:
        Stop();
        break;
    default:
        break;
    }
    return Default();
}
