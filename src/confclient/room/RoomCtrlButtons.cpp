// The room control window's window buttons (presentation, maximise, restore, minimise) with the
// chief's choice between everyone's window and only his own, the bar's top strip that drags and
// maximises the room frame, the room-type balloon of highlighted menu items, and the bar's
// message filter in its order.
#include "RoomCtrlDlg.h"

#include "net/VLInterface.h"
#include "room/ManageToolDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"

#include "classlib/WinApp.h"

namespace {

IConfDlg *Session() {
    return g_pConfDlg;
}

// The control right outside player mode: what lets a window change reach every participant.
bool ChiefOutsidePlayer() {
    const IConfDlg *s = Session();
    return s && !s->playerMode && s->HasControlRight(0xFFFF);
}

// A non-null result also proves that the session and its roomFrame exist, which is why callers use
// the session pointer without a further test after checking the handle.
HWND FrameWindow() {
    const IConfDlg *s = Session();
    return s && s->roomFrame && s->roomFrame->m_hWnd ? s->roomFrame->m_hWnd : nullptr;
}

// A missing frame counts as not maximised.
bool FrameMaximized() {
    const HWND frame = FrameWindow();
    return frame && ::IsZoomed(frame);
}

bool Presentation() {
    const IConfDlg *s = Session();
    return s && s->fullScreen;
}

// Callers change their own window first, so without a connection the local change stands and just
// the message to the others is missing, which the log records.
void SendMaximizeToAll(BOOL on) {
    IConfDlg *s = Session();
    if (s && s->conn)
        s->conn->SendMaximize(1, on);
    else
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the maximise state %d is not sent: not connected", on);
}

// After presentation mode is left: the maximise button for a restored frame, restore for a
// maximised one.
void ShowButtonsForFrame(HWND bar) {
    if (!bar)
        return;
    // One condition drives both buttons, so exactly one of the pair is visible. SW_SHOWNA shows it
    // without activating it.
    const bool maximized = FrameMaximized();
    ::ShowWindow(::GetDlgItem(bar, IDC_RC_MAXIMIZE), maximized ? SW_HIDE : SW_SHOWNA);
    ::ShowWindow(::GetDlgItem(bar, IDC_RC_RESTORE), maximized ? SW_SHOWNA : SW_HIDE);
}

constexpr int kTopStripBottom = 31;
constexpr int kDragCursor = 10353;

} // namespace

// ---------------------------------------------------------------------- window buttons

void CRoomCtrlDlg::OnPresentationButton() {
    // The two flags are opposites here and in the sync menu. The control right outside player mode
    // gives the same call as choosing IDM_SINKMENU_SINK there.
    if (ChiefOutsidePlayer())
        TogglePresentationMode(TRUE, FALSE);
    else
        TogglePresentationMode(FALSE, TRUE);
}

// The local window changes whether or not the user holds the control right; the right decides just
// whether the others are told.
void CRoomCtrlDlg::OnMaximizeButton() {
    MaximizeMainView();
    if (ChiefOutsidePlayer())
        SendMaximizeToAll(TRUE);
}

