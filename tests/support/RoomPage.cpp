// RoomPage.exe <program folder> <journal file> <script>: a web page for end-to-end tests of
// rooms. Its hidden page window talks to Velmora.exe as the web control does (copy-data
// commands, WM_USER+337 registration, the client's notices and records back), and it follows a
// step script: the steps one a line in a file ("@path") or separated by ";" on the command line,
// the fields of a step separated by "|":
//   login|<port>|<id>|<name>      start <program folder>\Velmora.exe with the login text naming
//                                 this window (the registry first says the setup was done and
//                                 no instance is logging out)
//   wait|event|<code>             wait for the next WM_USER+337 notice of the code (also notify
//   wait|notify|<code>            for WM_USER+335, record for a copy-data record), 20 s at most
//   wait|record|<code>[|<text>]   ... a record of the code whose text contains <text>
//   open|<type>|<code>|<title>|<password>   the page's open command (400)
//   join|<room index>             the page's join command (401)
//   joinroom|<code>               401 with the index of the conference of that code the page
//                                 heard of (241 or 303)
//   joincode|<code>               join by code (405)
//   close                         press the room control window's close button (1003) and OK
//                                 the question that follows
//   windows                       journal the client's top-level windows
//   visible|<title>               wait until a visible window of the client carries the title
//   rows|<n>                      wait until the participant list holds n rows ("rows <n>")
//   splash                        journal the visible intro pictures ("splash <count>")
//   rects|<title>                 journal the screen rectangles of the dialogs inside the
//                                 client's window with the title ("rects dv:l,t,r,b ...", d the
//                                 depth below it, v visible or h hidden)
//   box|<text>                    wait until a visible window of the client shows the text
//   chat|<text>                   wait until the room chat's output holds the text ("chat yes|no
//                                 <text>"); nochat|<text> journals at once whether it holds it
//   message|<text>                wait until a one-to-one message window holds the text
//   notices|<n>                   wait until n invitation notices are open ("notices <n>")
//   dialogs                       journal the client's visible dialog windows ("dialogs <n>")
//   savepath|<folder>             the folder the client saves received files to (before login)
//   touch|<file>  await|<file>    create a file / wait for one (to step with another page)
//   bar                           journal the room control window's controls ("bar <id>:<class>:
//                                 <e|d> ..."), its owner ("barowner <class> <title>") and the
//                                 frame's style and controls ("frame <borderless|framed> <id>:
//                                 <class> ...")
//   click|<id>                    post a left press and release to that control of the room
//                                 control window
//   logout                        unregister the page (1006) and wait for the client to end
//   option|<key>|<value>          the page's option command (417 "<key>\n<value>")
//   savepath|<folder>             the program's "SavePath" in the registry (before login)
//   play|<file>                   start Velmora.exe with the recording's path as its command line
//   player|<title>                wait until the player shows the title; journals
//                                 "player <title> <hh>:<mm>:<ss>" with the length it shows
//   key|left  key|right           post the arrow key to the player window (its own loop routes it)
//   sleep|<ms>                    let the time pass
//   title|<text>                  wait until the room control window's title (1033) holds the
//                                 text; journals "title <the whole title>"
//   menukeys|<id>|<keys>          press that menu button of the room control window and post
//                                 the keys (d down, u up, e enter, x escape) into its popup
//   command|<id>, post|<id>       post the command to the room control window
//   playerclick|<id>              press that button of the player window
//   filedialog|<path>, openfile|<path>
//                                 wait for the client's file dialog, give it the path and press
//                                 its OK; journals "filedialog <title>"
//   iconic|<0|1>                  wait until the player window is (1) or is not (0) minimised
//   enabled|<id>|<0|1>            wait until that control of the room control window is enabled
//                                 (1) or disabled (0)
//   grows|<file>                  wait until the file exists and then grows ("grows <a> <b>")
//   exists|<file>|<0|1>           wait until the file exists (1) or is gone (0); file names of
//                                 both may hold environment values such as %TEMP%
//   thumbkey|left  thumbkey|right click the player's position-bar thumb, then post the key to it
//   playerstate                   wait for a visible player; journals "playerstate player <visible|
//                                 hidden|none> frame <shown|zoomed|hidden|none> clock <hh:mm:ss>
//                                 thumb <x> bar <width>" (the room clock of the room control
//                                 window's title; the thumb's x on its bar and the bar's width)
//   logsize                       journals "logsize <bytes of the client's log files>"
//   regset|<name>|<value>         a text value under the program's key (before the client starts)
//   kill                          end the client this page started (a player stays open)
// The journal gets one line per thing seen, each with the milliseconds since the start:
// "event <code> <value>", "notify <code> <value>", "record <code> <text, \n as |>",
// "registry Logout_State <value>" (each change), "registry Room_Position <text>" (each write to
// the program's key), "window <class>
// <visible> <room control> <title>", "step <step>", "failed <why>", "exit <code>".
// A failed step is journalled and ends the script; the exit code is then 1.
#include "TestSupport.h"
#include "webcontrol/WebChannelCodes.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {
constexpr UINT kWebNotify = WM_USER + 335;
constexpr UINT kWebEvent = WM_USER + 337;
constexpr DWORD kStepTimeoutMs = 20000;
constexpr int kRoomCloseId = 1003;
constexpr int kChatOutputId = 1017;    // the room chat's output
constexpr int kChatInputId = 1019;     // the room chat's input line
constexpr int kMessageOutputId = 1017; // a one-to-one message window's conversation
constexpr int kMessageInputId = 1064;  // its input line, which tells it from the room chat's output
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr wchar_t kAppKey[] = L"Software\\BrenloSoft\\Velmora\\";

struct Heard {
    UINT kind; // kWebEvent, kWebNotify or WM_COPYDATA
    ULONG_PTR code;
    LPARAM value;
    std::wstring text;
};

