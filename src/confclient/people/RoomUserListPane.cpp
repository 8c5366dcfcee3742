// The participant list as a side pane: docked in the side pane host or floating as a bordered
// popup, expanded or collapsed to its header ("UserListState"), and its controls' layout.
#include "RoomUserListDlg.h"

#include "board/WindowKit.h"
#include "PaneInputFilter.h"
#include "PeopleResourceIds.h"
#include "session/IConfDlg.h"
#include "session/wire/RoomArrangement.h"
#include "shell/ConfClientApp.h"

#include <commctrl.h>

namespace {
// Both ids arrive in the low word of WM_COMMAND and are answered in OnPaneMessage, in the same
// switch as the pane's button ids, so all four must differ.
constexpr UINT kCmdMaximize = 1061;
constexpr UINT kCmdRestore = 1063;
// Option word 20 bit 1: the room has the e-book pane, which a first float goes below.
constexpr uint32_t kEbookPane = 1u << 1;

// GetWindowRect fails on a null control and leaves the zeroed rectangle, so a missing control
// measures 0 by 0.
SIZE ControlSize(HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    return {r.right - r.left, r.bottom - r.top};
}
} // namespace

// The state is kept in the session's paneStates, not in the pane. Without a session the pane
// counts as expanded.
bool CRoomUserListDlg::Expanded() const {
    const IConfDlg *s = g_pConfDlg;
    return !s || s->paneStates[wire::kPaneUserList] != 0;
}

void CRoomUserListDlg::UpdatePopupButtonTip() {
    floatPane.UpdatePopupButton(expandButton, Expanded());
}

// The expand button's text follows the state at the moment of the call.
void CRoomUserListDlg::InitToolTips() {
    floatPane.InitToolTips(m_hWnd,
                           {{expandButton.m_hWnd, Expanded() ? L"IDMS_POPUP_HIDE" : L"IDMS_POPUP_SHOW"},
                            {floatButton.m_hWnd, L"IDMS_USERLIST_FLOATING"}});
}

void CRoomUserListDlg::SetFloating(BOOL floating, BOOL keepPosition) {
    IConfDlg *s = g_pConfDlg;
    // With the e-book option bit set this is 149 + 150 = 299; without it, or without a session,
    // 149.
    const int below = 149 + (s && (s->confOption.U32(20) & kEbookPane) ? 150 : 0);
    BOOL firstFloat = FALSE;
    // Set before the call below, so that floatPane already has the address of poppedOut when the
    // state changes.
    floatPane.floatingMirror = &poppedOut;
    floatPane.SetFloating(s, m_hWnd, dockHost, floating, keepPosition, Expanded(), below, firstFloat);
    // The flag is filled in by floatPane.SetFloating above, so it can only be tested after that
    // call.
    if (firstFloat)
        InitToolTips();
    UpdatePopupButtonTip();
    floatPane.ArrangeIfChanged(s);
    UpdateCountTitle();
}

void CRoomUserListDlg::ToggleFloating() {
    SetFloating(floatPane.floating ? FALSE : TRUE, FALSE);
    // Reads floatPane.floating again after SetFloating, so the rearrangement works with the new
    // state, not the one before the click.
    floatingpane::RearrangeAfterFloatButton(g_pConfDlg, floatPane.floating);
}

void CRoomUserListDlg::ToggleExpanded() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    // When FlipExpanded returns true the pane is made floating as well, this time with
    // keepPosition set, unlike the float button, which passes FALSE.
    if (floatPane.FlipExpanded(s, m_hWnd, s->paneStates[wire::kPaneUserList]))
        SetFloating(TRUE, TRUE);
    UpdatePopupButtonTip();
}

void CRoomUserListDlg::OnMaximizeFloating() {
    floatPane.Maximize(m_hWnd);
}

void CRoomUserListDlg::OnRestoreFloating() {
    floatPane.Restore(m_hWnd);
}

BOOL CRoomUserListDlg::FilterExpandButton(const MSG *msg) const {
    return panefilter::BlocksLastPaneCollapse(*msg, expandButton.m_hWnd, Expanded(),
                                              floatPane.floating != FALSE)
               ? TRUE
               : FALSE;
}

