/*
 * Shows one rectangle of a larger memory bitmap as its own popup window, blended through
 * UpdateLayeredWindow where that function is found. The constructor stores the geometry and looks
 * up the function, CreateTile makes the window and gives it its first picture, and Refresh pushes
 * the picture again after the bitmap changes. The memory DC is borrowed, so it must outlive the
 * last of these calls.
 */
#include "CanvasTileWindow.h"

#include "shell/ClientLog.h"

namespace {
constexpr wchar_t kTileClass[] = L"VelmoraCanvasTile";

// The tiles never handle a message themselves; one class for the whole process.
bool RegisterTileClass() {
    // The static runs once, so a failed registration is remembered too and later tiles fail
    // without another attempt.
    static const bool registered = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kTileClass;
        return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}
} // namespace

// blend is copied, so it must not be null but need not outlive the call.
CCanvasTileWindow::CCanvasTileWindow(int x, int y, int cx, int cy, HDC memoryDC, const BLENDFUNCTION *blend,
                                     int x0, int y0)
    : cx(cx), cy(cy), x(x), y(y), x0(x0), y0(y0), memoryDC(memoryDC), blend(*blend) {
    // Looked up by name: systems without layered windows still get plain tiles.
    user32 = ::LoadLibraryW(L"user32.dll");
    if (user32)
        updateLayeredWindow = reinterpret_cast<UpdateLayeredWindowFn>(
            reinterpret_cast<void *>(::GetProcAddress(user32, "UpdateLayeredWindow")));
    if (user32 && !updateLayeredWindow) {
        ::FreeLibrary(user32);
        user32 = nullptr;
    }
}

CCanvasTileWindow::~CCanvasTileWindow() {
    // DestroyWindow works only on the thread that created the window, so delete the tile there.
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    if (user32)
        ::FreeLibrary(user32);
}

BOOL CCanvasTileWindow::CreateTile(HDC destinationDC) {
    if (!RegisterTileClass())
        return FALSE;
    const DWORD exStyle = updateLayeredWindow ? WS_EX_LAYERED | WS_EX_TOOLWINDOW : WS_EX_TOOLWINDOW;
    // Created without WS_VISIBLE, so showing the tile is left to the caller.
    m_hWnd = ::CreateWindowExW(exStyle, kTileClass, nullptr, WS_POPUP | WS_CLIPCHILDREN, x, y, cx, cy,
                               nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!m_hWnd) {
        AddLog(LOG_ERROR, L"[CCanvasTileWindow] tile at %d,%d not created (%lu)", x, y, ::GetLastError());
        return FALSE;
    }
    if (updateLayeredWindow) {
        POINT position = {x, y};
        SIZE size = {cx, cy};
        // Screen position minus canvas origin gives the place in the bitmap: x 356 with x0 100
        // reads from column 256.
        POINT source = {x - x0, y - y0};
        updateLayeredWindow(m_hWnd, destinationDC, &position, &size, memoryDC, &source, 0, &blend, ULW_ALPHA);
    }
    return TRUE;
}

void CCanvasTileWindow::Refresh() {
    if (!m_hWnd)
        return;
    ++refreshes;
    ::BringWindowToTop(m_hWnd);
    if (!updateLayeredWindow)
        return;
    SIZE size = {cx, cy};
    POINT source = {x - x0, y - y0};
    // A null position keeps the tile where it is; only its picture is replaced.
    updateLayeredWindow(m_hWnd, nullptr, nullptr, &size, memoryDC, &source, 0, &blend, ULW_ALPHA);
}
