// The room frame's presentation mode and full screen: the switch (through the server for a user
// with the control right, else locally), the geometry on the monitor holding most of the frame,
// the return to the saved rectangle, the move to the second monitor, the frame's system
// commands and the about box.
#include "RoomPresentation.h"

#include "RoomCtrlDlg.h"
#include "RoomMainViewDlg.h"
#include "room/ManageToolDlg.h"

#include "media/MediaWindows.h"
#include "net/VLInterface.h"
#include "session/DSDlg.h"
#include "session/IConfDlg.h"
#include "session/LanguageTextTable.h"
#include "shell/ClientLog.h"

#include <algorithm>

namespace presentation {
namespace {

// Held in a function-local static, so it is constructed on first use whatever the order of static
// initialisation. An empty function means that the system is asked.
std::function<ScreenTable()> &Source() {
    static std::function<ScreenTable()> source;
    return source;
}

// Collects one monitor per call and returns TRUE to keep the enumeration going. The primary goes
// to the front of both lists and the others to the back, so index 0 is the primary and one index
// names the same monitor in both.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM table) {
    auto *screens = reinterpret_cast<ScreenTable *>(table);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // A monitor that cannot be queried is left out of both lists, which keeps their indices
    // matched.
    if (!::GetMonitorInfoW(monitor, &info))
        return TRUE;
    const bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    screens->monitors.insert(primary ? screens->monitors.begin() : screens->monitors.end(), info.rcMonitor);
    screens->workAreas.insert(primary ? screens->workAreas.begin() : screens->workAreas.end(), info.rcWork);
    return TRUE;
}

// Both sides must be positive before they are multiplied: rectangles apart in both directions, say
// by 10 and 10, would otherwise give an area of 100.
long Overlap(const RECT &a, const RECT &b) {
    const long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

ScreenTable SystemScreens() {
    ScreenTable screens;
    ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&screens));
    const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN), y = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    screens.virtualScreen = {x, y, x + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                             y + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    // If the enumeration yields nothing, the primary screen's size stands in, with the whole
    // screen as its work area, so the table holds at least one monitor.
    if (screens.monitors.empty()) {
        const RECT primary{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        screens.monitors.push_back(primary);
        screens.workAreas.push_back(primary);
    }
    return screens;
}

// The screen functions below take a table as a parameter, and the frame's methods get theirs here,
// so a source set through SetScreenSource governs all of this geometry.
ScreenTable CurrentScreens() {
    return Source() ? Source()() : SystemScreens();
}

void SetScreenSource(std::function<ScreenTable()> source) {
    Source() = std::move(source);
}

// Returns an index into the monitor list, which must not be empty when the result is used. With
// two 1920-wide monitors side by side, a frame from x 1800 to 2600 has 120 columns on the first
// and 680 on the second, giving 1. The strict comparison lets the earlier monitor win a tie.
size_t MonitorHoldingMost(const ScreenTable &screens, const RECT &r) {
    size_t best = 0;
    long most = 0;
    for (size_t i = 0; i < screens.monitors.size(); ++i) {
        const long area = Overlap(screens.monitors[i], r);
        if (area > most)
            most = area, best = i;
    }
    if (most > 0)
        return best;
    // Off every monitor: the nearest by the centres' distance.
    const long cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // A negative value means no distance has been taken yet. Squared distances are enough for
    // comparing, and 64 bits keep the squares from overflowing.
    long long nearest = -1;
    for (size_t i = 0; i < screens.monitors.size(); ++i) {
        const RECT &m = screens.monitors[i];
        const long long dx = (m.left + m.right) / 2 - cx, dy = (m.top + m.bottom) / 2 - cy;
        const long long d = dx * dx + dy * dy;
        if (nearest < 0 || d < nearest)
            nearest = d, best = i;
    }
    return best;
}

// Positions are relative to the frame, not to the monitor's corner. With the side pane on a
// 1920x1080 monitor, the panes start at x 212 and are 1708 wide; in presentation the board starts
// 4 further left, at 208, with its width unchanged. The flags are SetWindowPos bits: 0x40 shows
// the window and 0x04 leaves its z-order alone.
PaneLayout FullScreenPanes(const RECT &monitor, bool sidePane, bool presentation, bool show) {
    const int s = sidePane ? 212 : 0;
    const int w = monitor.right - monitor.left - s, h = monitor.bottom - monitor.top;
    PaneLayout out;
    out.board = {s - (presentation ? 4 : 0), 0, w, h, show ? 0x44u : 0u};
    out.grid = {s, 0, w, h, 0x40};
    out.share = {s, 0, w, h, 0x44};
    return out;
}

// Leaves room for the frame's edges and the strip above the panes. A 1000x700 frame without the
// side pane puts the grid at 5,60 with 988x637 and the board at 6,61 with 988x635. The side pane
// moves each start right by 207 and narrows each width by the same amount.
PaneLayout WindowedPanes(const RECT &frame, bool sidePane, bool show) {
    const int s = sidePane ? 207 : 0;
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    PaneLayout out;
    out.grid = {5 + s, 60, w - s - 12, h - 63, 0x40};
    out.board = {6 + s, 61, w - s - 12, h - 65, show ? 0x44u : 0x04u};
    out.share = {6 + s, 61, w - s - 12, h - 65, 0x44};
    return out;
}

// Gives the first of SetFullScreen's two moves: a rectangle of the primary's size plus one pixel
// on each side. With two 1920x1080 monitors side by side and a saved frame from x 2000 to 2800,
// mid is 1920 - 400 = 1520, so x becomes 1920 and the result is 1920,-1 to 3842,1081.
RECT FullScreenPreMove(const ScreenTable &screens, const RECT &saved) {
    const RECT primary = screens.monitors.empty() ? RECT{} : screens.monitors.front();
    const int primaryWidth = primary.right - primary.left, primaryHeight = primary.bottom - primary.top;
    const RECT &v = screens.virtualScreen;
    const int mid = (v.right - v.left) / 2 - (saved.right - saved.left) / 2;
    int x = -1;
    if (v.right - v.left > primaryWidth && saved.left > mid)
        x = primaryWidth;
    else if (v.left < 0 && saved.left < 0)
        x = v.left;
    return {x, -1, x + primaryWidth + 2, -1 + primaryHeight + 2};
}

// Returns offsets from the second monitor's corner, not screen coordinates. An 800x600 window on a
// 1920x1080 monitor gives 560,240; a window larger than the monitor is held at 0, so its top left
// corner stays reachable.
POINT SecondMonitorCentring(const ScreenTable &screens, const RECT &window) {
    if (screens.monitors.size() < 2)
        return {0, 0};
    const RECT &m = screens.monitors[1];
    const int w = m.right - m.left, h = m.bottom - m.top;
    return {std::max<LONG>(w / 2 - (window.right - window.left) / 2, 0),
            std::max<LONG>(h / 2 - (window.bottom - window.top) / 2, 0)};
}

// No value means there is nothing to move: one monitor only, or a frame already over there. With
// the second monitor starting at 1920, a frame centred at 2400 stays, while one centred at 900
// moves. A maximised frame gets the whole monitor; otherwise the frame keeps its size and is
// centred.
std::optional<RECT> SecondMonitorTarget(const ScreenTable &screens, const RECT &frame, bool maximised) {
    if (screens.monitors.size() < 2)
        return std::nullopt;
    const RECT &m = screens.monitors[1];
    const long x = m.left, centre = frame.left + (frame.right - frame.left) / 2;
    if ((x > 0 && x <= centre) || (x < 0 && screens.monitors[0].left >= centre))
        return std::nullopt;
    if (maximised)
        return m;
    const POINT d = SecondMonitorCentring(screens, frame);
    return RECT{m.left + d.x, m.top + d.y, m.left + d.x + (frame.right - frame.left),
                m.top + d.y + (frame.bottom - frame.top)};
}

} // namespace presentation

