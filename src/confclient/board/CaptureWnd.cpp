/*
 * Copies a rectangle of the screen to the clipboard in two steps driven by window messages.
 * WM_CAPTURE_REGION places the popup and builds the veil that WM_ERASEBKGND paints;
 * WM_CAPTURE_START arms the timer whose tick takes the picture and posts the result. The popup's
 * own window rectangle is the sole record of the region, so the region message has to come before
 * the start message.
 */
#include "CaptureWnd.h"

#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

namespace {
constexpr wchar_t kClassName[] = L"VelmoraCaptureWnd";

bool RegisterOverlayClass() {
    // The static runs the registration once per process and keeps its result, so a failed
    // registration is not tried again.
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_HREDRAW | CS_VREDRAW;
        // Messages sent while the window is being created go to the default procedure;
        // CreateOverlay installs WndProc once the object pointer is stored.
        wc.lpfnWndProc = &::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return ::RegisterClassExW(&wc);
    }();
    return atom != 0;
}
} // namespace

CCaptureWnd::~CCaptureWnd() {
    DestroyOverlay();
}

BOOL CCaptureWnd::CreateOverlay(HWND owner, HWND notify) {
    if (!RegisterOverlayClass())
        return FALSE;
    notifyWindow = notify;
    m_hWnd = ::CreateWindowExW(0, kClassName, L"Capture", WS_POPUP | WS_BORDER | WS_SYSMENU, 0, 0, 0, 0,
                               owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!m_hWnd)
        return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CCaptureWnd::WndProc));
    ::ShowWindow(m_hWnd, SW_HIDE);
    return TRUE;
}

// Clearing the user data first sends the messages of the destruction to the default procedure
// instead of this object. The null handle makes a second call, such as the destructor's, do
// nothing.
void CCaptureWnd::DestroyOverlay() {
    if (!m_hWnd)
        return;
    ::KillTimer(m_hWnd, kCaptureTimer);
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

LRESULT CALLBACK CCaptureWnd::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *self = reinterpret_cast<CCaptureWnd *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT CCaptureWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CAPTURE_REGION: {
        // The casts keep the sign of 16-bit coordinates, which are negative left of or above the
        // primary monitor: 0xFF38 becomes -200, not 65336.
        const int x = static_cast<short>(LOWORD(wParam)), y = static_cast<short>(HIWORD(wParam));
        const int cx = static_cast<short>(LOWORD(lParam)), cy = static_cast<short>(HIWORD(lParam));
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        ::SetWindowPos(m_hWnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        if (!MakeVeil(x, y, cx, cy, RGB(192, 192, 192), 50))
            AddLog(LOG_ERROR, L"[CCaptureWnd] no veil for %dx%d (%lu)", cx, cy, ::GetLastError());
        return 0;
    }
    case WM_CAPTURE_START:
        // Hidden first: what the veil covered repaints before the copy is taken.
        ::ShowWindow(m_hWnd, SW_HIDE);
        ::SetTimer(m_hWnd, kCaptureTimer, kCaptureDelayMs, nullptr);
        return 0;
    case WM_TIMER:
        // A window timer repeats until it is killed, so it is stopped before the capture to give
        // one picture per start.
        if (wParam == kCaptureTimer) {
            ::KillTimer(m_hWnd, kCaptureTimer);
            const BOOL onClipboard = CaptureToClipboard();
            if (notifyWindow)
                ::PostMessageW(notifyWindow, WM_CAPTURE_DONE, 0, onClipboard ? 1 : 0);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        DrawVeil(reinterpret_cast<HDC>(wParam), 0, 0, SRCCOPY);
        return 1;
    default:
        break;
    }
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// The old veil goes first, so after a failure there is none and DrawVeil returns FALSE instead of
// painting an outdated picture.
BOOL CCaptureWnd::MakeVeil(int x, int y, int cx, int cy, COLORREF tint, BYTE alpha) {
    veilWidth = cx;
    veilHeight = cy;
    veil.Reset();
    classlib::WindowDC screen(nullptr);
    classlib::UniqueBitmap picture(::CreateCompatibleBitmap(screen.Get(), cx, cy));
    classlib::UniqueBitmap tinted(::CreateCompatibleBitmap(screen.Get(), cx, cy));
    if (!picture || !tinted)
        return FALSE;
    {
        // The inner scope ends both memory DCs before the picture is kept, because GDI lets a
        // bitmap be selected into one DC at a time and DrawVeil selects it again.
        classlib::BitmapDC target(screen.Get(), picture.Get());
        classlib::BitmapDC source(screen.Get(), tinted.Get());
        if (!target.Get() || !source.Get())
            return FALSE;
        ::BitBlt(target, 0, 0, cx, cy, screen.Get(), x, y, SRCCOPY);
        classlib::UniqueBrush brush(::CreateSolidBrush(tint));
        const RECT all{0, 0, cx, cy};
        ::FillRect(source, &all, brush.Get());
        // Each channel becomes (tint x alpha + screen x (255 - alpha)) / 255: with tint 192 and
        // alpha 50, white 255 turns into about 243.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
        ::GdiAlphaBlend(target, 0, 0, cx, cy, source, 0, 0, cx, cy, blend);
    }
    veil = std::move(picture);
    return TRUE;
}

BOOL CCaptureWnd::DrawVeil(HDC dc, int x, int y, DWORD rop) const {
    if (!veil || !dc)
        return FALSE;
    classlib::BitmapDC memory(dc, veil.Get());
    return memory.Get() && ::BitBlt(dc, x, y, veilWidth, veilHeight, memory, 0, 0, rop);
}

BOOL CCaptureWnd::CaptureToClipboard() {
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    classlib::UniqueDC display(::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
    if (!display)
        return FALSE;
    classlib::UniqueBitmap first(::CreateCompatibleBitmap(display.Get(), cx, cy));
    classlib::UniqueBitmap second(::CreateCompatibleBitmap(display.Get(), cx, cy));
    if (!first || !second)
        return FALSE;
    {
        classlib::BitmapDC a(display.Get(), first.Get());
        classlib::BitmapDC b(display.Get(), second.Get());
        ::BitBlt(a, 0, 0, cx, cy, display.Get(), r.left, r.top, SRCCOPY);
        ::BitBlt(b, 0, 0, cx, cy, a, 0, 0, SRCCOPY);
    }
    // EmptyClipboard gives ownership to the window named here, so the notify window becomes the
    // clipboard's owner, not the overlay.
    if (!::OpenClipboard(notifyWindow)) {
        AddLog(LOG_ERROR, L"[CCaptureWnd] the clipboard could not be opened (%lu)", ::GetLastError());
        return FALSE;
    }
    ::EmptyClipboard();
    // The clipboard owns the bitmap once it took it; a refusal leaves nothing to paste.
    const bool taken = ::SetClipboardData(CF_BITMAP, second.Get()) != nullptr;
    // The error is read before CloseClipboard can replace it. Once the clipboard has the bitmap,
    // the wrapper must release it, or its destructor would delete a handle the system owns.
    const DWORD error = taken ? 0 : ::GetLastError();
    if (taken)
        (void)second.Release();
    ::CloseClipboard();
    if (!taken)
        AddLog(LOG_ERROR, L"[CCaptureWnd] the clipboard did not take the picture (%lu)", error);
    return taken ? TRUE : FALSE;
}
