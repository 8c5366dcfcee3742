/*
 * Holds stateless steps for painting, tooltips and dragging that work entirely on the window,
 * tooltip or session passed in.
 */
#include "WindowKit.h"

#include "session/IConfDlg.h"

#include "classlib/WinApp.h"

void ExcludeVisibleChildren(HWND window, HDC dc) {
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        // The rectangle arrives in screen coordinates and is mapped as two points: with the client
        // origin at (100, 50), a child at (110, 70) is cut out at (10, 20).
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&r), 2);
        ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
}

BOOL RecreateToolTip(CBLToolTipCtrl &toolTip, HWND owner) {
    if (toolTip.m_hWnd)
        ::DestroyWindow(toolTip.m_hWnd);
    // Cleared so that Create does not start with the handle of the destroyed window.
    toolTip.m_hWnd = nullptr;
    if (!toolTip.Create(owner))
        return FALSE;
    toolTip.Activate(TRUE);
    return TRUE;
}

void FollowChannelDrag(IConfDlg *session, const MSG *msg) {
    constexpr UINT kCursorChannelDrag = 10353;
    // The message is only read, so the caller still has to dispatch it.
    if (!session || !msg || !session->IsChannelDragging())
        return;
    if (msg->message == WM_MOUSEMOVE) {
        if (const HCURSOR cursor =
                ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(kCursorChannelDrag)))
            ::SetCursor(cursor);
    } else if (msg->message == WM_LBUTTONUP) {
        session->SetChannelDragging(FALSE);
        session->SwapSelectedChannels();
    }
}
