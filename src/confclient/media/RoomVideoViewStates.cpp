// The grid as a window: docked in the room, floating with its title strip, popped out of the
// board layout with its opacity, in presentation, maximised and collapsed; the edge drag, the
// cursors and system commands of a window without caption, and "Floating_Video".
#include "RoomVideoViewDlg.h"

#include "board/HitTestResizeBorder.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "room/ManageToolDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "classlib/Format.h"
#include "session/DSDlg.h"
#include "shell/ClientLog.h"
#include "shell/StartupHelpers.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// Moves the grid window between its states and keeps floating, poppedOut, fullScreen and
// layoutState in step with what is on screen. SetFloating is the centre: it sets the flag, lets
// SetTopLevel change style and parent, and then places the window through PlaceFloatingRect,
// MoveView or the session's room arrangement. SaveFloatingVideoPos and LoadFloatingVideoPos carry
// state and rectangle across runs through the registry. OnStateMessage turns mouse, system and
// button messages into calls on these methods, with resizeEdge holding the edge being dragged
// between messages.
constexpr UINT kMenuPopOut = 1389, kMenuFloating = 32971;
// These are command ids sent to the title strip's window, so that closing and maximising go
// through the strip's own handling.
constexpr UINT kStripClose = 1003, kStripMaximize = 1410;

