// The room's secondary windows as the session uses them: the side column, the media-share tool
// bar and view, the desktop-share notice bar, the room properties, the question pane and the
// second-video view. Each is a modeless dialog from its template in the language library,
// created by the session on room entry and destroyed on leave, on the user-interface thread.
// They keep the state the session reads and writes; their drawing is the room subsystem's.
#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

class CSVideoDlg;

// The side column (template 456, child of the room frame).
class CManageToolDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 456;
    static constexpr UINT kShowHideCommand = 1426;
    CManageToolDlg(classlib::CWnd *roomFrame, classlib::CWnd *mainDialog);

    // Lays the room windows out again; with broadcast also sends the room option set.
    void RearrangeRoom(BOOL broadcast);
    void UpdateShowHideButton();

    int showHideButtonWidth = 7;
    int rearrangements = 0;
    BOOL showHideShowsOpen = FALSE;
};

// The media-share tool bar.
class CMediaShareToolDlg : public classlib::CDialog {
public:
    static constexpr UINT kPlayerMessage = 4054;
    static constexpr UINT kOneStep = 65535;
    explicit CMediaShareToolDlg(classlib::CWnd *parent) : CDialog(0, parent) {}

    // 65535 means one step from the current volume: +10 (up) or -10, kept to 0..100. Sent
    // synchronously to the media player window (message 4054, wParam 6, lParam player id << 16 |
    // volume) and its answer returned; without a player window the volume is returned unsent.
    // The new volume is not stored here.
    int SetVolume(UINT volume, BOOL up);
    void UpdateControls();
    void UpdateTimeDisplay();

    HWND mediaPlayer = nullptr;
    uint16_t mediaPlayerId = 0;
    UINT volume = 50;
    BOOL muted = FALSE;
};

// The notice bar shown on the desktop while the local desktop is shared (template 11026).
class CNoticeDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 11026;
    CNoticeDlg(UINT shareValue, classlib::CWnd *parent)
        : CDialog(kTemplate, parent), shareValue(shareValue) {}
    UINT shareValue; // not 0 for the bar of a desktop share
};

// The room properties dialog.
class CPropertyDlg : public classlib::CDialog {
public:
    explicit CPropertyDlg(classlib::CWnd *parent) : CDialog(0, parent) {}
    // Its four option checks from the current conference's option bits.
    void UpdateConfOptionChecks();
    // 0 or a document room: frame-rate controls hidden and 0 shown; else the session's rate (5 when none).
    void UpdateFrameRateControls(UINT value);
    // Enabled unless the room is a document room.
    void UpdateVideoSettingButton();

    uint32_t optionChecks = 0;
    BOOL frameRateShown = FALSE;
    UINT frameRateShownValue = 0;
    BOOL videoSettingEnabled = FALSE;
};

// The question pane (template 510, child of the room frame).
class CQuestionDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 510;
    explicit CQuestionDlg(classlib::CWnd *roomFrame) : CDialog(kTemplate, roomFrame) {}
    // Unless in player mode, loads the question page of the current conference.
    void Navigate();
    int navigations = 0;
};

// The media-share view (template 11339, child of the room frame).
class CRoomMediaShareViewDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 11339;
    explicit CRoomMediaShareViewDlg(classlib::CWnd *roomFrame) : CDialog(kTemplate, roomFrame) {}

    void CreateChildren();
    void EnableSend(BOOL on);
    int GetToolBarHeight() const;
    BOOL IsToolBarVisible() const;
    BOOL MakeKeyFrame();
    void MovePane(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    void SetSourceMode(int mode);
    // Visible only in view mode 2.
    void ShowForViewMode(int viewMode, int);
    void ShowToolBar(BOOL show);

    CMediaShareToolDlg *toolBar = nullptr;
    CSVideoDlg *sender = nullptr;
    BOOL sending = FALSE;
    int sourceMode = 0;
    BOOL visible = FALSE;
};

// The second-video view (template 1554, child of the room frame).
class CRoomSecondVideoDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 1554;
    explicit CRoomSecondVideoDlg(classlib::CWnd *roomFrame) : CDialog(kTemplate, roomFrame) {}

    void EnableSend(BOOL on) { sending = on; }
    void MovePane(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    void SetSourceMode(int mode) { sourceMode = mode; }
    // Fills the room frame in view mode 4.
    void ShowForViewMode(int viewMode, int);
    void SetReceiverState(uint16_t user, BOOL stopped);

    BOOL sending = FALSE;
    int sourceMode = 0;
    BOOL visible = FALSE;
    uint16_t stoppedUser = 0xFFFF;
};
