/*
 * Switches a pane of the room between a child window docked in a host and a popup the user can
 * move, resize, maximise and make transparent. SetFloating makes the switch, and floatRect carries
 * the expanded screen rectangle from one float to the next, even while the pane is collapsed.
 * OnMessage handles mouse and system messages and hands docking and expanding back to its caller
 * as request flags. An edge drag lasts from button down to button up, with its edge in resizeEdge.
 * A switch just marks the room layout as due; ArrangeIfChanged must follow to carry it out.
 */
#include "FloatingPane.h"

#include "board/HitTestResizeBorder.h"
#include "room/ManageToolDlg.h"
#include "session/IConfDlg.h"

namespace floatingpane {

namespace {

bool IsEdge(LRESULT code) {
    return code >= HTLEFT && code <= HTBOTTOMRIGHT;
}

// Window and cursor are both in screen coordinates. 0 stands for no edge and also for a failed
// query, so callers can test the result as a flag.
int EdgeAtCursor(HWND window) {
    RECT rect{};
    POINT cursor{};
    if (!::GetWindowRect(window, &rect) || !::GetCursorPos(&cursor))
        return 0;
    const LRESULT code = HitTestResizeBorderAt(rect, cursor);
    return IsEdge(code) ? static_cast<int>(code) : 0;
}

void SetStyle(HWND window, LONG_PTR remove, LONG_PTR add) {
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    ::SetWindowLongPtrW(window, GWL_STYLE, (style & ~remove) | add);
}

void FitToWorkArea(HWND window) {
    const RECT work = WorkAreaOf(window);
    ::SetWindowPos(window, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// The pane opens 208 pixels wide, its right edge 17 left of the anchor: anchor (800, 100) with
// below 30 gives left 575, top 130 and right 783.
RECT FirstFloatRect(POINT anchor, int below) {
    RECT r{anchor.x - 225, anchor.y + below, anchor.x - 17, 0};
    r.bottom = r.top + kMinHeight;
    return r;
}

RECT ShownRect(const RECT &floatRect, bool expanded) {
    RECT r = floatRect;
    if (!expanded)
        r.bottom = r.top + kCollapsedHeight;
    return r;
}

// The edge opposite the dragged one stays put and the size is clamped, so the window does not
// slide along at its minimum. With left 100, right 400, minimum width 200 and the cursor at x 350,
// the wanted width 50 becomes 200 and left moves to 200. A corner passes through one horizontal
// and one vertical branch.
RECT DragRect(const RECT &window, int edge, POINT cursor, const RECT &workArea, SIZE minimum) {
    RECT r = window;
    const int maxWidth = workArea.right - workArea.left;
    const int maxHeight = workArea.bottom - workArea.top;
    auto clamp = [](int value, int low, int high) { return value < low ? low : value > high ? high : value; };
    if (edge == HTLEFT || edge == HTTOPLEFT || edge == HTBOTTOMLEFT)
        r.left = r.right - clamp(r.right - cursor.x, minimum.cx, maxWidth);
    if (edge == HTRIGHT || edge == HTTOPRIGHT || edge == HTBOTTOMRIGHT)
        r.right = r.left + clamp(cursor.x - r.left, minimum.cx, maxWidth);
    if (edge == HTTOP || edge == HTTOPLEFT || edge == HTTOPRIGHT)
        r.top = r.bottom - clamp(r.bottom - cursor.y, minimum.cy, maxHeight);
    if (edge == HTBOTTOM || edge == HTBOTTOMLEFT || edge == HTBOTTOMRIGHT)
        r.bottom = r.top + clamp(cursor.y - r.top, minimum.cy, maxHeight);
    return r;
}

// A collapsed pane has a fixed height, so just its left and right edges resize it.
bool EdgeResizes(int edge, bool expanded) {
    return IsEdge(edge) && (expanded || edge == HTLEFT || edge == HTRIGHT);
}

const wchar_t *EdgeCursor(int edge, bool expanded) {
    switch (edge) {
    case HTLEFT:
    case HTRIGHT:
        return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
        return expanded ? IDC_SIZENS : nullptr;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return expanded ? IDC_SIZENWSE : nullptr;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return expanded ? IDC_SIZENESW : nullptr;
    default:
        return nullptr;
    }
}

RECT WorkAreaOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
        return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    return info.rcWork;
}

void PlaceControl(HWND control, int x, int y, int cx, int cy, bool show) {
    if (!control)
        return;
    ::SetWindowPos(control, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

HWND DockHost(const IConfDlg *s, HWND createdIn) {
    return s && s->manageTool && s->manageTool->m_hWnd ? s->manageTool->m_hWnd : createdIn;
}

bool EndEdgeDrag(int &resizeEdge) {
    if (!resizeEdge)
        return false;
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns, so the edge is cleared first and a
    // handler sees the drag as over.
    resizeEdge = 0;
    ::ReleaseCapture();
    return true;
}

void RearrangeAfterFloatButton(IConfDlg *s, BOOL nowFloating) {
    if (!s || !s->manageTool || !s->manageTool->m_hWnd)
        return;
    const bool hostShown = ::IsWindowVisible(s->manageTool->m_hWnd) != FALSE;
    // Two cases need a new layout: after floating, the count is 0 but the host is still visible;
    // after docking, the count is 1 but the host is hidden.
    if (nowFloating ? s->CountOpenPanes() == 0 && hostShown : s->CountOpenPanes() == 1 && !hostShown)
        s->manageTool->RearrangeRoom(FALSE);
}

void CFloatingPane::SetFloating(IConfDlg *s, HWND window, HWND createdIn, BOOL toFloat, BOOL keepPosition,
                                bool expanded, int below, BOOL &firstFloat) {
    firstFloat = FALSE;
    const BOOL was = floating;
    floating = toFloat ? TRUE : FALSE;
    if (floatingMirror)
        *floatingMirror = floating;
    // Repeating the present state must not cause another layout, so the mark is set on a real
    // change alone.
    if (was != floating && s && window)
        arrangePending = true;
    if (!window)
        return;
    if (floating) {
        // A rectangle without width means no place is stored yet. The fallback anchor lies 150
        // pixels from the primary screen's right edge: on a screen 1920 wide that is 1770, which
        // puts left at 1545.
        if (floatRect.left == floatRect.right) {
            POINT anchor{::GetSystemMetrics(SM_CXSCREEN) - 150, 0};
            if (s)
                s->GetPaneAnchor(&anchor);
            floatRect = FirstFloatRect(anchor, below);
        }
        // The window changes kind just on the step from docked to floating. For a pane that
        // already floats, the call applies size, place and visibility again.
        if (!was) {
            ::ShowWindow(window, SW_HIDE);
            SetStyle(window, WS_CHILD, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX);
            ::SetParent(window, nullptr);
            // SWP_FRAMECHANGED: the border the new style asks for joins the non-client area.
            ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                           SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (tipsPending) {
                tipsPending = FALSE;
                firstFloat = TRUE;
            }
            if (slider.m_hWnd && slider.GetPos() != kOpaque && s)
                s->ApplyPaneTransparency(TRUE, &alpha, slider.m_hWnd, window);
        }
        const RECT shown = ShownRect(floatRect, expanded);
        ::SetWindowPos(window, nullptr, shown.left, shown.top, shown.right - shown.left,
                       shown.bottom - shown.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | (keepPosition ? SWP_NOMOVE : 0));
        ::ShowWindow(window, maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
        return;
    }
    // Docking keeps the maximised flag: the next float maximises again.
    if (::IsZoomed(window))
        ::ShowWindow(window, SW_RESTORE);
    ::ShowWindow(window, SW_HIDE);
    if (s)
        s->ApplyPaneTransparency(FALSE, &alpha, slider.m_hWnd, window);
    SetStyle(window, WS_POPUP | WS_BORDER, WS_CHILD);
    // The place is saved before SetParent makes the window a child of the host, while its
    // rectangle is still that of the floating window.
    if (was && s && s->roomReady) {
        RECT now{};
        if (::GetWindowRect(window, &now)) {
            // A collapsed pane keeps the height it had expanded.
            const LONG height = expanded ? now.bottom - now.top : floatRect.bottom - floatRect.top;
            floatRect = {now.left, now.top, now.right, now.top + height};
        }
    }
    ::SetParent(window, DockHost(s, createdIn));
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFloatingPane::ArrangeIfChanged(IConfDlg *s) {
    if (!arrangePending || !s)
        return;
    // Cleared before the call, so a nested call finds nothing pending.
    arrangePending = false;
    s->ArrangeRoomWindows(0, 0, 0, 0);
}

// A nonzero state becomes 0, and 0 becomes 1. TRUE means the pane floats and its rectangle is
// stored for the new state, but the window has not been resized to it. A docked pane gets its new
// size from the room layout instead.
BOOL CFloatingPane::FlipExpanded(IConfDlg *s, HWND window, uint32_t &expandedState) {
    expandedState = expandedState ? 0 : 1;
    if (!floating) {
        if (s)
            s->ArrangeRoomWindows(0, 0, 0, 0);
        return FALSE;
    }
    KeepRectForToggle(window, expandedState != 0);
    return TRUE;
}

// When expanding, the window still has its collapsed height, so the stored height is kept: height
// 300 and a window now at top 60 give bottom 360. When collapsing, the whole rectangle is taken,
// after leaving the maximised state so that the maximised size is not stored.
void CFloatingPane::KeepRectForToggle(HWND window, bool nowExpanded) {
    RECT now{};
    if (!window || !::GetWindowRect(window, &now))
        return;
    if (nowExpanded) {
        const LONG height = floatRect.bottom - floatRect.top;
        floatRect = {now.left, now.top, now.right, now.top + height};
        return;
    }
    if (maximized || ::IsZoomed(window)) {
        ::ShowWindow(window, SW_RESTORE);
        maximized = FALSE;
        ::GetWindowRect(window, &now);
    }
    floatRect = now;
}

// The posted SC_MAXIMIZE is handled after the window is maximised; OnMessage answers it by fitting
// the window to the work area.
void CFloatingPane::Maximize(HWND window) {
    ::ShowWindow(window, SW_MAXIMIZE);
    ::PostMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    maximized = TRUE;
}

void CFloatingPane::Restore(HWND window) {
    ::ShowWindow(window, SW_RESTORE);
    maximized = FALSE;
}

void CFloatingPane::InitSlider(HWND dialog, UINT id) {
    const HWND control = ::GetDlgItem(dialog, static_cast<int>(id));
    if (!control || !slider.SubclassWindow(control))
        return;
    // The range is set before the position, so that alpha is placed within the slider's final
    // limits.
    slider.SetRange(kMostTransparent, kOpaque, FALSE);
    slider.SetPos(alpha);
}

void CFloatingPane::UpdatePopupButton(CHBitmapButton &button, bool expanded) {
    if (!button.m_hWnd)
        return;
    if (expanded)
        button.SetBitmaps(10960, 10961, 10962, 0);
    else
        button.SetBitmaps(10879, 10881, 10881, 0);
    if (toolTip && toolTip->m_hWnd)
        toolTip->UpdateTipText(SessionText(expanded ? L"IDMS_POPUP_HIDE" : L"IDMS_POPUP_SHOW").c_str(),
                               button.m_hWnd);
    ::RedrawWindow(button.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CFloatingPane::InitToolTips(HWND owner, std::initializer_list<std::pair<HWND, const wchar_t *>> tools) {
    toolTip = std::make_unique<CBLToolTipCtrl>();
    if (!toolTip->Create(owner)) {
        toolTip.reset();
        return;
    }
    toolTip->Activate(TRUE);
    for (const auto &[tool, key] : tools)
        if (tool)
            toolTip->AddTool(tool, SessionText(key).c_str());
}

void CFloatingPane::RelayToolTip(const MSG *msg) const {
    if (!toolTip || !toolTip->m_hWnd || msg->message < WM_MOUSEFIRST || msg->message > WM_MOUSELAST)
        return;
    MSG copy = *msg; // the relay rewrites the point
    toolTip->RelayEvent(&copy);
}

// A true return means the message is handled and result holds its answer. System commands and the
// size limit are handled docked or floating; the mouse part needs a floating pane. The caller has
// to act on dockRequested and expandRequested itself.
bool CFloatingPane::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool expanded,
                              LRESULT &result, bool &dockRequested, bool &expandRequested) {
    dockRequested = expandRequested = false;
    switch (message) {
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so 0xF032 must still match
        // SC_MAXIMIZE (0xF030).
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // The window never closes this way: a floating pane docks.
            dockRequested = floating != FALSE;
            result = 0;
            return true;
        case SC_MAXIMIZE:
            FitToWorkArea(window);
            result = 0;
            return true;
        case SC_RESTORE:
            // A minimised window may restore to maximised, so the system restores it first and the
            // size is corrected afterwards.
            result = ::DefWindowProcW(window, message, wParam, lParam);
            if (::IsZoomed(window))
                FitToWorkArea(window);
            return true;
        default:
            return false;
        }
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        const RECT work = WorkAreaOf(window);
        info->ptMaxTrackSize = {work.right - work.left, work.bottom - work.top};
        result = 0;
        return true;
    }
    default:
        break;
    }
    if (!floating)
        return false;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: {
        if (maximized || ::IsZoomed(window))
            return false;
        const int edge = EdgeAtCursor(window);
        if (edge) {
            // A press on an edge that cannot resize is still consumed, so the top edge of a
            // collapsed pane does not start a move.
            if (EdgeResizes(edge, expanded)) {
                resizeEdge = edge;
                ::SetCapture(window);
            }
            result = 0;
            return true;
        }
        if (message != WM_LBUTTONDOWN)
            return false;
        RECT client{};
        ::GetClientRect(window, &client);
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        // A press in the title strip is passed on as a caption press, which makes the system move
        // the window. If that message comes back here, it finds no edge and is left to the default
        // handling.
        if (x >= 0 && x < client.right && y >= 1 && y < kTitleStripBottom) {
            POINT screen{x, y};
            ::ClientToScreen(window, &screen);
            ::SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
        }
        result = 0;
        return true;
    }
    case WM_MOUSEMOVE: {
        if (!resizeEdge)
            return false;
        RECT rect{};
        POINT cursor{};
        ::GetWindowRect(window, &rect);
        ::GetCursorPos(&cursor);
        // The minimum height matters just for the top and bottom edges, so dragging a side leaves
        // a collapsed pane's height alone.
        const RECT next = DragRect(rect, resizeEdge, cursor, WorkAreaOf(window), {kMinWidth, kMinHeight});
        ::SetWindowPos(window, nullptr, next.left, next.top, next.right - next.left, next.bottom - next.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        result = 0;
        return true;
    }
    case WM_LBUTTONUP:
        if (!EndEdgeDrag(resizeEdge))
            return false;
        result = 0;
        return true;
    case WM_SETCURSOR: {
        if (maximized)
            return false;
        const int edge = EdgeAtCursor(window);
        if (!edge)
            return false;
        // An edge that does not resize while collapsed leaves the cursor as it is, yet the message
        // counts as handled.
        if (const wchar_t *cursor = EdgeCursor(edge, expanded))
            ::SetCursor(::LoadCursorW(nullptr, cursor));
        result = TRUE;
        return true;
    }
    case WM_LBUTTONDBLCLK: {
        if (!expanded) {
            expandRequested = true;
            result = 0;
            return true;
        }
        const int y = static_cast<short>(HIWORD(lParam));
        if (y >= 1 && y < kTitleStripBottom) {
            if (maximized)
                Restore(window);
            else
                Maximize(window);
        }
        result = 0;
        return true;
    }
    case CBitmapSlider::kMsgMoving:
        // The window follows the slider while it moves; alpha is not updated here. Moves of a
        // slider with another control ID are consumed without effect.
        if (slider.m_hWnd && static_cast<UINT>(wParam) == static_cast<UINT>(::GetDlgCtrlID(slider.m_hWnd)))
            IConfDlg::SetWindowTransparency(TRUE, static_cast<BYTE>(lParam), window);
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace floatingpane
