/*
 * Loads a picture, then builds a tool window of its size, centres it and paints it at once. The
 * constructor sets all of this off: Create sends WM_INITDIALOG before it returns, so OnInitDialog
 * runs inside it and relies on picture being settled by then. Painting in OnMessage copes with a
 * null picture.
 */
#include "SplashDlg.h"

#include "classlib/Gdi.h"
#include "classlib/WinApp.h"

CSplashDlg::CSplashDlg(const wchar_t *resourceType, const wchar_t *skinFileName, UINT resourceId)
    : CDialog(IDD_SPLASH), picture(std::make_unique<CBLPictureEx>()) {
    if (classlib::CWinApp *app = classlib::AfxGetApp())
        mainWnd = app->m_pMainWnd;
    if (!LoadKitSkinImage(skinFileName, picture.get()) &&
        !picture->LoadFromResource(classlib::AfxGetResourceHandle(), resourceType, resourceId))
        picture.reset();
    Create(IDD_SPLASH, mainWnd);
}

CSplashDlg::~CSplashDlg() {
    // Painting during DestroyWindow finds a null picture and draws nothing. The window goes here,
    // while this class's OnMessage still handles its messages.
    picture.reset();
    DestroyWindow();
}

BOOL CSplashDlg::OnInitDialog() {
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_TOOLWINDOW);
    if (picture) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, picture->width, picture->height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
        RECT desktop = {};
        RECT own = {};
        ::GetWindowRect(::GetDesktopWindow(), &desktop);
        ::GetWindowRect(m_hWnd, &own);
        // Uses the size measured after the resize above: a 400-wide window on a 1920-wide desktop
        // starts at x = 760.
        const int x = desktop.left + ((desktop.right - desktop.left) - (own.right - own.left)) / 2;
        const int y = desktop.top + ((desktop.bottom - desktop.top) - (own.bottom - own.top)) / 2;
        ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Another program may own the foreground; joining its input lets this window take it.
    const HWND foreground = ::GetForegroundWindow();
    const DWORD ownThread = ::GetCurrentThreadId();
    const DWORD foregroundThread = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
    // AttachThreadInput fails for a thread and itself, hence the comparison; attached records
    // whether there is a link to undo below.
    const bool attached = foregroundThread && foregroundThread != ownThread &&
                          ::AttachThreadInput(ownThread, foregroundThread, TRUE);
    ::SetForegroundWindow(m_hWnd);
    ::BringWindowToTop(m_hWnd);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (attached)
        ::AttachThreadInput(ownThread, foregroundThread, FALSE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return TRUE;
}

bool CSplashDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_PAINT: {
        classlib::PaintDC dc(m_hWnd);
        if (picture)
            picture->Draw(dc, 0, 0);
        result = 0;
        return true;
    }
    case WM_PRINTCLIENT:
        if (picture)
            picture->Draw(reinterpret_cast<HDC>(wParam), 0, 0);
        result = 0;
        return true;
    // Claims the background is already erased, so no fill flashes before the picture.
    case WM_ERASEBKGND:
        result = TRUE;
        return true;
    default:
        return CDialog::OnMessage(message, wParam, lParam, result);
    }
}
