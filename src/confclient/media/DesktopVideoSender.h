// DesktopVideoSender: while hardware terminals are in the room, the sharing client also sends its
// screen (a display or the one shared window, the mouse cursor drawn in) as a few frames per
// second of H.264 RTP video, command 2030. A periodic multimedia timer captures, encodes and hands
// the packets to the connection on the timer's thread; Start, Stop, ApplyPreset, OpenEncoder and
// ForceKeyFrame come from the user-interface thread. The session (IConfDlg::StartDesktopVideo)
// creates, starts, stops and deletes it. What it needs of the world (the screen, the session's
// capture area, the connection, the timer) goes through DesktopVideoScreen, so tests can stand in.
#pragma once

#include "library/BLCodecAbstract.h"

#include "classlib/Wnd.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class DesktopVideoScreen {
public:
    using TimerCallback = void(CALLBACK *)(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);
    virtual ~DesktopVideoScreen() = default;
    // The desktop's device context, and its return.
    virtual HDC AcquireScreenDC() = 0;
    virtual void ReleaseScreenDC(HDC dc) = 0;
    // The shared display's rectangle in virtual-screen coordinates, its index (0 first, 1 second,
    // 2 the whole virtual screen), and the one shared window (null when a display is shared).
    virtual RECT CaptureArea() = 0;
    virtual int DisplayIndex() = 0;
    virtual HWND SharedWindow() = 0;
    virtual bool InRoom() = 0;
    // One packet as command 2030.
    virtual void SendPacket(const BYTE *data, BOOL key, UINT size) = 0;
    // A periodic timer calling back with user data; its id, 0 when none could be set.
    virtual UINT StartTimer(UINT periodMs, UINT resolutionMs, TimerCallback callback, DWORD_PTR user) = 0;
    virtual void StopTimer(UINT id) = 0;
};

// The program's screen: the desktop, the session's display table and shared window, the
// connection, and a multimedia timer.
std::unique_ptr<DesktopVideoScreen> MakeSessionScreen();

struct DesktopVideoPreset {
    int16_t kbps, fps, width, height;
};

class DesktopVideoSender {
public:
    static constexpr int kPresetCount = 6;
    static constexpr UINT kTimerResolutionMs = 20;
    static constexpr wchar_t kEncoderLibrary[] = L"BLLibrary04U.dll";
    static constexpr wchar_t kFlipperLibrary[] = L"BLLibrary01U.dll";
    static constexpr wchar_t kFormat[] = L"32RGB32";
    // Packets passed on hold 8 to 0x80000 - 11 bytes.
    static constexpr uint32_t kMinPacket = 8;
    static constexpr uint32_t kPacketLimit = 0x80000;

    // The presets by the room's desktop-share quality 0 to 5; an index outside is taken as 0.
    static const DesktopVideoPreset &Preset(int index);
    static UINT TimerPeriod(int preset) { return 1000u / static_cast<UINT>(Preset(preset).fps); }

    explicit DesktopVideoSender(classlib::CWnd *owner);
    DesktopVideoSender(classlib::CWnd *owner, std::unique_ptr<DesktopVideoScreen> screen);
    ~DesktopVideoSender();
    DesktopVideoSender(const DesktopVideoSender &) = delete;
    DesktopVideoSender &operator=(const DesktopVideoSender &) = delete;

    // Prepares the capture bitmap of the preset, opens the normal encoder and starts the timer.
    // A running capture is stopped first. FALSE when the bitmap or the timer cannot be made.
    BOOL Start(int preset);
    // Kills the timer, waits until no capture runs, then frees the capture bitmap and its DC.
    void Stop();
    BOOL OpenEncoder(int preset, BOOL compatible);
    void ApplyPreset(int preset);
    // Asks the encoder for a key frame; records 0xA0000002 when no encoder is open.
    BOOL ForceKeyFrame();

    // One tick of the timer: capture, encode, send (tests call it in place of the timer).
    void Tick();
    // The packets of one encoded output that may go on the wire, the first with the key flag.
    static void ForEachSendablePacket(const BYTE *output, const EncodeOutput &sizes,
                                      const std::function<void(const BYTE *, BOOL, UINT)> &send);

    BOOL IsRunning() const { return timerId != 0; }
    int CurrentPreset() const { return preset; }
    HBITMAP FrameBitmap() const { return bitmap; }
    CBLEncoder &Encoder() { return encoder; }
    BOOL NormalOpened() const { return normalOpened; }
    BOOL CompatOpened() const { return compatOpened; }

private:
    static void CALLBACK OnTimer(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    bool Stopping();
    void CaptureFrame();
    void DrawCursor(const RECT &source, bool windowShared, bool stretched);
    void SendPackets(const BYTE *pixels, int32_t size, int width, int height);
    void FreeDrawing();

    int preset = 0;
    classlib::CWnd *owner;
    std::unique_ptr<DesktopVideoScreen> screen;
    BOOL normalOpened = FALSE, compatOpened = FALSE;
    CBLEncoder encoder;
    BITMAPINFOHEADER header = {};
    IIppFlipperPtr flipper;
    HDC memoryDC = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    UINT timerId = 0;
    bool comStarted = false;

    // A tick runs only while not stopping; Stop waits until the running ones are done.
    std::mutex lock;
    std::condition_variable idle;
    bool stopping = true;
    int busy = 0;
};