namespace {

IConfDlg *Session() {
    return g_pConfDlg;
}

bool RecordingConfWindow(const IConfDlg &s) {
    return s.conn && s.conn->IsRecordingConfWindow();
}

// Sharer index 0xFFFF and the local user's own index are both ruled out, and the share window must
// exist and not be floating. Callers may therefore use dsDlg unchecked once this is true.
bool RemoteShareDocked(const IConfDlg &s) {
    return s.desktopSharer != 0xFFFF && s.desktopSharer != s.localUser.userIndex && s.dsDlg &&
           s.dsDlg->m_hWnd && !s.dsDlg->floating;
}

// SetWindowPos reads a null insert-after handle as the top of the z-order, so SWP_NOZORDER is
// added when no window is given. A null window is ignored.
void Place(HWND window, HWND after, const presentation::PanePlace &p) {
    if (window)
        ::SetWindowPos(window, after, p.x, p.y, p.cx, p.cy, p.flags | (after ? 0u : SWP_NOZORDER));
}

// One about box in the process at a time; cleared when the box goes.
bool g_aboutBoxOpen = false;

} // namespace

// Runs the whole switch in order: save the rectangle, change monitor, drop the maximised style,
// set the board and menu, then let ApplyPresentation do the rights and geometry. A frame that was
// maximised on entry is maximised again at the end of leaving.
void CRoomMainViewDlg::SetPresentationMode(BOOL on, BOOL broadcast, BOOL localOnly) {
    IConfDlg *s = Session();
    // Saved first, since the steps below move the frame and the way back relies on the saved
    // rectangle.
    if (on && s)
        s->SaveRoomWindowRect(TRUE);
    if (s)
        s->recordCaptureFull = on ? 1 : 0;
    presentationMode = on;
    if (on && s && s->dualMonitorFullScreen)
        MoveToSecondMonitor();
    // Remembers the maximised state and clears the style bit, after which IsZoomed no longer
    // reports it. On leaving, a frame that is not zoomed skips this block, so the value noted on
    // entry survives.
    if (m_hWnd && (on || ::IsZoomed(m_hWnd))) {
        maximizedBeforePresentation = ::IsZoomed(m_hWnd);
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ~WS_MAXIMIZE);
    }
    // Windows allows one locked window at a time. lockTaken makes sure that only the call which
    // took the lock releases it, so a nested call cannot end the outer one's lock early.
    const bool lockTaken = m_hWnd && !updateLocked && ::LockWindowUpdate(m_hWnd);
    if (lockTaken)
        updateLocked = TRUE;
    if (s && s->viewMode == kViewBoard)
        board.SetPresentationMode(on);
    else if (on && boardMode == 1)
        presentationWeb = TRUE;
    // Cleared on every exit, whatever the view mode is by then, because the mode may have changed
    // since entry.
    if (!on)
        presentationWeb = FALSE;
    if (s && s->roomCtrl && s->roomCtrl->menu)
        ::CheckMenuItem(s->roomCtrl->menu, IDM_RC_PRESENTATION,
                        MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    ApplyPresentation(on, broadcast, localOnly);
    // SetFullScreen leaves a formerly maximised frame to this step. The frame first takes the
    // saved rectangle while hidden, so that this intermediate size is not seen, and is then
    // maximised; the flag is cleared last.
    if (!on && maximizedBeforePresentation && s && s->roomCtrl && m_hWnd) {
        const RECT &r = s->roomRect;
        ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
        s->roomCtrl->MaximizeMainView();
        maximizedBeforePresentation = FALSE;
    }
    if (lockTaken) {
        ::LockWindowUpdate(nullptr);
        updateLocked = FALSE;
    }
    AddLog(LOG_INFO, L"[CRoomMainViewDlg::SetPresentationMode] %d broadcast:%d local:%d", on, broadcast,
           localOnly);
}

