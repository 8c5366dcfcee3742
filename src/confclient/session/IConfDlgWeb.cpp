// Replies to the web page: registration of the page's control windows, the two send primitives
// with their suppression rules, the status notice and the conference record text.
#include "IConfDlg.h"
#include "PageWindowRules.h"

#include "classlib/Format.h"
#include "classlib/Unique.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/ProcessIdentity.h"
#include "shell/WindowMessages.h"

#include <algorithm>
#include <atomic>
#include <ctime>

namespace {
// Process-wide switch read by IsPageWindowCandidate: while it is false, a window of the client's
// own process cannot be registered as a page.
std::atomic<bool> ownProcessPageWindows{false};

// The integrity level of a process (its mandatory label's last sub-authority); 0 when unknown.
DWORD IntegrityOf(HANDLE process) {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &raw))
        return 0;
    const classlib::UniqueHandle token(raw);
    // The first query passes no buffer and is expected to fail; it only reports the size needed. A
    // size below the fixed label structure means that nothing usable came back.
    DWORD size = 0;
    ::GetTokenInformation(token.Get(), TokenIntegrityLevel, nullptr, 0, &size);
    if (size < sizeof(TOKEN_MANDATORY_LABEL))
        return 0;
    std::vector<BYTE> buffer(size);
    if (!::GetTokenInformation(token.Get(), TokenIntegrityLevel, buffer.data(), size, &size))
        return 0;
    // The SID lies inside buffer, so buffer has to live until the sub-authority has been read.
    const PSID sid = reinterpret_cast<const TOKEN_MANDATORY_LABEL *>(buffer.data())->Label.Sid;
    if (!sid || !::IsValidSid(sid) || *::GetSidSubAuthorityCount(sid) == 0)
        return 0;
    // Sub-authorities count from zero. The medium level S-1-16-8192 has one, so index 0 is read
    // and gives 8192; a count of zero was turned away above because the subtraction would wrap.
    return *::GetSidSubAuthority(sid, *::GetSidSubAuthorityCount(sid) - 1u);
}

// A process that cannot be opened yields 0, which UpdateMessageFilter takes as unknown and not as
// a low level.
DWORD IntegrityOfProcess(DWORD processId) {
    const classlib::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    return process ? IntegrityOf(process.Get()) : 0;
}
} // namespace

void AllowOwnProcessPageWindows(bool allow) {
    ownProcessPageWindows = allow;
}

bool IConfDlg::IsPageWindowCandidate(HWND window) {
    const DWORD process = WindowProcessId(window);
    return window && ::IsWindow(window) && process != 0 &&
           (process != ::GetCurrentProcessId() || ownProcessPageWindows);
}

// Being in the list is not enough: a page may have destroyed its window since it registered, and
// dead handles are pruned only when another window is admitted. The candidate test is therefore
// repeated on each query.
bool IConfDlg::IsRegisteredWebWindow(HWND window) const {
    return IsPageWindowCandidate(window) &&
           std::find(webWindows.begin(), webWindows.end(), window) != webWindows.end();
}

void IConfDlg::PruneWebWindows() {
    webWindows.erase(std::remove_if(webWindows.begin(), webWindows.end(),
                                    [](HWND w) { return !w || !::IsWindow(w); }),
                     webWindows.end());
}

// False means "not added" and covers a window that is already listed, so a repeated registration
// neither duplicates the entry nor announces the main window again.
bool IConfDlg::AdmitWebWindow(HWND window) {
    if (!IsPageWindowCandidate(window)) {
        AddLog(LOG_ERROR, L"[WebWindows] %p is no live window of another program: not registered",
               static_cast<void *>(window));
        return false;
    }
    if (std::find(webWindows.begin(), webWindows.end(), window) != webWindows.end())
        return false;
    // Dead handles go before the count is taken, otherwise closed pages would use up the places
    // under kMaxWebWindows.
    PruneWebWindows();
    if (webWindows.size() >= kMaxWebWindows) {
        AddLog(LOG_ERROR, L"[WebWindows] %zu page windows are registered: %p refused", webWindows.size(),
               static_cast<void *>(window));
        return false;
    }
    webWindows.push_back(window);
    UpdateMessageFilter();
    return true;
}

