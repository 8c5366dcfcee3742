/*
 * Runs the client's main window, which stays off the screen and serves as the hub for messages.
 * OnInitDialog prepares texts, log and layout and then initializes the session, at once or from a
 * timer after a first set-up. OnMessage passes window messages on; copy-data goes through
 * OnCopyData, which looks at the sender, to RouteCopyData or OpenPrintJob. The lobby board's
 * callbacks share the upload window, the print view and the boardErrorShown flag with
 * CopyLobbyAgenda. An exit is posted as WM_CLIENT_EXIT and ends in DestroyWindow, which tears the
 * session down before the log and the window go.
 */
#include "ConfClientDlg.h"

#include "ResourceIds.h"
#include "DestroyOwned.h"
#include "board/FileUploadStateDlg.h"
#include "board/VirtualPrinterDlg.h"
#include "classlib/Unique.h"
#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "media/PlayerDlg.h"
#include "net/RegistryHelpers.h"
#include "net/wire/ProtocolCodes.h"
#include "people/RoomUserInfo.h"
#include "room/MemoDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "shell/CopyDataCodes.h"
#include "shell/LoginText.h"
#include "shell/StartupHelpers.h"
#include "shell/WindowMessages.h"

#include <shellapi.h>
#include <tlhelp32.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";

// The pointing hand: '#' black, '.' white, ' ' transparent; the finger tip is the hot spot.
constexpr const char *kHandPicture[] = {
    "                                ", "      ##                        ",
    "     #..#                       ", "     #..#                       ",
    "     #..#                       ", "     #..###                     ",
    "     #..#..###                  ", "     #..#..#..##                ",
    "  ## #..#..#..#.#               ", " #..##........#.#               ",
    " #...#..........#               ", "  #.............#               ",
    "  #.............#               ", "   #............#               ",
    "   #...........#                ", "    #..........#                ",
    "    #.........#                 ", "     #........#                 ",
    "     #........#                 ", "     ##########                 ",
};

// '#' clears the AND bit and leaves XOR at 0, which paints black; '.' clears AND and sets XOR,
// which paints white; a space leaves AND at 1 and XOR at 0, so the screen shows through. The
// picture has 20 rows, and the rows below them stay transparent.
HCURSOR CreateHandCursor() {
    // Two 128-byte planes of 32 x 32 bits: the AND plane keeps the screen, the XOR plane paints.
    BYTE andPlane[128];
    BYTE xorPlane[128];
    std::memset(andPlane, 0xFF, sizeof(andPlane));
    std::memset(xorPlane, 0x00, sizeof(xorPlane));
    int row = 0;
    for (const char *line : kHandPicture) {
        for (int x = 0; x < 32 && line[x]; ++x) {
            // Each row takes 4 bytes, the leftmost pixel in the highest bit: row 9, x 10 is byte
            // 37, bit 0x20.
            const int byte = row * 4 + x / 8;
            const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
            if (line[x] == '#' || line[x] == '.')
                andPlane[byte] = static_cast<BYTE>(andPlane[byte] & ~bit);
            if (line[x] == '.')
                xorPlane[byte] = static_cast<BYTE>(xorPlane[byte] | bit);
        }
        ++row;
    }
    return ::CreateCursor(::GetModuleHandleW(nullptr), 7, 1, 32, 32, andPlane, xorPlane);
}

bool EqualsNoCase(const std::wstring &a, const std::wstring &b) {
    return ::lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// Called with size 0, GetFullPathNameW answers the length with the terminator; the second call
// answers it without. "C:\a" gives n = 5 and m = 4. An m of 0, or one not below n, means failure,
// and the path is returned as it came.
std::wstring FullPathOf(const std::wstring &path) {
    const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return path;
    std::wstring full(n, L'\0');
    const DWORD m = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(m < n ? m : 0);
    return full.empty() ? path : full;
}

std::wstring OwnProgramPath() {
    return classlib::ModulePath(nullptr);
}

std::wstring ImagePathOf(HANDLE process) {
    std::vector<wchar_t> path(1024);
    DWORD size = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size))
        return {};
    return std::wstring(path.data(), size);
}
} // namespace

CConfClientDlg::CConfClientDlg(classlib::CWnd *parent) : CDialog(IDD_CONFCLIENT_DIALOG, parent) {
    owner = this;
    mainDlg = this;
    g_pMainDlg = this;
    appIcon = ::LoadIconW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_APP_ICON));
}

// Frees the log in case DestroyWindow has not done so already; that function does the same and
// then clears ownsLog. A log object made elsewhere is left to its maker.
CConfClientDlg::~CConfClientDlg() {
    if (g_pMainDlg == this)
        g_pMainDlg = nullptr;
    if (ownsLog && g_pClientLog) {
        g_pClientLog->Stop();
        delete g_pClientLog;
        g_pClientLog = nullptr;
    }
}

void CConfClientDlg::LoadTextTable() {
    LoadTextTableResource(textTable, classlib::AfxGetResourceHandle());
}

// A log that exists already is started again but not owned, so this window does not delete it.
// appName and programFolder must be set before the call, as folder, registry key and log name come
// from them.
void CConfClientDlg::StartLog() {
    if (!g_pClientLog) {
        g_pClientLog = new (std::nothrow) ClientLog(programFolder);
        ownsLog = g_pClientLog != nullptr;
    }
    if (!g_pClientLog)
        return;
    const CConfClientApp *app = GetConfClientApp();
    const std::wstring key =
        app ? app->registryKey : classlib::Format(L"Software\\BrenloSoft\\%s", appName.c_str());
    const std::wstring level = ReadRegString(HKEY_CURRENT_USER, key.c_str(), L"Log", L"INFO|ERROR");
    // The saved level matters only when it is "DEBUG", in any letter case; another text, even
    // "ERROR" alone, logs INFO and ERROR.
    g_pClientLog->Start(appName,
                        ::lstrcmpiW(level.c_str(), L"DEBUG") == 0 ? L"INFO|ERROR|DEBUG" : L"INFO|ERROR");
}

