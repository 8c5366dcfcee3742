/*
 * Runs a client as a separate process and finds, reads and drives its windows from outside. Start
 * or Attach stores a process handle and id; the member searches, WaitForExit, ExitCode and Kill
 * work on that pair, while the static helpers take a process id or window from the caller.
 * Searches go through EnumWindows callbacks that get a small search struct as their parameter,
 * write the hit into it and return FALSE to end the enumeration. Variables given to SetEnvironment
 * are merged into the environment block that the next Start builds.
 */
#include "ClientProcess.h"

#include "TestSupport.h"

#include "classlib/Format.h"

#include <cwchar>
#include <vector>

bool ClientProcess::PrepareProgramFolder(const std::wstring &folder) {
    // VELMORA_PROGRAM_FOLDER names another build's program folder (the 32-bit run's).
    wchar_t other[MAX_PATH] = {};
    // The result is 0 when the variable is unset, and the needed size when the value does not fit.
    // Both cases fall back to the test's bin folder, so a cut-off path is never used.
    const DWORD length = ::GetEnvironmentVariableW(L"VELMORA_PROGRAM_FOLDER", other, MAX_PATH);
    const std::wstring bin = length > 0 && length < MAX_PATH ? std::wstring(other) : testsupport::BinFolder();
    for (const wchar_t *name :
         {L"Velmora.exe", L"Dialex_Eng.dll", L"BLVideoU.ocx", L"BLBoardU.ocx", L"WBSignalDll.dll",
          L"BLLibrary01U.dll", L"BLLibrary04U.dll", L"VOBrenlo.dll"})
        if (!testsupport::CopyFileTo(bin + L"\\" + name, folder + L"\\" + name))
            return false;
    return true;
}

void ClientProcess::SetEnvironment(const std::wstring &name, const std::wstring &value) {
    environment.emplace_back(name, value);
}

std::vector<wchar_t> ClientProcess::EnvironmentBlock() const {
    // This process's variables but those set here, then those set here; each ends with a zero,
    // the block with one more.
    std::vector<wchar_t> block;
    if (wchar_t *own = ::GetEnvironmentStringsW()) {
        for (const wchar_t *entry = own; *entry; entry += ::wcslen(entry) + 1) {
            const std::wstring text(entry);
            bool replaced = false;
            // A name matches without regard to case and only when '=' follows it directly: setting
            // PATH replaces "Path=C:\bin" but leaves "PATHEXT=.EXE" alone.
            for (const auto &[name, value] : environment)
                replaced = replaced || (text.size() > name.size() && text[name.size()] == L'=' &&
                                        ::_wcsnicmp(text.c_str(), name.c_str(), name.size()) == 0);
            if (!replaced)
                block.insert(block.end(), text.c_str(), text.c_str() + text.size() + 1);
        }
        ::FreeEnvironmentStringsW(own);
    }
    for (const auto &[name, value] : environment) {
        const std::wstring entry = name + L"=" + value;
        block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
    }
    block.push_back(L'\0');
    return block;
}

// The page handle is written as a decimal number, so handle 0x2041C appears as 132124. The cast to
// 64 bits lets one format serve 32-bit and 64-bit builds.
std::wstring ClientProcess::LoginLine(uint16_t port, HWND page) {
    return classlib::Format(L"127.0.0.1,%u,demo,Demo User,secret,%llu,7,0,Dialex_Eng.dll",
                            static_cast<unsigned>(port),
                            static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(page)));
}

std::optional<LRESULT> ClientProcess::SendCopyData(HWND to, HWND sender, ULONG_PTR code, const void *bytes,
                                                   size_t size, DWORD timeoutMs) {
    // The bytes are only borrowed: they must stay valid until the call returns. The const_cast is
    // needed because lpData is not a const pointer.
    COPYDATASTRUCT data = {code, static_cast<DWORD>(size), const_cast<void *>(bytes)};
    DWORD_PTR answer = 0;
    // SMTO_NORMAL lets this thread handle messages sent to its own windows while it waits, so a
    // client that calls back before answering does not deadlock. An answer of 0 is still an answer
    // and differs from nullopt.
    if (!::SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data),
                               SMTO_NORMAL, timeoutMs, &answer))
        return std::nullopt;
    return static_cast<LRESULT>(answer);
}

