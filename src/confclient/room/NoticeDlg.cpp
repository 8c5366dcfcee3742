#include "NoticeDlg.h"

#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

CNoticeDlg::CNoticeDlg(UINT shareValue, classlib::CWnd *parent)
    : CDialog(kTemplate, parent), shareValue(shareValue) {}

BOOL CNoticeDlg::Create() {
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CNoticeDlg] the notice bar could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CNoticeDlg::OnInitDialog() {
    if (g_pConfDlg)
        ::SetDlgItemTextW(m_hWnd, IDC_NOTICE_TEXT, g_pConfDlg->LoadText(L"IDS_DESKTOPSHARE_NOTICE").c_str());
    // Centred at the top of the primary monitor, above every other window, not activated.
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    const int width = rect.right - rect.left;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return FALSE;
}