HANDLE g_journal = INVALID_HANDLE_VALUE;
std::mutex g_journalLock;
ULONGLONG g_start = 0;
std::vector<Heard> g_heard;
HWND g_page = nullptr;
PROCESS_INFORMATION g_client = {};

void Journal(const std::wstring &line) {
    std::lock_guard<std::mutex> g(g_journalLock);
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%llu ", static_cast<unsigned long long>(::GetTickCount64() - g_start));
    const std::wstring full = stamp + line + L"\n";
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, full.c_str(), static_cast<int>(full.size()), nullptr,
                                            0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, full.c_str(), static_cast<int>(full.size()), utf8.data(), bytes,
                          nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(g_journal, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

std::vector<std::wstring> Split(const std::wstring &text, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
        if (end == std::wstring::npos)
            return parts;
        at = end + 1;
    }
}

LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPYDATA: {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        std::wstring text;
        if (data && data->lpData)
            text.assign(static_cast<const wchar_t *>(data->lpData), data->cbData / sizeof(wchar_t));
        g_heard.push_back({WM_COPYDATA, data ? data->dwData : 0, 0, text});
        std::wstring shown = text;
        for (wchar_t &c : shown)
            if (c == L'\n')
                c = L'|';
        Journal(L"record " + std::to_wstring(data ? data->dwData : 0) + L" " + shown);
        return TRUE;
    }
    case kWebNotify:
    case kWebEvent:
        g_heard.push_back({message, wParam, lParam, {}});
        Journal(std::wstring(message == kWebEvent ? L"event " : L"notify ") + std::to_wstring(wParam) + L" " +
                std::to_wstring(static_cast<long long>(lParam)));
        return 0;
    default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::wstring ReadRegistryText(const wchar_t *key, const wchar_t *name) {
    wchar_t value[512] = {};
    DWORD bytes = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS s = ::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &type, value, &bytes);
    if (s != ERROR_SUCCESS)
        return L"(none)";
    if (type == REG_DWORD) {
        DWORD number = 0;
        std::memcpy(&number, value, sizeof number);
        return std::to_wstring(number);
    }
    std::wstring text(value, bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

// Watches the two values the room's leave writes, journalling each change it sees. The
// notification is re-armed before each read, so a write after the read is never missed.
HANDLE g_stopWatching = nullptr;

DWORD WINAPI WatchRegistry(void *) {
    HKEY keys[2] = {};
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kCommonKey, 0, nullptr, 0, KEY_READ | KEY_NOTIFY, nullptr, &keys[0],
                      nullptr);
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, KEY_READ | KEY_NOTIFY, nullptr, &keys[1],
                      nullptr);
    HANDLE events[2] = {::CreateEventW(nullptr, FALSE, FALSE, nullptr),
                        ::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    const wchar_t *names[2] = {L"Logout_State", L"Room_Position"};
    const wchar_t *paths[2] = {kCommonKey, kAppKey};
    std::wstring last[2];
    for (int i = 0; i < 2; ++i) {
        ::RegNotifyChangeKeyValue(keys[i], FALSE, REG_NOTIFY_CHANGE_LAST_SET, events[i], TRUE);
        last[i] = ReadRegistryText(paths[i], names[i]);
        Journal(std::wstring(L"registry ") + names[i] + L" " + last[i]);
    }
    const HANDLE waits[3] = {events[0], events[1], g_stopWatching};
    for (;;) {
        const DWORD r = ::WaitForMultipleObjects(3, waits, FALSE, INFINITE);
        if (r != WAIT_OBJECT_0 && r != WAIT_OBJECT_0 + 1)
            break;
        const int i = static_cast<int>(r - WAIT_OBJECT_0);
        ::RegNotifyChangeKeyValue(keys[i], FALSE, REG_NOTIFY_CHANGE_LAST_SET, events[i], TRUE);
        const std::wstring now = ReadRegistryText(paths[i], names[i]);
        // The position is journalled at every write to its key.
        if (now != last[i] || i == 1) {
            last[i] = now;
            Journal(std::wstring(L"registry ") + names[i] + L" " + now);
        }
    }
    for (int i = 0; i < 2; ++i) {
        ::CloseHandle(events[i]);
        ::RegCloseKey(keys[i]);
    }
    return 0;
}

struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};