void IConfDlg::UpdateMessageFilter() {
    // A page of lower integrity than the client (a browser's sandbox) reaches the client only when
    // it started it; while such a page is registered its messages are let through, to the main
    // window only, and never otherwise.
    const HWND main = MainWindow();
    // Without a main window there is nothing to set the filter on; messageFilterOpen stays as it
    // was, so a later call still sees the difference.
    if (!main)
        return;
    using FilterEx = BOOL(WINAPI *)(HWND, UINT, DWORD, void *);
    // The function is looked up at run time, so the client also starts where user32 does not
    // export it; the filter is then left alone.
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    const auto filter = user32 ? reinterpret_cast<FilterEx>(reinterpret_cast<void *>(
                                     ::GetProcAddress(user32, "ChangeWindowMessageFilterEx")))
                               : nullptr;
    if (!filter)
        return;
    const DWORD own = IntegrityOf(::GetCurrentProcess());
    bool lowerPage = false;
    for (HWND window : webWindows) {
        const DWORD level = IntegrityOfProcess(WindowProcessId(window));
        // One lower page is enough. With the client at 8192, a page at 4096 opens the filter and
        // one at 8192 does not; a level of 0 on either side is unknown and never counts as lower.
        lowerPage = lowerPage || (level != 0 && own != 0 && level < own);
    }
    // The filter is touched only when the answer changes, so this may be called after every change
    // of the list.
    if (lowerPage == messageFilterOpen)
        return;
    constexpr DWORD kAllow = 1, kReset = 0; // MSGFLT_ALLOW, MSGFLT_RESET
    for (UINT message : {static_cast<UINT>(WM_COPYDATA), WM_WEB_EVENT})
        if (!filter(main, message, lowerPage ? kAllow : kReset, nullptr))
            AddLog(LOG_ERROR, L"[WebWindows] the filter of message 0x%X stays (%lu)", message, ::GetLastError());
    messageFilterOpen = lowerPage;
}

BOOL IConfDlg::RegisterWebWindow(HWND window) {
    if (!AdmitWebWindow(window))
        return FALSE;
    // Only the new window is told the main window's handle. This code passes the suppression in
    // PostToWebWindows, so it arrives even before a session has started.
    PostToWebWindows(WM_WEB_NOTIFY, ToWeb_ClientWindow, reinterpret_cast<LPARAM>(MainWindow()), window);
    return TRUE;
}

// The handle is matched by value without a liveness test, so a window that is already destroyed
// can still be taken off. The check for remaining live pages runs even if the handle was not
// listed.
void IConfDlg::UnregisterWebWindow(HWND window) {
    const auto it = std::find(webWindows.begin(), webWindows.end(), window);
    if (window && it != webWindows.end())
        webWindows.erase(it);
    UpdateMessageFilter();
    const bool anyLive =
        std::any_of(webWindows.begin(), webWindows.end(), [](HWND w) { return w && ::IsWindow(w); });
    if (!anyLive)
        OnWebWindowsGone();
}

void IConfDlg::PostToWebWindows(UINT message, WPARAM code, LPARAM value, HWND target) {
    // Before the first connection attempt and while the last one has failed the page hears
    // nothing but the main window's handle.
    if (code != ToWeb_ClientWindow && (!sessionStarted || loginFailed))
        return;
    // A given target gets the message alone and is not looked up in the list; null means all
    // registered windows.
    if (target) {
        ::PostMessageW(target, message, code, value);
        return;
    }
    for (HWND window : std::vector<HWND>(webWindows))
        if (window)
            ::PostMessageW(window, message, code, value);
}

// Unlike PostToWebWindows, this has no suppression of its own: the text goes out whatever the
// session's state.
void IConfDlg::SendCopyDataToWeb(WORD code, const std::wstring &text, HWND target) {
    COPYDATASTRUCT data = {};
    data.dwData = code;
    // The size is in bytes and leaves out the terminator: "ab" travels as 4 bytes, so the receiver
    // must take the length from cbData.
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t *>(text.c_str());
    auto send = [&](HWND window) {
        DWORD_PTR result = 0;
        // A hung page window must not hang the client: the send gives up after a bound.
        if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                   SMTO_NORMAL | SMTO_ABORTIFHUNG, webSendTimeoutMs, &result)) {
            // The error is read before IsWindow can overwrite it. A window that vanished meanwhile
            // is no delivery failure and is not logged.
            const DWORD error = ::GetLastError();
            if (::IsWindow(window))
                AddLog(LOG_ERROR, L"[SendCopyDataToWeb] code %u to window %p not delivered (error %lu)", code,
                       static_cast<void *>(window), error);
        }
    };
    if (target) {
        send(target);
        return;
    }
    // The loop runs over a copy because the client can handle incoming sent messages while it
    // waits, and one of them may change webWindows.
    for (HWND window : std::vector<HWND>(webWindows))
        if (window)
            send(window);
}

