/*
 * Copies the shared display or window into a bitmap of the preset's size on each timer tick, draws
 * the cursor in, turns the rows top-down, encodes the picture and passes the packets on. Start
 * builds the drawing objects, opens the encoder, clears stopping and sets the timer last; Tick
 * then runs CaptureFrame, DrawCursor and SendPackets. The mutex guards stopping and busy, which
 * let Stop turn new ticks away and wait for running ones before the bitmap and its DC go.
 */
#include "DesktopVideoSender.h"

#include "net/VLInterface.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Gdi.h"

#include <mmsystem.h>

#include <memory>
#include <new>

namespace {

// A row reads kbps, fps, width, height. The frame rate must not be 0, since TimerPeriod divides by
// it: the last row's 3 frames give a period of 333 ms.
constexpr DesktopVideoPreset kPresets[DesktopVideoSender::kPresetCount] = {
    {192, 1, 320, 240}, {384, 5, 640, 360},  {256, 1, 640, 480},
    {384, 5, 640, 480}, {384, 1, 1024, 576}, {576, 3, 1024, 576},
};

// Reads the session pointer anew in each query. Without a session it reports display 0, no shared
// window and not in a room, and packets are dropped.
class SessionScreen final : public DesktopVideoScreen {
public:
    HDC AcquireScreenDC() override { return ::GetDC(::GetDesktopWindow()); }
    void ReleaseScreenDC(HDC dc) override { ::ReleaseDC(::GetDesktopWindow(), dc); }
    RECT CaptureArea() override {
        const IConfDlg *s = g_pConfDlg;
        const int index = DisplayIndex();
        // Index 2, a missing session or a display with no recorded width falls through to the
        // whole virtual screen. A display at 1920,0 of 1280x1024 gives the rectangle
        // 1920,0,3200,1024.
        if (s && index < 2 && s->monitors.size[static_cast<size_t>(index)].cx > 0) {
            const POINT at = s->monitors.position[static_cast<size_t>(index)];
            const SIZE size = s->monitors.size[static_cast<size_t>(index)];
            return RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
        }
        const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN), y = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
        return RECT{x, y, x + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    y + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    }
    int DisplayIndex() override {
        const IConfDlg *s = g_pConfDlg;
        return s && s->shareScreenIndex <= 2 ? static_cast<int>(s->shareScreenIndex) : 0;
    }
    HWND SharedWindow() override { return g_pConfDlg ? g_pConfDlg->sharedWindow : nullptr; }
    bool InRoom() override { return g_pConfDlg && g_pConfDlg->inRoom; }
    void SendPacket(const BYTE *data, BOOL key, UINT size) override {
        if (g_pConfDlg && g_pConfDlg->conn)
            g_pConfDlg->conn->SendDesktopVideoFrame(data, key, size, TRUE);
    }
    UINT StartTimer(UINT period, UINT resolution, TimerCallback callback, DWORD_PTR user) override {
        return ::timeSetEvent(period, resolution, callback, user, TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    }
    void StopTimer(UINT id) override { ::timeKillEvent(id); }
};

} // namespace

std::unique_ptr<DesktopVideoScreen> MakeSessionScreen() {
    return std::make_unique<SessionScreen>();
}

const DesktopVideoPreset &DesktopVideoSender::Preset(int index) {
    return kPresets[index >= 0 && index < kPresetCount ? index : 0];
}

DesktopVideoSender::DesktopVideoSender(classlib::CWnd *owner)
    : DesktopVideoSender(owner, MakeSessionScreen()) {}

DesktopVideoSender::DesktopVideoSender(classlib::CWnd *o, std::unique_ptr<DesktopVideoScreen> s)
    : owner(o), screen(std::move(s)) {
    // Without the flipper no frame converts and nothing is sent; the sender stays silent.
    if (!flipper.Load(kFlipperLibrary, L"GetFlipper"))
        AddLog(LOG_ERROR, L"[DesktopVideoSender] no picture flipper in %s (%lu)", kFlipperLibrary,
               ::GetLastError());
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Only a successful CoInitializeEx, S_FALSE included, may be balanced by CoUninitialize. If
    // the thread already has another apartment model the call fails, and the destructor must leave
    // COM alone.
    comStarted = SUCCEEDED(hr);
}

DesktopVideoSender::~DesktopVideoSender() {
    // Has to come first: a tick still running uses the flipper and the encoder.
    Stop();
    if (comStarted)
        ::CoUninitialize();
    flipper.Release();
}

BOOL DesktopVideoSender::Start(int p) {
    // One capture at a time: a running one ends before the new one begins.
    Stop();
    const DesktopVideoPreset &row = Preset(p);
    {
        HDC desktop = screen->AcquireScreenDC();
        if (!desktop) {
            AddLog(LOG_ERROR, L"[DesktopVideoSender] no desktop device context (%lu)", ::GetLastError());
            return FALSE;
        }
        memoryDC = ::CreateCompatibleDC(desktop);
        // Made from the desktop's DC, not from memoryDC: a new memory DC holds a monochrome
        // bitmap, and a bitmap compatible with it would be monochrome too.
        bitmap = memoryDC ? ::CreateCompatibleBitmap(desktop, row.width, row.height) : nullptr;
        screen->ReleaseScreenDC(desktop);
    }
    if (!memoryDC || !bitmap) {
        AddLog(LOG_ERROR, L"[DesktopVideoSender] no %dx%d capture bitmap (%lu)", row.width, row.height,
               ::GetLastError());
        FreeDrawing();
        return FALSE;
    }
    oldBitmap = ::SelectObject(memoryDC, bitmap);
    header = {};
    // GetDIBits needs biSize set. With no pixel buffer and a bit count of 0 it just fills in the
    // header, whose picture fields are then overwritten below.
    header.biSize = sizeof(header);
    ::GetDIBits(memoryDC, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO *>(&header), DIB_RGB_COLORS);
    // The frames are read out as 32-bit pixels whatever the display's depth: the encoder is
    // told "32RGB32".
    header.biWidth = row.width;
    header.biHeight = row.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so 640x360 takes 640 * 360 * 4 = 921600 bytes.
    // CaptureFrame takes the length of its buffers from this value.
    header.biSizeImage = static_cast<DWORD>(row.width) * static_cast<DWORD>(row.height) * 4u;
    // Forgets the encoder opened for an earlier run; otherwise OpenEncoder would return at once
    // and keep that run's picture size.
    normalOpened = compatOpened = FALSE;
    // A failure here is logged but does not fail Start: the timer still runs, and a frame that
    // does not encode is dropped in SendPackets.
    OpenEncoder(p, FALSE);
    ApplyPreset(p);
    {
        std::lock_guard<std::mutex> g(lock);
        // Cleared once the drawing objects exist and before the timer starts, since a tick that
        // finds stopping set returns without a picture.
        stopping = false;
    }
    timerId = screen->StartTimer(TimerPeriod(p), kTimerResolutionMs, &DesktopVideoSender::OnTimer,
                                 reinterpret_cast<DWORD_PTR>(this));
    if (!timerId) {
        AddLog(LOG_ERROR, L"[DesktopVideoSender] no timer of %u ms", TimerPeriod(p));
        Stop();
        return FALSE;
    }
    return TRUE;
}

void DesktopVideoSender::Stop() {
    {
        std::lock_guard<std::mutex> g(lock);
        // The flag goes up before the timer is killed, so a tick that arrives in between turns
        // back and does not raise busy.
        stopping = true;
    }
    if (timerId) {
        screen->StopTimer(timerId);
        timerId = 0;
    }
    // A tick already past its start still uses the bitmap and its DC: wait for it.
    {
        std::unique_lock<std::mutex> g(lock);
        // The wait gives up the lock, which Tick needs to lower busy. Stop must not be called from
        // within a tick: that tick's own count would keep the wait from ending.
        idle.wait(g, [this] { return busy == 0; });
    }
    FreeDrawing();
}

void DesktopVideoSender::FreeDrawing() {
    // GDI does not delete a bitmap that is selected into a DC, so the old one goes back first.
    // Each handle is tested and then nulled, which lets this run after a half-finished Start and
    // more than once.
    if (memoryDC && oldBitmap)
        ::SelectObject(memoryDC, oldBitmap);
    oldBitmap = nullptr;
    if (bitmap)
        ::DeleteObject(bitmap);
    bitmap = nullptr;
    if (memoryDC)
        ::DeleteDC(memoryDC);
    memoryDC = nullptr;
}

BOOL DesktopVideoSender::OpenEncoder(int p, BOOL compatible) {
    // Both variants go through the same encoder object, and each has its own flag. A second call
    // for a variant already open returns at once, whatever its preset; ApplyPreset carries new
    // values to an open encoder.
    BOOL &opened = compatible ? compatOpened : normalOpened;
    if (opened)
        return TRUE;
    const DesktopVideoPreset &row = Preset(p);
    opened = encoder.Open(kEncoderLibrary, kCodecH264RtpEncoder,
                          compatible ? L"speed=1;compat;" : L"speed=1;", row.width, row.height);
    if (!opened)
        AddLog(LOG_ERROR, L"[DesktopVideoSender] the %s encoder did not open",
               compatible ? L"compatible" : L"normal");
    return opened;
}

void DesktopVideoSender::ApplyPreset(int p) {
    // Brought into range before it is stored, so CurrentPreset names the row actually used.
    preset = p >= 0 && p < kPresetCount ? p : 0;
    if (normalOpened || compatOpened) {
        const DesktopVideoPreset &row = Preset(preset);
        encoder.Reconfigure(row.kbps, row.fps, row.width, row.height);
    }
}

BOOL DesktopVideoSender::ForceKeyFrame() {
    if (!normalOpened && !compatOpened)
        return encoder.RecordError(CBLEncoder_E_NOTINIT, L"DesktopVideoSender", __LINE__,
                                   L"The object is not initialized.");
    encoder.RequestKeyFrame();
    return TRUE;
}

void CALLBACK DesktopVideoSender::OnTimer(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    reinterpret_cast<DesktopVideoSender *>(user)->Tick();
}

bool DesktopVideoSender::Stopping() {
    std::lock_guard<std::mutex> g(lock);
    return stopping;
}

void DesktopVideoSender::Tick() {
    {
        std::lock_guard<std::mutex> g(lock);
        // The test and the increment happen under one lock. Otherwise Stop could see busy at 0 and
        // free the DC between the two.
        if (stopping || !memoryDC)
            return;
        ++busy;
    }
    CaptureFrame();
    std::lock_guard<std::mutex> g(lock);
    // Notified with the lock still held, so Stop, and a destructor behind it, cannot go on before
    // notify_all has returned.
    if (--busy == 0)
        idle.notify_all();
}

// A step that fails drops this frame and leaves the next tick to try again. Stopping is asked
// between the slow steps to keep Stop's wait short.
void DesktopVideoSender::CaptureFrame() {
    const DesktopVideoPreset &row = Preset(preset);
    HDC desktop = screen->AcquireScreenDC();
    if (!desktop)
        return;
    if (Stopping()) {
        screen->ReleaseScreenDC(desktop);
        return;
    }
    RECT source = screen->CaptureArea();
    const HWND shared = screen->SharedWindow();
    if (shared) {
        // A hidden shared window sends no frame at all, rather than whatever lies at its place on
        // the desktop.
        if (!::IsWindowVisible(shared)) {
            screen->ReleaseScreenDC(desktop);
            return;
        }
        ::GetWindowRect(shared, &source);
    }
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    // Copied pixel for pixel only when the window is smaller both ways: in a 640x480 frame a
    // 300x200 window sits top left on black, while an 800x200 one is stretched over the whole
    // frame. A shared display is always stretched.
    const bool unscaled = shared && sw < row.width && sh < row.height;
    if (unscaled) {
        ::PatBlt(memoryDC, 0, 0, row.width, row.height, BLACKNESS);
        ::BitBlt(memoryDC, 0, 0, sw, sh, desktop, source.left, source.top, SRCCOPY);
    } else {
        ::SetStretchBltMode(memoryDC, HALFTONE);
        ::SetBrushOrgEx(memoryDC, 0, 0, nullptr);
        ::StretchBlt(memoryDC, 0, 0, row.width, row.height, desktop, source.left, source.top, sw, sh,
                     SRCCOPY);
    }
    screen->ReleaseScreenDC(desktop);
    if (Stopping())
        return;
    DrawCursor(source, shared != nullptr, !unscaled);

    const int32_t size = static_cast<int32_t>(header.biSizeImage);
    // The allocations do not throw: an exception would leave Tick before it lowers busy, so a
    // failed one just costs this frame.
    std::unique_ptr<BYTE[]> bottomUp(new (std::nothrow) BYTE[static_cast<size_t>(size)]);
    std::unique_ptr<BYTE[]> topDown(new (std::nothrow) BYTE[static_cast<size_t>(size)]);
    if (!bottomUp || !topDown)
        return;
    // GetDIBits writes to the header it is given, so it gets a copy and the member stays as Start
    // set it.
    BITMAPINFOHEADER info = header;
    if (!::GetDIBits(memoryDC, bitmap, 0, static_cast<UINT>(row.height), bottomUp.get(),
                     reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS))
        return;
    if (!flipper || Stopping())
        return;
    const ImageDesc from{row.width, row.height, kFormat, 0};
    // The positive height in the header makes GetDIBits deliver the bottom row first; the negated
    // height describes the same picture with the top row first.
    const ImageDesc to{row.width, -row.height, kFormat, 0};
    if (!flipper->Convert(bottomUp.get(), size, from, topDown.get(), size, to))
        return;
    SendPackets(topDown.get(), size, row.width, row.height);
}

void DesktopVideoSender::DrawCursor(const RECT &source, bool windowShared, bool) {
    CURSORINFO cursor = {};
    cursor.cbSize = sizeof(cursor);
    if (!::GetCursorInfo(&cursor) || !cursor.hCursor || !(cursor.flags & CURSOR_SHOWING))
        return;
    ICONINFO icon = {};
    if (!::GetIconInfo(cursor.hCursor, &icon))
        return;
    // The cursor's bitmaps are copies made for us.
    classlib::UniqueBitmap mask(icon.hbmMask), colour(icon.hbmColor);
    // This is where the hot spot is on the screen. It is moved into the frame's coordinates, and
    // the hot spot's offset is then taken off to get the top left corner that DrawIconEx wants.
    POINT at = cursor.ptScreenPos;
    if (windowShared) {
        at.x -= source.left;
        at.y -= source.top;
    } else if (screen->DisplayIndex() == 1) {
        // Finds the second display's left edge. If it lies left of the main one, the virtual
        // screen starts below 0: with -1280, a cursor at -1000 lands at 280. Otherwise it is taken
        // to start at the main display's width: with 1920, a cursor at 2000 lands at 80.
        const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
        at.x -= left < 0 ? left : ::GetSystemMetrics(SM_CXSCREEN);
    }
    // The cursor keeps its own size and offset on a stretched frame: it stays readable.
    at.x -= static_cast<LONG>(icon.xHotspot);
    at.y -= static_cast<LONG>(icon.yHotspot);
    const DesktopVideoPreset &row = Preset(preset);
    // A cursor whose top left corner falls outside the frame is left out whole, even if part of it
    // would show.
    if (at.x >= 0 && at.y >= 0 && at.x < row.width && at.y < row.height)
        ::DrawIconEx(memoryDC, at.x, at.y, cursor.hCursor, 0, 0, 0, nullptr, DI_NORMAL);
}

void DesktopVideoSender::ForEachSendablePacket(const BYTE *output, const EncodeOutput &out,
                                               const std::function<void(const BYTE *, BOOL, UINT)> &send) {
    const BYTE *at = output;
    bool first = true;
    const uint32_t count = out.count < kCodecMaxPackets ? out.count : kCodecMaxPackets;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t size = out.sizes[i];
        // The largest size passed on is 0x80000 - 11 = 524277 bytes. The key flag goes to the
        // first packet sent, not the first in the output: of sizes 4, 900 and 700 the 4 is skipped
        // and the 900 carries the flag.
        if (size >= kMinPacket && size + 10u < kPacketLimit) {
            send(at, first ? out.keyFrame : FALSE, size);
            first = false;
        }
        // The packets lie back to back, so a skipped one must still move the pointer on; in that
        // example the 900 bytes start at offset 4.
        at += size;
    }
}

void DesktopVideoSender::SendPackets(const BYTE *pixels, int32_t size, int width, int height) {
    // Asked before encoding, so no encoder work is done for a frame that nobody would get.
    if (Stopping() || !screen->InRoom())
        return;
    std::unique_ptr<BYTE[]> output(new (std::nothrow) BYTE[static_cast<size_t>(size)]());
    if (!output)
        return;
    if (!encoder.Encode(width, height, kFormat, size, pixels, output.get()))
        return;
    ForEachSendablePacket(output.get(), encoder.LastOutput(), [this](const BYTE *data, BOOL key, UINT bytes) {
        screen->SendPacket(data, key, bytes);
    });
}
