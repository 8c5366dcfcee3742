// The grid's geometry on its windows: the pure layout (GridLayout) applied to the panes and the
// own window, the picture-in-picture inset, the docked strip's title controls and the background.
#include "RoomVideoViewDlg.h"

#include "SVideoDlg.h"
#include "board/FloatingBoardToolDlg.h"
#include "session/RoomInfo.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "classlib/Gdi.h"
#include "shell/StartupHelpers.h"

namespace {

// Collects session and window state into one layout input and carries the computed result out on
// the real child windows. OnSize drives it: it places the title controls, stores the view size
// that later calls reuse, picks one of two layout paths and then repaints the panes. ApplyLayout
// leaves the large pane's rectangle in pipRect and PlacePipPane works from that value, so a
// picture-in-picture layout has to run first. The background painter reads the finished pane
// positions and therefore depends on the layout as well.
constexpr COLORREF kBackground = RGB(240, 249, 255);
constexpr COLORREF kEdge = RGB(164, 185, 214);

// Here cx and cy are sizes. A null window is skipped, which lets callers pass panes that have no
// window, and SWP_NOACTIVATE is added to the caller's flags so that a layout does not take the
// focus away.
void Put(HWND window, HWND after, const gridlayout::Rect &r, UINT flags) {
    if (window)
        ::SetWindowPos(window, after, r.x, r.y, r.cx, r.cy, flags | SWP_NOACTIVATE);
}

// The screen rectangle is mapped as two points, left/top and right/bottom, since a RECT is laid
// out in memory like two POINTs. The result can be used to place a child of parent or to draw in
// its client area.
RECT ClientRectOf(HWND window, HWND parent) {
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

} // namespace

// Without a session the input keeps its defaults. cx and cy are the client size, while the window
// size is read separately and includes the frame. The work area width keeps its default if the
// monitor cannot be queried.
gridlayout::Input CRoomVideoViewDlg::LayoutInput(int cx, int cy) const {
    gridlayout::Input in;
    const IConfDlg *s = g_pConfDlg;
    if (!s)
        return in;
    // The loop below does not look up type 0, and a type without room info adds no record. A room
    // of type 22 or 4 just writes its own record twice with the same values.
    in.roomType = s->roomType;
    // Room type 23 lays its panes out by the records of 22 and 4 as well.
    for (const uint16_t type : {s->roomType, uint16_t{22}, uint16_t{4}})
        if (const CRoomInfo *info = type ? s->GetRoomInfo(type) : nullptr)
            in.records[type] = {info->videoWidthLineCount, info->videoHeightLineCount, info->bigVideoCount,
                                info->bigRemainVideoCount};
    in.viewWidth = cx;
    in.viewHeight = cy;
    if (m_hWnd) {
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        in.windowWidth = window.right - window.left;
        in.windowHeight = window.bottom - window.top;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor))
            in.workAreaWidth = monitor.rcWork.right - monitor.rcWork.left;
    }
    in.viewMode = s->viewMode;
    in.floating = floating != FALSE;
    in.poppedOut = poppedOut != FALSE;
    in.presentation = fullScreen != FALSE;
    in.boardToolDocked = ToolWidth() != 0;
    in.presenterOnly = s->IsPresenterOnlyView() != FALSE;
    in.headerHeight = headerHeight;
    in.ownChannel = s->myChannel;
    in.participants = s->roomUserCount;
    in.videoCount = s->GetVideoCount(0);
    in.visibleCount = s->GetVisibleVideoCount();
    in.openSidePanes = s->CountOpenPanes();
    return in;
}

// A docked board tool takes 207 pixels; a floating or absent one takes none. The docking code
// shifts the grid right by this amount and narrows it to match, and other callers use a nonzero
// value as the sign that the tool is docked.
int CRoomVideoViewDlg::ToolWidth() const {
    const IConfDlg *s = g_pConfDlg;
    return s && s->floatingBoardTool && !s->floatingBoardTool->floating ? 207 : 0;
}

// lastViewMode is the mode of the latest layout pass. MoveView and PlaceFloatingRect compare
// against it too, to find out whether a layout for the current mode has already run, so it must
// change only together with a layout.
void CRoomVideoViewDlg::RenewPlaceholdersOnViewChange() {
    const IConfDlg *s = g_pConfDlg;
    if (!s || s->viewMode == lastViewMode)
        return;
    for (auto &pane : panes)
        if (pane)
            pane->SetBlankPicture();
    lastViewMode = s->viewMode;
}

