// Session initialisation: the program's settings from the registry, the monitors, the file
// filters, and what the command line asks of this run (log in, play, set up, or a panel).
#include "IConfDlg.h"
#include "PanelSessionHost.h"

#include "classlib/Format.h"
#include "media/MediaWindows.h"
#include "net/RegistryHelpers.h"
#include "net/VLControl.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "shell/CopyDataCodes.h"
#include "shell/LoginText.h"
#include "shell/StartupHelpers.h"
#include "shell/WindowMessages.h"

#include <algorithm>
#include <cwctype>
#include <memory>

namespace {
// Matched as a case-sensitive prefix, both for the command line and for a login text. Its length
// also tells Initialize where the port begins.
constexpr wchar_t kPanelWord[] = L"VelmoraPort";

bool EqualsNoCase(const std::wstring &a, const wchar_t *b) {
    return ::lstrcmpiW(a.c_str(), b) == 0;
}
// A text shorter than the prefix simply fails, because compare limits the count to the characters
// present.
bool StartsWith(const std::wstring &text, const wchar_t *prefix) {
    return text.compare(0, ::wcslen(prefix), prefix) == 0;
}
#ifdef VELMORA_TEST_SEAMS
// Only in the test build: the tests that start the program shorten its session periods
// through the environment they give it. The deliverable build holds none of this.
UINT TestSeamValue(const wchar_t *name, UINT fallback) {
    wchar_t text[16] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, text, 16);
    // Zero covers both an unset and an empty variable, and neither is logged.
    if (length == 0)
        return fallback;
    UINT value = 0;
    // Nine digits at most keep the value below one thousand million, so it cannot overflow. A text
    // too long for the buffer makes the call return the size it needs, which this same test
    // rejects before the buffer is read.
    bool digits = length < 10;
    for (DWORD i = 0; digits && i < length; ++i) {
        digits = text[i] >= L'0' && text[i] <= L'9';
        value = value * 10 + static_cast<UINT>(text[i] - L'0');
    }
    if (!digits || value == 0) {
        AddLog(LOG_ERROR, L"[Test] %s is not a positive number: ignored", name);
        return fallback;
    }
    AddLog(LOG_INFO, L"[Test] %s=%u", name, value);
    return value;
}
#endif

// A number field as the session reads it: not a number reads as 0.
int NumberOf(const std::wstring &field) {
    // Leading digits count even when other characters follow, so "80x" reads as 80.
    return _wtoi(field.c_str());
}
} // namespace

std::wstring IConfDlg::AppRegistryKey() const {
    // The application's own key wins when it has one; otherwise the key is built from appName.
    if (const CConfClientApp *app = GetConfClientApp(); app && !app->registryKey.empty())
        return app->registryKey;
    return classlib::Format(L"Software\\BrenloSoft\\%s", appName.c_str());
}

ExecuteMode IConfDlg::ClassifyCommandLine(const std::wstring &text) {
    if (text.empty())
        return ExecuteMode::None;
    // A login whose password, name or address holds a '/' or '\\' is still a login.
    if (IsRecordingText(text, [](const std::wstring &path) { return FileExists(path); }))
        return ExecuteMode::Player;
    // The whole text must match here, ignoring case, whereas the panel word below needs to match
    // only at the start. What fits no earlier test is treated as a login, so a new mode word has
    // to be tested above the last return.
    if (EqualsNoCase(text, L"AVSetting"))
        return ExecuteMode::AVSetting;
    if (StartsWith(text, kPanelWord))
        return ExecuteMode::ControlPanel;
    return ExecuteMode::Login;
}

