// Session steps whose full work belongs to the connection, the lobby and the room: the refusal
// of an open or a join is done here; the steps not built yet keep the state they own and say
// that their work is not available, so the main dialog can route every message from the start.
#include "IConfDlg.h"

#include "classlib/Format.h"
#include "media/MediaWindows.h"
#include "media/PlayerDlg.h"
#include "net/VLInterface.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/LoginText.h"
#include "shell/StartupHelpers.h"
#include "shell/WindowMessages.h"

#include <algorithm>
#include <cwchar>

namespace {
// The text key of a refused open or join by the server's reason; null for other reasons.
const wchar_t *RefusalKey(WORD reason) {
    switch (reason) {
    case 1002:
        return L"IDS_NAK_LOBY_MAXUSEROVERFLOW";
    case 1009:
        return L"IDS_DESKTOP_16BIT";
    case 1201:
        return L"IDS_MSG_INVITE_ACCEPTFAILED";
    case 1202:
        return L"IDS_CONF_NOSEAT";
    case 1205:
        return L"IDS_EXCEED_MAXUSER";
    case 1206:
        return L"IDS_SERVERERROR_OPEN";
    default:
        return nullptr;
    }
}
} // namespace

void IConfDlg::OnConfRefused(WORD code, WORD reason) {
    confState = 0;
    const wchar_t *key = RefusalKey(reason);
    const std::wstring text = key ? LoadText(key) : std::wstring();
    if (key) {
        if (roomType != 8 && roomFrame && roomFrame->m_hWnd)
            ::SetWindowPos(roomFrame->m_hWnd, nullptr, -50000, -50000, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        ShowMessageModeless(1, text, 1, MainWindow(), 0, 0xFFFF);
    }
    AddLog(LOG_ERROR, L"[%s] %s (%u)", code == 302 ? L"NAK_CONF_OPEN" : L"NAK_CONF_JOIN", text.c_str(),
           reason);
    // Leaving forgets the requester, so it is taken first: only the asking page hears the refusal.
    const HWND requester = agendaRequester;
    // A document room stays: its refusal only shows the text.
    if (roomType != 8)
        LeaveRoom(210);
    PostToWebWindows(WM_WEB_EVENT, code == 302 ? ToWeb_ConfOpenFailed : ToWeb_ConfInFailed, reason,
                     requester);
    if (code == 302)
        agendaRequester = nullptr;
}

uint32_t IConfDlg::IsConnected() const {
    return conn && conn->IsConnected() ? 1 : 0;
}

BOOL IConfDlg::IsRecordUploadDone() const {
    return conn ? conn->IsRecordUploadDone() : TRUE;
}

std::wstring IConfDlg::PlayStartDateLine(uint32_t startTime) const {
    // Seconds since 1970 in the local time of this computer.
    const uint64_t ticks = (uint64_t{startTime} + 11644473600ull) * 10000000ull;
    const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME universal = {}, local = {};
    if (!::FileTimeToSystemTime(&utc, &universal) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return {};
    return classlib::Format(
        L"%s: %02d%s %02d%s %02d%s %02d:%02d:%02d", LoadText(L"IDS_PLAY_STARTDATE").c_str(), local.wYear,
        LoadText(L"IDS_PLAY_STARTDATE_YEAR").c_str(), local.wMonth,
        LoadText(L"IDS_PLAY_STARTDATE_MONTH").c_str(), local.wDay,
        LoadText(L"IDS_PLAY_STARTDATE_DAY").c_str(), local.wHour, local.wMinute, local.wSecond);
}

void IConfDlg::OnPlayStart(uint32_t startTime, uint32_t endTime) {
    if (MainWindow() && txtChat) {
        const std::wstring line = PlayStartDateLine(startTime);
        if (!line.empty())
            AddChatNotice(0, line);
    }
    if (playerDlg)
        playerDlg->SetTotalLength(endTime >= startTime ? endTime - startTime : 0);
}

void IConfDlg::OnPlayTime(DWORD milliseconds) {
    // Timer thread: the player is the user-interface thread's, so the time is only posted.
    if (const HWND main = MainWindow())
        ::PostMessageW(main, WM_PLAY_TIME, milliseconds, 0);
}
