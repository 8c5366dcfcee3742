#include "AVSettingDlg.h"

#include "session/IConfDlg.h"

void CAVSettingDlg::OnOK() {
    if (g_pConfDlg)
        g_pConfDlg->CloseAVSetting();
}

void CAVSettingDlg::OnCancel() {
    if (g_pConfDlg)
        g_pConfDlg->CloseAVSetting();
}