void CRoomCtrlDlg::OnRestoreButton() {
    IConfDlg *s = Session();
    const BOOL forAll = ChiefOutsidePlayer() ? TRUE : FALSE;
    // In presentation mode the button does no more than leave that mode: the frame is not restored
    // and no maximise state is sent. ShowButtonsForFrame runs after the toggle because it reads
    // the frame's state as it is then.
    if (Presentation()) {
        TogglePresentationMode(forAll, !forAll);
        ShowButtonsForFrame(m_hWnd);
        return;
    }
    RestoreMainView();
    if (forAll)
        SendMaximizeToAll(FALSE);
    // The side pane and the bar lay out again for the frame's new size.
    const HWND frame = FrameWindow();
    if (!frame)
        return;
    RECT r{};
    ::GetWindowRect(frame, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // WM_SIZE is sent by hand to rerun the layout code with the new measurements; it does not
    // itself resize a window. The bar takes the frame's width but keeps its own controlBarHeight.
    if (s->manageTool && s->manageTool->m_hWnd)
        ::SendMessageW(s->manageTool->m_hWnd, WM_SIZE, 0, MAKELPARAM(width, height));
    if (m_hWnd)
        ::SendMessageW(m_hWnd, WM_SIZE, 0, MAKELPARAM(width, controlBarHeight));
}

// Minimising stays local and is not sent to the other participants, even by a holder of the
// control right.
void CRoomCtrlDlg::OnMinimizeButton() {
    if (const HWND frame = FrameWindow())
        ::ShowWindow(frame, SW_MINIMIZE);
}

// FilterBarMessage passes in whatever window received the right click, so the checks on the parent
// and the control id do the selecting. A click elsewhere returns without a menu.
void CRoomCtrlDlg::ShowSyncMenu(HWND button) {
    const IConfDlg *s = Session();
    if (!m_hWnd || !button || !ChiefOutsidePlayer())
        return;
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(button));
    if (::GetParent(button) != m_hWnd)
        return;
    if (id != IDC_RC_PRESENTATION && id != IDC_RC_MAXIMIZE && id != IDC_RC_RESTORE)
        return;
    if (!s->roomMenus[1]) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg::ShowSyncMenu] the session has no sync menu");
        return;
    }
    RECT r{};
    ::GetWindowRect(button, &r);
    const POINT at{r.left, r.bottom};
    // trackSyncMenu, when set, takes the place of the real popup. TPM_RETURNCMD makes
    // TrackPopupMenu return the chosen id instead of posting a command; a cancelled menu gives 0,
    // which the next test drops.
    const UINT chosen =
        trackSyncMenu ? trackSyncMenu(s->roomMenus[1], at)
                      : static_cast<UINT>(::TrackPopupMenu(s->roomMenus[1], TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                           at.x, at.y, 0, m_hWnd, nullptr));
    if (chosen != IDM_SINKMENU_SINK && chosen != IDM_SINKMENU_PERSONAL)
        return;
    // From here each branch repeats what a left click on that button does, with the menu choice
    // instead of the user's right deciding whether the others follow.
    const BOOL sync = chosen == IDM_SINKMENU_SINK ? TRUE : FALSE;
    if (id == IDC_RC_PRESENTATION) {
        TogglePresentationMode(sync, !sync);
        return;
    }
    if (id == IDC_RC_MAXIMIZE) {
        MaximizeMainView();
        if (sync)
            SendMaximizeToAll(TRUE);
        return;
    }
    if (Presentation()) {
        TogglePresentationMode(sync, !sync);
        ShowButtonsForFrame(m_hWnd);
        return;
    }
    RestoreMainView();
    if (sync)
        SendMaximizeToAll(FALSE);
}

// ---------------------------------------------------------------------- bar mouse

bool CRoomCtrlDlg::InTopStrip(POINT client, int width) {
    // Both vertical ends are inclusive while the right end is not: for a bar 800 wide, x runs from
    // 1 to 799 and y from 1 to 31.
    return client.x >= 1 && client.x < width && client.y >= 1 && client.y <= kTopStripBottom;
}

void CRoomCtrlDlg::OnBarLButtonDown(POINT client) {
    const IConfDlg *s = Session();
    const HWND frame = FrameWindow();
    // A zoomed or presenting frame has no position to drag. The session pointer is used unchecked
    // because a non-null frame implies it.
    if (!m_hWnd || !frame || ::IsZoomed(frame) || Presentation() || !s->inRoom)
        return;
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    if (!InTopStrip(client, r.right))
        return;
    // The frame drags itself as if its own caption were pressed (screen coordinates).
    POINT screen = client;
    ::ClientToScreen(m_hWnd, &screen);
    ::SendMessageW(frame, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

void CRoomCtrlDlg::OnBarLButtonDblClk(POINT client) {
    IConfDlg *s = Session();
    // The frame's size is also left alone while the conference window is being recorded. A
    // double-click changes just the user's own frame; nothing is sent to the others.
    if (!m_hWnd || Presentation() || (s && s->conn && s->conn->IsRecordingConfWindow()))
        return;
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    if (!InTopStrip(client, r.right))
        return;
    if (FrameMaximized())
        RestoreMainView();
    else
        MaximizeMainView();
}

void CRoomCtrlDlg::OnMenuSelect(UINT id, UINT flags, HMENU menu) {
    if (Presentation() || !Session() || !Session()->HasControlRight(0xFFFF))
        return;
    // An id without a room-type name is passed on with its real flags replaced by MF_POPUP.
    if (!balloonTip.RoomTypeName(id))
        flags = MF_POPUP;
    balloonTip.OnMenuSelect(id, flags, menu);
}

bool CRoomCtrlDlg::OnBarMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // The casts to short keep negative coordinates negative. For WM_MENUSELECT lParam is a menu
    // handle, and this point goes unused.
    const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_LBUTTONDOWN:
        OnBarLButtonDown(at);
        // The press still gets default processing, while the double-click below counts as handled.
        return false;
    case WM_LBUTTONDBLCLK:
        OnBarLButtonDblClk(at);
        result = 0;
        return true;
    case WM_MENUSELECT:
        OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return false; // default processing in every case
    default:
        return false;
    }
}

