#include "SettingDlg.h"

#include "session/IConfDlg.h"

void CSettingDlg::UpdateShareAreaEnable() {
    shareAreaEnabled = !(g_pConfDlg && (g_pConfDlg->desktopSharer == g_pConfDlg->localUser.userIndex));
}
