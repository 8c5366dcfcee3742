// The control's side of the channel to the desktop client: finding the client's window and
// making sure it is the product's own program, starting the client with the login, the
// commands to the client, and the client's notices, results and records turned into events.
#include "BLWebManagerCtrl.h"

#include "RegistryAccess.h"
#include "Utf16Text.h"
#include "classlib/Format.h"
#include "classlib/Unique.h"
#include "webcontrol/wire/ChannelText.h"

#include <vector>

namespace webctl {

namespace {
// Receive buffers of the client's records, in bytes.
constexpr size_t kRemoteControlBuffer = 150;
constexpr size_t kUserBuffer = 260;
constexpr size_t kConferenceBuffer = 2000;
constexpr size_t kQueryBuffer = 520;

// Room for 15 characters is enough here: the caller compares with "#32770", and a longer class
// name cut to 15 characters still cannot equal it. If the call fails, the zeroed buffer gives an
// empty string.
std::wstring ClassOf(HWND window) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    return name;
}

// The title can change between the two calls. A longer one is cut to the n characters measured
// first. A shorter one is taken at the length the second call reports, so no stray zeros end up in
// the string.
std::wstring TextOf(HWND window) {
    const int n = ::GetWindowTextLengthW(window);
    if (n <= 0)
        return {};
    std::vector<wchar_t> text(static_cast<size_t>(n) + 1);
    const int got = ::GetWindowTextW(window, text.data(), n + 1);
    return std::wstring(text.data(), static_cast<size_t>(got > 0 ? got : 0));
}

// Ordinal comparison does not depend on the user's locale, which suits file paths and product
// names. The lengths are passed explicitly, so two empty strings compare equal and callers must
// rule that case out themselves.
bool EqualNoCase(const std::wstring &a, const std::wstring &b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The long form of an existing file's full path, for comparing two namings of one file.
std::wstring CanonicalPath(const std::wstring &path) {
    std::vector<wchar_t> buffer(MAX_PATH);
    // The result has two meanings: the length without the terminator on success, or the size
    // needed with it when the buffer is too small. A path that needs 301 characters with its
    // terminator returns 301 against a buffer of 260, and the call is repeated with 302.
    DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n >= buffer.size()) {
        buffer.resize(n + 1);
        n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    }
    if (n == 0 || n >= buffer.size())
        return path;
    const std::wstring full(buffer.data(), n);
    // Expands short names, so that C:\PROGRA~1\x.exe and C:\Program Files\x.exe compare as one
    // file. The call fails for a file that does not exist; the full path is then used unexpanded.
    DWORD m = ::GetLongPathNameW(full.c_str(), nullptr, 0);
    if (m == 0)
        return full;
    std::vector<wchar_t> longer(m);
    m = ::GetLongPathNameW(full.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
    return m > 0 && m < longer.size() ? std::wstring(longer.data(), m) : full;
}

// Gives the full path of the program that owns the window, or an empty string when the window is
// gone, the process cannot be opened or the query fails. Callers must treat empty as "unknown",
// never as a match.
std::wstring ProcessImageOf(HWND window) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (!pid)
        return {};
    // The limited query right is all that the image name query needs, and it can be granted for
    // processes that refuse the full query right.
    const classlib::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process)
        return {};
    std::vector<wchar_t> buffer(MAX_PATH);
    // The query does not report the size it needs, so the buffer grows fourfold: 260, 1040, 4160,
    // then 16640 characters. Any error other than a short buffer ends the loop at once.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = static_cast<DWORD>(buffer.size());
        if (::QueryFullProcessImageNameW(process.Get(), 0, buffer.data(), &size))
            return std::wstring(buffer.data(), size);
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return {};
        buffer.resize(buffer.size() * 4);
    }
    return {};
}

} // namespace

