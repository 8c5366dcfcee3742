/*
 * Lets tests look at controls without a screen: a control paints into a memory bitmap whose pixels
 * are then read, or sits in a host window that logs what it receives. PrintClient makes a Canvas
 * of the control's client size, has the control paint into it and returns it for Pixel and Count.
 * Host hands its own pointer to CreateWindowExW, and WndProc fetches it again for each message to
 * fill the logs. KitEnvironment sets the resource module first, which the bitmap lookups by id
 * rely on.
 */
#include "KitFixture.h"

#include "TestSupport.h"

#include "classlib/Button.h"
#include "classlib/SubclassWnd.h"
#include "classlib/WinApp.h"

#include <commctrl.h>
#include <objbase.h>

namespace kittest {

Canvas::Canvas(int w, int h, COLORREF fill) : width(w), height(h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    // The negative height puts row 0 at the top, and 32-bit rows need no padding, so Pixel can
    // index the bits as y * width + x.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *pixels = nullptr;
    dc.Reset(::CreateCompatibleDC(nullptr));
    bitmap.Reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    bits = static_cast<const uint32_t *>(pixels);
    // Drawing through the DC reaches the bits only while the bitmap is selected, so this has to
    // come before Fill.
    previous = ::SelectObject(dc.Get(), bitmap.Get());
    Fill(fill);
}

void Canvas::Fill(COLORREF color) {
    classlib::UniqueBrush brush(::CreateSolidBrush(color));
    const RECT all = {0, 0, width, height};
    ::FillRect(dc.Get(), &all, brush.Get());
}

// GDI may hold drawing calls back in a batch, so it is flushed before the bits are read directly.
// Points outside the canvas give CLR_INVALID.
COLORREF Canvas::Pixel(int x, int y) const {
    ::GdiFlush();
    if (x < 0 || y < 0 || x >= width || y >= height)
        return CLR_INVALID;
    const uint32_t p = bits[y * width + x];
    // The DIB keeps red in the high byte and COLORREF keeps it in the low one: 0x00FF8000 in the
    // bits becomes RGB(0xFF, 0x80, 0).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int Canvas::Count(const RECT &area, COLORREF color) const {
    int n = 0;
    // Right and bottom are exclusive. Parts of the area beyond the canvas read as CLR_INVALID and
    // so match no real colour.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            n += Pixel(x, y) == color;
    return n;
}

Canvas PrintClient(HWND control, COLORREF fill) {
    RECT rc = {};
    ::GetClientRect(control, &rc);
    // A DIB section cannot have a zero side, so an empty client area still gets one pixel.
    Canvas canvas(rc.right > 0 ? rc.right : 1, rc.bottom > 0 ? rc.bottom : 1, fill);
    ::SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
    return canvas;
}

COLORREF BitmapCentreColour(UINT id) {
    classlib::UniqueBitmap bitmap(classlib::LoadResourceBitmap(id));
    if (!bitmap)
        return CLR_INVALID;
    const SIZE size = classlib::BitmapSize(bitmap.Get());
    classlib::BitmapDC dc(nullptr, bitmap.Get());
    // Integer halves: a 7 by 5 bitmap is read at (3, 2).
    return ::GetPixel(dc, size.cx / 2, size.cy / 2);
}

namespace {
constexpr wchar_t kHostClass[] = L"VelmoraKitTestHost";
} // namespace

Host::Host(int width, int height) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &Host::WndProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kHostClass;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&wc); // fails harmlessly when already registered
    // A popup without a frame has a client area of exactly width by height, and without WS_VISIBLE
    // it stays hidden.
    hwnd.Reset(::CreateWindowExW(0, kHostClass, L"kit test", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height,
                                 nullptr, nullptr, wc.hInstance, this));
}

Host::~Host() {
    // The window outlives this body until the member's own destructor runs; with the pointer
    // cleared, messages arriving from here on find no Host to write to.
    if (hwnd)
        ::SetWindowLongPtrW(hwnd.Get(), GWLP_USERDATA, 0);
}

HWND Host::AddChild(const wchar_t *className, DWORD style, int x, int y, int cx, int cy, UINT id,
                    const wchar_t *text) {
    return ::CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, hwnd.Get(),
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr),
                             nullptr);
}

LRESULT CALLBACK Host::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for messages that come before WM_NCCREATE and after the destructor has cleared it,
    // hence the checks of self below.
    auto *self = reinterpret_cast<Host *>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    // Reflection comes first, so a notice that a child handles itself ends here and is not
    // recorded in commands.
    if (classlib::ReflectChildMessage(hwnd, message, wParam, lParam, result))
        return result;
    if (self && message >= WM_USER && message <= 0x7FFF)
        self->userMessages.emplace_back(message, wParam);
    // A control's notice carries its window in lParam; menu and accelerator commands have 0 there
    // and are left out.
    if (self && message == WM_COMMAND && lParam)
        self->commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    if (self && message == WM_ERASEBKGND) {
        classlib::UniqueBrush brush(::CreateSolidBrush(self->background));
        RECT rc = {};
        ::GetClientRect(hwnd, &rc);
        ::FillRect(reinterpret_cast<HDC>(wParam), &rc, brush.Get());
        return TRUE;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void Host::Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

namespace {
classlib::UniqueModule g_library;
} // namespace

void KitEnvironment::SetUp() {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls = {sizeof(controls),
                                     ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    g_library.Reset(::LoadLibraryW((testsupport::BinFolder() + L"\\Dialex_Eng.dll").c_str()));
    ASSERT_TRUE(g_library.IsValid()) << "the stand-in language library is missing";
    classlib::AfxSetResourceHandle(g_library.Get());
}

void KitEnvironment::TearDown() {
    // The handle is cleared before the library is freed, so no lookup can go to an unloaded
    // module.
    classlib::AfxSetResourceHandle(nullptr);
    g_library.Reset();
    ::CoUninitialize();
}

} // namespace kittest