// ---------------------------------------------------------------------- message filter

CRoomCtrlDlg::BarFilter CRoomCtrlDlg::FilterBarMessage(MSG &msg) {
    IConfDlg *s = Session();
    if (toolTip.m_hWnd && msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
        // The tooltip gets a copy, so the message being filtered cannot be altered by the relay.
        MSG copy = msg;
        toolTip.RelayEvent(&copy);
    }
    const UINT id = msg.hwnd ? static_cast<UINT>(::GetDlgCtrlID(msg.hwnd)) : 0;
    // Control ids are unique just within one parent, so the id tests below count only together
    // with this flag.
    const bool ownControl = m_hWnd && msg.hwnd && ::GetParent(msg.hwnd) == m_hWnd;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONDOWN) {
        if (s && s->IsChannelDragging())
            if (HCURSOR drag = ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(kDragCursor)))
                ::SetCursor(drag);
        // The menu opens on the press and the press is eaten, so the button does not go on to
        // handle it as a click.
        if (msg.message == WM_LBUTTONDOWN && ownControl && id == IDC_RC_SHARE) {
            ShowShareTargetMenu(FALSE, TRUE);
            return BarFilter::Eaten;
        }
        if (msg.message == WM_LBUTTONDOWN && ownControl && id == IDC_RC_SHAREFLOATING && Presentation())
            return BarFilter::Eaten;
        if (msg.message == WM_LBUTTONDOWN && FrameWindow() && !Presentation() && !FrameMaximized()) {
            // A press on the frame's edge under the bar starts the frame's border drag; the
            // frame reads a WM_LBUTTONDOWN point in its own client coordinates.
            const HWND frame = FrameWindow();
            // The message's own lParam is relative to the window that was hit, so the screen
            // position is taken instead and converted for the frame.
            POINT point{static_cast<short>(LOWORD(::GetMessagePos())),
                        static_cast<short>(HIWORD(::GetMessagePos()))};
            ::ScreenToClient(frame, &point);
            ::SendMessageW(frame, WM_LBUTTONDOWN, 0, MAKELPARAM(point.x, point.y));
        }
        if (ownControl && ViewButtonEaten(id))
            return BarFilter::Eaten;
    }
    // Letting go ends the drag and swaps the selected channels. The release itself is not eaten.
    if (msg.message == WM_LBUTTONUP && s && s->IsChannelDragging()) {
        s->SetChannelDragging(FALSE);
        s->SwapSelectedChannels();
    }
    if (msg.message == WM_RBUTTONUP && ChiefOutsidePlayer())
        ShowSyncMenu(msg.hwnd);
    if (msg.message == WM_KEYDOWN) {
        // The bar's own keys come first; the arrow test sees just what FilterBarKey leaves.
        if (FilterBarKey(msg))
            return BarFilter::Eaten;
        const bool arrow =
            msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT || msg.wParam == VK_UP || msg.wParam == VK_DOWN;
        // Arrows in a typing field move its caret, not the board's pages.
        if (arrow && s && s->roomFrame && s->roomFrame->IsEditWindow(msg.hwnd))
            return BarFilter::DialogOnly;
    }
    return BarFilter::Pass;
}
