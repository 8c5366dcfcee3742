// The room frame's arrangement on the live windows: the state of the session and of the room
// windows is read into the portable computation (wire::ArrangeRoom) and its result applied with
// SetWindowPos, the docking and undocking style changes and the panes' repaints.
// User-interface thread.
#include "IConfDlg.h"

#include "board/EBookDlg.h"
#include "board/RoomAgendaListDlg.h"
#include "media/RoomVideoViewDlg.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserListDlg.h"
#include "room/ManageToolDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "session/wire/RoomArrangement.h"
#include "shell/ClientLog.h"
#include "shell/StartupHelpers.h"

namespace {
// Option word 20 bit 1: the e-book is offered.
constexpr uint32_t kEbookOffered = 1u << 1;
// Index of the bottom of the first fixed layout rectangle (the strip above the views).
constexpr size_t kStripBottomValue = 7;

HWND WindowOf(const classlib::CWnd *window) {
    return window ? window->m_hWnd : nullptr;
}

wire::ArrangeBox BoxOf(const RECT &r) {
    return {r.left, r.top, r.right, r.bottom};
}

RECT RectOf(const wire::ArrangeBox &b) {
    return {b.left, b.top, b.right, b.bottom};
}

// A missing pane, or one whose window is not made yet, counts as not existing; a null pointer also
// reads as not popped out.
template <typename Pane> wire::RoomArrangeInput::Pane PaneInput(const Pane *pane) {
    return {WindowOf(pane) != nullptr, pane && pane->poppedOut};
}

// A window is a popup of its own or a child of the frame, as its parent says (GetParent would
// give a popup's owner).
HWND ParentOf(HWND window) {
    const HWND parent = ::GetAncestor(window, GA_PARENT);
    // For a top-level window GA_PARENT answers the desktop. It becomes null here, so that callers
    // can test for "no parent" and compare the rest directly with the frame or the column.
    return parent == ::GetDesktopWindow() ? nullptr : parent;
}

// A null window is passed over, so callers may name windows that were never created.
void Place(HWND window, HWND insertAfter, const wire::ArrangePlace &p, UINT flags) {
    if (window)
        ::SetWindowPos(window, insertAfter, p.x, p.y, p.cx, p.cy, flags);
}

// SetWindowPos brings a WM_SIZE only when the size really changes. Sending one makes the video
// view lay itself out again even if it changed between child and popup at the same size.
void SendSize(HWND window, const wire::ArrangePlace &p) {
    ::SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(p.cx, p.cy));
}