void IConfDlg::ReadSessionSettings() {
    const std::wstring key = AppRegistryKey();
    auto read = [&key](const wchar_t *name, DWORD fallback) {
        return ReadRegDword(HKEY_CURRENT_USER, key.c_str(), name, fallback);
    };
    shareArea = read(L"DS_Share_Area", 0);
    // Compared as signed, so a stored 0xFFFFFFFF counts as -1 and is kept. A positive value needs
    // a second monitor and falls back to 0 without one.
    if (static_cast<int32_t>(shareArea) > 0 && GetMonitorCount() < 2)
        shareArea = 0;
    sonyCameraComPort = read(L"SonyCameraComPort", static_cast<DWORD>(-1));
    useEditPreview = read(L"Use_EditPreview", 1);
    myVideoReverseHoriz = read(L"MyVideo_Reverse_Horiz", 0);
    myVideoReverseHorizSV = read(L"MyVideo_Reverse_HorizSV", 0);
    // The missing-value default of -1 becomes 0xFFFF in this 16-bit field.
    crossBarInputPin = static_cast<uint16_t>(read(L"CrossBarInputPin", static_cast<DWORD>(-1)));
    videoDeinterlacing = read(L"VideoDeinterlacing", 0);
    videoDeinterlacingSV = read(L"VideoDeinterlacingSV", 0);
    scaleBig = static_cast<uint16_t>(read(L"Scale_Big", 1));
    dualMonitorFullScreen = read(L"DuerMoniterFullScreen", 0);
    captureSize = read(L"CaptureSize", 1);
    // A value outside 1 to 5 is replaced by the default rather than moved to the nearest limit: 9
    // becomes 1, not 5.
    if (captureSize < 1 || captureSize > 5)
        captureSize = 1;
    const DWORD fps = read(L"Framerate", 0);
    // The fallback 0 fails this test, so a missing or too high rate leaves the current settings
    // alone. frameRateMax must hold its value before this runs.
    if (fps >= 1 && fps <= frameRateMax) {
        frameRateSetting = fps;
        framerate = static_cast<uint16_t>(fps);
    }
    const DWORD fpsSecond = read(L"FramerateSecondVideo", 0);
    if (fpsSecond >= 1 && fpsSecond <= frameRateMax)
        framerateSecond = static_cast<uint16_t>(fpsSecond);
    secondBitrateIndex = read(L"BitrateIndex_SecondVideo", 2);
    captureSizeSecond = read(L"CaptureSizeSecondVideo", 3);
    if (captureSizeSecond < 2 || captureSizeSecond > 6)
        captureSizeSecond = 3;
    // Filled with the current size first, so whatever the helper leaves unset keeps its old value.
    SIZE second{static_cast<LONG>(secondWidth), static_cast<LONG>(secondHeight)};
    CaptureSizeIndexToSize(&second, static_cast<int>(captureSizeSecond));
    secondWidth = static_cast<uint32_t>(second.cx);
    secondHeight = static_cast<uint32_t>(second.cy);

#ifdef VELMORA_TEST_SEAMS
    // Each setting is passed as its own fallback, so an unset or rejected variable changes
    // nothing.
    aliveIntervalMs = TestSeamValue(L"VELMORA_TEST_ALIVE_MS", aliveIntervalMs);
    aliveTimeoutMs = TestSeamValue(L"VELMORA_TEST_ALIVE_TIMEOUT_MS", aliveTimeoutMs);
    reconnectCountdownOverride = TestSeamValue(L"VELMORA_TEST_RECONNECT_SECONDS", reconnectCountdownOverride);
    inboundLimitOverride = TestSeamValue(L"VELMORA_TEST_INBOUND_LIMIT_BYTES", inboundLimitOverride);
#endif
}

