#include "RoomCtrlDlg.h"

#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

CRoomCtrlDlg::CRoomCtrlDlg(classlib::CWnd *mainDialog) : CDialog(kTemplate, nullptr) {
    (void)mainDialog;
}

void CRoomCtrlDlg::OnRecordEnd(WORD result) {
    recording = FALSE;
    if (menu)
        ::CheckMenuItem(menu, kRecordItem, MF_BYCOMMAND | MF_UNCHECKED);
    const wchar_t *key = result == 4033   ? L"IDS_RECORD_END_FA"
                         : result == 4034 ? L"IDS_RECORD_END_OF"
                                          : nullptr;
    if (key && g_pConfDlg)
        g_pConfDlg->ShowMessageModeless(1, g_pConfDlg->LoadText(key), 1, m_hWnd, 3, 0xFFFF);
    AddLog(LOG_INFO, L"[OnRecordEnd] %u", result);
}

void CRoomCtrlDlg::CloseZoomInputDlg() {}
