/*
 * Replaces the canvas's system calls with functions that count into one shared recorder, and feeds
 * its static hook procedures with records built by hand. FakeSystem swaps the table of calls and
 * must outlive the canvas under test, whose destructor may still unhook and restore cursors
 * through it. FakeOwner supplies real windows, and its window procedure stores the commands they
 * receive by window handle. A global test environment loads the resource library before the first
 * test, and DecodePicture reads saved pictures back through GDI+.
 */
#include "DrawToolFixture.h"

#include "TestSupport.h"
#include "classlib/WinApp.h"

#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <map>

namespace drawtest {
namespace {
// Keyed by window because the window procedure is a free function with no pointer to its
// FakeOwner.
std::map<HWND, std::vector<WPARAM>> commands;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND)
        commands[hwnd].push_back(wParam);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

HHOOK WINAPI SetHook(int, HOOKPROC, HINSTANCE, DWORD) {
    ++Recorder().hooksSet;
    // Gives 0x1001, then 0x1002: non-null, so the install counts as a success, and distinct for
    // each hook.
    return reinterpret_cast<HHOOK>(static_cast<INT_PTR>(0x1000 + Recorder().hooksSet));
}
BOOL WINAPI Unhook(HHOOK) {
    ++Recorder().hooksRemoved;
    return TRUE;
}
BOOL WINAPI SetCursor(HCURSOR cursor, DWORD) {
    ++Recorder().cursorsSet;
    ::DestroyCursor(cursor); // the system would own the copy
    return TRUE;
}
BOOL WINAPI SystemParameters(UINT action, UINT, PVOID, UINT) {
    if (action == SPI_SETCURSORS)
        ++Recorder().cursorsRestored;
    return TRUE;
}
// The high bit means the key is down, as in the real call; keys other than Ctrl and Alt read as
// up.
SHORT WINAPI AsyncKeyState(int key) {
    if (key == VK_CONTROL)
        return Recorder().controlDown ? static_cast<SHORT>(0x8000) : 0;
    if (key == VK_MENU)
        return Recorder().altDown ? static_cast<SHORT>(0x8000) : 0;
    return 0;
}
LRESULT WINAPI NextHook(HHOOK, int, WPARAM, LPARAM) {
    return SystemRecorder::kPassedOn;
}

// The stand-in language library holds the palette's template, pictures and cursors.
class LanguageLibrary : public ::testing::Environment {
public:
    void SetUp() override {
        library = ::LoadLibraryW((testsupport::BinFolder() + L"\\Dialex_Eng.dll").c_str());
        ASSERT_NE(library, nullptr);
        classlib::AfxSetResourceHandle(library);
    }
    void TearDown() override {
        // Cleared before the library is freed, so no later resource lookup uses an unloaded
        // module.
        classlib::AfxSetResourceHandle(nullptr);
        ::FreeLibrary(library);
    }

private:
    HMODULE library = nullptr;
};
// Registered during static initialisation, so it is known before the tests run. GoogleTest owns
// the object and deletes it.
[[maybe_unused]] ::testing::Environment *const languageLibrary =
    ::testing::AddGlobalTestEnvironment(new LanguageLibrary);
} // namespace

SystemRecorder &Recorder() {
    static SystemRecorder recorder;
    return recorder;
}

// The table is copied before it is overwritten, and the recorder is reset so that counts from an
// earlier test don't carry over.
FakeSystem::FakeSystem() : saved(ScreenDrawCanvas::System()) {
    Recorder() = SystemRecorder{};
    ScreenDrawSystem &s = ScreenDrawCanvas::System();
    s.setWindowsHookEx = &SetHook;
    s.unhookWindowsHookEx = &Unhook;
    s.setSystemCursor = &SetCursor;
    s.systemParametersInfo = &SystemParameters;
    s.getAsyncKeyState = &AsyncKeyState;
    s.callNextHookEx = &NextHook;
}

FakeSystem::~FakeSystem() {
    ScreenDrawCanvas::System() = saved;
}

FakeOwner::FakeOwner() {
    // A static local registers the class once per process; a second registration under the same
    // name would fail.
    static const ATOM cls = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DrawTestOwner";
        return ::RegisterClassW(&wc);
    }();
    (void)cls;
    window = ::CreateWindowExW(0, L"DrawTestOwner", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    bar = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"bar", WS_POPUP, 200, 100, 200, 30, nullptr,
                            nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

FakeOwner::~FakeOwner() {
    // Windows can reuse a handle value, and a later owner given the same one would otherwise start
    // with these commands.
    commands.erase(window);
    ::DestroyWindow(window);
    ::DestroyWindow(bar);
}

std::vector<WPARAM> FakeOwner::Commands() const {
    // The entry is created by the first command, so a missing one means none arrived.
    auto it = commands.find(window);
    return it == commands.end() ? std::vector<WPARAM>{} : it->second;
}

bool DecodePicture(const std::wstring &path, int &width, int &height, std::vector<uint32_t> *pixels) {
    namespace gp = Gdiplus::DllExports;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;
    bool ok = false;
    Gdiplus::GpBitmap *bitmap = nullptr;
    if (gp::GdipCreateBitmapFromFile(path.c_str(), &bitmap) == Gdiplus::Ok) {
        UINT w = 0, h = 0;
        gp::GdipGetImageWidth(bitmap, &w);
        gp::GdipGetImageHeight(bitmap, &h);
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        ok = true;
        if (pixels)
            pixels->assign(static_cast<size_t>(w) * h, 0);
        // Stops at the first pixel that cannot be read and returns false, although width and
        // height are already set by then.
        for (UINT y = 0; pixels && ok && y < h; ++y)
            for (UINT x = 0; ok && x < w; ++x) {
                Gdiplus::ARGB c = 0;
                ok = gp::GdipBitmapGetPixel(bitmap, static_cast<INT>(x), static_cast<INT>(y), &c) ==
                     Gdiplus::Ok;
                (*pixels)[static_cast<size_t>(y) * w + x] = c;
            }
        // The bitmap has to go before GDI+ is shut down.
        gp::GdipDisposeImage(bitmap);
    }
    Gdiplus::GdiplusShutdown(token);
    return ok;
}

// Calls the hook procedure directly on the calling thread, so its effects are complete when this
// returns. Fields other than the position stay zero.
LRESULT Mouse(WPARAM message, int x, int y, int code) {
    MSLLHOOKSTRUCT m = {};
    m.pt = {x, y};
    return ScreenDrawCanvas::MouseHookProc(code, message, reinterpret_cast<LPARAM>(&m));
}

LRESULT Key(WPARAM message, DWORD vk, int code) {
    KBDLLHOOKSTRUCT k = {};
    k.vkCode = vk;
    return ScreenDrawCanvas::KeyboardHookProc(code, message, reinterpret_cast<LPARAM>(&k));
}

} // namespace drawtest