BOOL IConfDlg::Initialize() {
    // Runs first because it also fills the cached monitor count that ReadSessionSettings asks for
    // when it checks the share area.
    UpdateMonitorInfo();
    SetSavePath(FALSE, appName);
    ReadSessionSettings();

    // Each list is kept twice, once with commas and once with semicolons, and a new extension has
    // to go into both.
    mediaFilterComma = L"*.avi,*.dat,*.flv,*.m4v,*.mkv,*.mov,*.mp4,*.mpg,*.mpeg,*.rm,*.ts,*.tp,*.wmv";
    mediaFilterSemicolon = L"*.avi;*.dat;*.flv;*.m4v;*.mkv;*.mov;*.mp4;*.mpg;*.mpeg;*.rm;*.ts;*.tp;*.wmv;";
    soundFilterComma = L"*.mp3,*.ogg,*.mid,*.wav,*.wma";
    soundFilterSemicolon = L"*.mp3;*.ogg;*.mid;*.wav;*.wma;";
    // Pairs of description and pattern separated by bars, with a double bar at the end. Adjacent
    // literals are joined by the compiler, so a break inside a description adds nothing to the
    // text. An extension added to one group belongs in the first pattern too.
    boardDocumentFilter =
        L"All available files|*.ppt;*.pot;*.pps;*.pptx;*.pptm;*.ppsm;*.ppsx;*.doc;*.docx;*.docm;*.xls;*.xlsx;"
        L"*.xlsm;*.pdf;*.hwp;*.gul;*.bmp;*.gif;*.jpg;*.txt;*.bat;*.ini;*.h;*.cpp;*.lnk;*.hpt;*.nxl;*.cell;"
        L"*.show;*.vsd;*.msg|"
        L"Powerpoint "
        L"file(*.ppt,*.pot,*.pps,*.pptx,*.pptm,*.ppsx,*.ppsm)|*.ppt;*.pot;*.pps;*.pptx;*.pptm;*.ppsx;"
        L"*.ppsm|Word File(*.doc,*.docx,*.docm)|*.doc;*.docx;*.docm|Excel "
        L"File(*.xls,*.xlsx,*.xlsm)|*.xls;*.xlsx;"
        L"*.xlsm|Visio file(*.vsd)|*.vsd|Outlook file(*.msg)|*.msg|HunMinJungUm(*.gul)|*.gul;*.hpt|"
        L"Image files(*.bmp,*.gif,*.jpg) |*.bmp;*.gif;*.jpg|Text "
        L"files(*.txt,*.bat,*.ini,*.h,*.cpp)|*.txt;*.bat;"
        L"*.ini;*.h;*.cpp|Adobe PDF File(*.pdf)|*.pdf|HWP file(*.hwp,*.hpt,*.nxl,*.cell,*.show)|*.hwp;*.hpt;"
        L"*.nxl;*.cell;*.show||";

    // commandLine must be set before this point. Only the login case returns a result of its own,
    // from ConnectLobby; the other modes return TRUE, even when they showed an error.
    executeMode = ClassifyCommandLine(commandLine);
    switch (executeMode) {
    case ExecuteMode::None: {
        // The message box returns only once the user has closed it, so the disconnect is queued
        // after the text was seen and handled after this function has returned.
        const std::wstring text = LoadText(L"IDS_NOTARGU");
        AddLog(LOG_ERROR, L"%s", text.c_str());
        ::MessageBoxW(MainWindow(), text.c_str(), appName.c_str(), MB_OK);
        ::PostMessageW(MainWindow(), WM_CLIENT_DISCONNECT, 0, 0);
        return TRUE;
    }
    case ExecuteMode::Player: {
        firstLoginSetup = 0;
        // A slash or backslash marks a path rather than a bare player word. Its last two
        // characters choose the edition, so C:\rec\a.zt sets editionCode to 1. The size is checked
        // first because size() - 2 would wrap round on a shorter text.
        if (commandLine.find_first_of(L"/\\") != std::wstring::npos) {
            const bool zt =
                commandLine.size() >= 2 && EqualsNoCase(commandLine.substr(commandLine.size() - 2), L"zt");
            if (zt)
                editionCode = 1;
            AddLog(LOG_INFO, zt ? L"[Execute Mode] ZT PlayerMode %s" : L"[Execute Mode] VL PlayerMode %s",
                   commandLine.c_str());
        } else if (EqualsNoCase(commandLine, L"ztplayer")) {
            editionCode = 1;
            AddLog(LOG_INFO, L"[Execute Mode] ZT PlayerMode");
        } else {
            AddLog(LOG_INFO, L"[Execute Mode] VL PlayerMode");
        }
        StartAVSettingOrPlay(commandLine);
        return TRUE;
    }
    case ExecuteMode::AVSetting:
        // Cleared before the run, because CloseAVSetting ends the program only when this flag is
        // 0: a run for the setup alone must exit, while a setup before a login must go on to it.
        firstLoginSetup = 0;
        RunAVSettingMode();
        return TRUE;
    case ExecuteMode::ControlPanel: {
        firstLoginSetup = 0;
        // Skips the word and one separator character. With nothing after them the port is 0.
        const size_t skip = ::wcslen(kPanelWord) + 1;
        const int port = commandLine.size() > skip ? _wtoi(commandLine.c_str() + skip) : 0;
        AddLog(LOG_INFO, L"[Execute Mode] PannelMode");
        // Made once and then kept. The host comes first because the server is constructed from it.
        if (!panelServer) {
            panelHost = new CPanelSessionHost(*this);
            panelServer = new CVLControl(*panelHost);
            panelServer->StartListen(static_cast<WORD>(port));
        }
        return TRUE;
    }
    case ExecuteMode::Login:
    default:
        firstLoginSetup = 0;
        return ConnectLobby();
    }
}