// Makes the printer whose name is saved in the registry the default again, then empties the value
// so that the next start finds nothing to do. The value is emptied even when the printer could not
// be set.
void CConfClientDlg::RestoreDefaultPrinter() {
    const std::wstring key = classlib::Format(L"Software\\BrenloSoft\\%s", appName.c_str());
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS)
        return;
    classlib::UniqueRegKey reading(raw);
    wchar_t printer[261] = {};
    // 520 bytes are 260 of the 261 units: the last one stays zero, so the name is terminated even
    // if the registry data is not.
    DWORD size = 520;
    DWORD type = REG_SZ;
    if (::RegQueryValueExW(reading.Get(), L"DefaultPrint", nullptr, &type, reinterpret_cast<BYTE *>(printer),
                           &size) != ERROR_SUCCESS ||
        printer[0] == L'\0')
        return;
    reading.Reset();
    if (!::SetDefaultPrinterW(printer))
        AddLog(LOG_ERROR, L"[DefaultPrint] %s could not be made the default printer (error %lu)", printer,
               ::GetLastError());
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_WRITE, &raw) == ERROR_SUCCESS) {
        classlib::UniqueRegKey writing(raw);
        ::RegSetValueExW(writing.Get(), L"DefaultPrint", 0, type, reinterpret_cast<const BYTE *>(L""), 0);
    }
}

BOOL CConfClientDlg::OnInitDialog() {
    CConfClientApp *app = GetConfClientApp();

    // The lobby board, control 1023: hidden, it only converts and uploads while no room is open.
    // A board that cannot be created is logged by its wrapper and answers every call with failure.
    const RECT boardRect = {0, 0, 0, 0};
    lobbyBoard.Create(m_hWnd, boardRect, kLobbyBoardId, this);

    // This runs before StartLog, so the entry about it follows further down, once the log is open.
    // The flag is reset here because a terminated copy can no longer do it.
    if (app && app->previousInstanceLoggingOut) {
        KillOtherInstances(appName, ::GetCurrentProcessId());
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 0);
    }

    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(appIcon));

    // WS_EX_TOOLWINDOW without WS_EX_APPWINDOW keeps the window out of the taskbar and the Alt+Tab
    // list. It is also hidden, far off the screen and of size 0, yet it still receives messages.
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (exStyle & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
    ::SetWindowPos(m_hWnd, nullptr, -50000, -50000, 0, 0, SWP_HIDEWINDOW);
    // The title is what a second start and the web control look for.
    ::SetWindowTextW(m_hWnd, appName.c_str());

    GetServerEndpoint(commandLine);
    LoadTextTable();
    StartLog();
    AddLog(LOG_INFO, L"[Startup] %s, library %s, command line: %s", appName.c_str(),
           app ? app->resourceLibraryName.c_str() : L"", MaskLoginPassword(commandLine).c_str());
    if (app && app->previousInstanceLoggingOut)
        AddLog(LOG_INFO, L"[Startup] the previous instance is still logging out: other copies ended");

    controlAgentMessage = ::RegisterWindowMessageW(kControlAgentMessage);

    // Messages of programs of lower integrity stay filtered (no process-wide opening): a page that
    // started the client is let through to the main window alone (UpdateMessageFilter).
    UpdateMessageFilter();

    // The exit is posted: OnMessage destroys the window after this function has returned, not in
    // the middle of its own creation.
    if (app && app->hasStartupError) {
        const std::wstring text = LoadText(app->startupErrorKey);
        AddLog(LOG_ERROR, L"%s", text.c_str());
        ::MessageBoxW(m_hWnd, text.c_str(), appName.c_str(), MB_OK);
        AddLog(LOG_INFO, L"[LOGOUT] Error");
        ::PostMessageW(m_hWnd, WM_CLIENT_EXIT, 0, 0);
        return FALSE;
    }

    handCursor = CreateHandCursor();

    if (!LoadLayoutAndNotify()) {
        // Without the layout no session can run: say so and end instead of waiting unseen.
        const std::wstring text = LoadText(L"IDS_NOTSTART");
        AddLog(LOG_ERROR, L"[Startup] the room layout could not be loaded: %s", text.c_str());
        ::MessageBoxW(m_hWnd, text.c_str(), appName.c_str(), MB_OK);
        AddLog(LOG_INFO, L"[LOGOUT] Error");
        ::PostMessageW(m_hWnd, WM_CLIENT_EXIT, 0, 0);
        return FALSE;
    }

    LOGFONTW font = {};
    font.lfHeight = _wtoi(LoadText(L"IDS_DEFAULT_FONTSIZE").c_str());
    font.lfWeight = FW_DONTCARE;
    font.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = LoadText(L"IDS_DEFAULT_FONT");
    wcsncpy_s(font.lfFaceName, LF_FACESIZE, face.c_str(), _TRUNCATE);
    defaultFont.Reset(::CreateFontIndirectW(&font));

    // With AV_Setting at 0 or missing, the setting mode runs first and Initialize is put off. The
    // 500 ms timer keeps ticking, OnTimer ignores it while firstLoginSetup is set, and the first
    // tick after that stops the timer and initializes. The default printer is not restored on this
    // path.
    if (!commandLine.empty() && ::lstrcmpiW(commandLine.c_str(), L"AVSetting") != 0 &&
        ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"AV_Setting", 0) == 0) {
        AddLog(LOG_INFO, L"First Login. Execute Automatic AVSetting");
        firstLoginSetup = 1;
        ::SetTimer(m_hWnd, TIMER_DEFERRED_INIT, 500, nullptr);
        RunAVSettingMode();
        return TRUE;
    }

    RestoreDefaultPrinter();
    if (!Initialize()) {
        AddLog(LOG_INFO, L"[LOGOUT] Error");
        ::PostMessageW(m_hWnd, WM_CLIENT_EXIT, 0, 0);
    }
    return TRUE;
}

void CConfClientDlg::InitLobbyBoard() {
    lobbyBoard.Initialize(nullptr, nullptr, 1, appName);
    lobbyBoard.SetOptions(static_cast<long>(confOption.U32(16)));
}

