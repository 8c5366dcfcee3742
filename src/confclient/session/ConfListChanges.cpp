// Conference-list changes that the server reports as conference messages: a conference opened
// while the client is in the lobby goes into the lobby list and to the page.
// User-interface thread.
#include "IConfDlg.h"

#include "net/NetMessages.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"

#include <cstring>

void IConfDlg::OnConfOpened(const S_SERVERMSG *message) {
    if (!message || !message->pData)
        return;
    if (message->nLength < S_CONFINFOEX::kSize) {
        AddLog(LOG_ERROR, L"[INFO_CONF_OPEN] %u bytes, below the %u of a conference: dropped", message->nLength,
               static_cast<unsigned>(S_CONFINFOEX::kSize));
        return;
    }
    S_CONFINFOEX conf;
    std::memcpy(conf.bytes.data(), message->pData, S_CONFINFOEX::kSize);
    // The page's field holds 99 characters.
    if (conf.Text(S_CONFINFOEX::kPrivatePassword, S_CONFINFOEX::kPasswordUnits).size() >= 100)
        conf.SetU16(S_CONFINFOEX::kPrivatePassword + 2 * 99, 0);
    AddConfInfo(303, conf);
    SendCopyDataToWeb(ToWeb_ConfOpened, FormatConfRecord(conf));
}