HWND IConfDlg::GetServerEndpointWindow(const std::wstring &text) {
    // A panel login takes its values from the connected panel, not from this text, and names no
    // window.
    if (StartsWith(text, kPanelWord)) {
        TakePanelLogin();
        return nullptr;
    }
    // A recording to play or a player word may carry commas too: it is never read as a login.
    if (IsRecordingText(text, [](const std::wstring &path) { return FileExists(path); }))
        return nullptr;
    // Only the two login forms with a decimal port are read; anything else is logged and
    // dropped, so a malformed text never becomes half a login.
    if (!ParseLoginText(text)) {
        if (text.find(L',') != std::wstring::npos)
            AddLog(LOG_ERROR, L"[GetServerEndpoint] the command line is not a login text; no login read");
        return nullptr;
    }
    const std::vector<std::wstring> f = SplitFields(text, L',');
    // A missing field reads as empty, so the tests below can ask for any index without checking
    // the count.
    auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::wstring(); };
    // The short form has no field 7: server, port, id, password, execute mode.
    const bool shortForm = field(7).empty();
    // The long form holds server, port, id, name, password, window, group code and mode, in fields
    // 0 to 7. A text of five fields such as "host,80,ann,pw,1" therefore reads its password from
    // field 3 and its mode from field 4.
    localUser.serverAddress = field(0);
    localUser.port = static_cast<uint16_t>(NumberOf(field(1)));
    // Held in a local for now, because the window test further down compares it with the id the
    // session already has.
    const std::wstring id = field(2);
    const std::wstring password = shortForm ? field(3) : field(4);
    const std::wstring mode = shortForm ? field(4) : field(7);
    if (!shortForm)
        localUser.name = field(3);

    HWND window = nullptr;
    if (!shortForm && !field(5).empty()) {
        // The page's control window in decimal; one that is not a live window is not registered.
        wchar_t *end = nullptr;
        const unsigned long long value = std::wcstoull(field(5).c_str(), &end, 10);
        window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
        // The whole field must be a number: "123x" stops at the x and is not registered, nor is a
        // zero or the handle of a closed window.
        if (!end || *end != L'\0' || value == 0 || !::IsWindow(window))
            window = nullptr;
        // A page's login may name only its own window; a command line names the page that started us.
        if (window && webCommandSender && window != webCommandSender) {
            AddLog(LOG_ERROR, L"[Login] the login of window %p names window %p: not registered",
                   static_cast<void *>(webCommandSender), static_cast<void *>(window));
            window = nullptr;
        }
        // Admitted only when the login names the user already held, or when none is held yet. A
        // window that is not admitted is still returned to the caller.
        if (window && (id == localUser.id || localUser.id.empty()))
            AdmitWebWindow(window);
    }
    // This looks at the program's command line, not at the text being read. In a setup run a login
    // thus changes only the server, port, name and window, and leaves the mode, id and password
    // alone.
    if (!EqualsNoCase(commandLine, L"AVSetting")) {
        if (!shortForm && !field(6).empty())
            loginGroupCode = static_cast<uint16_t>(NumberOf(field(6)));
        const int executeModeValue = NumberOf(mode);
        editionCode = static_cast<uint16_t>(executeModeValue);
        // Integer division picks out modes 10 to 19: 10 / 10 is 1, while 9 gives 0 and 20 gives 2.
        webLaunched = executeModeValue / 10 == 1 ? 1 : 0;
        // Modes 0 and 1 log in themselves; a page-launched client waits for the page's login.
        if (executeModeValue == 0 || executeModeValue == 1) {
            localUser.id = id;
            localUser.password = password;
            loginServerAddress = localUser.serverAddress;
        }
        // Tests the id from this text, not localUser.id, which modes other than 0 and 1 leave
        // unchanged. A group code of 65535 does not count as a group.
        if (id.empty() && !localUser.name.empty() && loginGroupCode < 65535)
            nameOnlyLogin = 1;
    }
    return window;
}