const wchar_t *CConfClientDlg::BoardErrorKey(short code) {
    switch (code) {
    case 0:
        return L"IDS_PLAY_FILEREADFAIL";
    case 1:
        return L"IDMS_BOARD_UNSUPPORT";
    case 2:
        return L"IDMS_BOARD_UPLOCK";
    case 3:
        return L"IDMS_BOARD_COPYFAIL_AGENDA";
    case 4:
        return L"IDMS_BOARD_OVERFLOWPAGE";
    case 5:
        return L"IDMS_BOARD_OPENFAIL_ACCESS_DENIED";
    case 9:
        return L"IDMS_BOARD_ALREADY_USE";
    default:
        return L"";
    }
}

void CConfClientDlg::OnBoardSendData(long length, const void *data) {
    SendLobbyBoardData(length, data);
}

// uploadState is set only once the window has been created, so the other callbacks can take a
// non-null pointer for a real window. An earlier window is destroyed first. The print view is
// hidden for an upload but not for a download.
void CConfClientDlg::OnBoardTransferStart(BOOL download) {
    if (printView && printView->m_hWnd && !download)
        ::ShowWindow(printView->m_hWnd, SW_HIDE);
    DestroyOwned(uploadState);
    auto *window = new (std::nothrow) CFileUploadStateDlg(1, FALSE, this);
    if (!window || !window->Create(CFileUploadStateDlg::kTemplate, this)) {
        AddLog(LOG_ERROR, L"[Lobby Board] the upload-state window could not be created (%lu)", ::GetLastError());
        delete window;
        return;
    }
    uploadState = window;
    const int x = ::GetSystemMetrics(SM_CXSCREEN) / 2 - 350, y = ::GetSystemMetrics(SM_CYSCREEN) / 2 - 14;
    ::SetWindowPos(uploadState->m_hWnd, HWND_TOPMOST, x, y, 700, 26, SWP_SHOWWINDOW);
    ::UpdateWindow(uploadState->m_hWnd);
}

// Destroys the window only if the current print view is the lobby's own. One that belongs to a
// room frame is just forgotten, and printViewOwned is kept then. Both pointers are settled before
// DestroyWindow, so nothing here touches the object once it has deleted itself.
void CConfClientDlg::DestroyLobbyPrintView() {
    // The navigator deletes itself with its window and clears both pointers as it goes.
    CVirtualPrinterDlg *view = printView == printViewOwned ? printViewOwned : nullptr;
    printView = nullptr;
    printViewOwned = view ? nullptr : printViewOwned;
    if (view)
        view->DestroyWindow();
}

void CConfClientDlg::OnBoardTransferSize(long total) {
    DestroyLobbyPrintView();
    if (uploadState)
        uploadState->Begin(total);
}

void CConfClientDlg::OnBoardTransferFile(long index, long count) {
    if (uploadState)
        uploadState->SetFileCount(index, count);
}

// Sent to the main window itself: OnMessage hands it on to the upload window as
// WM_TRANSFER_PROGRESS. SendMessageW returns only after that, so the upload window has the figure
// before the board goes on.
void CConfClientDlg::OnBoardTransferProgress(long done) {
    if (m_hWnd)
        ::SendMessageW(m_hWnd, WM_UPLOAD_STATE, static_cast<WPARAM>(done), 0);
}

void CConfClientDlg::OnBoardTransferEnd() {
    agendaUploading = 0;
    DestroyOwned(uploadState);
    PostToWebWindows(WM_WEB_NOTIFY, ToWeb_LobbyAgendaComplete, 0, agendaRequester);
}