std::vector<HWND> ClientWindows() {
    WindowSearch search{g_client.dwProcessId, {}};
    if (!search.processId)
        return {};
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto *s = reinterpret_cast<WindowSearch *>(param);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            if (pid == s->processId)
                s->found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring TitleOf(HWND hwnd) {
    const int n = ::GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    ::GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

HWND MainWindow() {
    for (HWND w : ClientWindows()) {
        wchar_t cls[16] = {};
        ::GetClassNameW(w, cls, 16);
        if (std::wstring(cls) == L"#32770" && TitleOf(w) == L"Velmora")
            return w;
    }
    return nullptr;
}

HWND RoomControlWindow() {
    for (HWND w : ClientWindows())
        if (::GetDlgItem(w, kRoomCloseId))
            return w;
    return nullptr;
}

// A visible dialog of the client with OK and Cancel, other than those given.
HWND QuestionBox(const std::vector<HWND> &before) {
    for (HWND w : ClientWindows()) {
        bool old = false;
        for (HWND b : before)
            old = old || b == w;
        if (!old && ::IsWindowVisible(w) && ::GetDlgItem(w, IDOK) && ::GetDlgItem(w, IDCANCEL))
            return w;
    }
    return nullptr;
}

void JournalWindows() {
    for (HWND w : ClientWindows()) {
        wchar_t cls[64] = {};
        ::GetClassNameW(w, cls, 64);
        Journal(std::wstring(L"window ") + cls + L" " + (::IsWindowVisible(w) ? L"visible" : L"hidden") +
                L" " + (::GetDlgItem(w, kRoomCloseId) ? L"roomctrl" : L"-") + L" " + TitleOf(w));
    }
}

// The rows of the room's participant list, read from its list control (-1 without one).
long ParticipantRows() {
    constexpr int kUserListId = 1000;
    struct Search {
        long rows = -1;
    } search;
    for (HWND w : ClientWindows())
        ::EnumChildWindows(
            w,
            [](HWND child, LPARAM param) -> BOOL {
                wchar_t cls[32] = {};
                ::GetClassNameW(child, cls, 32);
                if (::GetDlgCtrlID(child) == kUserListId && std::wstring(cls) == L"SysListView32") {
                    reinterpret_cast<Search *>(param)->rows =
                        static_cast<long>(::SendMessageW(child, LVM_GETITEMCOUNT, 0, 0));
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
    return search.rows;
}

// The dialogs inside a window, each "<depth><v or h>:l,t,r,b" (depth 1 for its children, v
// visible, h hidden), in the order of the window lists.
void AddChildRects(HWND parent, int depth, std::wstring &out) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        ::GetClassNameW(child, cls, 16);
        RECT r{};
        if (std::wstring(cls) != L"#32770" || !::GetWindowRect(child, &r))
            continue;
        out += L" " + std::to_wstring(depth) + (::IsWindowVisible(child) ? L"v:" : L"h:") +
               std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right) +
               L"," + std::to_wstring(r.bottom);
        AddChildRects(child, depth + 1, out);
    }
}

std::wstring ChildRects(HWND parent) {
    std::wstring out;
    AddChildRects(parent, 1, out);
    return out;
}

// A visible window of the client one of whose children shows the text (spaces and line
// breaks aside: the box wraps its text).
bool ShowsText(const std::wstring &text) {
    auto bare = [](std::wstring t) {
        t.erase(std::remove_if(t.begin(), t.end(), [](wchar_t c) { return std::iswspace(c) != 0; }), t.end());
        return t;
    };
    const std::wstring wanted = bare(text);
    for (HWND w : ClientWindows()) {
        if (!::IsWindowVisible(w))
            continue;
        for (HWND child = ::GetWindow(w, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (bare(TitleOf(child)).find(wanted) != std::wstring::npos)
                return true;
    }
    return false;
}

// The text of a window of the client's process (WM_GETTEXT crosses the process boundary where
// GetWindowText gives only a caption).
std::wstring ControlText(HWND window) {
    DWORD_PTR n = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &n))
        return {};
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    DWORD_PTR got = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                          SMTO_ABORTIFHUNG, 2000, &got);
    text.resize(static_cast<size_t>(got));
    return text;
}

// Every control with that id inside the client's windows.
std::vector<HWND> ControlsWithId(int id) {
    struct Search {
        int id;
        std::vector<HWND> found;
    } search{id, {}};
    for (HWND w : ClientWindows())
        ::EnumChildWindows(
            w,
            [](HWND child, LPARAM param) -> BOOL {
                auto *s = reinterpret_cast<Search *>(param);
                if (::GetDlgCtrlID(child) == s->id)
                    s->found.push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The texts of every control with that id inside the client's windows.
std::vector<std::wstring> TextsOfControl(int id) {
    std::vector<std::wstring> texts;
    for (HWND control : ControlsWithId(id))
        texts.push_back(ControlText(control));
    return texts;
}

bool ControlHolds(int id, const std::wstring &text) {
    for (const std::wstring &t : TextsOfControl(id))
        if (t.find(text) != std::wstring::npos)
            return true;
    return false;
}

// Invitation notices: the client's top-level dialogs with the notice's join and refuse buttons.
long InvitationNotices() {
    long n = 0;
    for (HWND w : ClientWindows())
        n += ::GetDlgItem(w, 1523) && ::GetDlgItem(w, 1524);
    return n;
}

long VisibleDialogs() {
    long n = 0;
    for (HWND w : ClientWindows()) {
        wchar_t cls[16] = {};
        ::GetClassNameW(w, cls, 16);
        n += std::wstring(cls) == L"#32770" && ::IsWindowVisible(w);
    }
    return n;
}

// The intro picture is a visible tool-window dialog without a title.
long VisibleSplashes() {
    long n = 0;
    for (HWND w : ClientWindows()) {
        wchar_t cls[16] = {};
        ::GetClassNameW(w, cls, 16);
        n += std::wstring(cls) == L"#32770" && ::IsWindowVisible(w) && TitleOf(w).empty() &&
             (::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    }
    return n;
}

void Press(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

bool SendToClient(ULONG_PTR code, const std::wstring &text) {
    const HWND main = MainWindow();
    if (!main)
        return false;
    COPYDATASTRUCT data = {};
    data.dwData = code;
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t *>(text.data());
    ::SendMessageW(main, WM_COPYDATA, reinterpret_cast<WPARAM>(g_page), reinterpret_cast<LPARAM>(&data));
    return true;
}

size_t CountHeard(UINT kind, ULONG_PTR code, const std::wstring &contains) {
    size_t n = 0;
    for (const Heard &h : g_heard)
        n += h.kind == kind && h.code == code &&
             (contains.empty() || h.text.find(contains) != std::wstring::npos);
    return n;
}

// The room index of the conference of that code in the records heard (13 fields, the code 11th).
long RoomOfCode(const std::wstring &code) {
    for (const Heard &h : g_heard) {
        if (h.kind != WM_COPYDATA || (h.code != ToWeb_LobbyConf && h.code != ToWeb_ConfOpened))
            continue;
        const std::vector<std::wstring> fields = Split(h.text, L'\n');
        if (fields.size() > 10 && fields[10] == code)
            return std::wcstol(fields[0].c_str(), nullptr, 10);
    }
    return -1;
}

constexpr int kRoomTitleId = 1033;
constexpr int kThumbId = 1220; // the player's position bar's thumb

class Script {
public:
    Script(std::wstring folderArg) : folder(std::move(folderArg)) {}

    // Runs one step; false (journalled) when it failed.
    bool Run(const std::wstring &step) {
        const std::vector<std::wstring> f = Split(step, L'|');
        const std::wstring &verb = f[0];
        auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::wstring(); };
        Journal(L"step " + step);
        if (verb == L"login")
            return Login(field(1), field(2), field(3));
        if (verb == L"wait")
            return Wait(field(1), static_cast<ULONG_PTR>(std::wcstoul(field(2).c_str(), nullptr, 10)),
                        field(3));
        if (verb == L"open")
            return SendToClient(ToClient_ConfOpen,
                                field(1) + L"\n" + field(2) + L"\n" + field(3) + L"\n" + field(4)) ||
                   Fail(L"no client window");
        if (verb == L"join")
            return SendToClient(ToClient_ConfJoin, field(1)) || Fail(L"no client window");
        if (verb == L"joinroom") {
            long room = -1;
            testsupport::PumpUntil([&] { return (room = RoomOfCode(field(1))) >= 0; }, kStepTimeoutMs);
            if (room < 0)
                return Fail(L"no conference of code " + field(1) + L" heard of");
            return SendToClient(ToClient_ConfJoin, std::to_wstring(room)) || Fail(L"no client window");
        }
        if (verb == L"joincode")
            return SendToClient(ToClient_ConfJoinByCode, field(1)) || Fail(L"no client window");
        if (verb == L"close")
            return CloseRoom();
        if (verb == L"bar")
            return JournalBar();
        if (verb == L"click" || verb == L"rclick") {
            // rclick: the right button, then keys for the popup the release tracks.
            const HWND room = RoomControlWindow();
            const HWND control =
                room ? ::GetDlgItem(room, static_cast<int>(std::wcstol(field(1).c_str(), nullptr, 10)))
                     : nullptr;
            if (!control)
                return Fail(L"no control " + field(1) + L" on the room control window");
            const bool right = verb == L"rclick";
            ::PostMessageW(control, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON,
                           MAKELPARAM(3, 3));
            ::PostMessageW(control, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
            for (wchar_t k : right ? field(2) : std::wstring()) {
                const WPARAM key = k == L'd' ? VK_DOWN : k == L'e' ? VK_RETURN : VK_ESCAPE;
                ::PostMessageW(room, WM_KEYDOWN, key, 1);
                ::PostMessageW(room, WM_KEYUP, key, 0xC0000001);
            }
            return true;
        }
        if (verb == L"windows") {
            // With a title: once a window of the client carries it (the page may hear a notice
            // before the client has finished the step that sent it).
            const bool found =
                field(1).empty() || testsupport::PumpUntil(
                                        [&] {
                                            for (HWND w : ClientWindows())
                                                if (TitleOf(w).find(field(1)) != std::wstring::npos)
                                                    return true;
                                            return false;
                                        },
                                        kStepTimeoutMs);
            JournalWindows();
            return found || Fail(L"no window titled " + field(1));
        }
        if (verb == L"visible") {
            const bool shown = testsupport::PumpUntil(
                [&] {
                    for (HWND w : ClientWindows())
                        if (::IsWindowVisible(w) && TitleOf(w).find(field(1)) != std::wstring::npos)
                            return true;
                    return false;
                },
                kStepTimeoutMs);
            Journal(L"visible " + std::wstring(shown ? L"yes " : L"no ") + field(1));
            return shown || Fail(L"no visible window titled " + field(1));
        }
        if (verb == L"rows") {
            const long want = std::wcstol(field(1).c_str(), nullptr, 10);
            long rows = -1;
            const bool reached =
                testsupport::PumpUntil([&] { return (rows = ParticipantRows()) == want; }, kStepTimeoutMs);
            Journal(L"rows " + std::to_wstring(rows));
            return reached || Fail(L"the participant list holds " + std::to_wstring(rows) + L" rows");
        }
        if (verb == L"rects") {
            for (HWND w : ClientWindows())
                if (TitleOf(w) == field(1)) {
                    Journal(L"rects" + ChildRects(w));
                    return true;
                }
            return Fail(L"no window titled " + field(1));
        }
        if (verb == L"box") {
            const bool shown = testsupport::PumpUntil([&] { return ShowsText(field(1)); }, kStepTimeoutMs);
            Journal(L"box " + std::wstring(shown ? L"yes " : L"no ") + field(1));
            return shown || Fail(L"no window shows " + field(1));
        }
        if (verb == L"splash") {
            Journal(L"splash " + std::to_wstring(VisibleSplashes()));
            return true;
        }
        if (verb == L"chat" || verb == L"message") {
            const bool message = verb == L"message";
            const int id = message ? kMessageOutputId : kChatOutputId;
            const auto holds = [&] {
                for (HWND control : ControlsWithId(id))
                    if ((::GetDlgItem(::GetParent(control), kMessageInputId) != nullptr) == message &&
                        ControlText(control).find(field(1)) != std::wstring::npos)
                        return true;
                return false;
            };
            const bool held = testsupport::PumpUntil(holds, kStepTimeoutMs);
            Journal(verb + (held ? L" yes " : L" no ") + field(1));
            return held || Fail(L"no " + verb + L" window holds " + field(1));
        }
        if (verb == L"item") {
            // A control of that id anywhere in the client's windows holds the text.
            const int id = static_cast<int>(std::wcstol(field(1).c_str(), nullptr, 10));
            const bool held =
                testsupport::PumpUntil([&] { return ControlHolds(id, field(2)); }, kStepTimeoutMs);
            std::wstring texts;
            for (const std::wstring &t : TextsOfControl(id))
                texts += L" [" + t + L"]";
            Journal(L"item " + field(1) + (held ? L" yes" : L" no") + texts);
            return held || Fail(L"no control " + field(1) + L" holds " + field(2));
        }
        if (verb == L"type") {
            // Into the room chat's input line, then Enter, as a user types.
            for (HWND input : ControlsWithId(kChatInputId)) {
                wchar_t cls[32] = {};
                ::GetClassNameW(input, cls, 32);
                if (std::wstring(cls) != L"RichEdit20W")
                    continue;
                ::SendMessageW(input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(field(1).c_str()));
                ::PostMessageW(input, WM_KEYDOWN, VK_RETURN, 1);
                ::PostMessageW(input, WM_KEYUP, VK_RETURN, 0xC0000001);
                return true;
            }
            return Fail(L"no chat input line");
        }
        if (verb == L"press") {
            const std::vector<HWND> controls =
                ControlsWithId(static_cast<int>(std::wcstol(field(1).c_str(), nullptr, 10)));
            if (controls.empty())
                return Fail(L"no control " + field(1) + L" in the client's windows");
            ::PostMessageW(controls.front(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            ::PostMessageW(controls.front(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
            return true;
        }
        if (verb == L"nochat") {
            Journal(std::wstring(L"chat ") + (ControlHolds(kChatOutputId, field(1)) ? L"yes " : L"no ") +
                    field(1));
            return true;
        }
        if (verb == L"notices") {
            const long want = std::wcstol(field(1).c_str(), nullptr, 10);
            long n = 0;
            const bool reached =
                testsupport::PumpUntil([&] { return (n = InvitationNotices()) == want; }, kStepTimeoutMs);
            Journal(L"notices " + std::to_wstring(n));
            return reached || Fail(L"the invitation notices are " + std::to_wstring(n));
        }
        if (verb == L"dialogs") {
            Journal(L"dialogs " + std::to_wstring(VisibleDialogs()));
            return true;
        }
        if (verb == L"savepath") {
            HKEY key = nullptr;
            if (::RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr) != ERROR_SUCCESS)
                return Fail(L"cannot write the save folder");
            const std::wstring &path = f.size() > 1 ? f[1] : std::wstring();
            ::RegSetValueExW(key, L"SavePath", 0, REG_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
                             static_cast<DWORD>(path.size() * sizeof(wchar_t)));
            ::RegCloseKey(key);
            return true;
        }
        if (verb == L"touch") {
            const HANDLE h =
                ::CreateFileW(field(1).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE)
                return Fail(L"cannot create " + field(1));
            ::CloseHandle(h);
            return true;
        }
        if (verb == L"await")
            return testsupport::PumpUntil(
                       [&] { return ::GetFileAttributesW(field(1).c_str()) != INVALID_FILE_ATTRIBUTES; },
                       kStepTimeoutMs) ||
                   Fail(L"no file " + field(1));
        if (verb == L"logout")
            return Logout();
        if (verb == L"option") {
            // The value is the rest of the step, "|" included.
            std::wstring value = field(2);
            for (size_t i = 3; i < f.size(); ++i)
                value += L"|" + f[i];
            return SendToClient(ToClient_ConfSetting, field(1) + L"\n" + value) || Fail(L"no client window");
        }
        if (verb == L"savepath")
            return SetSavePath(field(1));
        if (verb == L"play")
            return Start(L"\"" + folder + L"\\Velmora.exe\" " + field(1));
        if (verb == L"player")
            return WaitForPlayer(field(1));
        if (verb == L"key") {
            const HWND player = PlayerWindow();
            if (!player)
                return Fail(L"no player window");
            const WPARAM key = field(1) == L"left" ? VK_LEFT : VK_RIGHT;
            ::PostMessageW(player, WM_KEYDOWN, key, 1);
            ::PostMessageW(player, WM_KEYUP, key, 0xC0000001);
            return true;
        }
        if (verb == L"thumbkey") {
            // The position bar's thumb is clicked (it takes the focus), then the arrow key goes
            // to it: the keys must still step the playback.
            const HWND player = PlayerWindow();
            const HWND thumb = player ? FindChild(player, kThumbId) : nullptr;
            if (!thumb)
                return Fail(L"no thumb on the player's position bar");
            ::PostMessageW(thumb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            ::PostMessageW(thumb, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
            const WPARAM key = field(1) == L"left" ? VK_LEFT : VK_RIGHT;
            ::PostMessageW(thumb, WM_KEYDOWN, key, 1);
            ::PostMessageW(thumb, WM_KEYUP, key, 0xC0000001);
            return true;
        }
        if (verb == L"playerstate")
            return JournalPlayerState();
        if (verb == L"logsize") {
            Journal(L"logsize " + std::to_wstring(LogBytes()));
            return true;
        }
        if (verb == L"regset")
            return SetProgramValue(field(1), field(2));
        if (verb == L"kill") {
            if (!g_client.hProcess)
                return Fail(L"no client");
            ::TerminateProcess(g_client.hProcess, 0);
            ::WaitForSingleObject(g_client.hProcess, kStepTimeoutMs);
            return true;
        }
        if (verb == L"sleep") {
            testsupport::PumpUntil([] { return false; }, std::wcstoul(field(1).c_str(), nullptr, 10));
            return true;
        }
        if (verb == L"title") {
            std::wstring shown;
            const bool held = testsupport::PumpUntil(
                [&] {
                    const HWND room = RoomControlWindow();
                    shown = room ? ControlText(::GetDlgItem(room, kRoomTitleId)) : std::wstring();
                    return shown.find(field(1)) != std::wstring::npos;
                },
                kStepTimeoutMs);
            Journal(L"title " + shown);
            return held || Fail(L"the room title shows " + shown);
        }
        if (verb == L"menukeys") {
            const HWND room = RoomControlWindow();
            const HWND button =
                room ? ::GetDlgItem(room, static_cast<int>(std::wcstol(field(1).c_str(), nullptr, 10)))
                     : nullptr;
            if (!button)
                return Fail(L"no menu button " + field(1));
            ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
            ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
            // The popup's own loop takes the keys from the thread's queue in order.
            for (wchar_t k : field(2)) {
                const WPARAM key = k == L'd'   ? VK_DOWN
                                   : k == L'u' ? VK_UP
                                   : k == L'e' ? VK_RETURN
                                               : VK_ESCAPE;
                ::PostMessageW(room, WM_KEYDOWN, key, 1);
                ::PostMessageW(room, WM_KEYUP, key, 0xC0000001);
            }
            return true;
        }
        if (verb == L"dblclick") {
            // A double click on the bar itself at a client point.
            const HWND room = RoomControlWindow();
            if (!room)
                return Fail(L"no room control window");
            const LPARAM at = MAKELPARAM(std::wcstol(field(1).c_str(), nullptr, 10),
                                         std::wcstol(field(2).c_str(), nullptr, 10));
            ::PostMessageW(room, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            ::PostMessageW(room, WM_LBUTTONUP, 0, at);
            return true;
        }
        if (verb == L"zoomed") {
            // The room frame (the bar's owner) is maximised (1) or not (0).
            const bool want = field(1) == L"1";
            const bool reached = testsupport::PumpUntil(
                [&] {
                    const HWND room = RoomControlWindow();
                    const HWND frame = room ? ::GetWindow(room, GW_OWNER) : nullptr;
                    return frame && (::IsZoomed(frame) != FALSE) == want;
                },
                kStepTimeoutMs);
            Journal(L"zoomed " + field(1) + (reached ? L" yes" : L" no"));
            return reached || Fail(L"the room frame's maximised state is not " + field(1));
        }
        if (verb == L"command" || verb == L"post" || verb == L"playerclick") {
            const HWND target = verb == L"playerclick" ? PlayerWindow() : RoomControlWindow();
            if (!target)
                return Fail(L"no window for " + verb);
            const int id = static_cast<int>(std::wcstol(field(1).c_str(), nullptr, 10));
            if (verb != L"playerclick")
                ::PostMessageW(target, WM_COMMAND, MAKEWPARAM(id, 0), 0);
            else
                Press(target, id);
            return true;
        }
        if (verb == L"filedialog" || verb == L"openfile")
            return FillFileDialog(field(1));
        if (verb == L"iconic") {
            const bool want = field(1) == L"1";
            const bool reached = testsupport::PumpUntil(
                [&] {
                    const HWND player = PlayerWindow();
                    return player && (::IsIconic(player) != FALSE) == want;
                },
                kStepTimeoutMs);
            Journal(L"iconic " + field(1) + (reached ? L" yes" : L" no"));
            return reached || Fail(L"the player's minimised state is not " + field(1));
        }
        if (verb == L"enabled") {
            const int id = static_cast<int>(std::wcstol(field(1).c_str(), nullptr, 10));
            const bool want = field(2) == L"1";
            const bool reached = testsupport::PumpUntil(
                [&] {
                    const HWND room = RoomControlWindow();
                    const HWND control = room ? ::GetDlgItem(room, id) : nullptr;
                    return control && (::IsWindowEnabled(control) != FALSE) == want;
                },
                kStepTimeoutMs);
            Journal(L"enabled " + field(1) + L" " + field(2) + (reached ? L" yes" : L" no"));
            return reached || Fail(L"control " + field(1) + L" is not in the enabled state " + field(2));
        }
        if (verb == L"grows") {
            const std::wstring file = Expanded(field(1));
            auto size = [&] {
                WIN32_FILE_ATTRIBUTE_DATA data{};
                return ::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)
                           ? (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32 | data.nFileSizeLow)
                           : 0ull;
            };
            ULONGLONG first = 0, later = 0;
            const bool grew =
                testsupport::PumpUntil([&] { return (first = size()) > 0; }, kStepTimeoutMs) &&
                testsupport::PumpUntil([&] { return (later = size()) > first; }, kStepTimeoutMs);
            Journal(L"grows " + std::to_wstring(first) + L" " + std::to_wstring(later));
            return grew || Fail(L"the file does not grow: " + file);
        }
        if (verb == L"exists") {
            const bool want = field(2) == L"1";
            const std::wstring file = Expanded(field(1));
            const bool reached = testsupport::PumpUntil(
                [&] { return (::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) == want; },
                kStepTimeoutMs);
            Journal(L"exists " + field(2) + (reached ? L" yes " : L" no ") + file);
            return reached || Fail(L"the file's presence is not " + field(2) + L": " + file);
        }
        return Fail(L"unknown step");
    }

private:
    static bool Fail(const std::wstring &why) {
        Journal(L"failed " + why);
        return false;
    }

    bool Login(const std::wstring &port, const std::wstring &id, const std::wstring &name) {
        // Not a first start (that opens the setup wizard), and no instance is logging out.
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kCommonKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr) == ERROR_SUCCESS) {
            const DWORD one = 1, zero = 0;
            ::RegSetValueExW(key, L"AV_Setting", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one),
                             sizeof one);
            ::RegSetValueExW(key, L"Logout_State", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&zero),
                             sizeof zero);
            ::RegCloseKey(key);
        }
        std::wstring line =
            L"\"" + folder + L"\\Velmora.exe\" 127.0.0.1," + port + L"," + id + L"," + name + L",secret," +
            std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(g_page))) +
            L",7,0,Dialex_Eng.dll";
        return Start(line);
    }

    bool Start(const std::wstring &line) {
        if (g_client.hProcess) {
            ::CloseHandle(g_client.hProcess);
            g_client = {};
        }
        std::vector<wchar_t> buffer(line.begin(), line.end());
        buffer.push_back(L'\0');
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        if (!testsupport::StartProcess(buffer.data(), 0, nullptr, folder.c_str(), &startup, &g_client))
            return Fail(L"the client could not be started (error " + std::to_wstring(::GetLastError()) +
                        L")");
        ::CloseHandle(g_client.hThread);
        g_client.hThread = nullptr;
        return testsupport::PumpUntil([] { return MainWindow() != nullptr; }, kStepTimeoutMs) ||
               Fail(L"no client window");
    }

    // A file name with environment values (%TEMP%) filled in.
    static std::wstring Expanded(const std::wstring &text) {
        const DWORD n = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
        std::wstring out(n, L'\0');
        if (n == 0 || ::ExpandEnvironmentStringsW(text.c_str(), out.data(), n) == 0)
            return text;
        out.resize(n - 1);
        return out;
    }

    // The client's common file dialog: the file name box (1148, or 1152 in the old style).
    static bool FillFileDialog(const std::wstring &path) {
        HWND dialog = nullptr;
        const bool found = testsupport::PumpUntil(
            [&] {
                for (HWND w : ClientWindows())
                    if (::IsWindowVisible(w) && (::GetDlgItem(w, 1148) || ::GetDlgItem(w, 1152))) {
                        dialog = w;
                        return true;
                    }
                return false;
            },
            kStepTimeoutMs);
        if (!found)
            return Fail(L"no file dialog");
        Journal(L"filedialog " + TitleOf(dialog));
        const HWND name =
            ::GetDlgItem(dialog, 1148) ? ::GetDlgItem(dialog, 1148) : ::GetDlgItem(dialog, 1152);
        ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        Press(dialog, IDOK);
        return testsupport::PumpUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); },
                                      kStepTimeoutMs) ||
               Fail(L"the file dialog stays open");
    }

    static bool SetSavePath(const std::wstring &path) { return SetProgramValue(L"SavePath", path); }
    static bool SetProgramValue(const std::wstring &name, const std::wstring &value) {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr) != ERROR_SUCCESS)
            return Fail(L"no program key");
        ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
        return true;
    }

    static HWND FindChild(HWND parent, int id) {
        struct Search {
            int id;
            HWND found;
        } search{id, nullptr};
        ::EnumChildWindows(
            parent,
            [](HWND child, LPARAM param) -> BOOL {
                auto *s = reinterpret_cast<Search *>(param);
                if (::GetDlgCtrlID(child) != s->id)
                    return TRUE;
                s->found = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // The bytes of the client's log files ("<program folder>\Log").
    ULONGLONG LogBytes() const {
        ULONGLONG total = 0;
        WIN32_FIND_DATAW found;
        HANDLE find = ::FindFirstFileW((folder + L"\\Log\\*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return 0;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                total += static_cast<ULONGLONG>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
        return total;
    }

    // Waits (the step's time at most) for a visible player, then journals "playerstate player
    // <visible|hidden|none> frame <shown|zoomed|hidden|none> clock <room clock> thumb <x|-> bar
    // <width|->": the room clock as the room control window's title shows it, the thumb's x on
    // its position bar and the bar's width.
    static bool JournalPlayerState() {
        testsupport::PumpUntil(
            [] {
                const HWND player = PlayerWindow();
                return player && ::IsWindowVisible(player);
            },
            kStepTimeoutMs);
        const HWND player = PlayerWindow();
        const HWND room = RoomControlWindow();
        const HWND frame = room ? ::GetWindow(room, GW_OWNER) : nullptr;
        std::wstring clock = L"-";
        if (room) {
            const std::wstring title = ControlText(::GetDlgItem(room, kRoomTitleId));
            const size_t open = title.rfind(L'('), close = title.rfind(L')');
            if (open != std::wstring::npos && close != std::wstring::npos && close > open)
                clock = title.substr(open + 1, close - open - 1);
        }
        std::wstring thumbX = L"-", barWidth = L"-";
        if (const HWND thumb = player ? FindChild(player, kThumbId) : nullptr) {
            RECT r{};
            ::GetWindowRect(thumb, &r);
            ::MapWindowPoints(nullptr, ::GetParent(thumb), reinterpret_cast<POINT *>(&r), 2);
            thumbX = std::to_wstring(r.left);
            RECT bar{};
            ::GetWindowRect(::GetParent(thumb), &bar);
            barWidth = std::to_wstring(bar.right - bar.left);
        }
        const wchar_t *frameState = !frame                     ? L"none"
                                    : ::IsZoomed(frame)        ? L"zoomed"
                                    : ::IsWindowVisible(frame) ? L"shown"
                                                               : L"hidden";
        Journal(std::wstring(L"playerstate player ") +
                (!player                     ? L"none"
                 : ::IsWindowVisible(player) ? L"visible"
                                             : L"hidden") +
                L" frame " + frameState + L" clock " + clock + L" thumb " + thumbX + L" bar " + barWidth);
        return true;
    }

    // The player: the client's dialog with the title label.
    static HWND PlayerWindow() {
        constexpr int kTitleId = 1214;
        HWND found = nullptr;
        for (HWND w : ClientWindows()) {
            ::EnumChildWindows(
                w,
                [](HWND child, LPARAM param) -> BOOL {
                    if (::GetDlgCtrlID(child) != kTitleId)
                        return TRUE;
                    *reinterpret_cast<HWND *>(param) = ::GetParent(child);
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&found));
            if (found)
                return found;
        }
        return nullptr;
    }

    static bool WaitForPlayer(const std::wstring &title) {
        HWND player = nullptr;
        const bool shown = testsupport::PumpUntil(
            [&] {
                return (player = PlayerWindow()) != nullptr && TitleOf(::GetDlgItem(player, 1214)) == title;
            },
            kStepTimeoutMs);
        std::wstring length;
        for (int id : {1205, 1207, 1206})
            length += (length.empty() ? L"" : L":") + (player ? TitleOf(::GetDlgItem(player, id)) : L"-");
        Journal(L"player " + (player ? TitleOf(::GetDlgItem(player, 1214)) : L"-") + L" " + length);
        return shown || Fail(L"the player shows no " + title);
    }

    bool Wait(const std::wstring &kindName, ULONG_PTR code, const std::wstring &contains) {
        const UINT kind = kindName == L"event" ? kWebEvent : kindName == L"notify" ? kWebNotify : WM_COPYDATA;
        // Each wait takes the next one: as many as were waited for before, plus one.
        size_t &taken = waited[std::to_wstring(kind) + L"/" + std::to_wstring(code) + L"/" + contains];
        const size_t want = taken + 1;
        if (!testsupport::PumpUntil([&] { return CountHeard(kind, code, contains) >= want; }, kStepTimeoutMs))
            return Fail(L"nothing heard");
        taken = want;
        return true;
    }

    // The children of a window, one "<id>:<class>[:<e|d>]" each.
    static std::wstring ChildList(HWND parent, bool withState) {
        struct Walk {
            HWND parent;
            bool withState;
            std::wstring text;
        } walk{parent, withState, {}};
        ::EnumChildWindows(
            parent,
            [](HWND child, LPARAM data) -> BOOL {
                auto *w = reinterpret_cast<Walk *>(data);
                if (::GetParent(child) != w->parent)
                    return TRUE;
                wchar_t cls[64] = {};
                ::GetClassNameW(child, cls, 64);
                w->text += L" " + std::to_wstring(::GetDlgCtrlID(child)) + L":" + cls;
                if (w->withState)
                    w->text += ::IsWindowEnabled(child) ? L":e" : L":d";
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&walk));
        return walk.text;
    }

    bool JournalBar() {
        HWND room = nullptr;
        testsupport::PumpUntil([&] { return (room = RoomControlWindow()) != nullptr; }, kStepTimeoutMs);
        if (!room)
            return Fail(L"no room control window");
        Journal(L"bar" + ChildList(room, true));
        const HWND frame = ::GetWindow(room, GW_OWNER);
        if (!frame)
            return Fail(L"the room control window has no owner");
        wchar_t cls[64] = {};
        ::GetClassNameW(frame, cls, 64);
        Journal(std::wstring(L"barowner ") + cls + L" " + TitleOf(frame));
        const LONG_PTR style = ::GetWindowLongPtrW(frame, GWL_STYLE);
        Journal(std::wstring(L"frame ") +
                ((style & (WS_CAPTION | WS_THICKFRAME)) ? L"framed" : L"borderless") +
                ChildList(frame, false));
        return true;
    }

    bool CloseRoom() {
        const HWND room = RoomControlWindow();
        if (!room)
            return Fail(L"no room control window");
        const std::vector<HWND> before = ClientWindows();
        Press(room, kRoomCloseId);
        HWND box = nullptr;
        if (!testsupport::PumpUntil([&] { return (box = QuestionBox(before)) != nullptr; }, kStepTimeoutMs))
            return Fail(L"no question after the close button");
        Journal(L"question " + TitleOf(box));
        Press(box, IDOK);
        return true;
    }

    bool Logout() {
        const HWND main = MainWindow();
        if (main)
            ::PostMessageW(main, kWebEvent, ToClient_Unregister, reinterpret_cast<LPARAM>(g_page));
        if (!g_client.hProcess)
            return Fail(L"no client");
        const bool ended = testsupport::PumpUntil(
            [] { return ::WaitForSingleObject(g_client.hProcess, 0) == WAIT_OBJECT_0; }, kStepTimeoutMs);
        if (!ended)
            return Fail(L"the client did not end");
        DWORD code = 0;
        ::GetExitCodeProcess(g_client.hProcess, &code);
        Journal(L"exit " + std::to_wstring(code));
        return true;
    }

    std::wstring folder;
    std::map<std::wstring, size_t> waited;
};

std::wstring ReadScriptFile(const std::wstring &path) {
    const std::string bytes = testsupport::ReadFileBytes(path);
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}
} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: RoomPage <program folder> <journal file> <script | @script file>\n");
        return 2;
    }
    g_start = ::GetTickCount64();
    g_journal = ::CreateFileW(argv[2], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (g_journal == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "RoomPage: cannot write the journal\n");
        return 2;
    }
    const std::wstring scriptArg = argv[3];
    const std::wstring script =
        scriptArg.size() > 1 && scriptArg[0] == L'@' ? ReadScriptFile(scriptArg.substr(1)) : scriptArg;

    WNDCLASSW wc = {};
    wc.lpfnWndProc = &PageProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelmoraRoomPage";
    ::RegisterClassW(&wc);
    g_page = ::CreateWindowExW(0, wc.lpszClassName, L"room page", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
    if (!g_page)
        return 2;
    // The registry tells no one of a value written again unchanged, so the leave's write of
    // the room's place is seen only when no place is stored before.
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kAppKey, L"Room_Position");
    g_stopWatching = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE watcher = ::CreateThread(nullptr, 0, &WatchRegistry, nullptr, 0, nullptr);

    Script runner(argv[1]);
    int result = 0;
    std::wstring steps = script;
    for (wchar_t &c : steps)
        if (c == L';' || c == L'\r')
            c = L'\n';
    for (const std::wstring &step : Split(steps, L'\n')) {
        if (step.empty())
            continue;
        if (!runner.Run(step)) {
            result = 1;
            break;
        }
    }
    // What arrives while the last step settles still goes into the journal.
    testsupport::PumpUntil([] { return false; }, 200);
    if (g_client.hProcess && ::WaitForSingleObject(g_client.hProcess, 0) != WAIT_OBJECT_0) {
        Journal(L"failed the client still runs: ended");
        ::TerminateProcess(g_client.hProcess, 1);
        result = 1;
    }
    ::SetEvent(g_stopWatching);
    if (watcher) {
        ::WaitForSingleObject(watcher, INFINITE);
        ::CloseHandle(watcher);
    }
    ::CloseHandle(g_stopWatching);
    if (g_client.hProcess)
        ::CloseHandle(g_client.hProcess);
    Journal(result == 0 ? L"done" : L"stopped");
    ::CloseHandle(g_journal);
    return result;
}