void IConfDlg::TakePanelLogin() {
    // Without a connected panel nothing is changed.
    if (!panelServer || !panelServer->PanelConnected())
        return;
    localUser.serverAddress = panelServer->ServerAddress();
    loginServerAddress = localUser.serverAddress;
    // The page host falls back to the server address when the panel gives none, so it is empty
    // only if both are.
    const std::wstring host = panelServer->WebHost();
    webPageHost = host.empty() ? localUser.serverAddress : host;
    localUser.port = static_cast<uint16_t>(NumberOf(panelServer->ServerPort()));
    localUser.id = panelServer->Id();
    localUser.password = panelServer->Password();
    editionCode = 0;
    panelLogin = 1;
}

void IConfDlg::GetServerEndpoint(const std::wstring &text) {
    // Replaces the earlier window each time, so a text that names no valid window resets it to
    // null.
    loginWebWindow = GetServerEndpointWindow(text);
}

void IConfDlg::RunAVSettingMode() {
    const HWND main = MainWindow();
    // The message is modeless, so this returns at once and the caller has to leave the function
    // itself.
    auto refuse = [&](const wchar_t *key) {
        const std::wstring text = LoadText(key);
        AddLog(LOG_ERROR, L"%s", text.c_str());
        ShowMessageModeless(1, text, 1, main, 0, 0xFFFF);
    };
    if (IsVistaOrLater()) {
        const HDC screen = ::GetDC(nullptr);
        // If no screen context can be had, the depth is taken as 32 and the setup goes on. The
        // context is released before the depth is judged, so the refusal does not leak it.
        const int depth = screen ? ::GetDeviceCaps(screen, BITSPIXEL) : 32;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        if (depth < 32) {
            refuse(L"IDS_DESKTOP_16BIT");
            firstLoginSetup = 0;
            return;
        }
    }
    WriteRegDword(HKEY_CURRENT_USER, L"Software\\BrenloSoft\\Common\\", L"AV_Setting", 1);
    if (playerMode || inRoom || agendaUploading) {
        refuse(L"IDS_CONF_AVSETTING");
        return;
    }
    if (avSettingMode) {
        refuse(L"IDS_MUTEX");
        return;
    }
    // Set before the wizard is made: making a window lets messages sent to this thread in, and a
    // page's login arriving then must find the setup run, not a running session.
    avSettingMode = 1;
    AddLog(LOG_INFO, L"[Execute Mode] AVSetting Mode");
    if (!avSettingDlg) {
        // The unique_ptr deletes the wizard if Create fails, and avSettingDlg then stays null,
        // which the last test of this function relies on.
        auto wizard = std::make_unique<CAVSettingDlg>(mainDlg);
        if (wizard->Create(CAVSettingDlg::kTemplate, mainDlg)) {
            const HWND w = wizard->m_hWnd;
            ::SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
            // Another program may own the foreground; joining its input lets the wizard take it.
            const HWND foreground = ::GetForegroundWindow();
            const DWORD ownThread = ::GetCurrentThreadId();
            const DWORD foregroundThread = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
            // Input is joined only to another thread's, and the result is remembered so that it is
            // detached exactly when the joining succeeded. Left attached, the two threads would go
            // on sharing their input state.
            const bool attached = foregroundThread && foregroundThread != ownThread &&
                                  ::AttachThreadInput(ownThread, foregroundThread, TRUE);
            ::SetForegroundWindow(w);
            ::BringWindowToTop(w);
            ::SetFocus(w);
            if (attached)
                ::AttachThreadInput(ownThread, foregroundThread, FALSE);
            avSettingDlg = wizard.release();
        } else {
            AddLog(LOG_ERROR, L"[Execute Mode] the setup wizard (template %u) could not be created (%lu)",
                   CAVSettingDlg::kTemplate, ::GetLastError());
        }
    }
    // Posted whether or not the wizard exists; CloseAVSetting posts the matching 0.
    PostToWebWindows(WM_WEB_NOTIFY, ToWeb_Busy, 1);
    // Without a wizard a first-login setup ends at once, so the login goes on; a run for the
    // setup alone keeps waiting for the page's login (copy-data 1).
    if (!avSettingDlg && firstLoginSetup)
        CloseAVSetting();
}