void CConfClientDlg::OnBoardUploadComplete() {
    agendaUploading = 0;
    if (uploadState)
        uploadState->ShowLobbyUpload();
    PostToWebWindows(WM_WEB_NOTIFY, ToWeb_LobbyAgendaComplete, 1, agendaRequester);
    if (reservedConfFlag && uploadState && uploadState->m_hWnd) {
        ::ShowWindow(uploadState->m_hWnd, SW_HIDE);
        ::RedrawWindow(uploadState->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ::SendMessageW(m_hWnd, WM_UPLOAD_STATE_CLOSE, 0, 0);
    }
}

// boardErrorShown tells a CopyLobbyAgenda that is still running that the user has seen a text
// already, so that it adds none of its own.
void CConfClientDlg::OnBoardError(short code) {
    DestroyLobbyPrintView();
    DestroyOwned(uploadState);
    boardErrorShown = TRUE;
    agendaUploading = 0;
    const std::wstring text = LoadText(BoardErrorKey(code));
    AddLog(LOG_ERROR, L"[Lobby Board] %s (%d)", text.c_str(), code);
    PostToWebWindows(WM_WEB_EVENT, ToWeb_ConfOpenFailed, 117, agendaRequester);
    ShowMessageModeless(1, text, 1, roomFrame ? roomFrame->m_hWnd : nullptr, 0, 0xFFFF);
}

void CConfClientDlg::OnBoardPrintScroll(BOOL range, long value) {
    if (printView)
        printView->SetPageScroll(range, value);
}

void CConfClientDlg::OnBoardPrintViewOpen(short status) {
    if (status == 0)
        ShowPrintView();
}

void CConfClientDlg::OnBoardPrintState(BOOL converting, long a, long b, long c, long d, BOOL e, short f) {
    if (converting) {
        if (uploadState)
            uploadState->ShowPrinterConvert(a, b);
    } else if (printView) {
        printView->UpdateDocPageLabel(a, b, c, d, e, f);
    }
}

std::wstring CConfClientDlg::BoardText(const std::wstring &key) const {
    return key.empty() ? std::wstring() : LoadText(key);
}

void CConfClientDlg::OnBoardGetText(const std::wstring &key, const classlib::EventTextBuffer &text) {
    // An empty key leaves the board's buffer as it is; Fill cuts the text to the buffer.
    if (!key.empty())
        text.Fill(BoardText(key));
}

void CConfClientDlg::OnCopyLobbyAgenda(WPARAM slideShow) {
    // A room frame's window is only forgotten; the lobby's own is kept, so that opening it again
    // makes no second one.
    if (printView != printViewOwned)
        printView = nullptr;
    lobbyBoard.SetPptSlideShow(slideShow ? TRUE : FALSE);
    // Bits 28 and 29 of option word 20 give a value from 0 to 3; 0x20000000 gives 2. The board
    // gets its options before the copy starts.
    lobbyBoard.SetHwpAutomation(static_cast<long>((confOption.U32(20) >> 28) & 3u));
    lobbyBoard.SetEditPreview(useEditPreview ? TRUE : FALSE);
    CopyLobbyAgenda(pendingConfCode, agendaFilePath);
}

// The checks go from the form of the path to the type of the drive, the attributes and at last the
// opened file itself. "C:\docs\a.ppt" goes on to the drive check, "\\host\share\a.ppt" fails at
// its first unit and "docs\a.ppt" at its second.
bool CConfClientDlg::IsLocalRegularFile(const std::wstring &path) {
    // A drive letter and a root: no share of another host, no device or pipe namespace.
    if (path.size() < 3 || !std::iswalpha(path[0]) || path[1] != L':' || (path[2] != L'\\' && path[2] != L'/'))
        return false;
    const std::wstring root = path.substr(0, 2) + L"\\";
    const UINT drive = ::GetDriveTypeW(root.c_str());
    if (drive == DRIVE_REMOTE || drive == DRIVE_NO_ROOT_DIR || drive == DRIVE_UNKNOWN)
        return false;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return false;
    // A reserved name such as "CON" in any folder is a device, whatever its attributes say.
    classlib::UniqueHandle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The open asks for no read access and shares everything, so a document that another program
    // has open can still pass. Only a handle of disk type is accepted.
    return file && ::GetFileType(file.Get()) == FILE_TYPE_DISK;
}

// Success returns from the middle. A refused path and a failed copy share the tail: the requester
// is told 117, the user sees a text unless the board has shown one, and both flags are reset for
// the next attempt.
void CConfClientDlg::CopyLobbyAgenda(const std::wstring &confCode, const std::wstring &path) {
    LoadRoomPosition(&roomRect, TRUE);
    const int sidePane = sidePaneShown ? 207 : 0;
    const long width = roomRect.right - roomRect.left;
    const long height = roomRect.bottom - roomRect.top;
    // For a room of 1024 x 768 with the side pane shown, the view is 1024 - 207 - 12 = 805 wide
    // and 768 - 65 = 703 high and starts 207 further right; without the pane it is 1012 wide.
    lobbyBoard.SetViewRect(nullptr, layoutValues[8] + sidePane, layoutValues[9], width - sidePane - 12,
                           height - 65, 0x80, 0);
    if (!printView)
        ShowPrintView();
    if (!IsLocalRegularFile(path)) {
        AddLog(LOG_ERROR, L"[CopyLobbyAgenda] \"%s\" is no regular local file; refused", path.c_str());
    } else if (lobbyBoard.CopyLobbyAgenda(confCode, path)) {
        return;
    }
    PostToWebWindows(WM_WEB_EVENT, ToWeb_ConfOpenFailed, 117, agendaRequester);
    // A board error during this copy has been shown already: its text is not followed by ours.
    if (!boardErrorShown) {
        const std::wstring text = LoadText(L"IDMS_BOARD_COPYFAIL_AGENDA");
        AddLog(LOG_ERROR, L"%s", text.c_str());
        ShowMessageModeless(1, text, 1, roomFrame ? roomFrame->m_hWnd : nullptr, 0, 0xFFFF);
    }
    boardErrorShown = FALSE;
    agendaUploading = 0;
}

void CConfClientDlg::OnTimer(UINT_PTR id) {
    if (id == TIMER_DEFERRED_INIT) {
        if (firstLoginSetup)
            return;
        ::KillTimer(m_hWnd, id);
        if (!Initialize())
            ::PostMessageW(m_hWnd, WM_CLIENT_EXIT, 0, 0);
        return;
    }
    if (id == TIMER_WAIT_RECORD) {
        // The timer is stopped before LeaveRoom, so that no further tick can ask to leave again
        // while leaving is under way.
        if (conn && IsRecordUploadDone()) {
            ::KillTimer(m_hWnd, id);
            LeaveRoom(210);
        }
    }
}

// Leaves the room, then joins the one noted in pendingRoom if it is not -1. A logged-in client
// joins at once. Otherwise, with a page window registered or a reconnection counted, it returns
// and keeps pendingRoom; with neither, OnClientDisconnect runs first and the join comes after it.
void CConfClientDlg::OnQuitRoom() {
    LeaveRoom(210);
    auto joinPending = [this] {
        if (pendingRoom != -1) {
            RequestJoinConference(static_cast<WORD>(pendingRoom));
            pendingRoom = -1;
        }
    };
    if (loggedIn) {
        joinPending();
        return;
    }
    bool anyWebWindow = false;
    for (HWND window : webWindows)
        anyWebWindow = anyWebWindow || window != nullptr;
    if (anyWebWindow || reconnectCount != 0)
        return;
    OnClientDisconnect(1, 0);
    joinPending();
}

void CConfClientDlg::OnRecordEvent(WPARAM code) {
    switch (code) {
    case 4033:
    case 4034:
        if (roomCtrl)
            roomCtrl->OnRecordEnd(static_cast<WORD>(code));
        break;
    // 4039 is the regular end of a playback and 4038 an end by error, as the texts chosen below
    // show.
    case 4038:
    case 4039: {
        OnPlaybackEnded();
        if (playerDlg) {
            playerDlg->SetPlayState(0, 2);
            // The last second may not have been shown yet: with 125 seconds in all and 124 shown,
            // the display is set to 125000 ms.
            if (code == 4039 && playerDlg->totalSeconds > playerDlg->shownSeconds)
                playerDlg->UpdatePlayTime(playerDlg->totalSeconds * 1000);
        }
        if (fullScreen && roomFrame)
            roomFrame->SetPresentationMode(0, 0, 1);
        ShowMessageModeless(1, LoadText(code == 4039 ? L"IDS_PLAY_END" : L"IDS_PLAY_END_ERROR"), 1,
                            roomFrame ? roomFrame->m_hWnd : nullptr, 3, 0xFFFF);
        break;
    }
    default:
        break;
    }
}

LRESULT CConfClientDlg::OnWebEvent(WPARAM code, LPARAM value) {
    const HWND window = reinterpret_cast<HWND>(value);
    if (code == ToClient_Register)
        RegisterWebWindow(window);
    else if (code == ToClient_Unregister)
        UnregisterWebWindow(window);
    else if (code == ToClient_ConfDelete || code == ToClient_ConfUserList || code == ToClient_ConfList)
        OnWebCommand(static_cast<UINT>(code), value);
    else
        // A command that reads a text has none here: its value is not a pointer to one.
        AddLog(LOG_DEBUG, L"[WM_WEB_EVENT] code %u carries no text: dropped", static_cast<unsigned>(code));
    return 0;
}

namespace {
bool InList(ULONG_PTR code, std::initializer_list<ULONG_PTR> codes) {
    for (ULONG_PTR c : codes)
        if (c == code)
            return true;
    return false;
}

bool IsPageCommandCode(ULONG_PTR code) {
    return InList(code, {ToClient_Login, ToClient_ConfOpen, ToClient_ConfJoin, ToClient_ConfJoinByCode,
                         ToClient_ReservedConfDelete, ToClient_OnlineUserList, ToClient_SendMessage,
                         ToClient_AgendaFilePath, ToClient_ConfInvite, ToClient_MakeShortcut,
                         ToClient_RemoteControl, ToClient_ConfSetting, ToClient_SkinPath, ToClient_Ebook,
                         ToClient_SendCall, ToClient_UserRoomIndex, ToClient_Register, ToClient_UrlInfo});
}

// The window of a page's login text (field 5), 0 when it names none.
HWND LoginWindowOf(const COPYDATASTRUCT &data) {
    if (!data.lpData || data.cbData < sizeof(wchar_t))
        return nullptr;
    const auto *units = static_cast<const wchar_t *>(data.lpData);
    // The copy stops at a terminator, at the end of the block or at 1000 units, so a block without
    // terminator is not read past its end.
    const std::wstring text(units, ::wcsnlen(units, std::min<size_t>(data.cbData / sizeof(wchar_t), 1000)));
    const std::optional<LoginFields> login = ParseLoginText(text);
    if (!login)
        return nullptr;
    wchar_t *end = nullptr;
    // The whole field must be a decimal number: "1234" gives that handle, "12x" none. An empty
    // field gives 0, which is none too.
    const unsigned long long value = std::wcstoull(login->webWindow.c_str(), &end, 10);
    return end && *end == L'\0' ? reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value)) : nullptr;
}
} // namespace