// Month and day are padded to two digits, so 5 March 2026 reads Velmora_20260305.log.
std::string ClientProcess::ReadTodaysLog(const std::wstring &folder) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return testsupport::ReadFileBytes(
        folder + classlib::Format(L"\\Log\\Velmora_%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay));
}

bool ClientProcess::Start(const std::wstring &folder, const std::wstring &commandLine,
                          const std::wstring &currentFolder) {
    // The quotes keep a folder with spaces in one piece as the program's path.
    std::wstring line = L"\"" + folder + L"\\Velmora.exe\"";
    if (!commandLine.empty())
        line += L" " + commandLine;
    // CreateProcessW may write into its command line, so the line goes into a writable buffer
    // ending in a zero.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    std::vector<wchar_t> block = EnvironmentBlock();
    // The flag says that the block holds wide characters. When the start fails, the process and id
    // held before stay in place.
    if (!testsupport::StartProcess(buffer.data(), CREATE_UNICODE_ENVIRONMENT, block.data(),
                                   currentFolder.empty() ? folder.c_str() : currentFolder.c_str(), &startup,
                                   &info))
        return false;
    ::CloseHandle(info.hThread);
    // The open handle also keeps Windows from giving the id to another process, so window searches
    // by processId cannot match a stranger.
    process.Reset(info.hProcess);
    processId = info.dwProcessId;
    return true;
}

// SYNCHRONIZE is for the waits, PROCESS_TERMINATE for Kill and the query right for ExitCode. A
// handle that is no window leaves pid at 0, and nothing is attached.
bool ClientProcess::Attach(HWND window) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    const HANDLE h =
        pid ? ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)
            : nullptr;
    if (!h)
        return false;
    process.Reset(h);
    processId = pid;
    return true;
}