// Broadcast goes through RequestViewMode and wins when both flags are set; localOnly refreshes the
// rights here instead. With neither flag, only the geometry and the window state are handled.
void CRoomMainViewDlg::ApplyPresentation(BOOL on, BOOL broadcast, BOOL localOnly) {
    IConfDlg *s = Session();
    if (!s)
        return;
    const int mode = static_cast<int>(s->viewMode);
    if (broadcast) {
        RequestViewMode(mode, on);
    } else if (localOnly) {
        s->RefreshRights(mode, on, 1);
        if (s->roomCtrl)
            s->roomCtrl->OnPresentationModeChanged(on);
    }
    // The maximised style may already have been cleared, so IsZoomed alone is not enough: the
    // remembered flag also keeps a maximised frame's rectangle from being saved as the normal one.
    if (on && m_hWnd && !::IsZoomed(m_hWnd) && !maximizedBeforePresentation && !s->fullScreen)
        s->SaveRoomWindowRect(TRUE);
    SetFullScreen(on, TRUE, FALSE);
    if (broadcast && s->roomCtrl)
        s->roomCtrl->OnPresentationModeChanged(on);
    // Reports the session's own full-screen state rather than the requested one.
    s->SendWindowState(1, s->fullScreen ? TRUE : FALSE);
}

