// The title strip of the video view or of the desktop-share window (template 471): presentation,
// minimise, maximise/restore and close buttons. User-interface thread; every method is safe
// while the window does not exist.
#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <string>
#include <vector>

class CRoomVideoViewTopDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 471;
    static constexpr UINT kRestoreCommand = 1410;
    static constexpr UINT kMaximizeToggleCommand = 1414;
    CRoomVideoViewTopDlg(int ownerKind, classlib::CWnd *owner)
        : CDialog(kTemplate, owner), ownerKind(ownerKind), owner(owner) {}

    // Tooltips "IDCT_BTN_PRESENTATION", "IDCT_BTN_MINIMIZE", "IDCT_BTN_MAXIMIZE", "IDCT_BTN_RESTORE",
    // "IDCT_BTN_ROOMCLOSE" on its buttons; the texts in that order.
    std::vector<std::wstring> InitToolTips() const;
    // Maximises the owner to its monitor or restores the saved rectangle.
    void SetOwnerMaximized(BOOL maximized);

    int ownerKind; // 1: the desktop-share window
    classlib::CWnd *owner;
    int state = 1; // 1 normal, 2 maximised
    BOOL ownerMaximized = FALSE;
    RECT savedOwnerRect = {};
    BOOL tooltipsPending = TRUE;
    DWORD lastActivity = 0;
    std::wstring title;
};
