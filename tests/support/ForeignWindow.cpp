// Windows of another process for tests of who the client listens to and answers: it shows as
// many top-level windows as its command line's first word says and journals, one line each, the
// copy-data records ("copydata <code> <bytes>") and page notices ("notify"/"event <code> <value>")
// they receive into the file named by the rest of the command line. A closed window goes alone;
// the program ends after a minute.
#include <windows.h>

#include <string>

namespace {
std::wstring g_journal;

void Journal(const std::wstring &line) {
    const HANDLE file = ::CreateFileW(g_journal.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string bytes(line.begin(), line.end());
    DWORD written = 0;
    ::WriteFile(file, (bytes + "\n").data(), static_cast<DWORD>(bytes.size() + 1), &written, nullptr);
    ::CloseHandle(file);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        Journal(L"copydata " + std::to_wstring(data ? data->dwData : 0) + L" " +
                std::to_wstring(data ? data->cbData : 0));
        return TRUE;
    }
    if (message == WM_USER + 335 || message == WM_USER + 337) {
        Journal(std::wstring(message == WM_USER + 335 ? L"notify " : L"event ") + std::to_wstring(wParam) + L" " +
                std::to_wstring(static_cast<long long>(lParam)));
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    const std::wstring text = commandLine ? commandLine : L"";
    const size_t space = text.find(L' ');
    const int count = _wtoi(text.substr(0, space).c_str());
    g_journal = space == std::wstring::npos ? L"" : text.substr(space + 1);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"VelmoraTestForeignWindow";
    ::RegisterClassW(&wc);
    HWND first = nullptr;
    for (int i = 0; i < count; ++i) {
        const HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"ForeignPage", WS_OVERLAPPED, 0, 0, 100, 100,
                                              nullptr, nullptr, instance, nullptr);
        if (!window)
            return 1;
        first = first ? first : window;
    }
    if (!first)
        return 1;
    ::SetTimer(nullptr, 0, 60000, nullptr); // a thread timer: closing a window leaves it
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER)
            break;
        ::DispatchMessageW(&msg);
    }
    return 0;
}
