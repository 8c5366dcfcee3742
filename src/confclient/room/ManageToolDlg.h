// The side column of the room (template 456, child of the room frame): the participant list,
// chat and agenda live in it, and its show/hide button (command 1426) folds it to a 7-pixel strip.
// Created by the session on room entry and destroyed on leave. User-interface thread.
#pragma once

#include "room/RoomResourceIds.h"
#include "shell/VLConfDialog.h"

class CManageToolDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = IDD_MANAGETOOL;
    static constexpr UINT kShowHideCommand = IDC_MT_SHOWHIDE;
    // Option bits of the room's option word that add one pixel to the frame height on rearrange.
    static constexpr uint32_t kTallFrameBits = 0x180;
    CManageToolDlg(classlib::CWnd *roomFrame, classlib::CWnd *mainDialog);

    // Creates the child window of the room frame.
    BOOL Create();
    BOOL OnInitDialog() override;

    // Lays the room windows out again; with broadcast also sends the room option set (420).
    // Then resizes the frame without moving it, so that it lays its panes out again.
    void RearrangeRoom(BOOL broadcast);
    // The show/hide button's images and tooltip from the session's sidePaneShown.
    void UpdateShowHideButton();

    int showHideButtonWidth = 7;
    int rearrangements = 0;
    BOOL showHideShowsOpen = FALSE;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
};
