/*
 * Hosts the window of another process inside a dialog that is either a child of the room frame or
 * a top-level popup. SetFloating switches between the two around restoredRect, which
 * LoadFloatingState reads from the registry and SaveFloatingState refreshes and writes back.
 * AttachViewerWindow takes the foreign window in and joins its input thread, PlaceViewer lays it
 * out again on WM_SIZE, and DetachViewerWindow undoes both and has to run before this window is
 * destroyed. Moving and resizing go through OnMouse, which keeps the dragged edge in sizingEdge
 * between messages. SetFloating and AttachViewerWindow need a created window and return early
 * without one.
 */
#include "DSDlg.h"

#include "DestroyOwned.h"
#include "IConfDlg.h"
#include "board/HitTestResizeBorder.h"
#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "media/RoomVideoViewDlg.h"
#include "media/RoomVideoViewTopDlg.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/LoginText.h"
#include "ShareResourceIds.h"

#include <algorithm>

namespace {
// Taken off the left of the docked layout and added to the default floating position while the
// side pane is shown.
constexpr int kSidePaneWidth = 207;
constexpr int kDefaultWidth = 924;
constexpr int kDefaultHeight = 638;

int Width(const RECT &r) {
    return r.right - r.left;
}
int Height(const RECT &r) {
    return r.bottom - r.top;
}

// The edge codes are the Win32 hit-test values HTLEFT (10) to HTBOTTOMRIGHT (17). A corner counts
// for two of these four tests: 13, the top left, is both a left and a top edge.
bool IsLeftEdge(UINT e) {
    return e == 10 || e == 13 || e == 16;
}
bool IsRightEdge(UINT e) {
    return e == 11 || e == 14 || e == 17;
}
bool IsTopEdge(UINT e) {
    return e == 12 || e == 13 || e == 14;
}
bool IsBottomEdge(UINT e) {
    return e == 15 || e == 16 || e == 17;
}

// Opposite corners share a diagonal, so 13 and 17 take one cursor and the default serves 14 and
// 16. Callers check for 10 to 17 first, as any other code would also end in the default.
const wchar_t *EdgeCursor(UINT edge) {
    switch (edge) {
    case 10:
    case 11:
        return IDC_SIZEWE;
    case 12:
    case 15:
        return IDC_SIZENS;
    case 13:
    case 17:
        return IDC_SIZENWSE;
    default:
        return IDC_SIZENESW;
    }
}
} // namespace

