#include "PlayerDlg.h"

#include "classlib/Format.h"
#include "media/MediaResourceIds.h"
#include "net/NetMessages.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

namespace {
CVLInterface *Connection() {
    return g_pConfDlg ? g_pConfDlg->conn : nullptr;
}
} // namespace

void CPlayerDlg::LoadBackground() {
    LogNotAvailable(L"CPlayerDlg::LoadBackground", L"the player's background picture is not built yet");
}

BOOL CPlayerDlg::OnInitDialog() {
    ::CheckDlgButton(m_hWnd, IDC_PLAYER_SPEED1, BST_CHECKED);
    SetPlayState(FALSE, 2);
    return TRUE;
}

void CPlayerDlg::SetText(int id, const std::wstring &text) {
    if (m_hWnd)
        ::SetDlgItemTextW(m_hWnd, id, text.c_str());
}

void CPlayerDlg::Show(int id, bool show) {
    if (m_hWnd)
        ::ShowWindow(::GetDlgItem(m_hWnd, id), show ? SW_SHOW : SW_HIDE);
}

std::wstring CPlayerDlg::OpenErrorText(uint32_t result, const std::wstring &productName) const {
    if (!g_pConfDlg)
        return {};
    switch (result) {
    case 4036:
        return g_pConfDlg->LoadText(L"IDS_PLAY_FILEREADFAIL");
    case 4037:
        return g_pConfDlg->LoadText(L"IDS_RECORD_FILEVER_CONFIRM");
    case 4055:
        return classlib::Format(L"%s %s", productName.c_str(),
                                g_pConfDlg->LoadText(L"IDS_PLAY_INVAILD_PRODUCTNAME").c_str());
    default:
        return {};
    }
}

std::wstring CPlayerDlg::OtherProductProgram(const std::wstring &productName) {
    // Only a bare name read from the file, and only "<name>.exe" in the folder registered for
    // that product: never a path from the file, never the search path.
    if (productName.empty() || productName.size() > 32 ||
        productName.find_first_of(L"\\/:*?\"<>|.") != std::wstring::npos)
        return {};
    const std::wstring folder = ReadRegString(
        HKEY_CURRENT_USER, classlib::Format(L"Software\\BrenloSoft\\%s\\", productName.c_str()).c_str(),
        L"ProgramFolder", L"");
    if (folder.empty())
        return {};
    const std::wstring program = folder + L"\\" + productName + L".exe";
    const DWORD attributes = ::GetFileAttributesW(program.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? program
                                                                                             : std::wstring();
}

BOOL CPlayerDlg::RefusesScreenDepth() {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExW(&version);
#pragma GCC diagnostic pop
    if (version.dwMajorVersion < 6)
        return FALSE;
    const HDC screen = ::GetDC(nullptr);
    const int bits = screen ? ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES) : 32;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return bits < 32 ? TRUE : FALSE;
}

void CPlayerDlg::OpenFile(const std::wstring &path) {
    // Below 32 bits per pixel the session refuses as it refuses a join (reason 1009).
    if (RefusesScreenDepth() && g_pConfDlg) {
        AddLog(LOG_ERROR, L"[CPlayerDlg] the screen has fewer than 32 bits per pixel: %s not played",
               path.c_str());
        S_SERVERMSG refused{1009, nullptr, 0};
        g_pConfDlg->OnConfMessage(322, reinterpret_cast<LPARAM>(&refused));
        return;
    }
    CVLInterface *conn = Connection();
    if (!conn) {
        AddLog(LOG_ERROR, L"[CPlayerDlg] no playback to open %s", path.c_str());
        return;
    }
    const uint32_t result = conn->OpenRecordFile(path);
    if (result == 1) {
        filePath = path;
        const size_t slash = path.find_last_of(L"\\/");
        title = slash == std::wstring::npos ? path : path.substr(slash + 1);
        if (const size_t dot = title.rfind(L'.'); dot != std::wstring::npos)
            title.resize(dot);
        SetText(IDC_PLAYER_TITLE, title);
        rememberedSeconds = 0;
        SetPlayState(TRUE, 0);
        return;
    }
    // A recording of another product of the family plays in that product's own program, when
    // it is installed where the product says: this client closes and starts it on its way out.
    if (result == 4055 && g_pConfDlg) {
        const std::wstring product = conn->FileProductName();
        if (!OtherProductProgram(product).empty()) {
            AddLog(LOG_INFO, L"[CPlayerDlg] %s is a recording of %s: handed to its program", path.c_str(),
                   product.c_str());
            g_pConfDlg->otherProgramName = product;
            g_pConfDlg->otherProgramArgs = L"\"" + path + L"\"";
            g_pConfDlg->runOtherProgram = 1;
            if (const HWND main = g_pConfDlg->MainWindow())
                ::PostMessageW(main, WM_CLIENT_DISCONNECT, 0, 0);
            return;
        }
    }
    const std::wstring text = OpenErrorText(result, conn->FileProductName());
    AddLog(LOG_ERROR, L"[CPlayerDlg] %s not played (%u): %s", path.c_str(), result, text.c_str());
    if (g_pConfDlg)
        g_pConfDlg->ShowMessageModal(text, 1, 0, 1, m_hWnd);
}

