#include "ManageToolDlg.h"

#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "net/VLInterface.h"

CManageToolDlg::CManageToolDlg(classlib::CWnd *roomFrame, classlib::CWnd *)
    : CVLConfDialog(kTemplate, roomFrame) {}

BOOL CManageToolDlg::Create() {
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CManageToolDlg] the side column could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CManageToolDlg::OnInitDialog() {
    RECT button{};
    const HWND showHide = ::GetDlgItem(m_hWnd, kShowHideCommand);
    if (showHide && ::GetWindowRect(showHide, &button))
        showHideButtonWidth = button.right - button.left;
    UpdateShowHideButton();
    return FALSE;
}

void CManageToolDlg::RearrangeRoom(BOOL broadcast) {
    ++rearrangements;
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    const HWND frame = s->roomFrame ? s->roomFrame->m_hWnd : nullptr;
    // The arrangement of every room window is the session's; this window only asks for it.
    AddLog(LOG_DEBUG, L"[CManageToolDlg::RearrangeRoom] broadcast:%d", broadcast);
    UpdateShowHideButton();
    const uint32_t option0 = s->confOption.U32(0);
    if (broadcast)
        s->SendRoomOptions();
    if (!frame)
        return;
    RECT rect{};
    if (!::GetWindowRect(frame, &rect))
        return;
    const int height = rect.bottom - rect.top + ((option0 & kTallFrameBits) ? 1 : -1);
    ::SetWindowPos(frame, nullptr, 0, 0, rect.right - rect.left, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CManageToolDlg::UpdateShowHideButton() {
    showHideShowsOpen = g_pConfDlg && g_pConfDlg->sidePaneShown;
    if (!m_hWnd || !g_pConfDlg)
        return;
    const HWND button = ::GetDlgItem(m_hWnd, kShowHideCommand);
    if (button)
        ::SetWindowTextW(
            button,
            g_pConfDlg->LoadText(showHideShowsOpen ? L"IDCT_BTN_SIDEPANE_HIDE" : L"IDCT_BTN_SIDEPANE_SHOW")
                .c_str());
}

bool CManageToolDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_COMMAND && LOWORD(wParam) == kShowHideCommand && HIWORD(wParam) == BN_CLICKED) {
        const IConfDlg *s = g_pConfDlg;
        const BOOL control = s && s->myChannel != -1 && s->HasControlRight(static_cast<WORD>(s->myChannel));
        RearrangeRoom(control);
        result = 0;
        return true;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}
