// The dialog base of every room window: the room's keyboard shortcuts, the auto-hide bars at the
// screen edges in the full-screen presentation mode, and a system close command that is refused,
// so keys and the pointer work the same whichever room window has them. Every decision is taken
// from the session state; the room windows are reached through one seam, CRoomKeyTarget, so the
// base works while the room is being built or torn down and tests can watch what it asks for.
// User-interface thread.
#pragma once

#include "classlib/Dialog.h"

#include <cstdint>

class IConfDlg;

// What the shortcuts and the bars ask of the session's rights and of the room windows. Each
// window may be missing (the room is being built or torn down); a query about a missing window
// answers "none" and an action on it does nothing.
class CRoomKeyTarget {
public:
    virtual ~CRoomKeyTarget() = default;

    // Modifier and key state (GetKeyState by default).
    virtual bool IsKeyDown(int virtualKey) const;

    // Rights of the local user and of his channel.
    virtual bool HasControlRight() const = 0;
    virtual bool HasDrawRight() const = 0;
    // The media-share record names a file, the own channel may share media and the sharer is the
    // local user.
    virtual bool IsMediaSharer() const = 0;
    // Bits 2..3 of the media-share record's state: 8 playing, 4 paused.
    virtual uint32_t MediaShareState() const = 0;
    virtual bool IsDocumentOrSeminarRoom() const = 0;
    // An edit box of the room frame has the focus.
    virtual bool IsTyping() const = 0;
    // The board's display mode (1: pages, not a web page); -1 without a board.
    virtual int BoardMode() const = 0;
    // The agenda list's selected page and page count; false without an agenda list.
    virtual bool GetAgendaPages(int &selected, int &count) const = 0;
    // A seek of the record playback is running.
    virtual bool IsSeeking() const = 0;

    // Windows: the handle of each, null when it does not exist.
    virtual HWND SidePane() const = 0;
    virtual HWND RoomCtrl() const = 0;
    virtual HWND RoomFrame() const = 0;
    virtual HWND Player() const = 0;
    virtual HWND MediaShareView() const = 0;
    virtual HWND AgendaList() const = 0;
    // The room control window's own height value (the bar hides below it).
    virtual int RoomCtrlHeight() const = 0;
    // The media-share view's tool bar: whether it shows, and its height.
    virtual bool IsMediaShareToolBarVisible() const = 0;
    virtual int MediaShareToolBarHeight() const = 0;
    // The video grid floats and fills its monitor; its window and its top bar.
    virtual bool IsVideoGridFloatingFull() const = 0;
    virtual HWND VideoGrid() const = 0;
    virtual HWND VideoGridTopBar() const = 0;

    // Actions.
    virtual void OnRoomHotKey(UINT key) = 0;
    virtual void RearrangeRoom(bool sendOptions) = 0;
    virtual void ToggleRoomPropertyDlg() = 0;
    virtual void TogglePresentationMode(bool broadcast) = 0;
    // Shows or hides the room control window in place.
    virtual void PlaceRoomCtrl(bool show) = 0;
    virtual void RequestViewMode(int mode, bool presentation) = 0;
    virtual void OnBoardSaveKey() = 0;
    virtual void OnMediaCommand(UINT command) = 0;
    virtual void ShowMediaShareToolBar(bool show) = 0;
    // One volume step (65535) up or down.
    virtual void StepVolume(bool up) = 0;
    virtual void SeekStep(bool forward) = 0;
};

class CVLConfDialog : public classlib::CDialog {
public:
    // Results of OnShortcutKey.
    static constexpr int kPassOn = 0; // no dialog handling (Esc in an edit box)
    static constexpr int kTaken = 1;  // the message is dropped
    static constexpr int kDialog = 3; // the dialog handling follows

    // Commands sent to the room control window.
    static constexpr UINT kCmdSettings = 1148;
    static constexpr UINT kCmdFileMenu = 1376;
    static constexpr UINT kCmdToolMenu = 1377;
    static constexpr UINT kCmdDrawMenu = 1378;
    static constexpr UINT kCmdViewMenu = 1379;
    // Media-share commands.
    static constexpr UINT kMediaPlay = 20014;
    static constexpr UINT kMediaPause = 20015;
    static constexpr UINT kMediaPrevious = 20017;
    static constexpr UINT kMediaNext = 20018;

    CVLConfDialog(UINT templateId, classlib::CWnd *parent);
    ~CVLConfDialog() override;

    BOOL PreTranslateMessage(MSG *msg) override;
    // Enter and Esc that the dialog keyboard interface turns into OK and Cancel close no room
    // window, as its close command does not; windows that act on them override these.
    void OnOK() override {}
    void OnCancel() override {}
    virtual int OnShortcutKey(UINT key);
    void OnSysCommand(UINT command, LPARAM parameter);

    // The room windows as the session holds them; tests and later room windows may put their own.
    // Not owned.
    static void SetRoomKeyTarget(CRoomKeyTarget *target);
    static CRoomKeyTarget &RoomKeyTarget();

    IConfDlg *m_pMain; // the session of the main dialog

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    bool MaySteer() const;
    void GotoPage(int page) const;
    int OnSysKeyDown(const MSG *msg);
    void OnPresentationMouseMove(POINT pointer);
    void OnVideoGridMouseMove(POINT pointer) const;
};