void CRoomUserListDlg::LayoutPane(int cx, int cy) {
    // WM_SIZE can arrive while the window is still being created, before there is a list to place.
    if (!list.m_hWnd)
        return;
    const IConfDlg *s = g_pConfDlg;
    const bool floating = floatPane.floating != FALSE;
    const int header = headerHeight;
    const HWND box = ::GetDlgItem(m_hWnd, IDC_USERLIST_FIND);
    const HWND next = ::GetDlgItem(m_hWnd, IDC_USERLIST_FINDNEXT);
    const HWND close = ::GetDlgItem(m_hWnd, IDC_USERLIST_FINDCLOSE);
    // The find row is measured from the right edge. At cx = 200 the next button starts at 150, the
    // close button at 174, and the box runs from 8 to 146, which leaves 4 pixels before the next
    // button.
    if (findShown) {
        floatingpane::PlaceControl(next, cx - 50, header + 4, ControlSize(next).cx, ControlSize(next).cy,
                                   true);
        floatingpane::PlaceControl(close, cx - 26, header + 4, ControlSize(close).cx, ControlSize(close).cy,
                                   true);
        floatingpane::PlaceControl(box, 8, header + 6, cx - 62, 14, true);
    } else {
        for (HWND w : {box, next, close})
            if (w)
                ::ShowWindow(w, SW_HIDE);
    }
    // A floating pane keeps 3 pixels free on each side for its border, hence cx - 6. The list ends
    // at cy - 3 with the find row shown and at cy - 1 without it. The position column grows with
    // the pane, while docked it has a fixed width.
    if (floating) {
        if (findShown)
            floatingpane::PlaceControl(list.m_hWnd, 3, header + 28, cx - 6, cy - header - 31, true);
        else
            floatingpane::PlaceControl(list.m_hWnd, 3, header + 4, cx - 6, cy - header - 5, true);
        ::SendMessageW(list.m_hWnd, LVM_SETCOLUMNWIDTH, kColPosition, cx - 80);
    } else {
        const int top = header + (findShown ? 26 : 0);
        floatingpane::PlaceControl(list.m_hWnd, 0, top, cx, cy - top, true);
        ::SendMessageW(list.m_hWnd, LVM_SETCOLUMNWIDTH, kColPosition, 125);
    }

    // The header controls from the right, 1 pixel from the top.
    int left = cx;
    if (expandButton.m_hWnd) {
        const SIZE size = ControlSize(expandButton.m_hWnd);
        // From here on left is the edge that the next control is placed against. With cx = 200 and
        // buttons 16 wide, expand starts at 181, float at 162, options at 144 and the slider at
        // 92, so the title gets 87 pixels. Changing the order of these blocks changes the order on
        // screen.
        left = cx - size.cx - 3;
        floatingpane::PlaceControl(expandButton.m_hWnd, left, 1, size.cx, size.cy, true);
    }
    if (floatButton.m_hWnd) {
        const SIZE size = ControlSize(floatButton.m_hWnd);
        // In player mode the float button is hidden and left stays put, so the options button
        // closes the gap.
        const bool shown = !(s && s->playerMode);
        if (shown)
            left -= 3 + size.cx;
        floatingpane::PlaceControl(floatButton.m_hWnd, shown ? left : 0, 1, size.cx, size.cy, shown);
    }
    if (const HWND options = ::GetDlgItem(m_hWnd, IDC_USERLIST_OPTIONS)) {
        const SIZE size = ControlSize(options);
        left -= 2 + size.cx;
        floatingpane::PlaceControl(options, left, 1, size.cx, size.cy, true);
    }
    if (floatPane.slider.m_hWnd) {
        const SIZE size = ControlSize(floatPane.slider.m_hWnd);
        // The slider reserves a fixed 52 pixels whatever its own width. Docked, it is hidden and
        // takes no room.
        if (floating)
            left -= 52;
        floatingpane::PlaceControl(floatPane.slider.m_hWnd, floating ? left : 0, 5, size.cx, size.cy,
                                   floating);
    }
    // The width is held at 0 or more, since a very narrow pane can push left below 5.
    if (const HWND titleLabel = ::GetDlgItem(m_hWnd, IDC_USERLIST_TITLE))
        floatingpane::PlaceControl(titleLabel, 4, UsesWesternResource() ? 2 : 4, left - 5 > 0 ? left - 5 : 0,
                                   12, true);
}

void CRoomUserListDlg::PaintBackground(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int width = client.right, height = client.bottom;
    // The clip region is narrowed below to spare the child windows. The DC belongs to the sender
    // of the message, so its state is saved here and restored at the end.
    const int saved = ::SaveDC(dc);
    ExcludeVisibleChildren(m_hWnd, dc);
    // A strip at three pictures: left, the middle stretched to the right edge, then the right
    // one at the edge when it is drawn at all.
    const auto strip = [&](size_t first, int top, bool withRight) {
        // Uses three consecutive pictures from first: the header takes 0 to 2 and the find bar 3
        // to 5.
        CBLPictureEx &left = pictures[first], &middle = pictures[first + 1], &right = pictures[first + 2];
        if (!left.IsLoaded() || !middle.IsLoaded())
            return;
        left.Draw(dc, 0, top);
        // With the right picture missing or not wanted its width counts as 0 and the middle one
        // reaches the edge.
        const int rightWidth = withRight && right.IsLoaded() ? right.width : 0;
        middle.Draw(dc, left.width, top, width - left.width - rightWidth, middle.height);
        if (rightWidth)
            right.Draw(dc, width - rightWidth, top);
    };
    strip(0, 0, false);
    int bodyTop = headerHeight;
    if (findShown) {
        strip(3, headerHeight, true);
        bodyTop += kFindBarHeight;
    }
    // White below the header and the find bar, the 30-pixel strip at the bottom included.
    const RECT body{0, bodyTop, width, height};
    ::FillRect(dc, &body, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::RestoreDC(dc, saved);
}

bool CRoomUserListDlg::OnPaneMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    bool dock = false, expand = false;
    // floatPane sees every message first. It only asks for docking or expanding through the two
    // flags; the toggles run here because they also update the session and the buttons.
    if (floatPane.OnMessage(m_hWnd, message, wParam, lParam, Expanded(), result, dock, expand)) {
        if (dock)
            ToggleFloating();
        if (expand)
            ToggleExpanded();
        return true;
    }
    switch (message) {
    case WM_SIZE:
        LayoutPane(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        // Returns false although the layout is done, so the caller still treats the message as
        // unanswered.
        return false;
    case WM_ERASEBKGND:
        PaintBackground(reinterpret_cast<HDC>(wParam));
        // TRUE tells Windows that the background is erased.
        result = TRUE;
        return true;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_USERLIST_FLOAT:
            ToggleFloating();
            break;
        case IDC_USERLIST_EXPAND:
            ToggleExpanded();
            break;
        case kCmdMaximize:
            OnMaximizeFloating();
            break;
        case kCmdRestore:
            OnRestoreFloating();
            break;
        default:
            return false;
        }
        result = 0;
        return true;
    default:
        return false;
    }
}
