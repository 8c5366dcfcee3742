// The notice bar shown on the desktop while the local desktop is shared (template 11026):
// modeless with the desktop as parent. The session keeps the one pointer to it and destroys and
// deletes a share's bar when the room is left. User-interface thread.
#pragma once

#include "room/RoomResourceIds.h"

#include "classlib/Dialog.h"

class CNoticeDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = IDD_NOTICE;
    CNoticeDlg(UINT shareValue, classlib::CWnd *parent);

    // Creates the bar, shown without activation at the top of the desktop.
    BOOL Create();
    BOOL OnInitDialog() override;

    UINT shareValue; // not 0 for the bar of a desktop share
};