CDSDlg::CDSDlg(classlib::CWnd *roomFrame) : CVLConfDialog(kTemplate, roomFrame), roomFrame(roomFrame) {
    // Loaded without LR_SHARED, so the dialog owns the handle and the destructor has to destroy
    // it. A failed load leaves null, which the users of icon test for.
    icon =
        static_cast<HICON>(::LoadImageW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_DESKTOPSHARE),
                                        IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

CDSDlg::~CDSDlg() {
    if (icon)
        ::DestroyIcon(icon);
}

BOOL CDSDlg::OnInitDialog() {
    if (icon)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ::SetWindowTextW(m_hWnd, L"Desktop Share");
    // WM_SIZE messages that arrive during creation are passed over until this is set; from here on
    // they lay out the viewer and the strip.
    initialized = 1;
    return TRUE;
}

BOOL CDSDlg::DestroyWindow() {
    // Destroying a window destroys its children too, so the viewer has to leave this window first
    // or it would go down with it.
    DetachViewerWindow();
    DestroyOwned(titleStrip);
    return CVLConfDialog::DestroyWindow();
}

// Both axes must pass for the saved position to be kept; one bad axis discards the other as well.
// The default is not exactly central but 50 pixels right of and below the middle: for a 1920 by
// 1040 work area without side pane it is left 548, right 1472, top 251, bottom 889.
RECT CDSDlg::ChooseFloatingRect(int left, int top, int width, int height, const RECT &vs, const RECT &work,
                                BOOL sidePane) {
    // A field missing from the registry reads as 0, so left 0 counts as nothing saved, and so does
    // top 0 below. The right edge has to lie on the virtual screen too, otherwise a window from a
    // monitor since removed could open out of reach.
    const bool horizontal =
        left >= vs.left && left < vs.right && left + width <= vs.right && left != 0 && width > 0;
    const bool vertical =
        top >= vs.top && top < vs.bottom && top + height <= vs.bottom && top != 0 && height > 0;
    RECT r = {left, top, left + width, top + height};
    const int w = Width(work), h = Height(work);
    if (!horizontal || !vertical) {
        r.left = (sidePane ? kSidePaneWidth : 0) + w / 2 - 412;
        r.right = r.left + kDefaultWidth;
        r.top = h / 2 - 269;
        r.bottom = h / 2 + 369;
        // Without the side pane, left turns negative below a work width of 824. A width of exactly
        // 924 is named separately because the offset would give 50 to 974 there, although the
        // window just fits from 0.
        if (r.left < 0 || w == kDefaultWidth) {
            r.left = 0;
            r.right = kDefaultWidth;
        }
        if (r.top < 0 || h == kDefaultHeight) {
            r.top = 0;
            r.bottom = kDefaultHeight;
        }
    }
    // Applies to saved and default rectangles alike: too large in one dimension is enough to take
    // the whole work-area size.
    if (Width(r) > w || Height(r) > h)
        r = {0, 0, w, h};
    return r;
}

// The edge opposite the dragged one stays put and the clamp turns the size limits into limits for
// the moving edge. With right at 1000 and a work width of 1920, left may lie from -920 to 700, so
// a cursor at 850 gives left 700 and width 300. std::clamp needs its bounds in order, so the work
// area must be at least 300 by 200.
RECT CDSDlg::ResizeByEdge(const RECT &window, UINT edge, POINT cursor, SIZE work) {
    RECT r = window;
    if (IsLeftEdge(edge))
        r.left = std::clamp<LONG>(cursor.x, r.right - work.cx, r.right - 300);
    if (IsRightEdge(edge))
        r.right = std::clamp<LONG>(cursor.x, r.left + 300, r.left + work.cx);
    if (IsTopEdge(edge))
        r.top = std::clamp<LONG>(cursor.y, r.bottom - work.cy, r.bottom - 200);
    if (IsBottomEdge(edge))
        r.bottom = std::clamp<LONG>(cursor.y, r.top + 200, r.top + work.cy);
    return r;
}

// Uses the monitor the window is on, so limits follow it from screen to screen; the primary work
// area is the fallback when the monitor query fails.
RECT CDSDlg::WorkArea() const {
    RECT work = {};
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    const HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY);
    if (monitor && ::GetMonitorInfoW(monitor, &info))
        return info.rcWork;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// The value holds six numbers: floating, state, left, top, width, height. For example
// "1,0,200,150,924,638" is a floating, unmaximised window. SaveFloatingState writes the same
// order, so the two must change together.
void CDSDlg::LoadFloatingState() {
    IConfDlg *s = m_pMain;
    const std::wstring key = s ? s->AppRegistryKey() : std::wstring();
    const std::vector<std::wstring> f =
        SplitFields(ReadRegString(HKEY_CURRENT_USER, key.c_str(), L"Floating_DS", L""), L',');
    auto field = [&f](size_t i) { return i < f.size() ? _wtoi(f[i].c_str()) : 0; };
    // Player mode is docked whatever was saved.
    floating = s && s->playerMode ? 0 : static_cast<UINT>(field(0));
    state = static_cast<UINT>(field(1));
    // The virtual screen spans all monitors, and its origin is negative when one lies left of or
    // above the primary, so saved negative positions can be valid.
    const RECT vs = {::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                     ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    restoredRect = ChooseFloatingRect(field(2), field(3), field(4), field(5), vs, work,
                                      s && s->sidePaneShown ? TRUE : FALSE);
    // A docked window stays hidden until SetFloating gives it its place in the frame.
    if (!floating && m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

void CDSDlg::SaveFloatingState() {
    if (!m_hWnd || !m_pMain)
        return;
    // The system's maximise is asked first, so it wins if both apply.
    state = ::IsZoomed(m_hWnd) ? 1 : maximized ? 2 : 0;
    // While maximised, the placement is not read and restoredRect keeps the last normal rectangle;
    // that is what gets stored, so a later restore has a size to go back to.
    if (state == 0) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        if (::GetWindowPlacement(m_hWnd, &placement))
            restoredRect = placement.rcNormalPosition;
    }
    const std::wstring text = classlib::Format(L"%d,%d,%d,%d,%d,%d", floating, state, restoredRect.left,
                                               restoredRect.top, Width(restoredRect), Height(restoredRect));
    WriteRegString(HKEY_CURRENT_USER, m_pMain->AppRegistryKey().c_str(), L"Floating_DS", text.c_str());
}

// Creates the strip on first use and keeps it through later switches. A failure is logged and
// leaves titleStrip null, so callers test it again afterwards.
void CDSDlg::EnsureTitleStrip() {
    if (titleStrip)
        return;
    auto *strip = new (std::nothrow) CRoomVideoViewTopDlg(1, this);
    if (!strip || !strip->Create()) {
        delete strip;
        ::AddLog(LOG_ERROR, L"[CDSDlg] the title strip could not be created (%lu)", ::GetLastError());
        return;
    }
    // Stored only once its window exists; a strip that failed to create is deleted above and is
    // not seen by other methods.
    titleStrip = strip;
    ::MoveWindow(titleStrip->m_hWnd, 0, 0, Width(restoredRect), kStripHeight, FALSE);
}

// Also called with the mode already in force, to lay the window out and show it again, as the
// start of a share does. Both branches hide the window while parent and styles change, and the
// closing SetWindowPos with SWP_FRAMECHANGED makes the new styles take effect.
void CDSDlg::SetFloating(BOOL on) {
    if (!m_hWnd)
        return;
    IConfDlg *s = m_pMain;
    EnsureTitleStrip();
    if (titleStrip && titleStrip->m_hWnd)
        ::ShowWindow(titleStrip->m_hWnd, on ? SW_SHOW : SW_HIDE);
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    // Leaving the frame, SetParent comes before the style change: Win32 wants WS_CHILD cleared and
    // WS_POPUP set after the window has been given to the desktop.
    if (on) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        ::SetParent(m_hWnd, nullptr);
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                            (style & ~static_cast<LONG_PTR>(WS_CHILD)) | WS_POPUP | WS_BORDER);
        ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE,
                            (exStyle & ~static_cast<LONG_PTR>(WS_EX_TOOLWINDOW)) | WS_EX_APPWINDOW);
        // Set before the viewer is placed, because PositionChild reads it to decide on the border.
        floating = 1;
        if (viewer)
            PositionChild(viewer, 0, kStripHeight, Width(restoredRect), Height(restoredRect) - kStripHeight);
        ::SetWindowPos(m_hWnd, nullptr, restoredRect.left, restoredRect.top, Width(restoredRect),
                       Height(restoredRect), SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        // The popup has just been given its normal rectangle, so a saved maximised state is
        // applied on top of it, by the route that produced it.
        if (s && s->roomReady && titleStrip) {
            if (state == 1)
                ::SendMessageW(titleStrip->m_hWnd, WM_COMMAND, CRoomVideoViewTopDlg::kMaximize, 0);
            else if (state == 2)
                titleStrip->SetOwnerMaximized(TRUE);
        }
    } else {
        // Saved only on the way from floating to docked. A repeated docking would otherwise store
        // the docked rectangle as the floating one.
        if (floating) {
            // Cleared before the save so that the record says docked, while the window is still
            // the popup and its placement is still the floating one.
            floating = 0;
            SaveFloatingState();
        }
        ::ShowWindow(m_hWnd, SW_HIDE);
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                            (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_BORDER)) | WS_CHILD);
        ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE,
                            (exStyle & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW);
        // Here the styles are already switched to WS_CHILD before SetParent, the reverse of the
        // floating branch, as Win32 asks when a top-level window becomes a child.
        const HWND frame = roomFrame ? roomFrame->m_hWnd : nullptr;
        ::SetParent(m_hWnd, frame);
        RECT client = {};
        if (frame)
            ::GetClientRect(frame, &client);
        // The pane pushes the share to the right and narrows it. A client area of 1280 by 800 with
        // the pane shown leaves 1280 - 207 - 10 = 1063 by 735; full screen drops the margins and
        // gives up just the pane.
        const int m = s && s->sidePaneShown ? kSidePaneWidth : 0;
        const int width = Width(client) - m - 10, height = Height(client) - 65;
        if (s && s->fullScreen)
            ::SetWindowPos(m_hWnd, nullptr, m, 0, Width(client) - m, Height(client),
                           SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        else
            ::SetWindowPos(m_hWnd, nullptr, m + (s ? s->layoutValues[8] : 0), s ? s->layoutValues[9] : 0,
                           width, height, SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        if (viewer)
            PositionChild(viewer, 0, 0, width, height);
    }
    if (s) {
        s->ShowViewsAfterShare();
        // A docked video view keeps its title controls out of sight behind the share.
        const bool ownView = s->viewMode == 1 || s->viewMode == 2 || s->viewMode == 4;
        if (!ownView && s->videoView && !s->videoView->floating)
            s->videoView->ShowTitleControls(FALSE);
    }
    if (s && s->roomCtrl) {
        s->roomCtrl->SetShareFloatingCheck(floating ? TRUE : FALSE);
        // Docked in the full-screen room, the bar sits one pixel inside the frame's corner.
        const HWND frame = roomFrame ? roomFrame->m_hWnd : nullptr;
        if (!floating && s->fullScreen && frame && s->roomCtrl->m_hWnd) {
            POINT corner{1, 1};
            ::ClientToScreen(frame, &corner);
            // ClientToScreen yields screen coordinates, which suit a top-level bar; as a child it
            // is positioned in its parent's coordinates, so the point is converted back.
            if (::GetWindowLongPtrW(s->roomCtrl->m_hWnd, GWL_STYLE) & WS_CHILD)
                ::ScreenToClient(::GetParent(s->roomCtrl->m_hWnd), &corner);
            ::SetWindowPos(s->roomCtrl->m_hWnd, nullptr, corner.x, corner.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (s)
        s->SendWindowState(4, floating ? TRUE : FALSE);
}

// Keeps the size and moves the corner: 924 by 638 on 1920 by 1080 gives left 498, top 221. A
// window larger than the screen gets negative corners, spilling over evenly on both sides.
RECT CDSDlg::CentreOnScreen(const RECT &window, SIZE screen) {
    const int width = Width(window), height = Height(window);
    const int left = (screen.cx - width) / 2, top = (screen.cy - height) / 2;
    return {left, top, left + width, top + height};
}

void CDSDlg::MaximizeOnPrimary() {
    if (!m_hWnd)
        return;
    // Moved before floating, since SetFloating places the popup at restoredRect; the window is
    // thus on the primary screen when the strip gets the maximise command.
    restoredRect =
        CentreOnScreen(restoredRect, {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
    SetFloating(TRUE);
    if (titleStrip && titleStrip->m_hWnd)
        ::SendMessageW(titleStrip->m_hWnd, WM_COMMAND, CRoomVideoViewTopDlg::kMaximize, 0);
}

void CDSDlg::PositionChild(HWND child, int x, int y, int cx, int cy) {
    if (!child)
        return;
    // Leaves 2 pixels free at the left, right and bottom; the strip covers the top. A viewer area
    // of 0, 27, 924, 611 becomes 2, 27, 920, 609. The free pixels belong to this window, which is
    // how it gets the mouse messages for resizing beside a child that covers the rest.
    if (floating && !maximized && !::IsZoomed(m_hWnd)) {
        x += 2;
        cx -= 4;
        cy -= 2;
    }
    ::SetWindowPos(child, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CDSDlg::PlaceViewer() {
    if (!viewer || !m_hWnd)
        return;
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    // Maximised by the strip, the viewer gets the whole client area with no room kept for the
    // strip, which is then shown and hidden over it on viewer event 5030.
    if (floating && !maximized)
        PositionChild(viewer, 0, kStripHeight, Width(client), Height(client) - kStripHeight);
    else
        PositionChild(viewer, 0, 0, Width(client), Height(client));
}

BOOL CDSDlg::AttachViewerWindow() {
    // FindWindowW searches top-level windows, so a viewer already held as a child here is not
    // found again; the call then returns FALSE and leaves it in place.
    const HWND window = ::FindWindowW(kViewerClass, nullptr);
    if (!window || !m_hWnd)
        return FALSE;
    IConfDlg *s = m_pMain;
    // A viewer left from an earlier share is released first, otherwise its joined input thread
    // would be forgotten when viewerThread is overwritten.
    if (viewer && viewer != window)
        DetachViewerWindow();
    viewer = window;
    // The session keeps its own copies of the handle; SendCopyDataToViewer does nothing until
    // viewerWnd is set.
    if (s) {
        s->viewerWnd = window;
        s->viewerChild = window;
    }
    ::ShowWindow(window, SW_HIDE);
    ::SetParent(window, m_hWnd);
    // SetParent leaves the style bits alone, so the popup and frame bits are removed by hand;
    // otherwise the viewer would keep its own caption and sizing border inside this window.
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    ::SetWindowLongPtrW(window, GWL_STYLE,
                        (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                                        WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) |
                            WS_CHILD);
    const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    ::SetWindowLongPtrW(window, GWL_EXSTYLE,
                        (exStyle & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW);
    // Focus and keys work across the two processes only with the input threads joined.
    const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
    // A thread cannot be attached to itself. viewerThread is set only after success, so that the
    // detach undoes just a join that took place.
    if (thread && thread != ::GetCurrentThreadId()) {
        if (::AttachThreadInput(thread, ::GetCurrentThreadId(), TRUE))
            viewerThread = thread;
        else
            ::AddLog(LOG_ERROR, L"[CDSDlg] the viewer's input could not be joined (%lu)", ::GetLastError());
    }
    PlaceViewer();
    if (s) {
        if (s->roomCtrl)
            s->roomCtrl->UpdateShareButtons(TRUE);
        // Stays empty without a user list; the title then holds the share text alone.
        std::wstring name;
        if (s->roomUsers) {
            const uint16_t channel = s->roomUsers->GetChannel(static_cast<uint16_t>(s->desktopSharer));
            name = s->roomUsers->GetName(channel);
        }
        const std::wstring title =
            classlib::Format(L"%s %s", s->LoadText(L"IDMS_SHARE_NAME").c_str(), name.c_str());
        ::SetWindowTextW(m_hWnd, title.c_str());
        if (titleStrip) {
            titleStrip->title = title;
            ::SetWindowTextW(titleStrip->m_hWnd, title.c_str());
        }
    }
    return TRUE;
}

// May be called repeatedly: the second call finds no thread and no viewer. The input threads are
// parted before the window is touched. The session's viewerWnd and viewerChild are not cleared
// here, which is left to the caller.
void CDSDlg::DetachViewerWindow() {
    if (viewerThread) {
        ::AttachThreadInput(viewerThread, ::GetCurrentThreadId(), FALSE);
        viewerThread = 0;
    }
    // The viewer may have ended or been given another parent meanwhile, so it is released only
    // while it still exists and is still a child of this window.
    if (viewer && ::IsWindow(viewer) && ::GetParent(viewer) == m_hWnd)
        ::SetParent(viewer, nullptr);
    viewer = nullptr;
}

// 0xFFFF means that nobody shares, and is ruled out first so that it cannot match a local index of
// the same value.
BOOL CDSDlg::IsLocalSharer() const {
    return m_pMain && m_pMain->desktopSharer != 0xFFFF &&
                   m_pMain->desktopSharer == m_pMain->localUser.userIndex
               ? TRUE
               : FALSE;
}

// Asks for the end and does not complete it: desktopSharer keeps its value until the sharer
// program reports event 6026. Another participant's share is left alone.
void CDSDlg::StopDesktopShare() {
    IConfDlg *s = m_pMain;
    if (!s || !IsLocalSharer())
        return;
    // Marks a stop under way, so that the server's stop notice 712 does not call this a second
    // time. Event 6026 or the refusal 711 clears it.
    if (s->roomCtrl)
        s->roomCtrl->shareStop = 1;
    s->CloseDrawTool(FALSE);
    if (s->conn)
        s->conn->SendShareDesktopState(FALSE, static_cast<WORD>(s->desktopSharer));
    s->SendSharerCommand(2001, static_cast<WORD>(s->desktopSharer), 0);
}

// Sizes the window to the work area without the system's maximised state, so IsZoomed does not
// become true through this call.
void CDSDlg::FitToWorkArea() {
    const RECT work = WorkArea();
    ::SetWindowPos(m_hWnd, nullptr, work.left, work.top, Width(work), Height(work),
                   SWP_NOZORDER | SWP_SHOWWINDOW);
}

BOOL CDSDlg::PreTranslateMessage(MSG *msg) {
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP ||
                     msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSKEYUP;
    if (key && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        // A docked share swallows Escape and Cancel, presses and releases alike, before the dialog
        // handling can take them as a wish to close.
        if (!floating && (msg->wParam == VK_CANCEL || msg->wParam == VK_ESCAPE))
            return TRUE;
        const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
        // Acts on the press alone, since acting on the release too would send the command twice
        // per keystroke. Escape counts just while the strip has the window maximised; F5 counts
        // whenever it floats.
        if (floating && down && (msg->wParam == VK_F5 || (msg->wParam == VK_ESCAPE && maximized))) {
            if (titleStrip && titleStrip->m_hWnd)
                ::SendMessageW(titleStrip->m_hWnd, WM_COMMAND, CRoomVideoViewTopDlg::kPresentation, 0);
            return TRUE;
        }
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

bool CDSDlg::OnMouse(UINT message, LPARAM lParam) {
    IConfDlg *s = m_pMain;
    // Docked or maximised windows stay put, and so does a floating one while the record state is
    // 2.
    const bool movable =
        floating && !maximized && !::IsZoomed(m_hWnd) && !(s && s->conn && s->conn->GetRecordState() == 2);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: {
        if (!movable)
            return false;
        const UINT edge = static_cast<UINT>(HitTestResizeBorder(this));
        // The capture keeps mouse moves coming when the cursor leaves the window, which it does at
        // once when an edge is pulled outwards.
        if (edge >= 10 && edge <= 17) {
            ::SetCapture(m_hWnd);
            sizingEdge = edge;
            return true;
        }
        // Only the client message carries client coordinates; WM_NCLBUTTONDOWN gives screen
        // coordinates, which the band test below cannot use.
        if (message == WM_LBUTTONDOWN) {
            const int y = static_cast<short>(HIWORD(lParam));
            // Rows 1 to 31 act as a caption. The system's own move loop is started as if a caption
            // had been pressed, and it needs the mouse uncaptured.
            if (y >= 1 && y <= 31) {
                ::ReleaseCapture();
                ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
                return true;
            }
        }
        return false;
    }
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        if (!sizingEdge)
            return false;
        sizingEdge = 0;
        ::ReleaseCapture();
        return true;
    case WM_MOUSEMOVE: {
        if (!sizingEdge)
            return false;
        // Read from the screen because the window rectangle is in screen coordinates too. The
        // message's client coordinates would shift with the origin while the left or top edge is
        // dragged.
        POINT cursor = {};
        ::GetCursorPos(&cursor);
        RECT window = {};
        ::GetWindowRect(m_hWnd, &window);
        const RECT work = WorkArea();
        const RECT r = ResizeByEdge(window, sizingEdge, cursor, {Width(work), Height(work)});
        ::MoveWindow(m_hWnd, r.left, r.top, Width(r), Height(r), TRUE);
        return true;
    }
    default:
        return false;
    }
}

// True means handled, with the answer in result; false lets the message go on to the default
// handling, also after work was done here, as for WM_SIZE.
bool CDSDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    // Handled in both modes, so the default erase does not run and flicker under the viewer. Only
    // the floating border needs paint, and a visible viewer is clipped out of it.
    case WM_ERASEBKGND: {
        if (floating && !maximized) {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            RECT client = {};
            ::GetClientRect(m_hWnd, &client);
            const int saved = ::SaveDC(dc);
            if (viewer && ::IsWindowVisible(viewer)) {
                RECT child = {};
                ::GetWindowRect(viewer, &child);
                ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&child), 2);
                ::ExcludeClipRect(dc, child.left, child.top, child.right, child.bottom);
            }
            const HBRUSH brush = ::CreateSolidBrush(RGB(240, 249, 255));
            ::FillRect(dc, &client, brush);
            ::DeleteObject(brush);
            ::RestoreDC(dc, saved);
        }
        result = 0;
        return true;
    }
    case WM_SYSCOMMAND: {
        // Windows uses the low four bits of the command internally, so they are masked off before
        // comparing.
        const UINT command = static_cast<UINT>(wParam & 0xFFF0);
        IConfDlg *s = m_pMain;
        // Closing does not end the share: it swaps docked and floating. In the full-screen room
        // the command goes to the default handling instead.
        if (command == SC_CLOSE && !(s && s->fullScreen)) {
            SetFloating(floating ? FALSE : TRUE);
            result = 0;
            return true;
        }
        if (command == SC_MAXIMIZE) {
            FitToWorkArea();
            result = 0;
            return true;
        }
        // The default runs first, because a window minimised while maximised comes back maximised;
        // only then is it fitted to the work area.
        if (command == SC_RESTORE) {
            result = ::DefWindowProcW(m_hWnd, message, wParam, lParam);
            if (::IsZoomed(m_hWnd))
                FitToWorkArea();
            return true;
        }
        return false;
    }
    case WM_SIZE:
        if (initialized) {
            PlaceViewer();
            if (floating && titleStrip && titleStrip->m_hWnd) {
                ::MoveWindow(titleStrip->m_hWnd, 0, 0, LOWORD(lParam), kStripHeight, FALSE);
                ::RedrawWindow(titleStrip->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
            }
        }
        return false;
    case WM_PAINT:
        // Minimised, the window draws its icon in the middle of the client area; otherwise
        // painting is left to the default.
        if (::IsIconic(m_hWnd) && icon) {
            PAINTSTRUCT ps;
            const HDC dc = ::BeginPaint(m_hWnd, &ps);
            RECT client = {};
            ::GetClientRect(m_hWnd, &client);
            ::DrawIcon(dc, (Width(client) - ::GetSystemMetrics(SM_CXICON) + 1) / 2,
                       (Height(client) - ::GetSystemMetrics(SM_CYICON) + 1) / 2, icon);
            ::EndPaint(m_hWnd, &ps);
            result = 0;
            return true;
        }
        return false;
    // Holds a system maximise to the size of the work area, so that it leaves room for the
    // taskbar.
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        const RECT work = WorkArea();
        info->ptMaxSize = {Width(work), Height(work)};
        info->ptMaxPosition = {work.left, work.top};
        result = 0;
        return true;
    }
    case WM_SETCURSOR: {
        const UINT edge = floating && !maximized ? static_cast<UINT>(HitTestResizeBorder(this)) : 0;
        if (edge >= 10 && edge <= 17) {
            ::SetCursor(::LoadCursorW(nullptr, EdgeCursor(edge)));
            // TRUE ends the cursor handling; otherwise the class cursor would replace the sizing
            // arrow at once.
            result = TRUE;
            return true;
        }
        return false;
    }
    case WM_PARENTNOTIFY:
        // The viewer program ended: its input thread is let go with its window.
        if (LOWORD(wParam) == WM_DESTROY && reinterpret_cast<HWND>(lParam) == viewer) {
            if (viewerThread)
                ::AttachThreadInput(viewerThread, ::GetCurrentThreadId(), FALSE);
            viewerThread = 0;
            // Cleared so that later layout and painting do not use the handle of a destroyed
            // window.
            viewer = nullptr;
        }
        return false;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_MOUSEMOVE:
        if (OnMouse(message, lParam)) {
            result = 0;
            return true;
        }
        return false;
    default:
        return CVLConfDialog::OnMessage(message, wParam, lParam, result);
    }
}
