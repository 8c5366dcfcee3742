/*
 * Supplies the dialog tests with a resource library, a session and ways to act while a message
 * loop runs. DialogsEnvironment loads the library first, since a DialogSession reads its text
 * table from the current resource handle. WhenReady queues an action in g_pending, and a thread
 * timer runs it from whichever loop dispatches messages next, which is how a test reaches into a
 * blocking modal call.
 */
#include "DialogsFixture.h"

#include "TestSupport.h"

#include "classlib/WinApp.h"

#include <commctrl.h>
#include <ole2.h>

#include <memory>

namespace dialogstest {

namespace {

HMODULE g_library = nullptr;

struct PendingAction {
    std::function<bool()> condition;
    std::function<void()> action;
    UINT_PTR timer = 0;
};
std::vector<std::unique_ptr<PendingAction>> g_pending;

void CALLBACK PendingTimer(HWND, UINT, UINT_PTR id, DWORD) {
    for (auto it = g_pending.begin(); it != g_pending.end(); ++it) {
        if ((*it)->timer != id)
            continue;
        // The timer keeps running, so the condition is tried again on the next tick.
        if (!(*it)->condition())
            return;
        ::KillTimer(nullptr, id);
        // The entry leaves the list before its action runs, because the action may call WhenReady,
        // which appends to g_pending and would invalidate the iterator.
        std::unique_ptr<PendingAction> done = std::move(*it);
        g_pending.erase(it);
        done->action();
        return;
    }
    ::KillTimer(nullptr, id);
}

} // namespace

void DialogsEnvironment::SetUp() {
    ::OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_UPDOWN_CLASS};
    ::InitCommonControlsEx(&controls);
    g_library = ::LoadLibraryW((testsupport::BinFolder() + L"\\Dialex_Eng.dll").c_str());
    ASSERT_NE(g_library, nullptr);
    classlib::AfxSetResourceHandle(g_library);
}

void DialogsEnvironment::TearDown() {
    // The handle is cleared first so that it does not refer to an unloaded library.
    classlib::AfxSetResourceHandle(nullptr);
    if (g_library)
        ::FreeLibrary(g_library);
    ::OleUninitialize();
}

HMODULE DialogsEnvironment::Library() {
    return g_library;
}

DialogSession::DialogSession() {
    window.Reset(::CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr));
    host.m_hWnd = window.Get();
    mainDlg = &host;
    LoadTextTableResource(textTable, classlib::AfxGetResourceHandle());
    LoadLayoutIni(); // the message box's button positions among the layout values
}

DialogSession::~DialogSession() {
    // The window member owns this handle; host merely borrowed it.
    host.m_hWnd = nullptr;
}

bool PumpUntil(const std::function<bool()> &condition, DWORD timeoutMs) {
    return testsupport::PumpUntil(condition, timeoutMs);
}

std::vector<HWND> WindowsWithChild(UINT childId) {
    struct Search {
        UINT id;
        std::vector<HWND> found;
    } search{childId, {}};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto *s = reinterpret_cast<Search *>(param);
            if (::IsWindowVisible(hwnd) && ::GetDlgItem(hwnd, static_cast<int>(s->id)))
                s->found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void WhenReady(std::function<bool()> condition, std::function<void()> action) {
    auto pending = std::make_unique<PendingAction>();
    pending->condition = std::move(condition);
    pending->action = std::move(action);
    // Without a window the system picks the timer id, and PendingTimer finds the entry by it.
    pending->timer = ::SetTimer(nullptr, 0, 10, &PendingTimer);
    g_pending.push_back(std::move(pending));
}

RECT RectInParent(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

std::wstring WindowText(HWND window) {
    // The extra character holds the terminating null; the resize then cuts the text to the length
    // really copied.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace dialogstest
