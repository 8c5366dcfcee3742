// The video windows and helpers as the session uses them: the video grid with its panes and top
// bar, the own video window, the camera pad, the setup wizard, the settings dialog, the desktop
// video sender and the local recorders. Each window is a modeless dialog from its template in the
// language library, created and destroyed by the session on the user-interface thread. They keep
// the state the session reads and writes; capture, coding and drawing belong to the media
// subsystem.
#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The receive window of one video pane.
class CRVideoDlg : public classlib::CDialog {
public:
    explicit CRVideoDlg(classlib::CWnd *parent) : CDialog(0, parent) {}
    void RefitControl() { ++refits; }
    void PostRefit(WPARAM wParam);
    uint16_t channel = 0xFFFF;
    std::wstring caption;
    BOOL noVideo = FALSE;
    int refits = 0;
};

// The title strip of the video view or the desktop-share window (template 471).
class CRoomVideoViewTopDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 471;
    CRoomVideoViewTopDlg(int ownerKind, classlib::CWnd *owner)
        : CDialog(kTemplate, owner), ownerKind(ownerKind) {}
    // Tooltips "IDCT_BTN_PRESENTATION", "IDCT_BTN_MINIMIZE", "IDCT_BTN_MAXIMIZE", "IDCT_BTN_RESTORE",
    // "IDCT_BTN_ROOMCLOSE" on its five buttons.
    std::vector<std::wstring> InitToolTips() const;
    void SetOwnerMaximized(BOOL maximized);

    int ownerKind;
    int state = 1; // 1 normal, 2 maximised
    BOOL tooltipsPending = TRUE;
    DWORD lastActivity = 0;
};

// The video grid (template 138, adopted by the room frame).
class CRoomVideoViewDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 138;
    static constexpr uint16_t kMinimumPanes = 10;
    explicit CRoomVideoViewDlg(classlib::CWnd *roomFrame);

    // Makes at least 10 panes (except in the document room) and resets those beyond the count.
    void CreatePanes(uint16_t count);
    // The pane's receive window; null beyond the pane count.
    CRVideoDlg *GetVideoWindow(uint16_t pane) const;
    uint16_t PaneCount() const { return static_cast<uint16_t>(panes.size()); }
    void ResetPane(BOOL forgetUser, uint16_t pane);
    void SetPaneNoVideo(uint16_t pane, BOOL noVideo);
    void SetFloating(BOOL on);
    void SetFullScreen(BOOL on);
    void SetPopup(BOOL on);
    // Stores the visible count in the room options (bits 3..6 of their first byte).
    void SetVisibleVideoCount(uint16_t count);
    void LoadFloatingVideoPos();
    void ShowUserVideo(uint16_t channel, const std::wstring &name, uint32_t mode);

    BOOL floating = FALSE;
    BOOL poppedOut = FALSE;
    BOOL fullScreen = FALSE;
    int layoutState = 0; // 2 in full screen
    BYTE transparency = 255;
    CRoomVideoViewTopDlg *topBar = nullptr;
    RECT floatingRect = {};

private:
    std::vector<std::unique_ptr<CRVideoDlg>> panes;
    uint16_t visibleCount = 0;
};

// The own video window (template 134, child of the video view).
class CSVideoDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 134;
    static constexpr int kNoDevice = 65535;
    CSVideoDlg(int kind, int);

    void EnableSending(BOOL on);
    void EnableSubStream(BOOL on, BOOL force);
    void ForceKeyFrame() { ++keyFrames; }
    // 0 no camera (or the camera-type setting is not 1), 1 no serial port, 2 pan-tilt library
    // camera, 3 serial camera connected, 4 a camera with the system's camera control.
    int GetCameraControlKind() const;
    void SetVideoSourceMode(int mode);
    void ShowNoVideoPicture() { showsNoVideo = TRUE; }
    // Opens the capture device; 65535 means none and gives FALSE.
    BOOL StartCamera(int device, BOOL);
    void StopMedia() { mediaStopped = TRUE; }

    int kind; // 0 main camera
    BOOL sending = FALSE;
    BOOL subStream = FALSE;
    BOOL sizeChangePending = FALSE;
    BOOL mediaStopped = FALSE;
    BOOL showsNoVideo = FALSE;
    int sourceMode = 0;
    int device = kNoDevice;
    int keyFrames = 0;
    int cameraType = 0;
    BOOL serialConnected = FALSE;
};

// The audio and video setup wizard (template 390); OK and Cancel close the setup through the
// session, which deletes the object.
class CAVSettingDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 390;
    explicit CAVSettingDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}
    void OnOK() override;
    void OnCancel() override;
};

// The camera control pad (template 452), modeless without a parent.
class CCamControlDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 452;
    explicit CCamControlDlg(classlib::CWnd *) : CDialog(kTemplate, nullptr) {}
    // 0 up, 1 down, 2 left, 3 right, 4 stop, 5 zoom in, 6 zoom out, 7 zoom stop.
    void MoveCamera(int code) { lastMove = code; }
    void StorePreset(int n) { lastStored = n; }
    void RecallPreset(int code) { lastRecalled = code; }
    int lastMove = -1, lastStored = -1, lastRecalled = -1;
};

// The settings dialog (template 387).
class CSettingDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 387;
    explicit CSettingDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}
    void EnableFrameRateControls(BOOL on) { frameRateEnabled = on; }
    void ShowFrameRate(uint16_t fps) { frameRate = fps; }
    void UpdateShareAreaEnable();
    BOOL frameRateEnabled = TRUE;
    uint16_t frameRate = 0;
    BOOL shareAreaEnabled = TRUE;
};

// Sends the desktop as video to terminal participants.
class DesktopVideoSender {
public:
    explicit DesktopVideoSender(classlib::CWnd *owner) : owner(owner) {}
    ~DesktopVideoSender() { Stop(); }
    DesktopVideoSender(const DesktopVideoSender &) = delete;
    DesktopVideoSender &operator=(const DesktopVideoSender &) = delete;

    BOOL Start(int preset, BOOL terminals3to5);
    void Stop() { running = FALSE; }
    // Records an error when the encoder is not open.
    BOOL ForceKeyFrame();
    BOOL OpenEncoder(int preset, BOOL compatible);

    classlib::CWnd *owner;
    BOOL running = FALSE;
    BOOL encoderOpen = FALSE;
    int preset = 0;
};

// The local WMV recorder and the MP4 recorder: the session only starts and deletes them.
class CScreenRecorder {
public:
    CScreenRecorder() = default;
    virtual ~CScreenRecorder() = default;
    virtual BOOL Start(const wchar_t *path, HWND roomFrame, HWND captureWindow, int quality, int width,
                       int height, int x, int y, int area, int speedExponent);
    BOOL recording = FALSE;
};

class CMP4File : public CScreenRecorder {
public:
    CMP4File(classlib::CWnd *owner, int) : owner(owner) {}
    classlib::CWnd *owner;
};

// The player's conversion of a playback into a file.
class CConvert {
public:
    BOOL IsRunning() const { return running; }
    void StopRecording() { running = FALSE; }
    void SetConverting(BOOL on) { running = on; }
    BOOL running = FALSE;
};
