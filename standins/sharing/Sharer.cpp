// Stand-in of the sharer program "Sharer.exe". "-start <client window> ..." leaves a resident
// hidden window of class "Sharer Tray Icon"; every later run hands its command line to that
// window and ends. The resident window answers "-connect <client window> <user index> ..." with
// event 6025 "<user index>" and "-kill" with 6026 "1,<user index>", then ends. With a switch
// file holding 6026, 6027 or 6028 the answer to "-connect" is followed by that event (6026 with
// result 0: the desktop-sharing server could not be reached). It also ends when the client's
// window is gone. Every command line is journalled.
#include "SharingProgram.h"

#include <deque>
#include <string>

namespace {

constexpr wchar_t kTrayClass[] = L"Sharer Tray Icon";
constexpr ULONG_PTR kForwardedLine = 1;
constexpr UINT kRunQueued = WM_APP + 1;

HWND g_client = nullptr;
std::string g_userIndex = "65535";
std::deque<std::wstring> g_queue;

std::string Narrow(const std::wstring &text) {
    return std::string(text.begin(), text.end());
}

void RunCommand(HWND tray, const std::wstring &line) {
    const auto words = sharing::SplitCommandLine(line);
    if (words.empty())
        return;
    if (words[0] == L"-connect" && words.size() >= 3) {
        g_client = sharing::WindowOf(words[1]);
        g_userIndex = Narrow(words[2]);
        sharing::SendEvent(g_client, tray, 6025, g_userIndex);
        const std::wstring test = sharing::Switch();
        if (test == L"6026")
            sharing::SendEvent(g_client, tray, 6026, "0," + g_userIndex);
        else if (test == L"6027")
            sharing::SendEvent(g_client, tray, 6027, "0,0");
        else if (test == L"6028")
            sharing::SendEvent(g_client, tray, 6028, "");
    } else if (words[0] == L"-kill") {
        sharing::SendEvent(g_client, tray, 6026, "1," + g_userIndex);
        ::DestroyWindow(tray);
    }
}

LRESULT CALLBACK TrayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPYDATA: {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        if (!data || data->dwData != kForwardedLine || !data->lpData)
            return FALSE;
        // Answered after the forwarding run has been let go, so no sends nest.
        g_queue.emplace_back(static_cast<const wchar_t *>(data->lpData), data->cbData / sizeof(wchar_t));
        ::PostMessageW(hwnd, kRunQueued, 0, 0);
        return TRUE;
    }
    case kRunQueued:
        while (!g_queue.empty()) {
            const std::wstring line = g_queue.front();
            g_queue.pop_front();
            RunCommand(hwnd, line);
        }
        return 0;
    default:
        if (sharing::HandleLifetime(hwnd, message, wParam, g_client))
            return 0;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

int RunTray(HINSTANCE instance, const std::vector<std::wstring> &words) {
    if (words.size() >= 2)
        g_client = sharing::WindowOf(words[1]);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = TrayProc;
    wc.hInstance = instance;
    wc.lpszClassName = kTrayClass;
    if (!::RegisterClassW(&wc))
        return 1;
    const HWND tray = ::CreateWindowExW(0, kTrayClass, L"Sharer", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        instance, nullptr);
    if (!tray)
        return 1;
    ::SetTimer(tray, sharing::kWatchTimer, 500, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    sharing::Journal(L"ended");
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    const std::wstring line = commandLine ? commandLine : L"";
    sharing::Journal(L"cmd " + line);
    const auto words = sharing::SplitCommandLine(line);
    if (!words.empty() && words[0] == L"-start") {
        if (::FindWindowW(kTrayClass, nullptr))
            return 0; // one resident copy
        return RunTray(instance, words);
    }
    const HWND tray = ::FindWindowW(kTrayClass, nullptr);
    if (!tray) {
        sharing::Journal(L"no tray window: dropped");
        return 1;
    }
    COPYDATASTRUCT data = {};
    data.dwData = kForwardedLine;
    data.cbData = static_cast<DWORD>(line.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t *>(line.c_str());
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(tray, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000,
                          &result);
    return 0;
}
