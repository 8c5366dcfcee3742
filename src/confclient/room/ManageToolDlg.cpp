/*
 * Runs the room's side column: a click on the show/hide button, or a command from the menu that a
 * right click on it opens, ends in RearrangeRoom, which has the session switch the side pane and
 * then nudges the room frame's height. The open or folded state belongs to the session;
 * UpdateShowHideButton reads it back for the button's pictures, its tip and the menu check, so
 * that call has to follow the session's change. Placing the button and painting the strip behind
 * it both start from the width of the button's picture, which keeps the two aligned.
 */
#include "ManageToolDlg.h"

#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Gdi.h"
#include "classlib/WinApp.h"

#include "net/VLInterface.h"

namespace {
constexpr COLORREF kPaneFill = RGB(240, 249, 255);
constexpr COLORREF kPaneLine = RGB(164, 185, 214);
} // namespace

CManageToolDlg::CManageToolDlg(classlib::CWnd *roomFrame, classlib::CWnd *)
    : CVLConfDialog(kTemplate, roomFrame) {}

BOOL CManageToolDlg::Create() {
    // An existing window counts as success, so repeated calls create nothing new.
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CManageToolDlg] the side column could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CManageToolDlg::OnInitDialog() {
    m_pMain = g_pConfDlg;
    // WS_POPUP and WS_CHILD exclude each other, so the one is dropped as the other is set; the
    // remaining style bits are kept.
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
    if (const HWND button = ::GetDlgItem(m_hWnd, kShowHideCommand)) {
        showHideButton.SubclassWindow(button);
        if (toolTip.Create(m_hWnd)) {
            // The tool starts with an empty text and has to exist before UpdateShowHideButton
            // below, which puts in the tip that fits the pane's state.
            toolTip.AddTool(button, L"");
            toolTip.Activate(TRUE);
        }
    }
    UpdateShowHideButton();
    // OnSize falls back on this measured width while no picture is loaded and GetBitmapWidth gives
    // nothing above 0.
    RECT button{};
    if (showHideButton.m_hWnd && ::GetWindowRect(showHideButton.m_hWnd, &button))
        showHideButtonWidth = button.right - button.left;
    return TRUE;
}

