/*
 * Ties window objects to their windows through a window property and uses those ties to offer
 * messages for pre-translation. AttachHandle and DetachHandle leave another object's entry alone.
 */
#include "Wnd.h"

#include "WinApp.h"

namespace classlib {

namespace {
// Separate from CSubclassWnd's property, whose value is cast to CSubclassWnd.
constexpr wchar_t kWindowObjectProperty[] = L"classlib.CWnd";
} // namespace

BOOL CWnd::PreTranslateMessage(MSG *) {
    return FALSE;
}

CWnd *CWnd::FromHandlePermanent(HWND hwnd) {
    return hwnd ? static_cast<CWnd *>(::GetPropW(hwnd, kWindowObjectProperty)) : nullptr;
}

BOOL CWnd::AttachHandle(HWND hwnd) {
    if (!hwnd)
        return FALSE;
    CWnd *const present = FromHandlePermanent(hwnd);
    if (present && present != this)
        return FALSE;
    return ::SetPropW(hwnd, kWindowObjectProperty, this);
}

void CWnd::DetachHandle(HWND hwnd) {
    if (hwnd && FromHandlePermanent(hwnd) == this)
        ::RemovePropW(hwnd, kWindowObjectProperty);
}

BOOL AfxPreTranslateMessage(MSG *msg) {
    // Thread messages have no window to walk from.
    if (!msg || !msg->hwnd)
        return FALSE;
    CWinApp *const app = AfxGetApp();
    CWnd *const mainWnd = app ? app->m_pMainWnd : nullptr;
    const HWND mainHwnd = mainWnd ? mainWnd->m_hWnd : nullptr;
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (CWnd *const window = CWnd::FromHandlePermanent(hwnd))
            if (window->PreTranslateMessage(msg))
                return TRUE;
        // Tested after the window's own turn, so the main window is asked once and nothing above
        // it is asked.
        if (mainHwnd && hwnd == mainHwnd)
            return FALSE;
    }
    // A handler may have destroyed the main window during the walk, so its handle is checked
    // again.
    if (mainHwnd && ::IsWindow(mainHwnd))
        return mainWnd->PreTranslateMessage(msg);
    return FALSE;
}

} // namespace classlib