// Sorts by code and sender: board prints go to OpenPrintJob, the sharing programs' codes need a
// sender that IsSharingProgramSender accepts, page commands need a registered window or the main
// window, and the rest goes straight to RouteCopyData. The block belongs to the sender and is
// valid only until this call returns, so a text needed later must be copied.
BOOL CConfClientDlg::OnCopyData(HWND from, const COPYDATASTRUCT *data) {
    if (!data)
        return FALSE;
    const ULONG_PTR code = data->dwData;
    AddLog(LOG_INFO, L"[WM_COPYDATA] code %lu, %lu bytes", static_cast<unsigned long>(code),
           static_cast<unsigned long>(data->cbData));

    // Print jobs come only from our own pipe thread, which leaves them in the session: a copy-data
    // 4134 is someone else's.
    if (code == CD_PRINTJOB) {
        AddLog(LOG_ERROR, L"[CD_PRINTJOB] a print job by copy-data from window %p: refused",
               static_cast<void *>(from));
        return FALSE;
    }
    if (code == CD_BOARDPRINT)
        return OpenPrintJob(code, data);
    if (((code >= 5025 && code <= 5030) || (code >= 6025 && code <= 6028)) &&
        !IsSharingProgramSender(code, from))
        return FALSE;
    if (IsPageCommandCode(code)) {
        // The client's own commands (a join of its own, playback's options) name the main window.
        if (from && from == m_hWnd)
            return RouteCopyData(code, data);
        // A page names its control window as the sender; only a registered one is heard. A login
        // may register its own sender, the window its text names; the login's own answers tell that
        // page the main window, as for a window the login text names.
        if (code == ToClient_Login && from && !IsRegisteredWebWindow(from) && LoginWindowOf(*data) == from)
            AdmitWebWindow(from);
        if (!IsRegisteredWebWindow(from)) {
            AddLog(LOG_ERROR, L"[WM_COPYDATA] page code %lu from window %p, no registered page window: dropped",
                   static_cast<unsigned long>(code), static_cast<void *>(from));
            return FALSE;
        }
        // The sender is noted for the command run below. Such a command may show a message box,
        // whose loop can let in another copy-data; the outer sender is therefore saved and put
        // back rather than cleared.
        const HWND outer = std::exchange(webCommandSender, from);
        const BOOL result = RouteCopyData(code, data);
        webCommandSender = outer;
        return result;
    }
    return RouteCopyData(code, data);
}

