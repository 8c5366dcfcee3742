// PageWindow.exe port seconds: make run's stand-in for the service's web page. It shows a
// window, starts Velmora.exe from its own folder with the login text that names this window (as
// the web control starts the client when none runs), and lists every record and notice the
// client sends the page: the login's answers, the lobby users and conferences, and their changes
// as they happen. Each line also goes to standard output. After the given seconds the window
// closes, as a page that is left.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {
constexpr UINT kWebNotify = WM_USER + 335;
constexpr UINT kWebEvent = WM_USER + 337;
constexpr UINT_PTR kEndTimer = 1;
constexpr int kListId = 100;
HWND g_list = nullptr;

// Names the dwData code of a WM_COPYDATA record. An unlisted code still gets a line, because
// PageProc prints the number beside the name.
const wchar_t *RecordName(ULONG_PTR code) {
    switch (code) {
    case 5:
        return L"options";
    case 100:
        return L"user logged in";
    case 101:
        return L"user logged out";
    case 110:
        return L"conference closed";
    case 120:
        return L"conference changed";
    case 231:
        return L"lobby user";
    case 241:
        return L"conference";
    case 303:
        return L"conference opened";
    default:
        return L"record";
    }
}

// The message picks the table before the code is looked up, as each message numbers its notices
// separately. Whatever is not kWebNotify is read as kWebEvent, so callers must pass one of those
// two.
const wchar_t *NoticeName(UINT message, WPARAM code) {
    if (message == kWebNotify) {
        switch (code) {
        case 3:
            return L"client left";
        case 1000:
            return L"client window";
        case 1003:
            return L"client closing";
        case 1005:
            return L"status";
        case 1365:
            return L"connected";
        case 1366:
            return L"connect failed";
        default:
            return L"notice";
        }
    }
    switch (code) {
    case 201:
        return L"login accepted";
    case 202:
        return L"login refused";
    case 232:
        return L"user list complete";
    case 242:
        return L"conference list complete";
    default:
        return L"event";
    }
}

// Adds the line to the list, scrolled so the newest stays in view, and to standard output. Until
// wmain has created the list, only the output gets it.
void AddLine(const std::wstring &line) {
    if (g_list) {
        const LRESULT at = ::SendMessageW(g_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        ::SendMessageW(g_list, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
    }
    std::string narrow;
    // Each UTF-16 unit outside ASCII becomes one '?', so a surrogate pair prints two. The list
    // keeps the original text.
    for (wchar_t c : line)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    std::printf("%s\n", narrow.c_str());
    // Output to a pipe or file is buffered; flushing lets a reader see each line as it happens.
    std::fflush(stdout);
}

LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPYDATA: {
        // The sender's memory is valid only while this message is handled, so the text is copied.
        // Its length comes from cbData, not from a terminator: 14 bytes give 7 characters.
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        std::wstring text(static_cast<const wchar_t *>(data->lpData), data->cbData / sizeof(wchar_t));
        // Fields are separated by newlines; replacing them keeps a record on one line, so
        // "bob\nBob" shows as "bob|Bob".
        for (wchar_t &c : text)
            if (c == L'\n')
                c = L'|';
        wchar_t head[64];
        std::swprintf(head, 64, L"%-18ls %3lu: ", RecordName(data->dwData),
                      static_cast<unsigned long>(data->dwData));
        AddLine(head + text);
        return TRUE;
    }
    case kWebNotify:
    case kWebEvent: {
        wchar_t line[96];
        // The width of 18 is a minimum: "conference list complete" has 24 characters and pushes
        // its number to the right instead of being cut.
        std::swprintf(line, 96, L"%-18ls %4lu  (%ld)", NoticeName(message, wParam),
                      static_cast<unsigned long>(wParam), static_cast<long>(lParam));
        AddLine(line);
        return 0;
    }
    case WM_SIZE:
        if (g_list)
            ::MoveWindow(g_list, 8, 8, LOWORD(lParam) - 16, HIWORD(lParam) - 16, TRUE);
        return 0;
    case WM_TIMER:
        // Destroying the window leads to WM_DESTROY, whose quit message ends the loop in wmain.
        if (wParam == kEndTimer)
            ::DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
} // namespace

int wmain(int argc, wchar_t **argv) {
    // Exit codes: 2 for missing arguments, 1 when a window class, the page window or the client
    // cannot be created, 0 after the page has closed.
    if (argc < 3) {
        std::fprintf(stderr, "usage: PageWindow port seconds\n");
        return 2;
    }
    const int port = _wtoi(argv[1]);
    // _wtoi gives 0 for text that is not a number; the timer below then runs for 10 seconds, as it
    // does for a negative value.
    const int seconds = _wtoi(argv[2]);
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &PageProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"VelmoraPageWindow";
    if (!::RegisterClassW(&wc))
        return 1;
    const HWND page =
        ::CreateWindowExW(0, wc.lpszClassName, L"Conference service - lobby (page stand-in)",
                          WS_OVERLAPPEDWINDOW, 40, 40, 900, 560, nullptr, nullptr, instance, nullptr);
    if (!page)
        return 1;
    // For a child window the menu parameter carries the control's id, hence the cast of kListId.
    g_list = ::CreateWindowExW(
        WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 8, 8,
        868, 500, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance, nullptr);
    ::SendMessageW(g_list, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(ANSI_FIXED_FONT)), TRUE);
    ::ShowWindow(page, SW_SHOWNORMAL);
    ::UpdateWindow(page);

    // The login text the web control writes, naming this window as the control's window.
    wchar_t folder[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, folder, MAX_PATH);
    // Cuts the program's own path at the last backslash, so C:\run\PageWindow.exe leaves C:\run.
    // The result serves as both the client's location and its working directory.
    if (wchar_t *slash = std::wcsrchr(folder, L'\\'))
        *slash = L'\0';
    // Must be a writable array, because CreateProcessW may modify the command line it is given.
    wchar_t commandLine[512];
    // The quotes keep a folder with spaces in one argument. The window handle is written as a
    // decimal number, so the page window has to exist before this line.
    std::swprintf(commandLine, 512,
                  L"\"%ls\\Velmora.exe\" 127.0.0.1,%d,demo,Demo User,demo-password,%llu,1,0,Dialex_Eng.dll",
                  folder, port, static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(page)));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // The client may send to the page as soon as it runs; those messages are handled once the loop
    // below starts retrieving them.
    if (!::CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, folder, &startup,
                          &process)) {
        AddLine(L"the client could not be started");
        return 1;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    AddLine(L"client started with this page's login: demo on 127.0.0.1");
    ::SetTimer(page, kEndTimer, static_cast<UINT>(seconds > 0 ? seconds : 10) * 1000u, nullptr);
    MSG msg;
    // GetMessageW returns 0 on quit and -1 on error, so comparing with 0 ends the loop for both.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
