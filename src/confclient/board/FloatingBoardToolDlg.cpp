#include "FloatingBoardToolDlg.h"

#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

CFloatingBoardToolDlg::CFloatingBoardToolDlg(classlib::CWnd *roomFrame) : CDialog(kTemplate, roomFrame) {}

void CFloatingBoardToolDlg::ArrangeButtons(BOOL isCollapsed) {
    collapsed = isCollapsed;
    LogNotAvailable(L"CFloatingBoardToolDlg::ArrangeButtons", L"the palette's buttons are not built yet");
}

BOOL CFloatingBoardToolDlg::CanMovePages() const {
    if (!g_pConfDlg)
        return FALSE;
    const bool presenter =
        g_pConfDlg->presenter != 0xFFFF && g_pConfDlg->presenter == g_pConfDlg->localUser.userIndex;
    return g_pConfDlg->pageMoveAllowed || presenter;
}

void CFloatingBoardToolDlg::Reposition(int, int, int) {
    shown = g_pConfDlg && g_pConfDlg->drawRightGranted && !cursorHidden;
    if (m_hWnd)
        ::ShowWindow(m_hWnd, shown ? SW_SHOWNA : SW_HIDE);
}

void CFloatingBoardToolDlg::UpdatePageButton() {
    pageButtonEnabled = CanMovePages();
}