// Takes board prints from copy-data and the pipe thread's jobs from OnPrintJobReady. In a room or
// in playback only the latter are checked for the right to draw; without a user list there is no
// such right, and the job is refused. The text names the first reason that fits: playback, a view
// mode other than 1, or the lock.
BOOL CConfClientDlg::OpenPrintJob(ULONG_PTR code, const COPYDATASTRUCT *data) {
    // The board reads a whole record from the address: a shorter block must not reach it.
    if (!data->lpData || data->cbData < kPrintJobRecordBytes) {
        AddLog(LOG_ERROR, L"[CD_PRINTJOB] %lu bytes are short of the %lu-byte job record; refused",
               static_cast<unsigned long>(data->lpData ? data->cbData : 0), kPrintJobRecordBytes);
        return FALSE;
    }
    if (code == CD_PRINTJOB && (inRoom || playerMode)) {
        const bool drawRight = roomUsers && roomUsers->GetDrawRight(static_cast<uint16_t>(myChannel)) != 0;
        if (playerMode || !drawRight) {
            const wchar_t *key = playerMode      ? L"IDS_BOARD_PLAYER_PRINTFAIL"
                                 : viewMode != 1 ? L"IDS_BOARD_VIEWMODE_PRINTFAIL"
                                                 : L"IDS_BOARD_LOCK_PRINTFAIL";
            ShowMessageModeless(1, LoadText(key), 1, m_hWnd, 0, 0xFFFF);
            return FALSE;
        }
    }
    // In a room the job goes to the room's board, a printed job with its printed-document window
    // made first.
    if (roomFrame) {
        if (code == CD_PRINTJOB)
            roomFrame->ShowVirtualPrinterDlg();
        return roomFrame->board.OpenPrintJob(data);
    }
    return lobbyBoard.OpenPrintJob(data);
}

// An empty record means there is nothing to open, and the message is ignored. lpData points into
// the local vector, so the block is valid only until OpenPrintJob returns.
void CConfClientDlg::OnPrintJobReady() {
    std::vector<BYTE> record = TakePrintJob();
    if (record.empty())
        return;
    if (inRoom && roomFrame && useEditPreview)
        roomFrame->PlaceVirtualPrinterDlg();
    COPYDATASTRUCT data = {};
    data.dwData = CD_PRINTJOB;
    data.cbData = static_cast<DWORD>(record.size());
    data.lpData = record.data();
    AddLog(LOG_INFO, L"[PrinterPipe] a job record of %lu bytes", static_cast<unsigned long>(data.cbData));
    OpenPrintJob(CD_PRINTJOB, &data);
}

// Copies the text first and then acts on the copy, so the switch below never reads the sender's
// block. A code found in none of the lists is dropped. The answer is FALSE on every path, so a
// sender cannot tell from it whether the command was carried out.
BOOL CConfClientDlg::RouteCopyData(ULONG_PTR code, const COPYDATASTRUCT *data) {
    const bool hasData = data->lpData && data->cbData > 0;

    // Texts are copied into a zero-filled buffer of our own, cut so a terminator always remains.
    size_t bufferBytes = 0;
    if (InList(code, {1, 401, 405, 406, 407, 408, 410, 411, 412, 417, 419, 421, 423, 424}))
        bufferBytes = 2000;
    else if (code == 400)
        bufferBytes = 1000;
    else if (InList(code,
                    {414, 420, 4040, 4041, 5025, 5026, 5027, 5028, 5029, 5030, 6025, 6026, 6027, 6028, 7025}))
        bufferBytes = 520;

    std::vector<wchar_t> copy;
    uint32_t copied = 0;
    if (bufferBytes) {
        copy.assign(bufferBytes / sizeof(wchar_t), L'\0');
        // For a 520-byte buffer at most 518 bytes are taken, and the last unit stays zero. An
        // empty block gives an empty text, not a refusal.
        copied = hasData
                     ? static_cast<uint32_t>(data->cbData < bufferBytes - 2 ? data->cbData : bufferBytes - 2)
                     : 0;
        if (copied)
            std::memcpy(copy.data(), data->lpData, copied);
    } else if (code == 409 || code == ToClient_UrlInfo) {
        if (code == ToClient_UrlInfo && data->cbData == 0)
            return FALSE;
        // The length counts bytes but the buffer 16-bit units: 100 bytes get 101 units for
        // ToClient_UrlInfo and 201 for 409, so the text fits with room to spare. The limit below,
        // 67,108,864 units, also keeps the cast to int in range.
        const size_t units =
            code == 409 ? 2 * static_cast<size_t>(data->cbData) + 1 : static_cast<size_t>(data->cbData) + 1;
        // A page text of a gigabyte is no page command: it is dropped before any allocation.
        if (units > (1u << 26)) {
            AddLog(LOG_ERROR, L"[WM_COPYDATA] code %lu: %lu bytes is too long, dropped",
                   static_cast<unsigned long>(code), static_cast<unsigned long>(data->cbData));
            return FALSE;
        }
        std::unique_ptr<wchar_t[]> allocated(new_TCHAR(static_cast<int>(units)));
        if (!allocated)
            return FALSE;
        copy.assign(allocated.get(), allocated.get() + units);
        copied = data->cbData;
        if (hasData)
            std::memcpy(copy.data(), data->lpData, copied);
    } else {
        return FALSE;
    }
    const std::wstring text(copy.data());
    CopyDataText handed{copied, copy.data()};

    switch (code) {
    case CD_TEXT_414:
        text414 = text;
        break;
    case ToClient_Ebook: {
        const std::vector<std::wstring> f = SplitFields(text, L'\n');
        ebookTitle = f[0];
        ebookLevel = f.size() > 1 ? _wtoi(f[1].c_str()) : 0;
        ebookStep = f.size() > 2 ? _wtoi(f[2].c_str()) : 0;
        ebookPage = f.size() > 3 ? _wtoi(f[3].c_str()) : 0;
        break;
    }
    case CD_OPENFILE:
        StartAVSettingOrPlay(text);
        break;
    case CD_COMMANDLINE:
        // A command line is taken over only in playback, or in the setting mode while no session
        // has started and no page launched the client. Otherwise the user gets the IDS_MUTEX text
        // and the running session is left alone.
        if (playerMode || (avSettingMode && !sessionStarted && !webLaunched)) {
            commandLine = text;
            ConnectLobby();
        } else {
            ShowMessageModal(LoadText(L"IDS_MUTEX"), 1, 0, 0);
        }
        break;
    case CD_AVSETTING:
        RunAVSettingMode();
        break;
    case 5025:
    case 5026:
    case 5027:
    case 5028:
    case 5029:
    case 5030:
    case 6025:
    case 6026:
    case 6027:
    case 6028: {
        // The sharing programs write 8-bit text of the system code page.
        const char *bytes = reinterpret_cast<const char *>(copy.data());
        // strnlen bounds the 8-bit text by the bytes copied, at most 518. The first conversion
        // call counts the units, and the second must produce the same number. An empty text is
        // passed on as an empty string; bytes that are not valid in the code page drop the
        // message.
        const int n = static_cast<int>(strnlen(bytes, copied));
        const int units =
            n > 0 ? ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, n, nullptr, 0) : 0;
        std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
        if (n > 0 && (units <= 0 || ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, n, wide.data(),
                                                          units) != units)) {
            AddLog(LOG_ERROR, L"[WM_COPYDATA] %lu: the text is not of the system code page; dropped",
                   static_cast<unsigned long>(code));
            break;
        }
        if (code < 6000)
            OnViewerEvent(static_cast<UINT>(code), wide);
        else
            OnSharerEvent(static_cast<UINT>(code), wide);
        break;
    }
    case CD_INT_7025:
        value7025 = _wtoi(text.c_str());
        break;
    default:
        OnWebCommand(static_cast<UINT>(code), reinterpret_cast<LPARAM>(&handed));
        break;
    }
    return FALSE;
}

