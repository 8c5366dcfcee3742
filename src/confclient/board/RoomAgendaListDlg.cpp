#include "RoomAgendaListDlg.h"

CRoomAgendaListDlg::CRoomAgendaListDlg(classlib::CWnd *sideColumn) : CDialog(kTemplate, sideColumn) {}

void CRoomAgendaListDlg::DeleteAllItems() {
    treePending = FALSE;
    if (tree.m_hWnd)
        TreeView_DeleteAllItems(tree.m_hWnd);
}

BOOL CRoomAgendaListDlg::ShouldGoToPage(const PageRequest &r) {
    if ((!r.controlRight && !r.drawRight) || r.playerMode || r.observer)
        return FALSE;
    if (!r.boardShowsWebPage && r.sender != 1 && r.page == r.currentPage)
        return FALSE;
    return TRUE;
}
