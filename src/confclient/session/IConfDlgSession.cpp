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

BOOL IConfDlg::Initialize() {
    AddLog(LOG_INFO, L"[Initialize] session for %s", localUser.id.c_str());
    return TRUE;
}

void IConfDlg::Teardown(BOOL) {
    closing = 1;
    ::InterlockedExchange(&printerPipeStop, 1);
}

void IConfDlg::OnSocketEvent(WPARAM event, LPARAM) {
    AddLog(LOG_DEBUG, L"[OnSocketEvent] %u", static_cast<unsigned>(event));
}

void IConfDlg::OnLoginMessage(WPARAM code, LPARAM) {
    AddLog(LOG_DEBUG, L"[OnLoginMessage] %u", static_cast<unsigned>(code));
}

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

void IConfDlg::Relogin() {
    ConnectLobby();
}

void IConfDlg::OnWebSettingCommand(UINT code, const std::wstring &) {
    AddLog(LOG_DEBUG, L"[OnWebSettingCommand] code %u", code);
}

void IConfDlg::OnConfMessage(WPARAM code, LPARAM) {
    AddLog(LOG_DEBUG, L"[OnConfMessage] %u", static_cast<unsigned>(code));
}

void IConfDlg::OnBoardData(WPARAM code, LPARAM) {
    AddLog(LOG_DEBUG, L"[OnBoardData] %u", static_cast<unsigned>(code));
}

void IConfDlg::CloseDrawTool(BOOL) {}

void IConfDlg::OpenDrawTool(int, int) {}

void IConfDlg::LeaveRoom(UINT reason) {
    AddLog(LOG_INFO, L"[LeaveRoom] reason %u", reason);
    inRoom = 0;
    roomIndex = -1;
    roomType = 0;
    myChannel = -1;
    closePending = 0;
}

void IConfDlg::RequestJoinConference(WORD room) {
    AddLog(LOG_INFO, L"[RequestJoinConference] room %u", room);
}

void IConfDlg::RunAVSettingMode() {
    // Without the setup wizard the setup ends at once, so a deferred start goes on.
    AddLog(LOG_INFO, L"[RunAVSettingMode] no setup wizard; the setup ends at once");
    firstLoginSetup = 0;
}

void IConfDlg::CloseAVSetting() {
    CAVSettingDlg *dialog = avSettingDlg;
    avSettingDlg = nullptr;
    if (dialog) {
        if (dialog->m_hWnd)
            dialog->DestroyWindow();
        delete dialog;
    }
    firstLoginSetup = 0;
}

void IConfDlg::StartAVSettingOrPlay(const std::wstring &text) {
    AddLog(LOG_INFO, L"[StartAVSettingOrPlay] %s", text.c_str());
}

void IConfDlg::ConnectLobby() {
    sessionStarted = 1;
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

void IConfDlg::GetServerEndpoint(const std::wstring &text) {
    // A recording to play or a player word may carry commas too: it is never read as a login.
    if (IsRecordingText(text, [](const std::wstring &path) { return FileExists(path); }))
        return;
    const std::optional<LoginFields> login = ParseLoginText(text);
    if (!login) {
        if (text.find(L',') != std::wstring::npos)
            AddLog(LOG_ERROR, L"[GetServerEndpoint] the command line is not a login text; no login read");
        return;
    }
    localUser.serverAddress = login->server;
    localUser.port = static_cast<uint16_t>(_wtoi(login->port.c_str()));
    localUser.id = login->id;
    localUser.name = login->name;
    localUser.password = login->password;
    // The login names the page's control window in decimal; a window that is not one is not
    // registered.
    if (!login->webWindow.empty()) {
        wchar_t *end = nullptr;
        const unsigned long long value = std::wcstoull(login->webWindow.c_str(), &end, 10);
        const HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
        if (end && *end == L'\0' && value != 0 && ::IsWindow(window) &&
            std::find(webWindows.begin(), webWindows.end(), window) == webWindows.end())
            webWindows.push_back(window);
    }
}

void IConfDlg::ReplyRemoteControl(WORD channel, int result) {
    AddLog(LOG_INFO, L"[ReplyRemoteControl] CH:%u, result %d", channel, result);
}

void CALLBACK IConfDlg::TimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
    if (!g_pMainDlg || !g_pConfDlg) {
        ::KillTimer(window, id);
        return;
    }
    g_pConfDlg->OnSessionTimer(id);
}

void IConfDlg::OnSessionTimer(UINT_PTR id) {
    if (id == TIMER_WEB_CLOSED) {
        ::KillTimer(MainWindow(), id);
        const bool anyLive =
            std::any_of(webWindows.begin(), webWindows.end(), [](HWND w) { return w && ::IsWindow(w); });
        if (!anyLive)
            OnWebWindowsGone();
    }
}

uint32_t IConfDlg::IsConnected() const {
    return conn && conn->IsConnected() ? 1 : 0;
}

BOOL IConfDlg::IsRecordUploadDone() const {
    return conn ? conn->IsRecordUploadDone() : TRUE;
}
