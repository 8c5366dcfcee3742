#include "PropertyDlg.h"

#include "room/RoomCtrlDlg.h"
#include "session/IConfDlg.h"
#include "room/RoomControls.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"

#include <commctrl.h>

CPropertyDlg::CPropertyDlg(const S_CONFINFOEX &conference, CRoomCtrlDlg *roomCtrl, classlib::CWnd *owner)
    : CDialog(kTemplate, owner), conference(conference), roomCtrl(roomCtrl) {}

BOOL CPropertyDlg::Create() {
    if (m_hWnd)
        return TRUE;
    EnsureRoomControlClasses();
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CPropertyDlg] the property dialog could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    return TRUE;
}

BOOL CPropertyDlg::OnInitDialog() {
    ::SendDlgItemMessageW(m_hWnd, IDC_PR_FRAMERATE, TBM_SETRANGE, TRUE, MAKELPARAM(1, 30));
    UpdateConfOptionChecks();
    UpdateFrameRateControls(g_pConfDlg ? g_pConfDlg->roomFramerate : 0);
    UpdateVideoSettingButton();
    return TRUE;
}

void CPropertyDlg::UpdateConfOptionChecks() {
    IConfDlg *s = g_pConfDlg;
    const S_CONFINFOEX *listed =
        s && s->roomIndex >= 0 ? s->FindConfInfo(static_cast<WORD>(s->roomIndex)) : nullptr;
    if (listed)
        conference = *listed;
    optionChecks = 0;
    for (int i = 0; i < 4; ++i) {
        const OptionCheck &check = kOptionChecks[i];
        const bool on = (conference.U32(check.word) & check.bit) != 0;
        if (on)
            optionChecks |= 1u << i;
        if (m_hWnd)
            ::CheckDlgButton(m_hWnd, static_cast<int>(check.control), on ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CPropertyDlg::UpdateFrameRateControls(UINT value) {
    const IConfDlg *s = g_pConfDlg;
    frameRateShown = value != 0 && !(s && s->IsDocumentRoom());
    frameRateShownValue =
        frameRateShown ? (s && s->frameRateSetting ? s->frameRateSetting : kDefaultFrameRate) : 0;
    if (!m_hWnd)
        return;
    const HWND slider = ::GetDlgItem(m_hWnd, IDC_PR_FRAMERATE);
    ::ShowWindow(slider, frameRateShown ? SW_SHOWNA : SW_HIDE);
    if (frameRateShown)
        ::SendMessageW(slider, TBM_SETPOS, TRUE, static_cast<LPARAM>(frameRateShownValue));
    ::SetDlgItemTextW(m_hWnd, IDC_PR_FRAMERATETEXT, classlib::Format(L"%u", frameRateShownValue).c_str());
}

void CPropertyDlg::UpdateVideoSettingButton() {
    videoSettingEnabled = !(g_pConfDlg && g_pConfDlg->IsDocumentRoom());
    if (m_hWnd)
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PR_VIDEOSETTING), videoSettingEnabled);
}

void CPropertyDlg::PostNcDestroy() {
    if (roomCtrl)
        roomCtrl->OnPropertyDlgGone(this);
    delete this;
}
