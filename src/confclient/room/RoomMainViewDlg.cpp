#include "RoomMainViewDlg.h"

#include "session/IConfDlg.h"

CRoomMainViewDlg::CRoomMainViewDlg(classlib::CWnd *mainDialog) : CDialog(kTemplate, nullptr) {
    (void)mainDialog;
}

void CRoomMainViewDlg::SetPresentationMode(int on, int, int redraw) {
    presentationMode = on;
    if (g_pConfDlg)
        g_pConfDlg->fullScreen = on ? 1 : 0;
    if (redraw && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL CRoomMainViewDlg::IsEditWindow(HWND window) const {
    if (!window || !m_hWnd || !::IsChild(m_hWnd, window))
        return FALSE;
    wchar_t cls[32] = {};
    ::GetClassNameW(window, cls, 32);
    return ::lstrcmpiW(cls, L"Edit") == 0 || ::lstrcmpiW(cls, L"RichEdit20W") == 0;
}
