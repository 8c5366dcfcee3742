// The room frame: hosts the room's whiteboard and lays out every pane of the room. Created by the
// session on room entry, destroyed on leave. User-interface thread.
#pragma once

#include "classlib/Dialog.h"

class CCallToHTerminal;

class CRoomMainViewDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 130;
    explicit CRoomMainViewDlg(classlib::CWnd *mainDialog);

    // Enters (on = 1) or leaves the presentation mode, in which the view fills the screen.
    void SetPresentationMode(int on, int, int redraw);
    BOOL IsEditWindow(HWND window) const;

    int presentationMode = 0;
    // The phone and terminal call dialog while it is open.
    CCallToHTerminal *callDlg = nullptr;
};
