#pragma once

#include "TreeCtrlFolder.h"
#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

// The agenda list pane (template 449, child of the side column).
class CRoomAgendaListDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 449;
    explicit CRoomAgendaListDlg(classlib::CWnd *sideColumn);

    // Clears the tree's pending flag, deletes all its items, then the selection list.
    void DeleteAllItems();
    // WM_AGENDA_GOTOPAGE: TRUE when the board should turn to the page.
    struct PageRequest {
        BOOL controlRight, drawRight, playerMode, observer, boardShowsWebPage;
        long page, currentPage;
        LPARAM sender; // 1: turn even to the current page
    };
    static BOOL ShouldGoToPage(const PageRequest &request);

    CTreeCtrlFolder tree;
    BOOL treePending = FALSE;
    BOOL poppedOut = FALSE;
    BOOL documentControlEnabled = FALSE;
};
