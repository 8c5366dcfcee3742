/*
 * Ties each program to files next to its own executable and gives its windows a way to talk to a
 * client and to end with it. The journal and switch paths are built from the running module's
 * path, so programs with different file names keep separate ones. SendEvent blocks on the receiver
 * and then journals the outcome. HandleLifetime expects the window to run a timer with the id
 * kWatchTimer, and a message loop to receive the quit message.
 */
#include "SharingProgram.h"

#include <cwchar>

namespace sharing {

namespace {
std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A result equal to the buffer size means the path was cut off, so only a smaller one is
        // complete. A failed call gives 0 and so an empty path.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string Utf8(const std::wstring &text) {
    // The explicit length keeps the terminator out of the count; for empty text n is 0 and the
    // result is empty.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}
} // namespace

std::wstring ProgramFolder() {
    const std::wstring path = ModulePath();
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring ProgramName() {
    const std::wstring path = ModulePath();
    // With no backslash, npos + 1 wraps to 0 and the whole path is taken as the name.
    std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    return name.substr(0, name.find_last_of(L'.'));
}

void Journal(const std::wstring &line) {
    const std::wstring file = ProgramFolder() + L"\\" + ProgramName() + L".journal";
    // Two copies of a program may write at once: each line is one append.
    const HANDLE h = ::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A journal that cannot be opened drops the line; callers are not told.
    if (h == INVALID_HANDLE_VALUE)
        return;
    const std::string bytes = Utf8(line) + "\r\n";
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
}

std::wstring Switch() {
    const std::wstring file = ProgramFolder() + L"\\" + ProgramName() + L".switch";
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    char buffer[64] = {};
    DWORD read = 0;
    ::ReadFile(h, buffer, sizeof(buffer) - 1, &read, nullptr);
    ::CloseHandle(h);
    std::wstring text;
    // Each run of blanks or line ends becomes one space and leading ones vanish: "6026\r\n"
    // becomes "6026 ", and the loop below trims it to "6026".
    for (DWORD i = 0; i < read; ++i)
        if (buffer[i] > ' ')
            text += static_cast<wchar_t>(buffer[i]);
        else if (!text.empty() && text.back() != L' ')
            text += L' ';
    while (!text.empty() && text.back() == L' ')
        text.pop_back();
    return text;
}

std::vector<std::wstring> SplitCommandLine(const std::wstring &line) {
    std::vector<std::wstring> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == L' ')
            ++i;
        if (i >= line.size())
            break;
        std::wstring word;
        // For "a b" c with i = 0, end is 4: three characters are taken and the scan resumes at 5.
        // An empty pair of quotes still yields a word, so later words keep their positions; an
        // unclosed quote takes the rest of the line.
        if (line[i] == L'"') {
            const size_t end = line.find(L'"', i + 1);
            word = line.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
            i = end == std::wstring::npos ? line.size() : end + 1;
        } else {
            const size_t end = line.find(L' ', i);
            word = line.substr(i, end == std::wstring::npos ? std::wstring::npos : end - i);
            i = end == std::wstring::npos ? line.size() : end;
        }
        words.push_back(word);
    }
    return words;
}

bool SendEvent(HWND to, HWND from, ULONG_PTR code, const std::string &text) {
    COPYDATASTRUCT data = {};
    data.dwData = code;
    // No terminator is sent, so the receiver must go by cbData.
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char *>(text.data());
    DWORD_PTR result = 0;
    // True means the receiver handled the message within five seconds; its own answer in result is
    // not looked at.
    const bool sent =
        ::SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                              reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &result) != 0;
    Journal(L"sent " + std::to_wstring(code) + L" " + std::wstring(text.begin(), text.end()) +
            (sent ? L"" : L" (not taken)"));
    return sent;
}

bool HandleLifetime(HWND window, UINT message, WPARAM wParam, HWND client) {
    if (message == WM_TIMER && wParam == kWatchTimer) {
        // The client's process is watched as well as its window: a killed client's window
        // handle can be taken by the next client's.
        static HANDLE clientProcess = nullptr;
        // Until a process handle is obtained, each tick tries again and the window check alone
        // decides.
        if (!clientProcess && client) {
            DWORD id = 0;
            ::GetWindowThreadProcessId(client, &id);
            if (id)
                clientProcess = ::OpenProcess(SYNCHRONIZE, FALSE, id);
        }
        const bool processGone = clientProcess && ::WaitForSingleObject(clientProcess, 0) == WAIT_OBJECT_0;
        // DestroyWindow sends WM_DESTROY before it returns, so the window procedure is re-entered
        // here. Without a client the window stays.
        if (client && (processGone || !::IsWindow(client)))
            ::DestroyWindow(window);
        return true;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return true;
    }
    return false;
}

// Parsing stops at the first non-digit; a word with no leading number gives a null handle.
HWND WindowOf(const std::wstring &word) {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(std::wcstoll(word.c_str(), nullptr, 10)));
}

} // namespace sharing