void IConfDlg::CloseAVSetting() {
    // The member is cleared before the window is destroyed, so a call that comes back in during
    // DestroyWindow finds no dialog and cannot delete it twice.
    CAVSettingDlg *dialog = avSettingDlg;
    avSettingDlg = nullptr;
    if (dialog) {
        if (dialog->m_hWnd)
            dialog->DestroyWindow();
        delete dialog;
    }
    avSettingMode = 0;
    PostToWebWindows(WM_WEB_NOTIFY, ToWeb_Busy, 0);
    // The program exits only if the setup was all it was started for. firstLoginSetup is read here
    // and cleared just below, and the other order would end a program that still has to log in.
    if (!playerMode && !sessionStarted && !webLaunched && !firstLoginSetup)
        ::PostMessageW(MainWindow(), WM_CLIENT_EXIT, 0, 0);
    firstLoginSetup = 0;
}

int IConfDlg::GetMonitorCount() {
    // Zero means not counted yet, so a count that came out as 0 is tried again, while any other
    // result is returned unchanged from then on.
    if (monitorCount != 0)
        return static_cast<int>(monitorCount);
    DISPLAY_DEVICEW device = {};
    device.cb = sizeof(device);
    uint32_t count = 0;
    for (DWORD i = 0; ::EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        // Mirroring drivers are pseudo displays without a screen, and counting one would make a
        // single monitor look like two.
        if ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) &&
            !(device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER))
            ++count;
        device.cb = sizeof(device);
    }
    monitorCount = count;
    return static_cast<int>(count);
}

void IConfDlg::UpdateMonitorInfo() {
    monitors.count = GetMonitorCount();
    DISPLAY_DEVICEW device = {};
    device.cb = sizeof(device);
    for (DWORD i = 0; ::EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        const bool usable = (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) &&
                            !(device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER);
        if (usable) {
            // The primary monitor takes slot 0 and every other one slot 1. With three monitors the
            // last secondary listed stays in slot 1, although count says 3.
            const size_t slot = (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) ? 0 : 1;
            DEVMODEW mode = {};
            mode.dmSize = sizeof(mode);
            monitors.deviceName[slot] = device.DeviceName;
            // If the mode cannot be read, the size, depth and position keep their earlier values,
            // while the device name is already the new one.
            if (::EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) {
                monitors.size[slot] =
                    SIZE{static_cast<LONG>(mode.dmPelsWidth), static_cast<LONG>(mode.dmPelsHeight)};
                monitors.bitsPerPixel[slot] = static_cast<int>(mode.dmBitsPerPel);
                // Given in virtual desktop coordinates, so a monitor to the left of the primary
                // one has a negative x.
                monitors.position[slot] = POINT{mode.dmPosition.x, mode.dmPosition.y};
            }
        }
        device.cb = sizeof(device);
    }
    // The box around all monitors: two of 1920x1080 side by side give 3840x1080.
    monitors.virtualScreen =
        SIZE{::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::wstring IConfDlg::GetFileName(const std::wstring &path) {
    std::wstring p = path;
    // Both kinds of slash separate, so "C:/a\b.txt" gives "b.txt". A path that ends in a slash
    // gives an empty name.
    std::replace(p.begin(), p.end(), L'/', L'\\');
    const size_t slash = p.rfind(L'\\');
    return slash == std::wstring::npos ? p : p.substr(slash + 1);
}

std::wstring IConfDlg::GetFileExt(const std::wstring &path) {
    const std::wstring name = GetFileName(path);
    const size_t dot = name.rfind(L'.');
    // "a.tar.gz" gives "gz". A name with no dot, or with its only dot in front, comes back whole:
    // "readme" and ".ini" are returned as they are, so the result is not proof of an extension.
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(dot + 1);
}

std::wstring IConfDlg::StripExtension(const std::wstring &path) {
    const size_t dot = path.rfind(L'.');
    // The folder stays in the result and only the last extension goes: "C:\docs\a.tar.gz" gives
    // "C:\docs\a.tar".
    return dot == std::wstring::npos || dot == 0 ? path : path.substr(0, dot);
}
