// Session steps whose full work belongs to the connection, the lobby and the room: here each
// does the least that keeps the host honest (log what arrived, keep the state it owns), so the
// main dialog can route every message from the start.
#include "IConfDlg.h"

#include "classlib/Format.h"
#include "media/MediaWindows.h"
#include "net/VLInterface.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/LoginText.h"
#include "shell/StartupHelpers.h"
#include "shell/WindowMessages.h"

#include <algorithm>
#include <cwchar>

BOOL IConfDlg::EnterRoomUI(WORD type, BOOL) {
    AddLog(LOG_INFO, L"[EnterRoomUI] room type %u", type);
    return TRUE;
}

void IConfDlg::CompleteOpenJoin(const std::wstring &text) {
    AddLog(LOG_INFO, L"[CompleteOpenJoin] %s", text.c_str());
}

void IConfDlg::RequestRemoteControl(WORD userIndex) {
    AddLog(LOG_INFO, L"[RequestRemoteControl] user %u", userIndex);
}

void IConfDlg::OnConfMessage(WPARAM code, LPARAM message) {
    if (code == 303) {
        OnConfOpened(reinterpret_cast<const S_SERVERMSG *>(message));
        return;
    }
    AddLog(LOG_DEBUG, L"[OnConfMessage] %u", static_cast<unsigned>(code));
}

void IConfDlg::OnBoardData(WPARAM code, LPARAM) {
    AddLog(LOG_DEBUG, L"[OnBoardData] %u", static_cast<unsigned>(code));
}

void IConfDlg::LeaveRoom(UINT reason) {
    AddLog(LOG_INFO, L"[LeaveRoom] reason %u", reason);
    inRoom = 0;
    roomIndex = -1;
    roomType = 0;
    myChannel = -1;
    closePending = 0;
    CloseMyVideo();
    ownSendWidth = ownSendHeight = 0;
    TellMessengersRoom();
}

void IConfDlg::OnViewerEvent(UINT code, const std::wstring &) {
    AddLog(LOG_DEBUG, L"[OnViewerEvent] %u", code);
}

void IConfDlg::OnSharerEvent(UINT code, const std::wstring &) {
    AddLog(LOG_DEBUG, L"[OnSharerEvent] %u", code);
}

void IConfDlg::OnKeyCommand(UINT command) {
    AddLog(LOG_DEBUG, L"[OnKeyCommand] %u", command);
}

void IConfDlg::ReplyRemoteControl(WORD channel, int result) {
    AddLog(LOG_INFO, L"[ReplyRemoteControl] CH:%u, result %d", channel, result);
}

uint32_t IConfDlg::IsConnected() const {
    return conn && conn->IsConnected() ? 1 : 0;
}

BOOL IConfDlg::IsRecordUploadDone() const {
    return conn ? conn->IsRecordUploadDone() : TRUE;
}