// 0 means no room frame or not full screen, 1 full screen with the focus in an edit window, 2 full
// screen with the focus elsewhere. PreTranslateMessage decides by these numbers.
int CConfClientDlg::GetFocusState() const {
    if (!roomFrame || !fullScreen)
        return 0;
    return roomFrame->IsEditWindow(::GetFocus()) ? 1 : 2;
}

// F14 to F24 are turned into commands first, whatever has the focus. Then, in a room with focus
// state 2, the message is left untouched. After that Enter and Space are swallowed in the cases
// below, and Escape is dispatched plainly so that it does not reach the dialog's own key handling.
BOOL CConfClientDlg::PreTranslateMessage(MSG *msg) {
    // "Not pre-translated": dispatched as it is, without the dialog's own key handling.
    auto dispatchPlain = [msg] {
        ::TranslateMessage(msg);
        ::DispatchMessageW(msg);
        return TRUE;
    };
    if (msg->message == WM_KEYDOWN) {
        struct KeyCommands {
            WPARAM key;
            UINT first, second;
            bool consumed;
        };
        // F22 runs 1029 and then 20484, and the key goes on to the tests below; F23 runs 1040 and
        // then 1029 and is consumed. A second command of 0 means there is only one.
        static const KeyCommands kKeys[] = {
            {VK_F14, 1025, 0, false},   {VK_F15, 1026, 0, false},   {VK_F16, 1027, 0, false},
            {VK_F17, 1031, 0, false},   {VK_F18, 1030, 0, false},   {VK_F19, 1028, 0, false},
            {VK_F20, 1029, 0, false},   {VK_F21, 1032, 0, false},   {VK_F22, 1029, 20484, false},
            {VK_F23, 1040, 1029, true}, {VK_F24, 1041, 1029, true},
        };
        for (const KeyCommands &k : kKeys) {
            if (msg->wParam != k.key)
                continue;
            OnKeyCommand(k.first);
            if (k.second)
                OnKeyCommand(k.second);
            if (k.consumed)
                return TRUE;
            break;
        }
    }
    const int focus = GetFocusState();
    if (inRoom && focus == 2)
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_RETURN:
            if (!fullScreen || focus != 1)
                return TRUE;
            break;
        case VK_ESCAPE:
            if (focus == 1 || focus == 2 || roomType == 0 || inRoom)
                return dispatchPlain();
            break;
        case VK_SPACE:
            if (!fullScreen || focus == 0 || roomType == 0)
                return TRUE;
            break;
        default:
            break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

// Reached only while the window is minimized. The icon is centred: in a client area 36 wide with a
// 32-wide icon, x is (36 - 32 + 1) / 2 = 2.
void CConfClientDlg::OnPaint() {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    if (dc) {
        ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        ::DrawIcon(dc, x, y, appIcon);
    }
    ::EndPaint(m_hWnd, &paint);
}

bool CConfClientDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    result = 0;
    // Compared here and not in the switch, as the number is registered at run time. While it is 0,
    // before the registration or after a failed one, it must not match WM_NULL, which is 0 too.
    if (controlAgentMessage != 0 && message == controlAgentMessage) {
        result = OnControlAgent(wParam, lParam);
        return true;
    }
    switch (message) {
    case WM_PAINT:
        if (!::IsIconic(m_hWnd))
            return false;
        OnPaint();
        return true;
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(appIcon);
        return true;
    case WM_COPYDATA:
        result = OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT *>(lParam));
        return true;
    case WM_ERASEBKGND:
        result = FALSE;
        return true;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return true;
    case WM_DROPFILES:
        return false;
    case WM_CLIENT_DISCONNECT:
        OnClientDisconnect(wParam, lParam);
        return true;
    case WM_UPLOAD_STATE_CLOSE:
        DestroyOwned(uploadState);
        result = 0;
        return true;
    case WM_QUIT_ROOM:
        OnQuitRoom();
        return true;
    case WM_CLIENT_EXIT:
        DestroyWindow();
        return true;
    case WM_CLOSE_DRAW_TOOL:
        CloseDrawTool(TRUE);
        return true;
    case WM_OPEN_DRAW_TOOL:
        OpenDrawTool(wParam ? 5 : 0, 5);
        return true;
    case WM_SOCKET_EVENT:
        OnSocketEvent(wParam, lParam);
        return true;
    case WM_WEB_EVENT:
        result = OnWebEvent(wParam, lParam);
        return true;
    case WM_LOBBY_MESSAGE:
        OnLobbyMessage(wParam, lParam);
        return true;
    case WM_CONF_MESSAGE:
        OnConfMessage(wParam, lParam);
        return true;
    case WM_BOARD_DATA:
        OnBoardData(wParam, lParam);
        return true;
    case WM_RECORD_EVENT:
        OnRecordEvent(wParam);
        return true;
    case WM_PLAY_TIME:
        if (playerDlg)
            playerDlg->UpdatePlayTime(static_cast<DWORD>(wParam));
        return true;
    case WM_COPY_LOBBY_AGENDA:
        OnCopyLobbyAgenda(wParam);
        return true;
    case WM_ACCEPT_PRINT_VIEW:
        lobbyBoard.EndPrintView(TRUE);
        return true;
    case WM_PRINT_JOB_READY:
        OnPrintJobReady();
        return true;
    case WM_UPLOAD_STATE:
        if (uploadState && uploadState->m_hWnd)
            ::SendMessageW(uploadState->m_hWnd, WM_TRANSFER_PROGRESS, wParam, 0);
        result = 0;
        return true;
    case WM_PACKET_SENT: {
        // The notice is ours to free, whoever reads it.
        const std::unique_ptr<PacketSentNotice> notice(TakeSentNotice(lParam));
        if (!notice)
            return true;
        // The lobby board gets the body's address only for the length of this call, since notice
        // frees it at the end of the block. A lobby packet with an empty body goes to OnPacketSent
        // like the other codes.
        if (notice->code == wire::DAT_BOARD_LOBBY && !notice->body.empty())
            lobbyBoard.OnDataSent(notice->body.data());
        else
            OnPacketSent(*notice);
        return true;
    }
    default:
        return CDialog::OnMessage(message, wParam, lParam, result);
    }
}