// Open panes are painted now; a collapsed one shows its caption on the next repaint; a squeezed
// column repaints all of them.
void PlaceSidePane(HWND window, const wire::RoomArrangement::Pane &pane, bool shrunk) {
    if (!window || !pane.place)
        return;
    Place(window, nullptr, pane.rect,
          SWP_NOZORDER | SWP_NOACTIVATE | (pane.show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // A hidden pane needs no painting; it has been moved all the same.
    if (!pane.show)
        return;
    if (shrunk)
        ::InvalidateRect(window, nullptr, TRUE);
    if (pane.open)
        ::UpdateWindow(window);
    else
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
} // namespace

// Works in three steps: copy the state of session and windows into the input, let
// wire::ArrangeRoom compute, then apply the output. The computation is handed only this input, so
// a new condition has to be copied into it first. The output is applied in a fixed order: column,
// video view, share and second-video views, side panes, and the column once more where it has to
// be repainted.
void IConfDlg::ArrangeRoomWindows(BOOL refitVideo, BOOL sideColumnCommand, BOOL fullScreenChanged,
                                  BOOL keepSideColumn) {
    const HWND frame = WindowOf(roomFrame);
    const HWND column = WindowOf(manageTool);
    const HWND ctrl = WindowOf(roomCtrl);
    const HWND video = WindowOf(videoView);

    wire::RoomArrangeInput in;
    in.refitVideo = refitVideo != FALSE;
    in.sideColumnCommand = sideColumnCommand != FALSE;
    in.fullScreenChanged = fullScreenChanged != FALSE;
    in.keepSideColumn = keepSideColumn != FALSE;
    RECT rect{};
    // A query that fails leaves the default value of its input field.
    if (frame && ::GetWindowRect(frame, &rect))
        in.frame = BoxOf(rect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &monitor))
        in.monitor = BoxOf(monitor.rcMonitor);
    RECT work{};
    if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        in.workAreaHeight = work.bottom - work.top;
    const int vx = ::GetSystemMetrics(SM_XVIRTUALSCREEN), vy = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    // The origin may be negative: with a 1920-wide monitor to the left of a primary one as wide,
    // vx is -1920, the width 3840 and the right edge 1920.
    in.virtualScreen = {vx, vy, vx + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        vy + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    in.screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    in.fullScreen = fullScreen != 0;
    in.sidePaneShown = sidePaneShown;
    in.savedSidePaneShown = sidePaneShownSaved;
    in.option0 = confOption.U32(0);
    in.ebookOffered = (confOption.U32(20) & kEbookOffered) != 0;
    in.controlRight = HasControlRight(0xFFFF) != FALSE;
    in.presenterOnlyView = IsPresenterOnlyView() != FALSE;
    in.viewMode = viewMode;
    in.roomType = roomType;
    in.visibleCount = GetVisibleVideoCount();
    in.videoFullRect = videoViewFullRect;
    if (manageTool)
        in.showHideButtonWidth = manageTool->showHideButtonWidth;
    in.stripBottom = layoutValues[kStripBottomValue];
    in.paneStates = paneStates;
    in.panes[wire::kPaneAgenda] = PaneInput(agendaList);
    in.panes[wire::kPaneEbook] = PaneInput(ebook);
    in.panes[wire::kPaneUserList] = PaneInput(userList);
    in.panes[wire::kPaneChat] = PaneInput(txtChat);
    in.frameExists = frame != nullptr;
    in.columnExists = column != nullptr;
    in.roomCtrlExists = ctrl != nullptr;
    in.mediaShareExists = WindowOf(mediaShareView) != nullptr;
    in.secondVideoExists = WindowOf(secondVideo) != nullptr;
    if (video) {
        const LONG_PTR style = ::GetWindowLongPtrW(video, GWL_STYLE);
        const HWND parent = ParentOf(video);
        in.video.exists = true;
        in.video.floating = videoView->floating != FALSE;
        in.video.poppedOut = videoView->poppedOut != FALSE;
        in.video.hasParent = parent != nullptr;
        // The column is tested first: with no column, a floating view without parent would
        // otherwise compare null with null and pass for docked.
        in.video.parentIsColumn = column && parent == column;
        in.video.hasPopupStyle = (style & WS_POPUP) != 0;
        in.video.floatingRect = BoxOf(videoView->floatingRect);
        in.video.savedWidth = videoView->savedFloatingWidth;
        in.video.savedHeight = videoView->savedFloatingHeight;
    }
    in.lastVisibleCount = lastVisibleVideoCount;
    // No video recorder of the conference window is part of this program, so the floating
    // window always hangs from the monitor.
    in.recordingConfWindow = false;
    in.roomRect = BoxOf(roomRect);

    const wire::RoomArrangement out = wire::ArrangeRoom(in);

    // The results go back into the session before the first window moves. SetWindowPos and
    // SendMessage run window procedures at once, and a handler that reads these fields then finds
    // the new arrangement.
    sidePaneShown = out.sidePaneShown;
    sidePaneShownSaved = out.savedSidePaneShown;
    confOption.SetU32(0, out.option0);
    paneStates = out.paneStates;

    // The column is inserted after the control window only where that window shares its parent.
    const HWND columnAfter = ctrl && frame && ParentOf(ctrl) == frame ? ctrl : HWND_TOP;
    const UINT columnFlags = SWP_NOACTIVATE | (out.columnShown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    // First of two possible placements of the column. This one goes with an update of the
    // show/hide button and runs before the video view is docked into the column; the one at the
    // end follows the panes and repaints the column with all its children.
    if (out.placeColumn && out.updateShowHideButton) {
        Place(column, columnAfter, out.column, columnFlags);
        if (out.redrawBoard && roomFrame && roomFrame->board.m_hWnd)
            ::RedrawWindow(roomFrame->board.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        if (out.frameSetFullScreen && roomFrame)
            roomFrame->SetFullScreen(fullScreen ? TRUE : FALSE, 0, 1);
        if (manageTool)
            manageTool->UpdateShowHideButton();
    }

    // Docking needs the column as the new parent. Without it the tests fall through to the last
    // branch, which logs the error and leaves the view where it is.
    if (out.videoAction == wire::RoomArrangement::VideoAction::Dock && column) {
        if (out.videoToChild) {
            // SetParent does not touch these style bits, so WS_POPUP and WS_CHILD are exchanged by
            // hand, and before it, as the view must already be a child when the column takes it.
            const LONG_PTR style = ::GetWindowLongPtrW(video, GWL_STYLE);
            ::SetWindowLongPtrW(video, GWL_STYLE,
                                (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_BORDER)) | WS_CHILD);
            if (IsVistaOrLater()) {
                // The call gets a copy, so the stored transparency survives docking and can be
                // applied again when the view next floats.
                WORD alpha = videoView->transparency;
                ApplyPaneTransparency(FALSE, &alpha, nullptr, video);
            }
            ::SetParent(video, column);
        }
        // SWP_FRAMECHANGED: the border the style change removed goes from the non-client area.
        Place(video, nullptr, out.video,
              SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | (out.videoToChild ? SWP_FRAMECHANGED : 0));
        SendSize(video, out.video);
    } else if (out.videoAction == wire::RoomArrangement::VideoAction::Float) {
        if (out.videoToPopup) {
            const LONG_PTR style = ::GetWindowLongPtrW(video, GWL_STYLE);
            ::SetWindowLongPtrW(video, GWL_STYLE,
                                (style & ~static_cast<LONG_PTR>(WS_CHILD)) | WS_POPUP | WS_BORDER);
            ::SetParent(video, nullptr);
            videoView->UpdateTitleControls();
        }
        // These four values feed the next call's input: a later arrangement starts from the
        // rectangle, the saved size and the picture count left by this one.
        videoView->floatingRect = RectOf(out.floatingRect);
        videoView->savedFloatingWidth = out.savedWidth;
        videoView->savedFloatingHeight = out.savedHeight;
        lastVisibleVideoCount = out.lastVisibleCount;
        videoView->SetWindowPosTop(nullptr, out.video.x, out.video.y, out.video.cx, out.video.cy,
                                   SWP_NOACTIVATE | SWP_SHOWWINDOW |
                                       (out.videoToPopup ? SWP_FRAMECHANGED : 0));
        SendSize(video, out.video);
        // 255 is fully opaque and needs no call; a view with another value is made transparent
        // again.
        if (IsVistaOrLater() && videoView->transparency != 255)
            SetWindowTransparency(TRUE, videoView->transparency, video);
    } else if (out.videoAction == wire::RoomArrangement::VideoAction::Dock) {
        AddLog(LOG_ERROR, L"[ArrangeRoomWindows] no side column to dock the video view into");
    }

    // Generic, as the two views are of different classes that both have MovePane. A view whose
    // place flag is off is neither moved nor shown nor hidden.
    const auto placeView = [](auto *view, const wire::RoomArrangement::Pane &pane) {
        if (view && pane.place)
            view->MovePane(nullptr, pane.rect.x, pane.rect.y, pane.rect.cx, pane.rect.cy,
                           SWP_NOZORDER | SWP_NOACTIVATE | (pane.show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    };
    placeView(mediaShareView, out.mediaShare);
    placeView(secondVideo, out.secondVideo);

    PlaceSidePane(WindowOf(agendaList), out.panes[wire::kPaneAgenda], out.shrunk);
    PlaceSidePane(WindowOf(ebook), out.panes[wire::kPaneEbook], out.shrunk);
    PlaceSidePane(WindowOf(userList), out.panes[wire::kPaneUserList], out.shrunk);
    PlaceSidePane(WindowOf(txtChat), out.panes[wire::kPaneChat], out.shrunk);

    if (out.placeColumn && out.redrawColumn) {
        Place(column, columnAfter, out.column, columnFlags);
        ::RedrawWindow(column, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}