// Only does the geometry; the session's fullScreen is read here, not set. With resize the frame
// itself moves, without it only the panes and the upload state bar do. placeBoard is off when
// called from ApplyPresentation and on after a restore. The shown state is recorded even if there
// is no window or session yet.
void CRoomMainViewDlg::SetFullScreen(BOOL full, BOOL resize, BOOL placeBoard) {
    fullScreenShown = full;
    IConfDlg *s = Session();
    if (!m_hWnd || !s)
        return;
    CRoomCtrlDlg *bar = s->roomCtrl;
    const bool recording = RecordingConfWindow(*s);
    const bool remoteShare = RemoteShareDocked(*s);
    // True when the video view floats outside a non-video mode and no remote share is docked; it
    // decides the board's show flag.
    const bool show =
        !remoteShare && s->viewMode != kViewVideo && videoView && videoView->m_hWnd && videoView->floating;
    const bool gridDocked = videoView && videoView->m_hWnd && !videoView->floating && !s->IsDocumentRoom() &&
                            s->viewMode == kViewVideo;
    const RECT &saved = s->roomRect;
    // The panes are laid out again after the move, since they depend on the frame's new size.
    const auto moveToSaved = [&](UINT flags) {
        ::SetWindowPos(m_hWnd, nullptr, saved.left, saved.top, saved.right - saved.left,
                       saved.bottom - saved.top, flags | SWP_NOZORDER | SWP_NOACTIVATE);
        LayoutPanes();
    };
    if (full) {
        // Recording the conference window: the recorded size stays.
        if (recording) {
            // Read on the way back, where it selects the saved rectangle instead of the windowed
            // pane layout.
            if (bar)
                bar->keepSize = TRUE;
            moveToSaved(show ? SWP_SHOWWINDOW : 0);
            return;
        }
        const presentation::ScreenTable screens = presentation::CurrentScreens();
        RECT frameRect{};
        ::GetWindowRect(m_hWnd, &frameRect);
        // Chosen from where the frame stands now, before the moves below, so full screen opens on
        // the monitor that holds most of it.
        const RECT m = screens.monitors[presentation::MonitorHoldingMost(screens, frameRect)];
        const presentation::PaneLayout panes =
            presentation::FullScreenPanes(m, s->sidePaneShown != 0, s->fullScreen != 0, show);
        if (placeBoard)
            MoveBoard(nullptr, panes.board.x, panes.board.y, panes.board.cx, panes.board.cy,
                      panes.board.flags);
        if (gridDocked)
            videoView->MoveView(s->fullScreen ? nullptr : HWND_BOTTOM, panes.grid.x, panes.grid.y,
                                panes.grid.cx, panes.grid.cy,
                                panes.grid.flags | (s->fullScreen ? SWP_NOZORDER : 0u));
        if (remoteShare)
            Place(s->dsDlg->m_hWnd, nullptr, panes.share);
        // Two moves: first to the approximate place, then to the chosen monitor with one pixel
        // over on each side. A 1920x1080 monitor at 0,0 gives a frame at -1,-1 of 1922x1082.
        if (resize) {
            const RECT pre = presentation::FullScreenPreMove(screens, saved);
            ::SetWindowPos(m_hWnd, nullptr, pre.left, pre.top, pre.right - pre.left, pre.bottom - pre.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            ::SetWindowPos(m_hWnd, nullptr, m.left - 1, m.top - 1, m.right - m.left + 2, m.bottom - m.top + 2,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        } else {
            PlaceUploadStateBar(TRUE);
        }
        return;
    }
    const bool side = s->sidePaneShown != 0;
    if (side && recording)
        s->ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
    // Full screen was entered at the recorded size, so the frame goes back to the saved rectangle.
    // The mark stays while recording continues and is dropped once it has ended.
    if (bar && bar->keepSize) {
        moveToSaved(0);
        if (!recording)
            bar->keepSize = FALSE;
        return;
    }
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    const presentation::PaneLayout panes = presentation::WindowedPanes(r, side, show);
    if (gridDocked)
        videoView->MoveView(nullptr, panes.grid.x, panes.grid.y, panes.grid.cx, panes.grid.cy,
                            panes.grid.flags | SWP_NOZORDER);
    if (placeBoard)
        MoveBoard(nullptr, panes.board.x, panes.board.y, panes.board.cx, panes.board.cy, panes.board.flags);
    if (remoteShare)
        Place(s->dsDlg->m_hWnd, nullptr, panes.share);
    // A frame maximised before the presentation is skipped, because SetPresentationMode maximises
    // it afterwards. An empty saved rectangle is ignored and leaves the frame where it is.
    if (resize && !maximizedBeforePresentation) {
        if (saved.right > saved.left && saved.bottom > saved.top)
            moveToSaved(0);
    } else if (!resize) {
        PlaceUploadStateBar(FALSE);
    }
}

// Does nothing in player mode, while the conference window is being recorded, or with a single
// monitor. A remote share is moved first, even if the frame then turns out to be in place already.
void CRoomMainViewDlg::MoveToSecondMonitor() {
    IConfDlg *s = Session();
    if (!s || s->playerMode || !m_hWnd || RecordingConfWindow(*s))
        return;
    const presentation::ScreenTable screens = presentation::CurrentScreens();
    if (screens.monitors.size() < 2)
        return;
    s->UpdateMonitorInfo();
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    // Another user's desktop goes along, floating, centred on the second monitor.
    if (s->dsDlg && s->dsDlg->m_hWnd && s->desktopSharer != 0xFFFF &&
        s->desktopSharer != s->localUser.userIndex) {
        if (!s->dsDlg->floating)
            s->dsDlg->SetFloating(TRUE);
        const POINT d = presentation::SecondMonitorCentring(screens, r);
        ::SetWindowPos(s->dsDlg->m_hWnd, nullptr, d.x, d.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (s->dsDlg->titleStrip)
            s->dsDlg->titleStrip->SetOwnerMaximized(TRUE);
    }
    const bool maximised = ::IsZoomed(m_hWnd) != FALSE;
    const std::optional<RECT> target = presentation::SecondMonitorTarget(screens, r, maximised);
    if (!target)
        return;
    // A maximised frame is moved while hidden and then maximised again through the room control.
    // Otherwise only the position changes, as SWP_NOSIZE keeps the size.
    if (maximised) {
        ::SetWindowPos(m_hWnd, nullptr, target->left, target->top, target->right - target->left,
                       target->bottom - target->top, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
        if (s->roomCtrl)
            s->roomCtrl->MaximizeMainView();
        return;
    }
    ::SetWindowPos(m_hWnd, nullptr, target->left, target->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns true when the command has been dealt with here and false when it is left to the caller.
bool CRoomMainViewDlg::OnSysCommand(UINT command, LPARAM parameter) {
    IConfDlg *s = Session();
    const auto toWorkArea = [this] {
        const presentation::ScreenTable screens = presentation::CurrentScreens();
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        const RECT &w = screens.workAreas[presentation::MonitorHoldingMost(screens, r)];
        ::SetWindowPos(m_hWnd, nullptr, w.left, w.top, w.right - w.left, w.bottom - w.top,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
    };
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing; 0xF012, for example, becomes 0xF010, SC_MOVE.
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        // The room control window decides whether the room is left.
        if (s && s->roomCtrl && s->roomCtrl->m_hWnd)
            ::SendMessageW(s->roomCtrl->m_hWnd, WM_COMMAND, IDC_RC_CLOSE, 0);
        return true;
    case SC_RESTORE:
        ::DefWindowProcW(m_hWnd, WM_SYSCOMMAND, command, parameter);
        // The default restore brings back the normal rectangle, so in full screen the geometry is
        // applied again, this time with the board. A popped-out video view is then raised above
        // the frame.
        if (s && s->fullScreen) {
            SetFullScreen(TRUE, TRUE, TRUE);
            if (videoView && videoView->m_hWnd && videoView->poppedOut)
                ::SetWindowPos(videoView->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        } else if (::IsZoomed(m_hWnd)) {
            toWorkArea();
        }
        return true;
    // Sizes the frame to the monitor's work area in place of the system's maximise, so the taskbar
    // stays uncovered and the window does not become zoomed.
    case SC_MAXIMIZE:
        toWorkArea();
        return true;
    default:
        break;
    }
    // Compared without the mask, so the whole command value has to match.
    if (command == kAboutCommand) {
        ShowAboutBox();
        return true;
    }
    return false;
}

void CRoomMainViewDlg::ShowAboutBox() {
    IConfDlg *s = Session();
    if (!s || g_aboutBoxOpen)
        return;
    std::wstring version;
    if (!s->GetAppVersion(TRUE, version))
        AddLog(LOG_ERROR, L"[CRoomMainViewDlg] the program's version could not be read");
    const std::wstring text = FillText(s->LoadText(L"IDS_ABOUTMSG"), {s->appName, version});
    // Raised before the box is requested, so an answer that arrives during the call is not
    // overwritten afterwards. It is lowered by the answer, or at once if the box could not be
    // shown.
    g_aboutBoxOpen = true;
    if (!s->ShowMessageAsking(2, text, 1, m_hWnd, [](int) { g_aboutBoxOpen = false; }))
        g_aboutBoxOpen = false;
}

BOOL CRoomMainViewDlg::AboutBoxOpen() {
    return g_aboutBoxOpen ? TRUE : FALSE;
}

// Shows or hides the control bar and the side pane on the board's request, in full screen only.
// Each is touched only when its visibility differs from the request, so repeated calls change
// nothing.
void CRoomMainViewDlg::OnBoardShowControls(BOOL showCtrl, BOOL showSide) {
    IConfDlg *s = Session();
    if (!s || !s->fullScreen)
        return;
    if (CRoomCtrlDlg *bar = s->roomCtrl; bar && bar->m_hWnd) {
        bar->UpdateParent();
        const bool visible = ::IsWindowVisible(bar->m_hWnd) != FALSE;
        if (visible && !showCtrl)
            bar->PlaceWindow(FALSE, 0, 0, 0, 0, 0);
        else if (!visible && showCtrl)
            bar->PlaceWindow(TRUE, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    }
    // A pinned side pane stays as it is.
    const HWND side = s->manageTool ? s->manageTool->m_hWnd : nullptr;
    if (s->sidePaneShown || !side)
        return;
    const bool visible = ::IsWindowVisible(side) != FALSE;
    if (visible && !showSide) {
        ::ShowWindow(side, SW_HIDE);
    } else if (!visible && showSide && m_hWnd) {
        const presentation::ScreenTable screens = presentation::CurrentScreens();
        if (screens.monitors.empty())
            return;
        RECT frameRect{};
        ::GetWindowRect(m_hWnd, &frameRect);
        // The strip is two pixels taller than the monitor, matching the frame's full-screen
        // height: 1082 on a 1080-line monitor.
        const RECT m = screens.monitors[presentation::MonitorHoldingMost(screens, frameRect)];
        ::SetWindowPos(side, HWND_TOP, 0, 0, kAutoHideStripWidth, m.bottom - m.top + 2,
                       SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}