void CConfClientDlg::PostNcDestroy() {
    PostToWebWindows(WM_WEB_NOTIFY, ToWeb_ForgetWindow, 0);
}

// The order matters: Teardown runs while the window and the log still exist, the other program is
// started next so that a failure can still be logged, then an owned log is closed, and the window
// goes last. Without a window the call returns at once, so a second one does nothing.
BOOL CConfClientDlg::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    textTable.clear();
    Teardown(FALSE);
    if (handCursor) {
        ::DestroyCursor(handCursor);
        handCursor = nullptr;
    }
    if (runOtherProgram) {
        // Cleared first, so a repeated call cannot start the program twice.
        runOtherProgram = 0;
        StartOtherProgram(otherProgramName, otherProgramArgs);
    }
    if (ownsLog && g_pClientLog) {
        g_pClientLog->Stop();
        delete g_pClientLog;
        g_pClientLog = nullptr;
        ownsLog = false;
    }
    return CDialog::DestroyWindow();
}

// "Player" passes; "..\Player", "C:Player" and "Player." do not. Windows drops trailing dots and
// spaces from file names, so a name ending in one would mean another file than the text shows.
bool CConfClientDlg::IsBareProgramName(const std::wstring &name) {
    if (name.empty() || name.size() > 200 || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c))
            return false;
    return name.front() != L' ' && name.back() != L' ' && name.back() != L'.';
}

BOOL CConfClientDlg::StartOtherProgram(const std::wstring &name, const std::wstring &arguments) {
    // The name comes from a recorded conference file: never a path, only a program of the
    // product family in its own registered folder.
    if (!IsBareProgramName(name)) {
        ::AddLog(LOG_ERROR, L"[StartOtherProgram] not a bare program name, not started: %s", name.c_str());
        return FALSE;
    }
    // The folder comes from the registry key of the named program under the current user. Without
    // that value, or without the file in the folder, nothing is started.
    const std::wstring folder = ReadRegString(
        HKEY_CURRENT_USER, classlib::Format(L"Software\\BrenloSoft\\%s\\", name.c_str()).c_str(),
        L"ProgramFolder", L"");
    const std::wstring program = folder + L"\\" + name + L".exe";
    if (folder.empty() || !FileExists(program)) {
        ::AddLog(LOG_ERROR, L"[StartOtherProgram] %s is not in its program folder, not started",
                 name.c_str());
        return FALSE;
    }
    const HINSTANCE result =
        ::ShellExecuteW(nullptr, L"open", program.c_str(), arguments.c_str(), folder.c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// The name passed in is not used: copies are recognised by the full path of this program's file.
int CConfClientDlg::KillOtherInstances(const std::wstring &, DWORD ownProcessId) {
    return KillInstancesOf(OwnProgramPath(), ownProcessId);
}

// Answers -1 without a process snapshot, 0 if its first entry cannot be read, the system's error
// code if a copy cannot be ended, which stops the search, and 1 when the list has been gone
// through, whether or not a copy was found.
int CConfClientDlg::KillInstancesOf(const std::wstring &programPath, DWORD ownProcessId) {
    const std::wstring target = FullPathOf(programPath);
    const size_t slash = target.find_last_of(L"\\/");
    const std::wstring targetName = slash == std::wstring::npos ? target : target.substr(slash + 1);
    classlib::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return -1;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    if (!::Process32FirstW(snapshot.Get(), &entry))
        return 0;
    // A continue in a do-while loop jumps to its condition, so Process32NextW still moves on. The
    // list holds bare file names; comparing them first saves opening processes that cannot match.
    do {
        // Only this program's own file: a program of the same name elsewhere is not ours.
        if (entry.th32ProcessID == ownProcessId || !EqualsNoCase(entry.szExeFile, targetName))
            continue;
        // Terminating needs the first right, reading the path and the exit code the second, and
        // waiting the third. A process that cannot be opened with all of them is passed over.
        classlib::UniqueHandle process(::OpenProcess(
            PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (!process)
            continue;
        if (!EqualsNoCase(FullPathOf(ImagePathOf(process.Get())), target))
            continue;
        if (!::TerminateProcess(process.Get(), 0))
            return static_cast<int>(::GetLastError());
        // The ended copy lets go of its mutex and windows before start-up goes on.
        ::WaitForSingleObject(process.Get(), 2000);
        DWORD exitCode = 0;
        ::GetExitCodeProcess(process.Get(), &exitCode);
        ::AddLog(LOG_INFO, L"[KillOtherInstances] ended process %lu (exit code %lu)", entry.th32ProcessID,
                 exitCode);
    } while (::Process32NextW(snapshot.Get(), &entry));
    return 1;
}
