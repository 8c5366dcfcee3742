// Stand-in of the viewer program "Viewer.exe". Its command line is the client's:
//   <mode> <server> <port> <sharer> 0 <scale> "<app>" "<user id>" "<app name>" <share window> ...
// It makes a window of class "ViewerMDI_Window" and tells the client (the main window "<app>" of
// the process that owns the share window) that it is connected: 5025 "<mode>,0,<sharer>". A test
// plays the desktop-sharing server by posting the window WM_APP+1 with an event code: 5026 (the
// share ended; the program then ends), 5027, 5028, 5029 or 5030 (lParam 0 shows every room control
// over a full-screen view, 1 hides them all). With a switch file holding 65534
// it reports 5026 "65534" (no desktop-sharing server) instead and ends. The records the client
// sends it (5125, 5130, 5131) and every command line are journalled. It also ends when its window
// is destroyed with the share window, or when the client is gone.
#include "SharingProgram.h"

#include <string>

namespace {

constexpr wchar_t kViewerClass[] = L"ViewerMDI_Window";
constexpr UINT kTestEvent = WM_APP + 1;

HWND g_client = nullptr;
std::string g_sharer = "65535";

std::string Narrow(const std::wstring &text) {
    return std::string(text.begin(), text.end());
}

struct FindMain {
    DWORD process;
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK MatchClient(HWND w, LPARAM p) {
    auto *f = reinterpret_cast<FindMain *>(p);
    wchar_t cls[16] = {}, text[128] = {};
    ::GetClassNameW(w, cls, 16);
    ::GetWindowTextW(w, text, 128);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(w, &owner);
    if (std::wstring(cls) == L"#32770" && f->title == text && (!f->process || owner == f->process)) {
        f->found = w;
        return FALSE;
    }
    return TRUE;
}

// The client's main dialog: a "#32770" window with the application title, in the process that
// owns the share window when one is given.
HWND FindClient(HWND shareWindow, const std::wstring &title) {
    FindMain find{0, title};
    if (shareWindow)
        ::GetWindowThreadProcessId(shareWindow, &find.process);
    ::EnumWindows(MatchClient, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPYDATA: {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        std::wstring text;
        if (data && data->lpData)
            text.assign(static_cast<const wchar_t *>(data->lpData), data->cbData / sizeof(wchar_t));
        sharing::Journal(L"recv " + std::to_wstring(data ? data->dwData : 0) + L" " + text);
        return TRUE;
    }
    case kTestEvent:
        switch (wParam) {
        case 5026:
            sharing::SendEvent(g_client, hwnd, 5026, g_sharer);
            ::DestroyWindow(hwnd);
            break;
        case 5030:
            sharing::SendEvent(g_client, hwnd, 5030, (lParam == 1 ? "0,0,0," : "1,1,1,") + g_sharer);
            break;
        default:
            sharing::SendEvent(g_client, hwnd, wParam, g_sharer);
            break;
        }
        return 0;
    default:
        if (sharing::HandleLifetime(hwnd, message, wParam, g_client))
            return 0;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    const std::wstring line = commandLine ? commandLine : L"";
    sharing::Journal(L"cmd " + line);
    const auto words = sharing::SplitCommandLine(line);
    if (words.size() < 10) {
        sharing::Journal(L"short command line: ended");
        return 1;
    }
    const std::string mode = Narrow(words[0]);
    g_sharer = Narrow(words[3]);
    g_client = FindClient(sharing::WindowOf(words[9]), words[6]);
    if (!g_client) {
        sharing::Journal(L"no client window: ended");
        return 1;
    }
    if (sharing::Switch() == L"65534") {
        sharing::SendEvent(g_client, nullptr, 5026, "65534");
        return 0;
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ViewerProc;
    wc.hInstance = instance;
    wc.lpszClassName = kViewerClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    if (!::RegisterClassW(&wc))
        return 1;
    const HWND viewer = ::CreateWindowExW(WS_EX_APPWINDOW, kViewerClass, L"Viewer", WS_OVERLAPPEDWINDOW, 0, 0,
                                          640, 480, nullptr, nullptr, instance, nullptr);
    if (!viewer)
        return 1;
    ::SetTimer(viewer, sharing::kWatchTimer, 500, nullptr);
    sharing::SendEvent(g_client, viewer, 5025, mode + ",0," + g_sharer);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    sharing::Journal(L"ended");
    return 0;
}