void CPlayerDlg::SetTotalLength(uint32_t seconds) {
    totalSeconds = seconds;
    SetText(IDC_PLAYER_HOURS, classlib::Format(L"%02d", static_cast<int>(seconds / 3600 % 24)));
    SetText(IDC_PLAYER_MINUTES, classlib::Format(L"%02d", static_cast<int>(seconds / 60 % 60)));
    SetText(IDC_PLAYER_SECONDS, classlib::Format(L"%02d", static_cast<int>(seconds % 60)));
}

void CPlayerDlg::SeekStep(BOOL backward) {
    UINT target;
    if (backward)
        target = shownSeconds < 11 ? 0 : shownSeconds - 10;
    else
        target = totalSeconds == 0
                     ? shownSeconds + 10
                     : (shownSeconds + 10 < totalSeconds ? shownSeconds + 10 : totalSeconds - 1);
    SeekTo(target);
}

void CPlayerDlg::SeekTo(UINT seconds) {
    CVLInterface *conn = Connection();
    if (seeking || filePath.empty() || !conn)
        return;
    if (paused) {
        rememberedSeconds = seconds;
        UpdatePlayTime(seconds * 1000);
        return;
    }
    if (conn->IsSeekBusy())
        return;
    // The replay after the seek keeps a presentation view's hidden head out.
    if (g_pConfDlg && g_pConfDlg->fullScreen)
        conn->SetSeekFlag(g_pConfDlg->fullScreen);
    seeking = TRUE;
    conn->SeekPlayback(seconds, seconds > shownSeconds);
    seeking = FALSE;
    UpdatePlayTime(seconds * 1000);
}

void CPlayerDlg::SetPlayState(BOOL isPlaying, int state) {
    playing = isPlaying;
    playState = state;
    paused = state == 1;
    Show(IDC_PLAYER_PLAY, !isPlaying);
    Show(IDC_PLAYER_PAUSE, isPlaying != FALSE);
    Show(IDC_PLAYER_PLAYING, state == 0);
    Show(IDC_PLAYER_PAUSED, state == 1);
    Show(IDC_PLAYER_STOPPED, state == 2);
}

void CPlayerDlg::UpdatePlayTime(DWORD milliseconds) {
    shownSeconds = milliseconds / 1000;
}

void CPlayerDlg::OnCommand(UINT id) {
    CVLInterface *conn = Connection();
    switch (id) {
    case IDC_PLAYER_PLAY:
        if (conn && conn->IsPlaying()) {
            conn->PausePlayback(FALSE, FALSE);
            SetPlayState(TRUE, 0);
            if (rememberedSeconds) {
                const UINT target = rememberedSeconds;
                rememberedSeconds = 0;
                SeekTo(target);
            }
        } else if (!filePath.empty()) {
            OpenFile(filePath); // after a stop: from the beginning
        }
        return;
    case IDC_PLAYER_PAUSE:
        if (conn)
            conn->PausePlayback(TRUE, FALSE);
        SetPlayState(FALSE, 1);
        return;
    case IDC_PLAYER_STOP:
        if (!conn || !conn->IsPlaying())
            return;
        conn->StopPlayback(FALSE);
        rememberedSeconds = 0;
        UpdatePlayTime(0);
        SetPlayState(FALSE, 2);
        return;
    case IDC_PLAYER_SPEED1:
    case IDC_PLAYER_SPEED2:
    case IDC_PLAYER_SPEED4:
        speedExponent = static_cast<int>(id - IDC_PLAYER_SPEED1);
        for (UINT other = IDC_PLAYER_SPEED1; other <= IDC_PLAYER_SPEED4; ++other)
            ::CheckDlgButton(m_hWnd, static_cast<int>(other), other == id ? BST_CHECKED : BST_UNCHECKED);
        if (conn) {
            conn->SetSpeedExponent(speedExponent);
            if (conn->IsPlaying() && !conn->IsPaused())
                conn->RestartPlaybackTimer();
        }
        return;
    case IDC_PLAYER_CONVERT:
        LogNotAvailable(L"CPlayerDlg::Convert", L"converting a recording to WMV or MP4");
        return;
    default:
        return;
    }
}

bool CPlayerDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        OnCommand(LOWORD(wParam));
        result = 0;
        return true;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

BOOL CPlayerDlg::PreTranslateMessage(MSG *msg) {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
        if (!seeking)
            SeekStep(msg->wParam == VK_LEFT);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}