// Carries the search through the LPARAM of EnumWindows. Both pointers are borrowed, which holds
// because the enumeration finishes before FindClientWindow returns.
struct CBLWebManagerCtrl::ClientFinder {
    const CBLWebManagerCtrl *control;
    const std::wstring *title;
    HWND found;
};

// ---------------------------------------------------------------------------------------------
// Sending

void CBLWebManagerCtrl::FireOCXError(short code, long systemError) {
    // Every error also withdraws the login. The flag is cleared before the events fire, so a page
    // that calls REQLoginCompleteState from its handler already reads 0. The next
    // ToWeb_LoginComplete then counts as a first one and brings the control to the front again.
    m_bLoginComplete = 0;
    FireEvent(event::OnResultLoginComplete, {EventArg::Short(0)});
    FireEvent(event::OnOCXError, {EventArg::Short(code), EventArg::Long(systemError)});
}

std::wstring CBLWebManagerCtrl::WindowText() const {
    return Wide(webwire::UnsignedText(reinterpret_cast<ULONG_PTR>(m_hWnd)));
}

// Hands a text to the client and waits until it is processed. WM_COPYDATA has to be sent, not
// posted, because the data is valid only during the call. Failure is logged but not returned, so
// callers cannot tell whether the text arrived.
void CBLWebManagerCtrl::SendCopyDataToClient(UINT code, const std::wstring &text) {
    if (!m_hClient) {
        Log(LOG_DEBUG, L"[SendCopyDataToClient] code %u: no client window", code);
        return;
    }
    std::wstring copy = text; // the client reads a private copy
    COPYDATASTRUCT data = {};
    data.dwData = code;
    // The size is in bytes and leaves out the terminating zero: five characters give 10. The
    // receiver must go by this size, not look for a terminator.
    data.cbData = static_cast<DWORD>(copy.size() * sizeof(wchar_t));
    data.lpData = copy.empty() ? nullptr : copy.data();
    DWORD_PTR result = 0;
    // A client that hangs must not hang the page: the send gives up after a bound. The control
    // names its window as the sender: the client hears page commands only from registered pages.
    if (!::SendMessageTimeoutW(m_hClient, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd),
                               reinterpret_cast<LPARAM>(&data), SMTO_NORMAL | SMTO_ABORTIFHUNG, 10000, &result))
        Log(LOG_ERROR, L"[SendCopyDataToClient] code %u not delivered to window %p (error %lu)", code,
            static_cast<void *>(m_hClient), ::GetLastError());
}

// Only queues the message and returns at once. Success means that it was posted, not that the
// client acted on it; use SendToClient where the order or the delivery matters.
void CBLWebManagerCtrl::PostToClient(UINT code, LPARAM value) {
    if (!m_hClient) {
        Log(LOG_DEBUG, L"[PostToClient] code %u: no client window", code);
        return;
    }
    if (!::PostMessageW(m_hClient, WM_WEB_EVENT, code, value))
        Log(LOG_ERROR, L"[PostToClient] code %u not posted to window %p (error %lu)", code,
            static_cast<void *>(m_hClient), ::GetLastError());
}

