// Conference-list changes that the server reports as conference messages: a conference opened
// while the client is in the lobby goes into the lobby list and to the page.
// User-interface thread.
#include "IConfDlg.h"

#include "net/NetMessages.h"
#include "net/VLControl.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"

void IConfDlg::OnConfOpened(const S_SERVERMSG *message) {
    const uint32_t length = message && message->pData ? message->nLength : 0;
    const auto conf = wire::ReadConference(message ? message->pData : nullptr, length);
    if (!conf) {
        AddLog(LOG_ERROR, L"[INFO_CONF_OPEN] %u bytes, below the %u of a conference: dropped", length,
               static_cast<unsigned>(S_CONFINFOEX::kSize));
        return;
    }
    AddConfInfo(303, conf.value);
    SendCopyDataToWeb(ToWeb_ConfOpened, FormatConfRecord(conf.value));
    if (panelServer && panelServer->PanelConnected())
        panelServer->SetConferenceOpened();
}