// This is the monitor's area without the taskbar, used as the limit for dragging and maximising.
// Without a window or monitor data the primary screen's work area stands in.
RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (window && ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return monitor.rcWork;
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Unlike WorkAreaOf this includes the taskbar, as presentation needs the whole monitor. The
// fallback is the primary screen, whose origin is 0,0.
RECT MonitorOf(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (window && ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return monitor.rcMonitor;
    return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

// The casts to short keep the sign. While the mouse is captured it can be left of or above the
// window, and x = -5 arrives as 0xFFFB, which would read as 65531 without the cast.
POINT ScreenPoint(HWND window, LPARAM lParam) {
    POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ClientToScreen(window, &p);
    return p;
}

// The eight sizing codes from HTLEFT to HTBOTTOMRIGHT are consecutive in the Windows headers, so a
// range test covers edges and corners. Zero lies outside, which is why resizeEdge uses 0 for no
// drag.
bool IsEdge(LRESULT hit) {
    return hit >= HTLEFT && hit <= HTBOTTOMRIGHT;
}

// One axis of an edge drag: the dragged edge follows the cursor, the size kept between the minimum
// and the work area (the work area wins on a screen smaller than the minimum).
void DragAxis(LONG &low, LONG &high, bool moveLow, bool moveHigh, LONG at, LONG minimum, LONG most) {
    if (!moveLow && !moveHigh)
        return;
    // The edge that is not dragged stays fixed. With low 100, high 500, a minimum of 200 and the
    // low edge dragged to 350, the raw size 150 is raised to 200 and low becomes 300, so the
    // window stops shrinking instead of being pushed along.
    const LONG size = std::min(std::max((moveHigh ? at : high) - (moveLow ? at : low), minimum), most);
    if (moveLow)
        low = high - size;
    else
        high = low + size;
}

// A control that does not exist is skipped, and SW_SHOWNA shows the item without activating it.
void ShowItem(HWND dialog, UINT id, bool show) {
    if (const HWND item = ::GetDlgItem(dialog, static_cast<int>(id)))
        ::ShowWindow(item, show ? SW_SHOWNA : SW_HIDE);
}

} // namespace

// True while a desktop share that is not the local user's is visible and docked in the room; a
// sharer of 0xFFFF counts as none. Callers then leave the board as it is and keep the grid from
// being shown over the share.
bool CRoomVideoViewDlg::AnotherUsersShareDocked() const {
    const IConfDlg *s = g_pConfDlg;
    return s && s->dsDlg && s->dsDlg->m_hWnd && !s->dsDlg->floating && s->desktopSharer != 0xFFFF &&
           !s->dsDlg->IsLocalSharer() && ::IsWindowVisible(s->dsDlg->m_hWnd);
}

// Switches the window between a child of the room frame and a top-level window with a taskbar
// button. It sets neither the final place nor the visibility: the window is hidden here, and the
// caller shows it when it places it. The session's connection is told at the end, provided the own
// channel is valid.
void CRoomVideoViewDlg::SetTopLevel(BOOL on) {
    IConfDlg *s = g_pConfDlg;
    if (!m_hWnd || !s)
        return;
    if (s->roomCtrl && s->roomCtrl->menu)
        ::EnableMenuItem(s->roomCtrl->menu, kMenuPopOut,
                         MF_BYCOMMAND | (on || s->viewMode == 0 ? MF_GRAYED : MF_ENABLED));
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    if (on) {
        // The strip is made on the first float and then kept. release() hands it to topBar only
        // after Create succeeded; on failure the unique_ptr destroys it and topBar stays null,
        // which is why later uses test it.
        if (!topBar) {
            auto strip = std::make_unique<CRoomVideoViewTopDlg>(0, this);
            if (strip->Create()) {
                RECT client{};
                ::GetClientRect(m_hWnd, &client);
                // A saved rectangle gives the width the window is about to take; without one the
                // current client width is used.
                const int width = savedFloatRect.right > savedFloatRect.left
                                      ? static_cast<int>(savedFloatRect.right - savedFloatRect.left)
                                      : static_cast<int>(client.right);
                ::SetWindowPos(strip->m_hWnd, HWND_TOP, 0, 0, width, CRoomVideoViewTopDlg::kHeight,
                               SWP_NOACTIVATE);
                topBar = strip.release();
            } else {
                AddLog(LOG_ERROR, L"[CRoomVideoViewDlg] the title strip could not be made");
            }
        }
        if (topBar && topBar->m_hWnd)
            ::ShowWindow(topBar->m_hWnd, SW_SHOWNA);
        ::ShowWindow(m_hWnd, SW_HIDE);
        style =
            (style & ~static_cast<LONG_PTR>(WS_CHILD)) | WS_POPUP | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX;
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
        ::SetParent(m_hWnd, nullptr);
        if (firstFloat) {
            // The tooltips of the grid and of its strip are made once, on the first float.
            UpdatePopupButton();
            if (topBar)
                topBar->tooltipsPending = FALSE;
            firstFloat = FALSE;
        }
        for (const UINT id : {kTitle, kCollapseButton, kPopOutButton, kCountButton, kOpacitySlider})
            ShowItem(m_hWnd, id, false);
        // The taskbar takes notice of WS_EX_APPWINDOW and WS_EX_TOOLWINDOW when a window is shown,
        // so the change is made while the window is hidden.
        exStyle = (exStyle & ~static_cast<LONG_PTR>(WS_EX_TOOLWINDOW)) | WS_EX_APPWINDOW;
        ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle);
    } else {
        if (!s->fullScreen)
            s->SaveRoomWindowRect(TRUE);
        if (topBar && topBar->m_hWnd)
            ::ShowWindow(topBar->m_hWnd, SW_HIDE);
        ::ShowWindow(m_hWnd, SW_HIDE);
        const bool strip = s->viewMode != 0;
        ShowItem(m_hWnd, kTitle, strip);
        ShowItem(m_hWnd, kCollapseButton, strip);
        ShowItem(m_hWnd, kPopOutButton, strip);
        ShowItem(m_hWnd, kCountButton, strip && s->HasControlRight(0xFFFF) && !s->IsPresenterOnlyView());
        ShowItem(m_hWnd, kOpacitySlider, false);
        exStyle = (exStyle & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW;
        ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle);
        // WS_CHILD has to be back before SetParent puts the window into the frame. The
        // SWP_FRAMECHANGED call further down then makes Windows apply the new styles to the
        // border.
        style =
            (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX)) | WS_CHILD;
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
        if (roomFrame && roomFrame->m_hWnd)
            ::SetParent(m_hWnd, roomFrame->m_hWnd);
        ::SetFocus(m_hWnd);
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (s->conn && s->myChannel >= 0)
        s->conn->SendVideoPopup(on, static_cast<WORD>(s->myChannel));
}

// Order matters here. The current rectangle is read before SetTopLevel changes the window, and the
// popped-out rectangle is saved while poppedOut is still set. Without a window only the flag and
// the routes change. The routes are refreshed a second time at the end because poppedOut may have
// changed in between.
void CRoomVideoViewDlg::SetFloating(BOOL on) {
    IConfDlg *s = g_pConfDlg;
    RECT current{};
    const BOOL wasPopped = poppedOut;
    if (m_hWnd)
        ::GetWindowRect(m_hWnd, &current);
    if (on && poppedOut && s)
        s->SaveVideoViewRect();
    floating = on ? TRUE : FALSE;
    RefreshRoutes();
    if (!m_hWnd || !s)
        return;
    SetTopLevel(floating);
    if (s->roomCtrl && s->roomCtrl->menu)
        ::CheckMenuItem(s->roomCtrl->menu, kMenuFloating,
                        MF_BYCOMMAND | (floating ? MF_CHECKED : MF_UNCHECKED));
    CRoomMainViewDlg *frame = s->roomFrame;
    if (floating) {
        poppedOut = FALSE;
        if (frame && !AnotherUsersShareDocked())
            frame->MoveBoard(nullptr, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | (s->viewMode == 2 ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
        if (s->viewMode != 0)
            s->ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
        // A grid popped out keeps its place; otherwise it goes back where it floated last.
        const RECT r = wasPopped ? current : savedFloatRect;
        // States 1 and 2 are placed hidden at their normal rectangle first, so the user does not
        // see it flash up before the window is maximised or fills the monitor. A room that is not
        // ready keeps the grid hidden too.
        const UINT show =
            layoutState == 1 || layoutState == 2 || !s->roomReady ? SWP_HIDEWINDOW : SWP_SHOWWINDOW;
        PlaceFloatingRect(r, show);
        if (fullScreen) {
            const RECT m = MonitorOf(m_hWnd);
            SetWindowPosTop(nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top, show);
        }
        if (s->roomReady && topBar && topBar->m_hWnd) {
            if (layoutState == 1)
                ::SendMessageW(topBar->m_hWnd, WM_COMMAND, kStripMaximize, 0);
            else if (layoutState == 2 || fullScreen)
                topBar->SetOwnerMaximized(TRUE);
        }
    } else {
        // This must run before fullScreen is overwritten and the window is restored below, because
        // the saved state is derived from both. floating is already FALSE, so the stored value
        // begins with 0.
        SaveFloatingVideoPos();
        ::ShowWindow(m_hWnd, SW_HIDE);
        fullScreen = s->fullScreen ? TRUE : FALSE;
        if (frame)
            frame->SetPresentationMode(s->fullScreen ? TRUE : FALSE, 0, 1);
        if (::IsZoomed(m_hWnd))
            ::ShowWindow(m_hWnd, SW_RESTORE);
        // Docked next to a board, the session arranges the grid. In view mode 0 the board is
        // hidden and the grid takes the frame: for one 1000 by 700 with the tool docked, the width
        // is 1000 - 207 - 12 = 781 and the height 700 - 65 = 635.
        const int tool = ToolWidth();
        if (s->viewMode != 0) {
            if (s->fullScreen)
                poppedOut = TRUE;
            s->ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
        } else if (frame && frame->m_hWnd) {
            frame->MoveBoard(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
            if (s->fullScreen) {
                // The extra pixel at the top is added to the height as well, so the lower edge
                // stays put: on a 1080 high monitor at 0 the grid goes from -1 to 1080.
                const RECT m = MonitorOf(frame->m_hWnd);
                MoveView(HWND_BOTTOM, tool, m.top - 1, m.right - m.left - tool, m.bottom - m.top + 1,
                         SWP_SHOWWINDOW);
            } else {
                RECT f{};
                ::GetWindowRect(frame->m_hWnd, &f);
                MoveView(nullptr, s->layoutValues[8] + tool, s->layoutValues[9], f.right - f.left - tool - 12,
                         f.bottom - f.top - 65, SWP_NOZORDER | SWP_SHOWWINDOW);
            }
        }
        // The shift binds tighter than the &, so this tests bit 11 of the option word.
        if (s->fullScreen && s->viewMode != 0 && (s->confOption.U32(0) >> 11 & 1u)) {
            poppedOut = TRUE;
            s->ArrangeRoomWindows(TRUE, FALSE, FALSE, FALSE);
        }
    }
    // The room's board is the active view while the grid floats beside it, or in board mode.
    if (frame) {
        BOOL active = (floating && s->viewMode != 2) || s->viewMode == 1;
        // A docked share from another user takes precedence over both cases above.
        if (AnotherUsersShareDocked())
            active = FALSE;
        frame->board.SetActiveView(active);
    }
    s->SendWindowState(3, floating);
    RefreshRoutes();
}

// Sets the flag and nothing else. The window changes only when the caller has the room arranged
// afterwards, as OnPopOutButton does.
void CRoomVideoViewDlg::SetPopup(BOOL on) {
    poppedOut = on ? TRUE : FALSE;
}

void CRoomVideoViewDlg::OnPopOutButton() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    // The rectangle is saved before the flag flips, while the window still has its popped-out
    // place.
    if (poppedOut)
        s->SaveVideoViewRect();
    poppedOut = poppedOut ? FALSE : TRUE;
    s->ArrangeRoomWindows(TRUE, FALSE, FALSE, FALSE);
    CManageToolDlg *host = s->manageTool;
    const int open = s->CountOpenPanes();
    const bool toolDocked = ToolWidth() != 0;
    // The host is rearranged in two cases: no side pane is open but the tool is docked, or exactly
    // one pane is open and the tool is not docked.
    if (host && ((open == 0 && toolDocked) || (open == 1 && !toolDocked)))
        host->RearrangeRoom(FALSE);
}

// Has an effect only while popped out, the one state in which the slider is shown.
void CRoomVideoViewDlg::OnOpacityChanged() {
    if (!poppedOut || !m_hWnd)
        return;
    const HWND slider = ::GetDlgItem(m_hWnd, kOpacitySlider);
    if (!slider)
        return;
    const LRESULT position = ::SendMessageW(slider, TBM_GETPOS, 0, 0);
    // The value must fit a BYTE: a position of 300 becomes 255, where a plain cast would wrap it
    // to 44.
    transparency = static_cast<BYTE>(std::clamp<LRESULT>(position, 0, 255));
    IConfDlg::SetWindowTransparency(TRUE, transparency, m_hWnd);
}

// Flips between expanded and collapsed. Docked, the session arranges the room for the new flag;
// popped out, only the window's height changes here. A floating grid that is not popped out just
// gets the new flag and button picture.
void CRoomVideoViewDlg::OnCollapseButton() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    s->videoViewFullRect = s->videoViewFullRect ? 0 : 1;
    if (!floating && !poppedOut) {
        s->ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
    } else if (poppedOut && m_hWnd) {
        RECT now{};
        ::GetWindowRect(m_hWnd, &now);
        if (s->videoViewFullRect) {
            // Expanding takes only the height from floatingRect. Position and width come from the
            // window as it is now, so a collapsed window that was moved expands where it stands.
            // With no height stored, the current one is kept.
            const int height = floatingRect.bottom > floatingRect.top ? floatingRect.bottom - floatingRect.top
                                                                      : now.bottom - now.top;
            ::MoveWindow(m_hWnd, now.left, now.top, now.right - now.left, height, TRUE);
        } else {
            // A maximised window is restored first and measured again, otherwise the maximised
            // height would be stored and come back on expanding.
            if (maximizedByDoubleClick) {
                ::ShowWindow(m_hWnd, SW_RESTORE);
                maximizedByDoubleClick = FALSE;
                ::GetWindowRect(m_hWnd, &now);
            }
            // The whole rectangle is kept: expanding gives back the height it has now.
            floatingRect = now;
            ::MoveWindow(m_hWnd, now.left, now.top, now.right - now.left, kCollapsedHeight, TRUE);
        }
    }
    UpdatePopupButton();
}

// Brings the button's pictures and tooltip in line with videoViewFullRect. Without a session the
// grid counts as expanded and the tip is empty. SetTopLevel calls this on the first float, and
// OnCollapseButton after each flip.
void CRoomVideoViewDlg::UpdatePopupButton() {
    const IConfDlg *s = g_pConfDlg;
    const bool expanded = !s || s->videoViewFullRect != 0;
    popupButtonBitmaps =
        expanded ? std::array<UINT, 3>{10960, 10961, 10962} : std::array<UINT, 3>{10879, 10881, 10881};
    popupButtonTip = s ? s->LoadText(expanded ? L"IDMS_POPUP_HIDE" : L"IDMS_POPUP_SHOW") : std::wstring();
    if (collapseButton.m_hWnd) {
        if (!collapseButton.SetBitmaps(popupButtonBitmaps[0], popupButtonBitmaps[1], popupButtonBitmaps[2], 0))
            AddLog(LOG_ERROR, L"[CRoomVideoViewDlg] the collapse button's pictures could not be loaded");
        if (toolTip.m_hWnd)
            toolTip.UpdateTipText(popupButtonTip.c_str(), collapseButton.m_hWnd);
    }
    if (m_hWnd)
        if (const HWND button = ::GetDlgItem(m_hWnd, kCollapseButton))
            ::InvalidateRect(button, nullptr, TRUE);
}

// Writes floating flag, state, left, top, width and height. A floating window in its normal state
// at 100,80 with right 740 and bottom 560 gives "1,0,100,80,640,480".
void CRoomVideoViewDlg::SaveFloatingVideoPos() {
    IConfDlg *s = g_pConfDlg;
    if (!m_hWnd || !s)
        return;
    // State 1 is maximised, 2 is presentation and 0 is normal. Only state 0 renews savedFloatRect,
    // so the last normal rectangle survives while the window fills the screen.
    layoutState = ::IsZoomed(m_hWnd) ? 1 : fullScreen ? 2 : 0;
    if (layoutState == 0) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        if (::GetWindowPlacement(m_hWnd, &placement)) {
            savedFloatRect = placement.rcNormalPosition;
            // A top-level window's normal place is in work-area coordinates (tool windows
            // excepted): a taskbar at the top or left would shift it on every save.
            const bool topLevel = (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_CHILD) == 0;
            const bool toolWindow = (::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
            MONITORINFO monitor{};
            monitor.cbSize = sizeof(monitor);
            // With a 40 pixel taskbar at the top, a window at screen y 100 is reported at 60, and
            // the offset of 40 brings it back to 100.
            if (topLevel && !toolWindow &&
                ::GetMonitorInfoW(::MonitorFromRect(&savedFloatRect, MONITOR_DEFAULTTONEAREST), &monitor))
                ::OffsetRect(&savedFloatRect, monitor.rcWork.left - monitor.rcMonitor.left,
                             monitor.rcWork.top - monitor.rcMonitor.top);
        }
    }
    const RECT &r = savedFloatRect;
    const std::wstring value = classlib::Format(
        L"%d,%d,%d,%d,%d,%d", floating ? 1 : 0, layoutState, static_cast<int>(r.left),
        static_cast<int>(r.top), static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
    if (!WriteRegString(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"Floating_Video", value.c_str()))
        AddLog(LOG_ERROR, L"[CRoomVideoViewDlg] \"Floating_Video\" could not be written");
}

// Reads the value that SaveFloatingVideoPos wrote and lets ReadFloatingPlace check it against the
// virtual screen, which spans the monitors. An absent value also ends in a usable place but is not
// logged, since it is normal on a first run.
void CRoomVideoViewDlg::LoadFloatingVideoPos() {
    IConfDlg *s = g_pConfDlg;
    std::wstring value;
    if (s)
        value = ReadRegString(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"Floating_Video", L"");
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const gridlayout::Screens screens{
        ::GetSystemMetrics(SM_XVIRTUALSCREEN),    ::GetSystemMetrics(SM_YVIRTUALSCREEN),
        ::GetSystemMetrics(SM_CXVIRTUALSCREEN),   ::GetSystemMetrics(SM_CYVIRTUALSCREEN),
        static_cast<int>(work.right - work.left), static_cast<int>(work.bottom - work.top)};
    const gridlayout::FloatingPlace place =
        gridlayout::ReadFloatingPlace(value, screens, s && s->playerMode, ToolWidth() != 0);
    if (!value.empty() && place.usedDefault)
        AddLog(
            LOG_INFO,
            L"[CRoomVideoViewDlg] \"Floating_Video\" (%s) gives no place on the screen: the default is used",
            value.c_str());
    // Both fields must be set before SetFloating, which takes the window's place from
    // savedFloatRect and its state from layoutState.
    layoutState = place.state;
    savedFloatRect = {place.rect.x, place.rect.y, place.rect.cx, place.rect.cy};
    if (place.floating)
        SetFloating(TRUE);
}

// Runs when rights or view may have changed without a new size. If the count button may appear,
// the whole row is placed again with the last size, because its width shifts the slider; otherwise
// only that button is hidden.
void CRoomVideoViewDlg::UpdateTitleControls() {
    IConfDlg *s = g_pConfDlg;
    if (!m_hWnd || !s)
        return;
    if (!s->IsPresenterOnlyView() && !s->playerMode && s->HasControlRight(0xFFFF) && s->viewMode != 0 &&
        !floating)
        PlaceTitleControls(viewWidth, viewHeight);
    else
        ShowItem(m_hWnd, kCountButton, false);
    UpdateVideoCountButton();
}

// The wish is remembered even when there is no window yet. Showing only reveals the docked
// controls, whereas hiding also puts the grid back into the room frame as a hidden child, except
// in a document room. A floating grid is left alone.
void CRoomVideoViewDlg::ShowTitleControls(BOOL show) {
    IConfDlg *s = g_pConfDlg;
    titleControlsShown = show ? TRUE : FALSE;
    if (!m_hWnd || !s)
        return;
    // While another user's share is docked, the controls stay as they are, and in view mode 0 the
    // grid itself makes way for it.
    if (!s->playerMode && !floating && AnotherUsersShareDocked()) {
        if (s->viewMode == 0)
            ::ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    if (floating)
        return;
    if (show) {
        ShowItem(m_hWnd, kTitle, true);
        ShowItem(m_hWnd, kCollapseButton, true);
        ShowItem(m_hWnd, kPopOutButton, true);
        ShowItem(m_hWnd, kCountButton, !s->IsPresenterOnlyView() && s->HasControlRight(0xFFFF));
        return;
    }
    for (const UINT id : {kTitle, kCollapseButton, kPopOutButton, kCountButton, kOpacitySlider})
        ShowItem(m_hWnd, id, false);
    if (s->IsDocumentRoom())
        return;
    ::ShowWindow(m_hWnd, SW_HIDE);
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    // A popped-out window still has its popup and border styles, which must go before it becomes a
    // child of the frame.
    if (poppedOut)
        style &= ~static_cast<LONG_PTR>(WS_POPUP | WS_BORDER);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CHILD);
    CRoomMainViewDlg *frame = s->roomFrame;
    if (!frame || !frame->m_hWnd)
        return;
    ::SetParent(m_hWnd, frame->m_hWnd);
    // The same rectangles as in SetFloating, but without SWP_SHOWWINDOW, so the grid stays hidden
    // after the move. While the conference window is being recorded, the frame's client area
    // replaces the monitor.
    const int tool = ToolWidth();
    if (s->fullScreen) {
        RECT area = MonitorOf(frame->m_hWnd);
        if (s->conn && s->conn->IsRecordingConfWindow())
            ::GetClientRect(frame->m_hWnd, &area);
        MoveView(HWND_BOTTOM, tool, area.top - 1, area.right - area.left - tool, area.bottom - area.top + 1,
                 0);
    } else {
        RECT f{};
        ::GetWindowRect(frame->m_hWnd, &f);
        MoveView(nullptr, s->layoutValues[8] + tool, s->layoutValues[9], f.right - f.left - tool - 12,
                 f.bottom - f.top - 65, SWP_NOZORDER);
    }
}

// Puts a detached grid above other windows unless it sits inside the manage tool's window, where
// topmost makes no sense for a child. With no insertAfter the handle is null, which Windows reads
// as HWND_TOP unless the flags contain SWP_NOZORDER.
void CRoomVideoViewDlg::SetWindowPosTop(classlib::CWnd *insertAfter, int x, int y, int cx, int cy,
                                        UINT flags) {
    if (!m_hWnd)
        return;
    const IConfDlg *s = g_pConfDlg;
    const HWND parent = ::GetParent(m_hWnd);
    const bool inHost = s && s->manageTool && s->manageTool->m_hWnd && parent == s->manageTool->m_hWnd;
    const HWND after = (floating || poppedOut) && !inHost ? HWND_TOPMOST
                       : insertAfter                      ? insertAfter->m_hWnd
                                                          : nullptr;
    ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags | SWP_NOACTIVATE);
}

// The docked counterpart of SetWindowPosTop: here being a child of the room frame rules topmost
// out. A null insertAfter means the z-order is kept, so SWP_NOZORDER is added for it.
void CRoomVideoViewDlg::MoveView(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    IConfDlg *s = g_pConfDlg;
    if (!m_hWnd)
        return;
    const HWND parent = ::GetParent(m_hWnd);
    const bool inFrame = s && s->roomFrame && s->roomFrame->m_hWnd && parent == s->roomFrame->m_hWnd;
    const HWND after = (floating || poppedOut) && !inFrame ? HWND_TOPMOST : insertAfter;
    // Clearing the flags drops SWP_SHOWWINDOW, so the grid is moved but does not appear over the
    // docked share.
    if (s && !s->playerMode && AnotherUsersShareDocked() && s->viewMode == 0 && !floating)
        flags = 0;
    // The room frame and the room-type change hand over the grid's final rectangle (the pixel
    // over the board's edge and the one above the monitor in presentation included).
    ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags | SWP_NOACTIVATE | (after ? 0 : SWP_NOZORDER));
    // A move that keeps the size sends no WM_SIZE. If lastViewMode still differs here, the new
    // mode has had no layout yet, so one is run by hand.
    if (s && s->viewMode != lastViewMode)
        OnSize(SIZE_RESTORED, cx, cy);
    ::UpdateWindow(m_hWnd);
}

void CRoomVideoViewDlg::PlaceFloatingRect(const RECT &r, UINT flags) {
    if (!m_hWnd)
        return;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   flags | SWP_NOACTIVATE);
    const IConfDlg *s = g_pConfDlg;
    // Same check as in MoveView, but the floating window has a border, so the layout needs the
    // client size and not the size of r.
    if (s && s->viewMode != lastViewMode) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        OnSize(SIZE_RESTORED, client.right, client.bottom);
    }
    ::UpdateWindow(m_hWnd);
}