// Waits up to ten seconds for the client's window procedure. True means that the message was
// processed; the client's own return value is dropped. While this thread waits, messages sent to
// its windows can still be handled, so members such as m_hClient may differ after the call.
bool CBLWebManagerCtrl::SendToClient(UINT code, LPARAM value) {
    if (!m_hClient)
        return false;
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(m_hClient, WM_WEB_EVENT, code, value, SMTO_NORMAL | SMTO_ABORTIFHUNG, 10000,
                               &result)) {
        Log(LOG_ERROR, L"[SendToClient] code %u not delivered to window %p (error %lu)", code,
            static_cast<void *>(m_hClient), ::GetLastError());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Finding the client

std::wstring CBLWebManagerCtrl::ProductKey() const {
    // Joins the two parts as they are, without adding a separator and without checking the name.
    // Callers test the name with IsPlainName before they use what is read from this key.
    return std::wstring(kFamilyKey) + m_strProductName;
}

std::wstring CBLWebManagerCtrl::ProductPath() const {
    if (!webwire::IsPlainName(U16(m_strProductName)))
        return {};
    return ReadRegString(HKEY_CURRENT_USER, ProductKey(), L"path");
}

bool CBLWebManagerCtrl::IsClientWindow(HWND window) const {
    // Any process can name a window or title one like the client: only a window of the product's
    // own registered program is taken for the client.
    if (!window || !::IsWindow(window))
        return false;
    // The registered path is read again on each call, so a program registered in the meantime is
    // recognised without restarting the control.
    const std::wstring path = ProductPath();
    const std::wstring image = ProcessImageOf(window);
    // Both empty tests are needed: two unknown paths would otherwise compare equal and let the
    // window pass.
    return !path.empty() && !image.empty() && EqualNoCase(CanonicalPath(path), CanonicalPath(image));
}

// Returning TRUE continues the enumeration and FALSE ends it, so the first window that passes is
// taken. The cheap class and title tests come first; only a window that passes them costs a
// registry read and a process query.
BOOL CALLBACK CBLWebManagerCtrl::VisitTopWindow(HWND window, LPARAM param) {
    auto *f = reinterpret_cast<ClientFinder *>(param);
    if (ClassOf(window) != L"#32770" || !EqualNoCase(TextOf(window), *f->title))
        return TRUE;
    if (!f->control->IsClientWindow(window)) {
        f->control->Log(LOG_ERROR,
                        L"[ClientSearch] window %p titled \"%s\" is not the product's program; ignored",
                        static_cast<void *>(window), f->title->c_str());
        // Going on matters: the real client may still follow behind a window that merely bears its
        // title.
        return TRUE;
    }
    f->found = window;
    return FALSE;
}

HWND CBLWebManagerCtrl::FindClientWindow() const {
    if (!webwire::IsPlainName(U16(m_strProductName)))
        return nullptr;
    // EnumWindows also returns FALSE when the callback stops it, so its result says nothing about
    // success. The found member does, and it stays null when no window passed.
    ClientFinder finder{this, &m_strProductName, nullptr};
    ::EnumWindows(&CBLWebManagerCtrl::VisitTopWindow, reinterpret_cast<LPARAM>(&finder));
    return finder.found;
}

// Brings m_hClient up to date and returns whether there is a client to talk to. A newly adopted
// window is sent ToClient_Register; an unchanged one is not registered again.
BOOL CBLWebManagerCtrl::ClientSearch() {
    const HWND found = FindClientWindow();
    if (!m_hClient) {
        // A first finding registers too: the client answers only registered page windows.
        m_hClient = found;
        if (found)
            SendToClient(ToClient_Register, reinterpret_cast<LPARAM>(m_hWnd));
        return found != nullptr;
    }
    if (found == m_hClient)
        return TRUE;
    // The known handle is dropped here even if its window still exists, and no event is fired.
    // Reporting the loss is left to the caller, as CheckClientReady does.
    if (!found) {
        m_hClient = nullptr;
        return FALSE;
    }
    // The search can find a different window while the known one is alive, since
    // ToWeb_ClientWindow adopts any window of the program, whatever its class or title. The known
    // one is then kept.
    if (::IsWindow(m_hClient))
        return TRUE;
    // The known client was replaced by a new instance: adopt it and register with it.
    m_hClient = found;
    SendToClient(ToClient_Register, reinterpret_cast<LPARAM>(m_hWnd));
    return TRUE;
}

// Gate for requests that enter a conference. Each refusal fires its own error code, so the caller
// needs to report nothing more. Success has a side effect: it claims the conference state.
BOOL CBLWebManagerCtrl::CheckClientReady() {
    // Must be read before ClientSearch, which may clear m_hClient. It tells a client that has
    // disappeared from one that was never found.
    const bool knownBefore = m_hClient != nullptr;
    if (!ClientSearch()) {
        FireOCXError(knownBefore ? OCXERR_CLIENT_LOST : OCXERR_CLIENT_NOT_FOUND);
        return FALSE;
    }
    if (m_bInConference) {
        FireOCXError(OCXERR_IN_CONFERENCE);
        return FALSE;
    }
    if (m_bBusy) {
        FireOCXError(OCXERR_CLIENT_BUSY);
        return FALSE;
    }
    // Set before the client has answered, so that a second request is refused with
    // OCXERR_IN_CONFERENCE in the meantime. The flag is cleared by the client's notices of leaving
    // or failing, by a status with a zero conference byte, or by a new SetLogin.
    m_bInConference = 1;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Starting the client

void CBLWebManagerCtrl::ClinetExecute() {
    const std::wstring path = ProductPath();
    const size_t slash = path.rfind(L'\\');
    // The path needs both a folder and a file name. An empty path has no backslash, "\a.exe" has
    // it at position 0 and "C:\App\" ends with it; all three are refused. "C:\App\a.exe" passes
    // and gives the folder "C:\App".
    if (slash == std::wstring::npos || slash == 0 || slash + 1 == path.size()) {
        Log(LOG_ERROR, L"[ClinetExecute] no program path registered for \"%s\" (\"%s\")",
            m_strProductName.c_str(), path.c_str());
        FireOCXError(OCXERR_CLIENT_NOT_FOUND);
        return;
    }
    ProgramStart start;
    // Without a token service the verb is chosen from default facts.
    start.verb = ChooseStartVerb(services.tokenFacts ? services.tokenFacts() : TokenFacts{});
    // The program is always named by its full path, never left to the shell's search.
    start.file = path;
    // The client receives the login on its command line, so SetLogin must have stored m_strLogin
    // before this runs.
    start.parameters = m_strLogin;
    // "runas" is the shell's verb for an elevated start. The working folder is set only for the
    // other verbs.
    if (start.verb != L"runas")
        start.folder = path.substr(0, slash);
    start.show = SW_SHOWNORMAL;
    // Success means only that the program was started. m_hClient is not set here; the window
    // becomes known through a later ClientSearch or a ToWeb_ClientWindow notice.
    if (!services.startProgram || !services.startProgram(start)) {
        Log(LOG_ERROR, L"[ClinetExecute] \"%s\" could not be started (verb %s)", path.c_str(),
            start.verb.c_str());
        FireOCXError(OCXERR_CLIENT_NOT_FOUND);
        return;
    }
    Log(LOG_INFO, L"[ClinetExecute] \"%s\" started (verb %s)", path.c_str(), start.verb.c_str());
}

void CBLWebManagerCtrl::SendSkinPath() {
    std::wstring folder = ReadRegString(HKEY_CURRENT_USER, ProductKey(), L"SkinFilePath");
    if (folder.empty() || !webwire::IsPlainName(U16(m_strProductName)))
        return;
    for (wchar_t &c : folder)
        if (c == L'/')
            c = L'\\';
    // The package is named after its folder: "C:\Skins\blue" must contain
    // "C:\Skins\blue\blue.zip". Without a backslash, rfind gives npos, which plus 1 wraps to 0, so
    // the whole text is the name.
    const std::wstring package = folder.substr(folder.rfind(L'\\') + 1);
    const std::wstring zip = classlib::Format(L"%s\\%s.zip", folder.c_str(), package.c_str());
    if (::GetFileAttributesW(zip.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    // The folder is sent, not the zip file's path. The zip only proves that the skin is there.
    SendCopyDataToClient(ToClient_SkinPath, folder);
}

void CBLWebManagerCtrl::BringControlToFront() {
    if (!m_hWnd)
        return;
    const HWND root = ::GetAncestor(m_hWnd, GA_ROOT);
    const HWND foreground = ::GetForegroundWindow();
    const DWORD own = ::GetCurrentThreadId();
    const DWORD other = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
    // Windows restricts which threads may take the foreground. Sharing input with the thread that
    // holds it lets the calls below take effect. Nothing is attached when there is no foreground
    // window or it belongs to this thread.
    const bool attached = other && other != own && ::AttachThreadInput(own, other, TRUE);
    ::SetForegroundWindow(root);
    ::BringWindowToTop(root);
    ::SetFocus(m_hWnd);
    // Undone only if the attachment succeeded. Left in place, it would keep this thread's input
    // state tied to that of another program.
    if (attached)
        ::AttachThreadInput(own, other, FALSE);
}

// ---------------------------------------------------------------------------------------------
// The login and its retry

void CBLWebManagerCtrl::SetLogin(const std::wstring &product, const std::wstring &server, short port,
                                 const std::wstring &id, const std::wstring &name,
                                 const std::wstring &password, long groupCode, short executeMode,
                                 const std::wstring &language, bool alwaysStart) {
    if (!alwaysStart)
        Log(LOG_DEBUG, L"=============================================   SetLogin   "
                       L"=============================================");
    if (!webwire::IsPlainName(U16(product))) {
        Log(LOG_ERROR, L"[SetLogin] refused: the product name \"%s\" is not a plain name", product.c_str());
        return;
    }
    // Stored before the login fields are checked, so the name serves later searches even when the
    // login is refused below.
    m_strProductName = product;
    webwire::LoginRequest login;
    login.server = U16(server);
    // The page's port arrives as a signed 16-bit number. Port 50000 comes in as -15536, and the
    // cast restores 50000.
    login.port = static_cast<uint16_t>(port);
    login.id = U16(id);
    login.name = U16(name);
    login.password = U16(password);
    login.window = reinterpret_cast<ULONG_PTR>(m_hWnd);
    login.groupCode = static_cast<int32_t>(groupCode);
    login.executeMode = executeMode;
    login.language = U16(language);
    // Any refusal returns before m_strLogin is written, so the previous login text stays in force.
    switch (webwire::CheckLogin(login)) {
    case webwire::LoginRefusal::None:
        break;
    // A name such as "Lee, Ann" would be read as two fields, and everything after it would move by
    // one.
    case webwire::LoginRefusal::Comma:
        Log(LOG_ERROR, L"[SetLogin] refused: a comma in a field would shift the client's login fields");
        return;
    case webwire::LoginRefusal::LineFeed:
        Log(LOG_ERROR, L"[SetLogin] refused: a line feed inside a field");
        return;
    case webwire::LoginRefusal::Language:
        Log(LOG_ERROR, L"[SetLogin] refused: the language \"%s\" is not a plain file name", language.c_str());
        return;
    default:
        Log(LOG_INFO,
            L"[SetLogin] no login to hand over (server \"%s\", port %u, group %ld); product name kept",
            server.c_str(), static_cast<unsigned>(login.port), groupCode);
        return;
    }
    // Kept as a member because it is used more than once: as the command line of a started client,
    // as the message to a running one, and by the retry timer after this call has returned.
    m_strLogin = Wide(webwire::FormatLogin(login));
    // A new login starts outside any conference; a flag left over would make CheckClientReady
    // refuse the next request.
    m_bInConference = 0;
    if (alwaysStart) {
        ClinetExecute();
        return;
    }
    // A client found here for the first time is registered with by the search itself, so it knows
    // this window before the login message arrives.
    if (!ClientSearch()) {
        Log(LOG_DEBUG, L"============================================= !ClientSearch() ClinetExecute()  "
                       L"=============================================");
        ClinetExecute();
        return;
    }
    const DWORD logoutState = ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 0);
    Log(LOG_DEBUG, L"==================  ClientSearch  :::  nLogoutState : %lu", logoutState);
    // With this state at 1 the login is not sent now; OnTimer reads the state again after the wait
    // and decides then. The wait is services.loginRetryMs. A second SetLogin during the wait
    // restarts the same timer, and the newest login text is the one used.
    if (logoutState == 1) {
        if (!m_hWnd || !::SetTimer(m_hWnd, TIMER_ACK_LOGIN, services.loginRetryMs, nullptr))
            Log(LOG_ERROR, L"[SetLogin] the login retry timer could not be set (error %lu)",
                ::GetLastError());
        Log(LOG_DEBUG, L"==================  Start  SetTimer 3000ms  :::  nLogoutState : %lu", logoutState);
        return;
    }
    SendCopyDataToClient(ToClient_Login, m_strLogin);
    Log(LOG_DEBUG, L"==================  SendCopyDataToClient ToClient_Login  :::  nLogoutState : %lu",
        logoutState);
}

// Second half of SetLogin's delayed login. Windows timers repeat, so the timer is killed first and
// each SetLogin gets one retry.
void CBLWebManagerCtrl::OnTimer(UINT_PTR id) {
    if (id != TIMER_ACK_LOGIN)
        return;
    ::KillTimer(m_hWnd, TIMER_ACK_LOGIN);
    const DWORD logoutState = ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 0);
    Log(LOG_DEBUG,
        L"================== OnTimer( TIMER_ACK_LOGIN ) ::: KillTimer(TIMER_ACK_LOGIN) ::: nLogoutState : "
        L"%lu",
        logoutState);
    // Method calls pass the site lock in the method table, but a timer does not, so the page is
    // tested again before the login leaves the control.
    if (!IsTrustedPage())
        return;
    // If the state is still 1 after the wait, the program is started with the login instead of
    // messaging the known window.
    if (logoutState == 1) {
        ClinetExecute();
        Log(LOG_DEBUG,
            L"================== OnTimer( TIMER_ACK_LOGIN )  Start ClinetExecute() ::: nLogoutState : %lu",
            logoutState);
        return;
    }
    // If the client window was forgotten during the wait, this only writes a log line and the
    // login is not sent.
    SendCopyDataToClient(ToClient_Login, m_strLogin);
    Log(LOG_DEBUG,
        L"================== OnTimer( TIMER_ACK_LOGIN )  SendCopyDataToClient ToClient_Login :::  "
        L"nLogoutState : %lu",
        logoutState);
}

// ---------------------------------------------------------------------------------------------
// What the client says

void CBLWebManagerCtrl::OnWebNotify(WPARAM code, LPARAM value) {
    // In the cases that report an error, the state is updated before the event fires, because the
    // page's handler may call back into the control.
    switch (code) {
    case ToWeb_ClientLeft:
        m_bConnected = 0;
        m_hClient = nullptr;
        FireOCXError(OCXERR_CLIENT_LEFT);
        break;
    case ToWeb_Busy:
        m_bBusy = static_cast<BYTE>(value & 0xFF);
        break;
    case ToWeb_InConference:
        m_bInConference = 1;
        break;
    case ToWeb_LobbyAgendaComplete:
        FireEvent(event::OnResultLobbyAgendaComplete, {EventArg::Short(static_cast<short>(value))});
        break;
    case ToWeb_PptSlideShow:
        FireEvent(event::OnResultUsePPTSlideShow, {EventArg::Short(static_cast<short>(value))});
        break;
    case ToWeb_ClientWindow: {
        const HWND window = reinterpret_cast<HWND>(value);
        // The handle is just a number in a message, so it has to pass the same program check as a
        // window found by the search.
        if (!IsClientWindow(window)) {
            Log(LOG_ERROR,
                L"[ToWeb_ClientWindow] window %p is not a window of the product's program; not adopted",
                static_cast<void *>(window));
            break;
        }
        m_hClient = window;
        break;
    }
    // Drops the handle silently, unlike ToWeb_ClientLeft and ToWeb_ClientClosed, which also fire
    // an error.
    case ToWeb_ForgetWindow:
        m_hClient = nullptr;
        break;
    case ToWeb_Error:
        FireOCXError(static_cast<short>(value));
        break;
    case ToWeb_Status: {
        // Tests the lobby flag from before this status, so it must stay ahead of the assignments
        // below. The skin path is offered only while the control did not yet count as in the
        // lobby.
        if (!m_bInLobby)
            SendSkinPath();
        // Four flags are packed one per byte, lowest first: connected, lobby, conference, busy.
        // 0x00010101 means connected, in the lobby and in a conference, but not busy.
        const auto status = static_cast<uint32_t>(value);
        m_bConnected = static_cast<BYTE>(status & 0xFF);
        m_bInLobby = static_cast<BYTE>((status >> 8) & 0xFF);
        m_bInConference = static_cast<BYTE>((status >> 16) & 0xFF);
        m_bBusy = static_cast<BYTE>((status >> 24) & 0xFF);
        // Each status with the lobby byte set asks for both lists again, not just the first one.
        if (m_bInLobby) {
            REQOnlineUserList();
            REQConfList();
        }
        break;
    }
    case ToWeb_ClientClosed:
        m_hClient = nullptr;
        FireOCXError(OCXERR_CLIENT_CLOSED);
        break;
    // Marks the connection only. The page hears of a finished login through ToWeb_LoginComplete in
    // OnWebEvent.
    case ToWeb_LoggedIn:
        m_bConnected = 1;
        break;
    case ToWeb_LoginFailed:
        m_bConnected = 0;
        FireOCXError(OCXERR_LOGIN_FAILED);
        break;
    default:
        break;
    }
}

void CBLWebManagerCtrl::OnWebEvent(WPARAM code, LPARAM value) {
    // Keeps the low 16 bits as a signed number, the width the events declare: 65535 becomes -1.
    const auto number = static_cast<short>(value);
    switch (code) {
    case ToWeb_SkinRequest:
        if (!m_bInLobby)
            SendSkinPath();
        m_bInLobby = 1;
        break;
    case ToWeb_SkinRequestRefused:
        m_bInLobby = 0;
        break;
    case ToWeb_LoginComplete:
        // Only the first completion takes the foreground, so a repeated notice does not pull the
        // user back to the page. The event is fired for repeats as well.
        if (!m_bLoginComplete)
            BringControlToFront();
        m_bLoginComplete = 1;
        FireEvent(event::OnResultLoginComplete, {EventArg::Short(1)});
        break;
    case ToWeb_ConfLeft:
        m_bInConference = 0;
        break;
    case ToWeb_UserRoomIndex:
        FireEvent(event::OnResultUserRoomIndex, {EventArg::Short(number)});
        break;
    case ToWeb_ConfOpenFailed:
    case ToWeb_ConfInFailed:
        BringControlToFront();
        m_bInConference = 0;
        FireEvent(event::OnConferenceInFailed, {EventArg::Short(number)});
        break;
    case ToWeb_ConfJoinResult:
        m_bInConference = 1;
        FireEvent(event::OnResultConfJoin, {EventArg::Short(number)});
        break;
    case ToWeb_ConfJoinByCodeResult:
        FireEvent(event::OnResultConfJoinConfCode, {EventArg::Short(number)});
        break;
    case ToWeb_ConferenceOut:
        BringControlToFront();
        m_bInConference = 0;
        FireEvent(event::OnResultConferenceOut, {EventArg::Short(number)});
        break;
    default:
        break;
    }
}

// Works in two passes over the record code. The first picks the buffer size and drops unknown
// codes before the data is touched; the second turns the fields into an event. The sender's memory
// is valid only during the message, so the text is copied before it is split.
void CBLWebManagerCtrl::OnCopyData(const COPYDATASTRUCT *data) {
    if (!data)
        return;
    size_t buffer = 0;
    switch (data->dwData) {
    case ToWeb_SystemOptions:
        buffer = kRemoteControlBuffer;
        break;
    case ToWeb_UserIn:
    case ToWeb_LobbyUser:
    case ToWeb_UserOut:
        buffer = kUserBuffer;
        break;
    case ToWeb_ConfClosed:
    case ToWeb_ConfDeleted:
    case ToWeb_ConfChanged:
    case ToWeb_ConfRenamed:
    case ToWeb_ConfRoomType:
    case ToWeb_LobbyConf:
    case ToWeb_ConfOpened:
    case ToWeb_ConfParticipant:
        buffer = kConferenceBuffer;
        break;
    case ToWeb_QueryResult:
        buffer = kQueryBuffer;
        break;
    default:
        return;
    }
    // A size without a pointer would be read through null below. An empty record, size 0, is let
    // through and yields empty and zero arguments.
    if (data->cbData > 0 && !data->lpData) {
        Log(LOG_ERROR, L"[OnCopyData] record %llu of %lu bytes without data dropped",
            static_cast<unsigned long long>(data->dwData), data->cbData);
        return;
    }
    // The length is given in characters and the buffer in bytes. An odd last byte is dropped by
    // the division: 7 bytes count as 3 characters.
    const std::u16string text = webwire::ReceiveIntoBuffer(static_cast<const char16_t *>(data->lpData),
                                                           data->cbData / sizeof(char16_t), buffer);
    const std::vector<std::u16string> fields = webwire::SplitFields(text);
    // Fields missing at the end of a short record read as empty text or 0, so an event is fired
    // with its full argument list whatever the client sent.
    auto field = [&fields](size_t i) { return i < fields.size() ? Wide(fields[i]) : std::wstring(); };
    auto number = [&fields](size_t i) {
        return EventArg::Short(i < fields.size() ? webwire::ReadShort(fields[i]) : 0);
    };
    switch (data->dwData) {
    case ToWeb_SystemOptions:
        FireEvent(event::OnUseRemoteCtrl, {number(0), number(1), number(2)});
        break;
    case ToWeb_UserIn:
    case ToWeb_LobbyUser: {
        // Reduces the state to 0 or 1: a field of "5" gives 1, and a missing field gives 0.
        const short state = fields.size() > 2 && webwire::ReadShort(fields[2]) != 0 ? 1 : 0;
        // The client sends no camera field: the event carries the first three arguments.
        FireEvent(event::OnResultOnlineUserInfo,
                  {EventArg::Text(field(0)), EventArg::Text(field(1)), EventArg::Short(state)});
        break;
    }
    case ToWeb_UserOut:
        FireEvent(event::OnResultOfflineUserInfo, {EventArg::Text(field(0)), EventArg::Text(field(1))});
        break;
    case ToWeb_ConfClosed:
    case ToWeb_ConfDeleted:
        FireEvent(event::OnResultConfClose, {number(0)});
        break;
    case ToWeb_ConfParticipant:
        FireEvent(event::OnResultConfInUserList,
                  {number(0), number(1), EventArg::Text(field(2)), EventArg::Text(field(3))});
        break;
    case ToWeb_QueryResult:
        // The answer is passed on whole, not as fields, so separators inside it reach the page.
        FireEvent(event::OnResultQuery, {EventArg::Text(Wide(text))});
        break;
    // Reached by the five conference codes without a case of their own: two announce a conference
    // and three update one, with the same 13 arguments. A code added to the first switch also
    // lands here unless it gets its own case.
    default: {
        const bool opened = data->dwData == ToWeb_LobbyConf || data->dwData == ToWeb_ConfOpened;
        FireEvent(opened ? event::OnResultConfOpenInfo : event::OnResultConfInfoUpdate,
                  {number(0), EventArg::Text(field(1)), number(2), EventArg::Text(field(3)),
                   EventArg::Text(field(4)), number(5), number(6), number(7), EventArg::Text(field(8)),
                   EventArg::Text(field(9)), EventArg::Text(field(10)), number(11), number(12)});
        break;
    }
    }
}

} // namespace webctl