void CManageToolDlg::RearrangeRoom(BOOL broadcast) {
    ++rearrangements;
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    const HWND frame = s->roomFrame ? s->roomFrame->m_hWnd : nullptr;
    AddLog(LOG_DEBUG, L"[CManageToolDlg::RearrangeRoom] broadcast:%d", broadcast);
    // Drawing in the frame is held back while the panes move. Only one window in the system can be
    // locked at a time, so this lock is released before the second one is taken further down.
    if (frame)
        ::LockWindowUpdate(frame);
    // Toggles the session's side-pane flag, records it in the options and lays the room out.
    s->ArrangeRoomWindows(FALSE, TRUE, FALSE, FALSE);
    if (frame)
        ::LockWindowUpdate(nullptr);
    // This has to wait until ArrangeRoomWindows has switched the flag, otherwise the button would
    // show the previous state.
    UpdateShowHideButton();
    if (broadcast)
        s->SendRoomOptions();
    if (!frame)
        return;
    RECT rect{};
    if (!::GetWindowRect(frame, &rect))
        return;
    // SetWindowPos with an unchanged size would bring no WM_SIZE, so the height moves by one
    // pixel: a frame 700 high becomes 701 when one of the kTallFrameBits is set and 699 when
    // neither is.
    const int height = rect.bottom - rect.top + ((s->confOption.U32(0) & kTallFrameBits) ? 1 : -1);
    ::LockWindowUpdate(frame);
    ::SetWindowPos(frame, nullptr, 0, 0, rect.right - rect.left, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::LockWindowUpdate(nullptr);
}

void CManageToolDlg::UpdateShowHideButton() {
    // Set ahead of the window check, so the member follows the session even while there is no
    // window; without a session it becomes FALSE.
    showHideShowsOpen = g_pConfDlg && g_pConfDlg->sidePaneShown;
    if (!m_hWnd || !g_pConfDlg)
        return;
    if (showHideButton.m_hWnd) {
        const BOOL loaded = showHideShowsOpen ? showHideButton.SetBitmaps(10963, 10964, 10965, 0)
                                              : showHideButton.SetBitmaps(10966, 10967, 10968, 0);
        if (!loaded)
            AddLog(LOG_ERROR, L"[CManageToolDlg] the show/hide pictures are missing");
        toolTip.UpdateTipText(
            g_pConfDlg->LoadText(showHideShowsOpen ? L"IDMS_POPUP_HIDE" : L"IDMS_POPUP_SHOW").c_str(),
            showHideButton.m_hWnd);
        ::RedrawWindow(showHideButton.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    if (g_pConfDlg->roomCtrl && g_pConfDlg->roomCtrl->menu)
        ::CheckMenuItem(g_pConfDlg->roomCtrl->menu, kShowHideCommand,
                        MF_BYCOMMAND | (showHideShowsOpen ? MF_CHECKED : MF_UNCHECKED));
}

UINT CManageToolDlg::TrackSinkMenu(POINT screen) {
    const IConfDlg *s = g_pConfDlg;
    if (!s || !s->roomMenus[1])
        return 0;
    // With TPM_RETURNCMD the call waits for the choice and returns its id instead of posting
    // WM_COMMAND. A dismissed menu gives 0, the same as a missing one.
    return static_cast<UINT>(::TrackPopupMenu(s->roomMenus[1],
                                              TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x,
                                              screen.y, 0, m_hWnd, nullptr));
}

BOOL CManageToolDlg::PreTranslateMessage(MSG *msg) {
    toolTip.RelayEvent(msg);
    IConfDlg *s = g_pConfDlg;
    const bool onButton = showHideButton.m_hWnd && msg->hwnd == showHideButton.m_hWnd;
    // During a channel drag the cursor is set again at each move or press over the pane; the
    // message itself still goes on to the steps below.
    if (s && (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN) && s->IsChannelDragging())
        if (HCURSOR drag = ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(10353)))
            ::SetCursor(drag);
    if (s && msg->message == WM_LBUTTONDOWN && !onButton && s->roomFrame && s->roomFrame->m_hWnd &&
        !s->fullScreen && !::IsZoomed(s->roomFrame->m_hWnd)) {
        // A press on the pane works as a press on the frame at that point (its border resizes the
        // room); the frame reads a WM_LBUTTONDOWN point in its own client coordinates.
        const DWORD pos = ::GetMessagePos();
        // The halves are read as signed because a monitor left of or above the primary one has
        // negative coordinates: 0xFFF6 means -10, not 65526.
        POINT at{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
        ::ScreenToClient(s->roomFrame->m_hWnd, &at);
        ::SendMessageW(s->roomFrame->m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(at.x, at.y));
    }
    if (s && msg->message == WM_RBUTTONUP && onButton && !s->playerMode && s->myChannel != -1 &&
        s->HasControlRight(static_cast<WORD>(s->myChannel))) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        const UINT command = TrackSinkMenu(cursor);
        // Dismissing the menu leaves the room as it is, yet the click is used up.
        // IDM_SINKMENU_SINK broadcasts the change; another command toggles the pane without
        // sending the room options.
        if (command == 0)
            return TRUE;
        RearrangeRoom(command == IDM_SINKMENU_SINK ? TRUE : FALSE);
        return TRUE;
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

void CManageToolDlg::OnSize(int cx, int cy) {
    // WM_SIZE can arrive before OnInitDialog has set up the button, and then there is nothing to
    // place.
    if (!m_pMain || !showHideButton.m_hWnd)
        return;
    const int width =
        showHideButton.GetBitmapWidth() > 0 ? showHideButton.GetBitmapWidth() : showHideButtonWidth;
    // A column folded to 7 pixels or less has the button at its left edge. In a column 200 wide, a
    // 7-pixel picture goes to x = 192, one pixel short of the right edge.
    const int x = cx <= 7 ? 0 : cx - width - 1;
    ::SetWindowPos(showHideButton.m_hWnd, nullptr, x, cy / 2 - 100, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

BOOL CManageToolDlg::OnEraseBkgnd(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The saved state brings back the clipping region, from which the button is cut out below so
    // that erasing does not flicker through it.
    const int saved = ::SaveDC(dc);
    if (showHideButton.m_hWnd && ::IsWindowVisible(showHideButton.m_hWnd)) {
        RECT button = showHideButton.GetWindowRectInParent();
        ::ExcludeClipRect(dc, button.left, button.top, button.right, button.bottom);
    }
    classlib::UniqueBrush fill(::CreateSolidBrush(kPaneFill));
    ::FillRect(dc, &client, fill.Get());
    classlib::UniquePen pen(::CreatePen(PS_SOLID, 1, kPaneLine));
    const HGDIOBJ oldPen = ::SelectObject(dc, pen.Get());
    const auto line = [dc, &client](int x) {
        ::MoveToEx(dc, x, client.top, nullptr);
        ::LineTo(dc, x, client.bottom);
    };
    line(0);
    if (g_pConfDlg && g_pConfDlg->sidePaneShown) {
        // The two lines enclose the button's strip: with a client 200 wide and a 7-pixel picture
        // they run at x = 192, where OnSize puts the button, and at 199.
        const int width = showHideButton.GetBitmapWidth();
        line(client.right - width - 1);
        line(client.right - 1);
        const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, client.left, client.top, client.right, client.bottom);
        ::SelectObject(dc, oldBrush);
    }
    ::SelectObject(dc, oldPen);
    ::RestoreDC(dc, saved);
    return TRUE;
}

bool CManageToolDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kShowHideCommand && HIWORD(wParam) == BN_CLICKED) {
            const IConfDlg *s = g_pConfDlg;
            // A click toggles the pane for everyone who presses it, but only a user with the
            // control right also announces it to the room. The channel is compared with -1 before
            // the cast, which would turn it into 65535.
            const BOOL control =
                s && s->myChannel != -1 && s->HasControlRight(static_cast<WORD>(s->myChannel));
            RearrangeRoom(control);
            result = 0;
            return true;
        }
        break;
    case WM_SIZE:
        OnSize(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case WM_ERASEBKGND:
        result = OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
        return true;
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}