bool ClientProcess::WaitForExit(DWORD timeoutMs) {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    for (;;) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end)
            return false;
        const HANDLE h = process.Get();
        // Each round waits only for the time left: with 5000 ms allowed and a message after 1200,
        // the next wait is at most 3800. The check above keeps the subtraction from wrapping.
        const DWORD r = ::MsgWaitForMultipleObjects(1, &h, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        if (r == WAIT_OBJECT_0)
            return true;
        if (r != WAIT_OBJECT_0 + 1)
            return false;
        MSG msg;
        // The queue is emptied completely, because the next wait wakes only for input that arrived
        // after this look. PeekMessageW also delivers messages sent from other threads.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

namespace {
// Exactly one of title and contains is set, and Visit picks its kind of search by it. Both point
// to the caller's strings and are valid only during the search.
struct Search {
    DWORD processId;
    const std::wstring *title;
    const std::wstring *contains;
    HWND found;
};

// For a window of another process, GetWindowTextW reads the stored caption without sending a
// message, so a busy client cannot block it; the contents of an edit box need WindowText instead.
std::wstring TextOf(HWND hwnd) {
    const int n = ::GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    ::GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

BOOL CALLBACK ChildHasText(HWND hwnd, LPARAM param) {
    auto *s = reinterpret_cast<Search *>(param);
    if (TextOf(hwnd).find(*s->contains) != std::wstring::npos) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK Visit(HWND hwnd, LPARAM param) {
    auto *s = reinterpret_cast<Search *>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->processId)
        return TRUE;
    wchar_t cls[64] = {};
    ::GetClassNameW(hwnd, cls, 64);
    if (s->title) {
        if (std::wstring(cls) == L"#32770" && TextOf(hwnd) == *s->title) {
            s->found = hwnd;
            return FALSE;
        }
        return TRUE;
    }
    // The children are searched with a copy, because the caller wants the top-level window and not
    // the child that holds the text. The top-level window's own caption is not compared here.
    Search inner = *s;
    inner.found = nullptr;
    ::EnumChildWindows(hwnd, &ChildHasText, reinterpret_cast<LPARAM>(&inner));
    if (inner.found) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
} // namespace

HWND ClientProcess::WaitForWindow(const std::wstring &title, DWORD timeoutMs) {
    Search s{processId, &title, nullptr, nullptr};
    testsupport::WaitUntil(
        [&] {
            ::EnumWindows(&Visit, reinterpret_cast<LPARAM>(&s));
            return s.found != nullptr;
        },
        timeoutMs);
    return s.found;
}

// Looks once and does not wait.
HWND ClientProcess::FindWindowWithText(const std::wstring &text) const {
    Search s{processId, nullptr, &text, nullptr};
    ::EnumWindows(&Visit, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Without a process the query fails and the result stays STILL_ACTIVE, which is why Kill checks
// the handle first.
DWORD ClientProcess::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

// TerminateProcess returns before the process is gone, hence the wait of up to 5 seconds. The
// handle is kept, so ExitCode can still be asked afterwards.
void ClientProcess::Kill() {
    if (process && ExitCode() == STILL_ACTIVE) {
        ::TerminateProcess(process.Get(), 1);
        ::WaitForSingleObject(process.Get(), 5000);
    }
}

namespace {
// With exact set, the text must be equal; otherwise it only has to be contained, and an empty text
// then matches any window.
struct WindowSearch {
    DWORD process;
    std::wstring className, text;
    bool exact;
    HWND found = nullptr;
    int id = 0; // a control id to match, 0 for any
    bool visibleOnly = false;
};

// The window and every parent below its top-level window are shown; the top-level window
// itself may be hidden (a test client's frame need not be on screen).
bool ShownInItsTopWindow(HWND w) {
    // The walk ends at the first window without WS_CHILD, whose own visibility is not checked.
    for (; w && (::GetWindowLongW(w, GWL_STYLE) & WS_CHILD); w = ::GetParent(w))
        if (!(::GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE))
            return false;
    return true;
}

BOOL CALLBACK MatchWindow(HWND w, LPARAM p) {
    auto *s = reinterpret_cast<WindowSearch *>(p);
    wchar_t cls[64] = {};
    ::GetClassNameW(w, cls, 64);
    if (!s->className.empty() && s->className != cls)
        return TRUE;
    if (s->id != 0 && ::GetDlgCtrlID(w) != s->id)
        return TRUE;
    if (s->visibleOnly && !ShownInItsTopWindow(w))
        return TRUE;
    // The text is fetched last and only when it matters, since each fetch sends messages to the
    // client and may wait. When any text will do, an empty string is searched for an empty string,
    // which is always found.
    const std::wstring text = s->text.empty() && !s->exact ? std::wstring() : ClientProcess::WindowText(w);
    if (s->exact ? text == s->text : text.find(s->text) != std::wstring::npos) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK MatchTopWindow(HWND top, LPARAM p) {
    auto *s = reinterpret_cast<WindowSearch *>(p);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(top, &owner);
    if (owner != s->process)
        return TRUE;
    // The top-level window is tried before its children. EnumChildWindows also visits nested
    // children, so a control deep inside a panel is found.
    MatchWindow(top, p);
    if (!s->found)
        ::EnumChildWindows(top, MatchWindow, p);
    return s->found ? FALSE : TRUE;
}

struct HolderSearch {
    DWORD process;
    int control;
    HWND found = nullptr;
};

// GetDlgItem sees direct children only, so a control nested in an inner window does not make the
// top-level window its holder.
BOOL CALLBACK MatchHolder(HWND top, LPARAM p) {
    auto *s = reinterpret_cast<HolderSearch *>(p);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(top, &owner);
    if (owner == s->process && ::GetDlgItem(top, s->control)) {
        s->found = top;
        return FALSE;
    }
    return TRUE;
}

// The search is taken by value, so callers can pass a temporary and the hit is read from this
// copy.
HWND FindWindowIn(WindowSearch s) {
    ::EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&s));
    return s.found;
}
} // namespace

// Both sends give up after a second, or at once when the window counts as hung. If either fails
// the result is empty, because copied stays 0.
std::wstring ClientProcess::WindowText(HWND w) {
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                          1000, &copied);
    text.resize(copied);
    return text;
}

HWND ClientProcess::FindWindowWithText(DWORD process, const std::wstring &text, bool visibleOnly) {
    WindowSearch search{process, {}, text, true};
    search.visibleOnly = visibleOnly;
    return FindWindowIn(search);
}

HWND ClientProcess::FindWindowOf(DWORD process, const std::wstring &className, const std::wstring &contains) {
    return FindWindowIn({process, className, contains, false});
}

HWND ClientProcess::FindHolderOf(DWORD process, int control) {
    HolderSearch s{process, control};
    ::EnumWindows(MatchHolder, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND ClientProcess::FindControl(DWORD process, int id, const std::wstring &className) {
    WindowSearch search{process, className, {}, false};
    search.id = id;
    return FindWindowIn(search);
}

bool ClientProcess::FillFileDialog(HWND dialog, const std::wstring &path) {
    struct Edits {
        std::vector<HWND> found;
    } edits;
    ::EnumChildWindows(
        dialog,
        [](HWND c, LPARAM param) -> BOOL {
            wchar_t cls[16] = {};
            ::GetClassNameW(c, cls, 16);
            const int id = ::GetDlgCtrlID(c);
            if (std::wstring(cls) == L"Edit" && (id == 1148 || id == 1152))
                reinterpret_cast<Edits *>(param)->found.push_back(c);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&edits));
    // The text is sent, so it is in the box before the button is pressed. The button press is
    // posted, so this call does not hang while the dialog closes or shows a question.
    for (const HWND edit : edits.found)
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    if (edits.found.empty())
        return false;
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    return true;
}

bool ClientProcess::ChooseInFileDialog(const std::function<HWND()> &find, const std::wstring &path,
                                       const Wait &wait, DWORD timeoutMs) {
    if (!wait([&] { return find() != nullptr; }, timeoutMs))
        return false;
    // Up to five fills with 3 seconds each, so the call can last 15 seconds beyond timeoutMs.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The dialog is looked up anew for each attempt; if it is gone by now, the earlier
        // confirmation has worked.
        const HWND dialog = find();
        if (!dialog)
            return true;
        FillFileDialog(dialog, path);
        if (wait([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 3000))
            return true;
    }
    return false;
}
