// The side pane host of the room (template 456, child of the room frame): the participant list,
// chat, agenda and e-book live in it, and its show/hide button 1426 opens or folds the side
// pane. Its re-arrangement step is the one way every room window opens or closes the side pane;
// a broadcast one also announces the room's values (420). Created by the session on room entry
// and destroyed on leave. User-interface thread.
#pragma once

#include "room/RoomResourceIds.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/HBitmapButton.h"
#include "shell/VLConfDialog.h"

class CManageToolDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = IDD_MANAGETOOL;
    static constexpr UINT kShowHideCommand = IDC_MT_SHOWHIDE;
    // Option bits of the room's first option word that hold the side-pane state.
    static constexpr uint32_t kTallFrameBits = 0x180;
    CManageToolDlg(classlib::CWnd *roomFrame, classlib::CWnd *mainDialog);

    // Creates the child window of the room frame.
    BOOL Create();
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // Toggles the side pane and lays the room windows out again; with broadcast also sends the
    // room option set (420). Then resizes the frame without moving it, so that it lays its panes
    // out again.
    void RearrangeRoom(BOOL broadcast);
    // The show/hide button's images and tooltip from the session's side-pane flag, and the
    // check of the room control window's item 1426.
    void UpdateShowHideButton();
    // Sends command 420 with the session's current room values, the chat-on option as given.

    int showHideButtonWidth = 7;
    int rearrangements = 0;
    BOOL showHideShowsOpen = FALSE;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    // Opens the session's sink popup at the cursor and returns the chosen command (0: none).
    virtual UINT TrackSinkMenu(POINT screen);

private:
    void OnSize(int cx, int cy);
    BOOL OnEraseBkgnd(HDC dc);

    CHBitmapButton showHideButton;
    CBLToolTipCtrl toolTip;
};