void IConfDlg::OnWebWindowsGone() {
    // The list is emptied first, so that UpdateMessageFilter finds no page of lower integrity and
    // resets the filter.
    webWindows.clear();
    UpdateMessageFilter();
    const HWND main = MainWindow();
    // Outside a room and the audio/video settings the disconnect is posted at once; otherwise it
    // is left to TimerProc, a second later.
    if (!inRoom && !avSettingMode) {
        ::PostMessageW(main, WM_CLIENT_DISCONNECT, 1, 0);
        return;
    }
    if (main)
        ::SetTimer(main, TIMER_WEB_CLOSED, 1000, &IConfDlg::TimerProc);
}

uint32_t IConfDlg::StatusValue() const {
    if (!conn)
        return 0;
    // One byte for each state, lowest first: connected and logged in, outside a room, with
    // avSettingMode 1, gives 0x01000101.
    return (IsConnected() & 0xFFu) | (loggedIn & 0xFFu) << 8 | (inRoom & 0xFFu) << 16 |
           (avSettingMode & 0xFFu) << 24;
}

void IConfDlg::SendStatusToWeb(HWND target) {
    auto tell = [this](HWND window) {
        // The status is posted and obeys the suppression rules, while the options are sent and
        // waited for; the page may therefore handle the options before the status.
        PostToWebWindows(WM_WEB_NOTIFY, ToWeb_Status, static_cast<LPARAM>(StatusValue()), window);
        SendWebSystemOptions(window);
    };
    if (target) {
        tell(target);
        return;
    }
    for (HWND window : std::vector<HWND>(webWindows))
        if (window)
            tell(window);
}

void IConfDlg::SendWebSystemOptions(HWND target) {
    // Remote control needs both the conference's bit 16 and the user's bit 8. The message bit
    // below works the other way round: bit 21 set means not allowed.
    const bool remoteControl = (confOption.U32(32) & (1u << 16)) && (localUser.userLevel & (1u << 8));
    const bool messagesAllowed = (confOption.U32(20) & (1u << 21)) == 0;
    SendCopyDataToWeb(ToWeb_SystemOptions,
                      classlib::Format(L"%d\n%d\n%d", remoteControl ? 1 : 0, messagesAllowed ? 1 : 0, 1),
                      target);
}

namespace {
std::wstring StartTimeText(uint32_t seconds) {
    const time_t when = static_cast<time_t>(seconds);
    // The user-interface thread is the only caller, so the runtime's shared result serves.
    const struct tm *local = std::localtime(&when);
    if (!local)
        return {};
    wchar_t text[32] = {};
    if (std::wcsftime(text, 32, L"%y/%m/%d %H:%M", local) == 0)
        return {};
    return text;
}
} // namespace

// Builds thirteen fields, one to a line, which the page can tell apart only by position. An empty
// text still keeps its line, so the order here must not change alone.
std::wstring IConfDlg::FormatConfRecord(const S_CONFINFOEX &conf) {
    using C = S_CONFINFOEX;
    const uint32_t flags = conf.U32(C::kWord14);
    int reserved = 0;
    if (flags & (1u << 8)) {
        // Bits 9 and 10 count only when bit 8 is set. Flags 0x100 give kind 0 and the value 1,
        // 0x300 give kind 1 and the value 2; kinds 2 and 3 give 0, like a clear bit 8.
        const uint32_t kind = (flags >> 9) & 3u;
        reserved = kind == 0 ? 1 : kind == 1 ? 2 : 0;
    }
    const std::wstring password = Wide(conf.Text(C::kPrivatePassword, C::kPasswordUnits));
    // The temporary strings behind the c_str() pointers live until this whole expression ends,
    // which is long enough for Format to read them.
    return classlib::Format(
        L"%d\n%s\n%d\n%s\n%s\n%d\n%d\n%d\n%s\n%s\n%s\n%d\n%d", conf.U16(C::kRoomIndex),
        Wide(conf.Text(C::kTitle, C::kTitleUnits)).c_str(), static_cast<int>(flags & 0xFFu),
        Wide(conf.Text(C::kOpenerId, C::kIdUnits)).c_str(),
        Wide(conf.Text(C::kOpenerName, C::kNameUnits)).c_str(), conf.U16(C::kMaxUsers),
        conf.U16(C::kCurUsers), password.empty() ? 0 : 1, password.c_str(),
        StartTimeText(conf.U32(C::kStartTime)).c_str(), Wide(conf.Text(C::kConfCode, C::kCodeUnits)).c_str(),
        reserved, static_cast<int>(flags >> 31));
}