// Changes the state but moves no window; the new flag takes effect with the next layout and the
// next erase. The panes get a blank picture at once.
void CRoomVideoViewDlg::SetFullScreen(BOOL on) {
    fullScreen = on ? TRUE : FALSE;
    layoutState = on ? 2 : 0;
    for (auto &pane : panes)
        if (pane)
            pane->SetBlankPicture();
}

// Starts from the window's present rectangle on each mouse move, so no start position has to be
// kept. A corner moves both axes: HTTOPLEFT drags left and top while right and bottom stay fixed.
void CRoomVideoViewDlg::DragEdgeTo(POINT p) {
    if (!m_hWnd || !IsEdge(resizeEdge))
        return;
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    const RECT work = WorkAreaOf(m_hWnd);
    const int edge = resizeEdge;
    const bool left = edge == HTLEFT || edge == HTTOPLEFT || edge == HTBOTTOMLEFT;
    const bool right = edge == HTRIGHT || edge == HTTOPRIGHT || edge == HTBOTTOMRIGHT;
    const bool top = edge == HTTOP || edge == HTTOPLEFT || edge == HTTOPRIGHT;
    const bool bottom = edge == HTBOTTOM || edge == HTBOTTOMLEFT || edge == HTBOTTOMRIGHT;
    DragAxis(r.left, r.right, left, right, p.x, kMinWidth, work.right - work.left);
    DragAxis(r.top, r.bottom, top, bottom, p.y, kMinHeight, work.bottom - work.top);
    ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// Begins a drag only if the point lies on a sizing edge; otherwise nothing changes and the caller
// can treat the click differently. The capture keeps mouse moves coming when the cursor leaves the
// window, and the button-up case in OnStateMessage releases it.
bool CRoomVideoViewDlg::StartEdgeDrag(POINT screen) {
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    const LRESULT hit = HitTestResizeBorderAt(r, screen);
    if (!IsEdge(hit))
        return false;
    resizeEdge = static_cast<int>(hit);
    ::SetCapture(m_hWnd);
    return true;
}

// Returns true when the message is dealt with and result is the reply; false leaves it to the
// caller. The form "return result = 0, true" uses the comma operator: it sets the reply and then
// returns true.
bool CRoomVideoViewDlg::OnStateMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    IConfDlg *s = g_pConfDlg;
    const bool detached = floating || poppedOut;
    switch (message) {
    case WM_LBUTTONDOWN: {
        // During a recording of the conference window a click is swallowed unless the grid is
        // popped out, so it can be neither sized nor moved from here.
        if (s && s->conn && s->conn->IsRecordingConfWindow() && !poppedOut)
            return result = 0, true;
        if (!detached)
            return false;
        const POINT screen = ScreenPoint(m_hWnd, lParam);
        if (StartEdgeDrag(screen))
            return result = 0, true;
        // The edge test has already run. A maximised or presenting grid must not be dragged away
        // by its top band, so the click ends here.
        if (floating && !poppedOut && (::IsZoomed(m_hWnd) || fullScreen))
            return result = 0, true;
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        // The top band, y from 1 to 31, acts as a caption. Releasing the capture and sending
        // WM_NCLBUTTONDOWN with HTCAPTION starts the system's own window move, which needs screen
        // coordinates.
        if (x >= 1 && x < r.right - r.left && y >= 1 && y <= 31) {
            ::ReleaseCapture();
            ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
            return result = 0, true;
        }
        return false;
    }
    case WM_MOUSEMOVE:
        if (!resizeEdge)
            return false;
        DragEdgeTo(ScreenPoint(m_hWnd, lParam));
        return result = 0, true;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        if (!resizeEdge)
            return false;
        resizeEdge = 0;
        ::ReleaseCapture();
        return result = 0, true;
    case WM_NCLBUTTONDOWN:
        // HTCAPTION is passed on because the click on the top band sends it to this same window,
        // and the default handling has to see it to start the move.
        if (!detached || wParam == HTCAPTION)
            return false;
        // Non-client messages already carry screen coordinates, so ScreenPoint is not used here.
        if (!StartEdgeDrag({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}))
            return false;
        return result = 0, true;
    case WM_SETCURSOR: {
        // A floating grid shows sizing cursors only in its normal state and while the record state
        // is not 2; a popped-out one is not restricted here.
        const bool sizing = poppedOut || (floating && !::IsZoomed(m_hWnd) && !fullScreen &&
                                          !(s && s->conn && s->conn->GetRecordState() == 2));
        if (!sizing)
            return false;
        RECT r{};
        POINT at{};
        ::GetWindowRect(m_hWnd, &r);
        ::GetCursorPos(&at);
        const LRESULT hit = HitTestResizeBorderAt(r, at);
        if (!IsEdge(hit))
            return false;
        // A collapsed window offers only the left and right cursors, as its height is fixed. On
        // the other edges no cursor is set, but the message still counts as handled.
        const bool collapsed = poppedOut && s && !s->videoViewFullRect;
        const wchar_t *cursor = nullptr;
        if (hit == HTLEFT || hit == HTRIGHT)
            cursor = IDC_SIZEWE;
        else if (!collapsed)
            cursor = hit == HTTOP || hit == HTBOTTOM            ? IDC_SIZENS
                     : hit == HTTOPLEFT || hit == HTBOTTOMRIGHT ? IDC_SIZENWSE
                                                                : IDC_SIZENESW;
        if (cursor)
            ::SetCursor(::LoadCursorW(nullptr, cursor));
        return result = TRUE, true;
    }
    case WM_LBUTTONDBLCLK: {
        if (!poppedOut)
            return false;
        // A collapsed grid expands on a double click anywhere, before its rectangle is read. If
        // the click was also in the top band, it goes on to be maximised.
        if (s && !s->videoViewFullRect)
            OnCollapseButton();
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        if (x > 0 && x < r.right - r.left && y >= 1 && y <= 31) {
            if (maximizedByDoubleClick) {
                ::ShowWindow(m_hWnd, SW_RESTORE);
                maximizedByDoubleClick = FALSE;
            } else {
                // The normal rectangle is saved before maximising replaces it. The posted
                // SC_MAXIMIZE comes back to this method later and fits the window to the work
                // area.
                if (s)
                    s->SaveVideoViewRect();
                ::ShowWindow(m_hWnd, SW_MAXIMIZE);
                ::PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
                maximizedByDoubleClick = TRUE;
            }
        }
        return result = 0, true;
    }
    // A window without caption would cover the taskbar when maximised, so size and place are taken
    // from the work area. The place is relative to the monitor: with the monitor at 1920 and a 60
    // pixel taskbar on its left, x is 1980 - 1920 = 60.
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        const RECT work = WorkAreaOf(m_hWnd), monitor = MonitorOf(m_hWnd);
        info->ptMaxSize = {work.right - work.left, work.bottom - work.top};
        info->ptMaxPosition = {work.left - monitor.left, work.top - monitor.top};
        return result = 0, true;
    }
    case WM_SYSCOMMAND: {
        // Windows uses the low four bits of the command itself. A double click on a caption sends
        // 0xF032, and the mask turns it into SC_MAXIMIZE, 0xF030.
        const UINT command = static_cast<UINT>(wParam & 0xFFF0);
        // The close is handed to the strip and this window stays. Posting lets the current message
        // finish first.
        if (command == SC_CLOSE) {
            if (topBar && topBar->m_hWnd)
                ::PostMessageW(topBar->m_hWnd, WM_COMMAND, kStripClose, 0);
            return result = 0, true;
        }
        if (command == SC_MAXIMIZE || command == SC_RESTORE) {
            if (command == SC_RESTORE)
                ::ShowWindow(m_hWnd, SW_RESTORE);
            // Restoring a minimised window can bring it back maximised, so it is tested again and
            // fitted to the work area in that case. SC_MAXIMIZE only does the fitting and leaves
            // the zoomed state alone.
            if (command == SC_MAXIMIZE || ::IsZoomed(m_hWnd)) {
                const RECT work = WorkAreaOf(m_hWnd);
                SetWindowPosTop(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                                SWP_SHOWWINDOW);
            }
            return result = 0, true;
        }
        return false;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kCollapseButton:
            OnCollapseButton();
            return result = 0, true;
        case kPopOutButton:
            OnPopOutButton();
            return result = 0, true;
        case kMinimizeButton:
            ::ShowWindow(m_hWnd, SW_MINIMIZE);
            return result = 0, true;
        default:
            return false;
        }
    // Here the slider is known by its control id, in WM_HSCROLL by its window handle. Both routes
    // read the position from the control itself, so the value in the message is not used.
    case kSliderMoving:
        if (wParam != kOpacitySlider)
            return false;
        OnOpacityChanged();
        return result = 0, true;
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) != ::GetDlgItem(m_hWnd, kOpacitySlider))
            return false;
        OnOpacityChanged();
        return result = 0, true;
    default:
        return false;
    }
}