// The own camera window takes part only while it is a child of this grid; otherwise it is left
// alone and its pane is shown like the others. Places come first, then the z-order of topPane,
// then the hiding of unused slots: with hideFrom 4 and paneCount 6, slots 4 and 5 disappear.
void CRoomVideoViewDlg::ApplyLayout(const gridlayout::Result &layout) {
    if (layout.stopped) {
        AddLog(LOG_ERROR, L"[CRoomVideoViewDlg] %hs: the panes stay where they were", layout.why.c_str());
        return;
    }
    IConfDlg *s = g_pConfDlg;
    CSVideoDlg *own = s ? s->myVideo : nullptr;
    const HWND ownWindow = own && own->m_hWnd && ::GetParent(own->m_hWnd) == m_hWnd ? own->m_hWnd : nullptr;
    if (layout.boardStrip && ownWindow && s && !s->IsPresenterOnlyView() && s->viewMode != 0)
        s->UpdateVideoSendSize(0xFFFF);
    for (const gridlayout::PanePlace &place : layout.panes) {
        const HWND pane = place.pane < kSlots && panes[place.pane] ? panes[place.pane]->m_hWnd : nullptr;
        if (place.pane == layout.ownPane && ownWindow) {
            // The own camera covers its pane, which stays hidden under it.
            Put(ownWindow, HWND_TOP, place.rect, SWP_SHOWWINDOW);
            Put(pane, nullptr, place.rect, SWP_NOZORDER);
        } else {
            Put(pane, nullptr, place.rect, SWP_NOZORDER | SWP_SHOWWINDOW);
        }
    }
    if (layout.topPane >= 0) {
        const HWND pane = panes[layout.topPane] ? panes[layout.topPane]->m_hWnd : nullptr;
        const HWND top = layout.topPane == layout.ownPane && ownWindow ? ownWindow : pane;
        if (top)
            ::SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // pipLarge carries edges, not sizes: cx and cy hold right and bottom. {10, 20, 330, 260}
    // passes because 330 > 10 and becomes pipRect unchanged, while an empty value keeps the
    // earlier pipRect.
    if (layout.pipLarge.cx > layout.pipLarge.x)
        pipRect = {layout.pipLarge.x, layout.pipLarge.y, layout.pipLarge.cx, layout.pipLarge.cy};
    for (int slot = layout.hideFrom; slot < paneCount; ++slot)
        if (slot >= 0 && panes[slot] && panes[slot]->m_hWnd)
            ::SetWindowPos(panes[slot]->m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    // With no own pane in this layout nothing above has moved the camera window, so it would stay
    // over the panes at its last place.
    if (layout.ownPane < 0 && ownWindow)
        ::ShowWindow(ownWindow, SW_HIDE);
}

// For types 30 and 31 OnEraseBkgnd draws a divider from the pane positions. The background is
// erased and painted again right after the panes move, so that the line follows them.
void CRoomVideoViewDlg::LayoutRoomType(int cx, int cy) {
    RenewPlaceholdersOnViewChange();
    ApplyLayout(gridlayout::Layout(LayoutInput(cx, cy)));
    const IConfDlg *s = g_pConfDlg;
    if (s && (s->roomType == 30 || s->roomType == 31) && m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CRoomVideoViewDlg::LayoutBoardStrip(int cx, int cy) {
    RenewPlaceholdersOnViewChange();
    ApplyLayout(gridlayout::Layout(LayoutInput(cx, cy)));
}

// Sizes that arrive before the title control exists are ignored. The panes are repainted only
// after the layout has moved them, and the camera window comes last because it may lie over its
// pane.
void CRoomVideoViewDlg::OnSize(UINT, int cx, int cy) {
    IConfDlg *s = g_pConfDlg;
    if (!m_hWnd || !s || !::GetDlgItem(m_hWnd, kTitle))
        return;
    PlaceTitleControls(cx, cy);
    if (poppedOut)
        for (const UINT id : {kCollapseButton, kPopOutButton, kCountButton, kOpacitySlider})
            if (const HWND item = ::GetDlgItem(m_hWnd, static_cast<int>(id)))
                ::InvalidateRect(item, nullptr, TRUE);
    // PlacePipPane, SetPipMainPane and UpdateTitleControls run without a size of their own and use
    // these values from the last pass.
    viewWidth = cx;
    viewHeight = cy;
    if (s->viewMode != 0 && !floating)
        LayoutBoardStrip(cx, cy);
    else
        LayoutRoomType(cx, cy);
    if (floating && topBar && topBar->m_hWnd) {
        ::SetWindowPos(topBar->m_hWnd, nullptr, 0, 0, viewWidth, CRoomVideoViewTopDlg::kHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::RedrawWindow(topBar->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    for (const auto &pane : panes)
        if (pane && pane->m_hWnd)
            ::RedrawWindow(pane->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    if (s->myVideo && s->myVideo->m_hWnd && ::GetParent(s->myVideo->m_hWnd) == m_hWnd)
        ::RedrawWindow(s->myVideo->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Shrinks one pane to the inset that is computed from pipRect and the current layout input. For
// the own channel both windows get the same rectangle, but only the camera window is raised and
// shown, as in ApplyLayout.
void CRoomVideoViewDlg::PlacePipPane(uint16_t pane) {
    IConfDlg *s = g_pConfDlg;
    if (!s || pane >= kSlots || !panes[pane] || !panes[pane]->m_hWnd)
        return;
    gridlayout::Input in = LayoutInput(viewWidth, viewHeight);
    const gridlayout::Rect inset =
        gridlayout::PipInset(in, {pipRect.left, pipRect.top, pipRect.right, pipRect.bottom});
    CSVideoDlg *own = s->myVideo;
    if (s->myChannel == static_cast<int16_t>(pane) && own && own->m_hWnd &&
        ::GetParent(own->m_hWnd) == m_hWnd) {
        Put(own->m_hWnd, HWND_TOP, inset, SWP_SHOWWINDOW);
        Put(panes[pane]->m_hWnd, nullptr, inset, SWP_NOZORDER);
    } else {
        Put(panes[pane]->m_hWnd, HWND_TOP, inset, SWP_SHOWWINDOW);
    }
}

// Gives the chosen pane the wider of the two current rectangles and the other pane the narrower
// one, raised to the top so that it stays visible. The argument 2 selects slot 1, and any other
// value selects slot 0.
void CRoomVideoViewDlg::SetPipMainPane(uint16_t pane) {
    IConfDlg *s = g_pConfDlg;
    if (!s || !m_hWnd || !panes[0] || !panes[1] || !panes[0]->m_hWnd || !panes[1]->m_hWnd)
        return;
    pipMainPane = pane == 2 ? 1 : 0;
    const HWND chosen = panes[pipMainPane]->m_hWnd, other = panes[1 - pipMainPane]->m_hWnd;
    const RECT a = ClientRectOf(panes[0]->m_hWnd, m_hWnd), b = ClientRectOf(panes[1]->m_hWnd, m_hWnd);
    // a and b are copies taken before either window moves. The conditional binds to one of them
    // without copying, so the address comparison on the next line finds the other; with equal
    // widths a counts as the wide one.
    const RECT &wide = (a.right - a.left) >= (b.right - b.left) ? a : b;
    const RECT &narrow = &wide == &a ? b : a;
    const int t = gridlayout::TitlePad(LayoutInput(viewWidth, viewHeight));
    ::ShowWindow(chosen, SW_HIDE);
    ::SetWindowPos(chosen, nullptr, wide.left, wide.top + t, wide.right - wide.left, wide.bottom - wide.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::SetWindowPos(other, HWND_TOP, narrow.left, narrow.top + t, narrow.right - narrow.left,
                   narrow.bottom - narrow.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    CSVideoDlg *own = s->myVideo;
    if (own && own->m_hWnd && ::GetParent(own->m_hWnd) == m_hWnd &&
        (s->myChannel == 0 || s->myChannel == 1)) {
        const RECT r = ClientRectOf(panes[0]->m_hWnd, m_hWnd);
        ::SetWindowPos(own->m_hWnd, pipMainPane == 1 ? HWND_TOP : nullptr, r.left, r.top, r.right - r.left,
                       r.bottom - r.top,
                       SWP_NOACTIVATE | SWP_SHOWWINDOW | (pipMainPane == 1 ? 0 : SWP_NOZORDER));
    } else {
        ::SetWindowPos(panes[1]->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Lays the buttons out from the right edge, each starting from the left end of the one before.
// With cx 400 and buttons 20 wide, collapse lands at 378, pop-out at 355, count at 332 and the
// slider at 280. A hidden count button takes no room, which puts the slider at 303 instead.
void CRoomVideoViewDlg::PlaceTitleControls(int cx, int) {
    IConfDlg *s = g_pConfDlg;
    if (!m_hWnd || !s)
        return;
    const auto item = [this](UINT id) { return ::GetDlgItem(m_hWnd, static_cast<int>(id)); };
    const auto widthOf = [](HWND w) {
        RECT r{};
        ::GetWindowRect(w, &r);
        return static_cast<int>(r.right - r.left);
    };
    const auto place = [](HWND w, int x, int y, bool show) {
        if (w)
            ::SetWindowPos(w, nullptr, x, y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                               (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    };
    place(item(kCloseButton), cx - 21, 1, false);
    if (s->viewMode == 0 || floating)
        return;
    const CConfClientApp *app = GetConfClientApp();
    if (const HWND title = item(kTitle))
        ::SetWindowPos(title, nullptr, 5, app && !app->IsWesternResource() ? 4 : 2, cx - 150, 14,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const HWND collapse = item(kCollapseButton), pop = item(kPopOutButton), count = item(kCountButton);
    int left = cx - (collapse ? widthOf(collapse) : 0) - 2;
    place(collapse, left, 1, true);
    if (s->IsPresenterOnlyView()) {
        place(pop, 0, 1, false);
        place(count, 0, 1, false);
    } else {
        left -= (pop ? widthOf(pop) : 0) + 3;
        place(pop, left, 1, true);
        if (s->HasControlRight(0xFFFF)) {
            left -= (count ? widthOf(count) : 0) + 3;
            place(count, left, 1, true);
        } else {
            place(count, 0, 1, false);
        }
    }
    if (IsVistaOrLater())
        place(item(kOpacitySlider), left - 52, 5, poppedOut != FALSE);
}

// Visible children are cut out of the clip region before the fill, so the background does not
// flicker through the video; hidden ones are not, since their area must be painted. Returning TRUE
// tells Windows that the background is done, and RestoreDC brings the caller's clip region back.
BOOL CRoomVideoViewDlg::OnEraseBkgnd(HDC dc) {
    IConfDlg *s = g_pConfDlg;
    if (!m_hWnd || !dc)
        return FALSE;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int saved = ::SaveDC(dc);
    const auto exclude = [&](HWND w) {
        if (w && ::IsWindowVisible(w)) {
            const RECT r = ClientRectOf(w, m_hWnd);
            ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        }
    };
    for (const auto &pane : panes)
        if (pane)
            exclude(pane->m_hWnd);
    if (s && s->myVideo && s->myVideo->m_hWnd && ::GetParent(s->myVideo->m_hWnd) == m_hWnd)
        exclude(s->myVideo->m_hWnd);
    for (const UINT id :
         {kCloseButton, kPopOutButton, kMinimizeButton, kCountButton, kCollapseButton, kOpacitySlider})
        exclude(::GetDlgItem(m_hWnd, static_cast<int>(id)));
    const uint32_t viewMode = s ? s->viewMode : 0;
    const bool black = fullScreen && (floating || viewMode == 0);
    classlib::UniqueBrush fill(::CreateSolidBrush(black ? RGB(0, 0, 0) : kBackground));
    ::FillRect(dc, &client, fill.Get());
    classlib::UniquePen edge(::CreatePen(PS_SOLID, 1, kEdge));
    const HGDIOBJ oldPen = ::SelectObject(dc, edge.Get());
    if ((viewMode == 0 || floating) && !fullScreen) {
        ::MoveToEx(dc, 0, 0, nullptr);
        ::LineTo(dc, client.right - 3, 0);
        // The divider runs along the right edge of pane 1 down to the bottom of pane 3. It starts
        // at the top of pane 0 for type 31 and of pane 4 for type 30.
        const uint16_t type = s ? s->roomType : 0;
        if ((type == 31 || type == 30) && panes[1] && panes[3] && panes[type == 31 ? 0 : 4]) {
            const RECT one = ClientRectOf(panes[1]->m_hWnd, m_hWnd);
            const RECT from = ClientRectOf(panes[type == 31 ? 0 : 4]->m_hWnd, m_hWnd);
            const RECT to = ClientRectOf(panes[3]->m_hWnd, m_hWnd);
            ::MoveToEx(dc, one.right, from.top, nullptr);
            ::LineTo(dc, one.right, to.bottom);
        }
    }
    // The outer header pictures sit at the two ends and the middle one fills the gap. For a client
    // width of 600, a left width of 10 and a right size of 20, it starts at 10 and is 570 wide.
    if (viewMode != 0 && !floating) {
        if (header[0].IsLoaded())
            header[0].Draw(dc, 0, 0);
        if (header[1].IsLoaded())
            header[1].Draw(dc, leftHeaderWidth, 0, client.right - rightHeaderSize - leftHeaderWidth,
                           headerHeight + 1);
        if (header[2].IsLoaded())
            header[2].Draw(dc, client.right - rightHeaderSize, 0);
        ::MoveToEx(dc, 0, 0, nullptr);
        ::LineTo(dc, 0, client.bottom);
    }
    ::SelectObject(dc, oldPen);
    ::RestoreDC(dc, saved);
    return TRUE;
}
