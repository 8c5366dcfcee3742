// The room control bar's size-dependent fitting and its application to the bar's controls.
#include "room/RoomCtrlLayout.h"

#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "people/RoomUserInfo.h"
#include "shell/ConfClientApp.h"
#include "shell/ClientLog.h"

#include "classlib/WinApp.h"

// Works out where the room control bar's controls go at a given width and applies the result to
// the child windows. ApplyBarFit has GatherBarFitInput turn session flags and measured rectangles
// into a BarFitInput, passes it to FitControlBar, which touches no window, and moves and shows the
// controls from the BarFit that comes back. Buttons are laid out from the right edge leftwards and
// give way when they would run into the web controls coming from the left.
BarFit FitControlBar(const BarFitInput &in) {
    BarFit f;
    const int cx = in.cx;
    const int d = in.western ? 2 : 0;
    f.lampX = cx - 100;
    f.lampShown = !in.player;
    f.presentationX = cx - 79;
    f.minimiseX = cx - 57;
    f.restoreX = cx - 39;
    f.closeX = cx - 21;
    f.titleX = in.confCallRight + 1;
    f.titleY = 9 - d;
    // Starting at confCallRight + 1, this ends the title at cx - 114, 14 pixels short of the lamp.
    // It goes negative on a narrow bar, such as cx 300 with confCallRight 250 giving -65, and
    // ApplyBarFit raises that to 0.
    f.titleWidth = cx - in.confCallRight - 115;
    f.titleHeight = 12 + d;
    const int rowY = in.noLayoutButton ? in.boardTop : in.videoTop;
    if (in.player) {
        f.playerOnly = true;
        f.layout = {cx - in.layoutWidth - 8, in.videoTop, !in.noLayoutButton, true};
        return f;
    }
    // With -8 the missing layout button cancels the 8-pixel margin, so layoutLeft becomes cx. With
    // cx 1000 and widths layout 60, presenter 70, record 50 and open 40, all present, the left
    // edges are 932, 860, 808 and 766.
    const int wl = in.noLayoutButton ? -8 : in.layoutWidth;
    const int layoutLeft = cx - wl - 8;
    const int presenterLeft = cx - wl - in.presenterWidth - 10;
    const int recordLeft = layoutLeft - (in.presenterMode ? in.presenterWidth + 2 : 0) -
                           (in.localRecord ? in.recordWidth + 2 : 0);
    const int openLeft = recordLeft - in.openWidth - 2;
    bool showPresenter = true, showRecord = true, showOpen = true;
    bool boardWeb = false, webDraw = false, address = false;
    int boxX = 0, boxWidth = 0;
    if (in.webBoard && in.boardView) {
        boardWeb = true;
        address = true;
        webDraw = in.drawOrControl;
        const int anchorRight = in.drawOrControl ? in.webDrawRight : in.boardWebRight;
        boxWidth = in.drawOrControl ? 272 : 0;
        boxX = anchorRight + 2;
        // The right-hand buttons may not start left of this: anchor 700 with the 272-pixel box
        // needs 974. They give way from the left, open first, then record, and presenter last.
        const int need = anchorRight + boxWidth + 2 + (in.noLayoutButton ? 25 : 0);
        const int limit = in.presenterMode ? presenterLeft : recordLeft;
        if (limit < need) {
            showPresenter = showRecord = showOpen = false;
            // A box reaching to within 2 pixels of the layout button is cut to end there: cx 1000,
            // layout 60 and anchor 700 give 656 <= 700, so the width becomes 1000 - 702 - 60 - 10
            // = 228 and the right edge 930.
            if (cx < 1240 && cx - boxWidth - wl - 12 <= anchorRight)
                boxWidth = cx - boxX - wl - 10;
        } else if (recordLeft < need) {
            showRecord = showOpen = false;
        } else if (openLeft < need) {
            showOpen = false;
        }
    } else {
        const int right = in.boardView ? in.boardWebRight : in.shareRight;
        boardWeb = in.boardView;
        // The edge board web has to clear. In presenter mode with a layout button it is the layout
        // button's, so presenter, record and open are given up before board web is.
        const int r = !in.presenterMode ? recordLeft : in.noLayoutButton ? presenterLeft : layoutLeft;
        if (r < right && in.boardView) {
            showPresenter = showRecord = showOpen = boardWeb = false;
        } else if (in.presenterMode && presenterLeft < right) {
            showPresenter = showRecord = showOpen = false;
        } else if (recordLeft < right) {
            showRecord = showOpen = false;
        } else if (openLeft < right) {
            showOpen = false;
        }
    }
    // The right-hand group from right to left, each 2 pixels left of the one placed before.
    int nextRight = 0;
    bool anyPlaced = false;
    // A hidden button still takes up its width, so those to its left do not shift when it
    // disappears.
    auto place = [&](BarPlace &p, int width, bool shown) {
        const int x = anyPlaced ? nextRight - width - 2 : cx - in.layoutWidth - 8;
        p = {x, rowY, shown, true};
        nextRight = x;
        anyPlaced = true;
    };
    if (in.noLayoutButton)
        f.layout = {cx - in.layoutWidth - 8, rowY, false, true};
    else
        place(f.layout, in.layoutWidth, true);
    if (in.presenterMode)
        place(f.presenter, in.presenterWidth, showPresenter);
    else
        f.presenter = {0, 0, false, false};
    if (in.localRecord)
        place(f.record, in.recordWidth, showRecord);
    else
        f.record = {0, 0, false, false};
    place(f.open, in.openWidth, showOpen);
    // The web group: nothing may reach the layout button's place.
    const int limit = cx - in.layoutWidth - 8;
    if (in.joinCompleted && !in.drawOrControl) {
        f.webItemsGreyed = true;
        f.webDrawShown = false;
        address = false;
    } else {
        f.webDrawShown = in.webDrawRight < limit && webDraw;
    }
    f.boardWebShown = in.boardWebRight < limit && boardWeb;
    f.shareShown = in.shareRight < limit && in.desktopShare;
    f.addressShown = address;
    f.addressX = boxX;
    f.addressY = rowY + 7;
    f.addressWidth = boxWidth;
    return f;
}

namespace {

// Gives client coordinates of the parent, as SetWindowPos expects for a child. A missing control
// gives an all-zero rectangle, so its width and edges count as 0 in the fit.
RECT ChildRect(HWND parent, int id) {
    RECT r{};
    if (const HWND w = ::GetDlgItem(parent, id)) {
        ::GetWindowRect(w, &r);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    }
    return r;
}

// Measures the control's window, which works while it is hidden too, so a button dropped at a
// narrow width can come back at a wider one.
int BitmapOrWindowWidth(HWND parent, int id) {
    const RECT r = ChildRect(parent, id);
    return r.right - r.left;
}

void MoveTo(HWND parent, int id, int x, int y) {
    if (const HWND w = ::GetDlgItem(parent, id))
        ::SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Show(HWND parent, int id, bool shown) {
    if (const HWND w = ::GetDlgItem(parent, id))
        ::ShowWindow(w, shown ? SW_SHOWNA : SW_HIDE);
}

void Place(HWND parent, int id, const BarPlace &p) {
    if (!p.placed) {
        Show(parent, id, false);
        return;
    }
    MoveTo(parent, id, p.x, p.y);
    Show(parent, id, p.shown);
}

} // namespace

// The edges and tops read here belong to controls that ApplyBarFit shows or hides but does not
// move, so one fit does not disturb the measurements of the next. Without a session its flags stay
// false.
BarFitInput CRoomCtrlDlg::GatherBarFitInput(int cx) const {
    BarFitInput in;
    const IConfDlg *s = g_pConfDlg;
    in.cx = cx;
    if (const auto *app = dynamic_cast<const CConfClientApp *>(classlib::AfxGetApp()))
        in.western = app->IsWesternResource() != FALSE;
    if (s) {
        in.player = s->playerMode != 0;
        in.noLayoutButton = (s->confOption.U32(0) & (1u << 12)) != 0;
        in.presenterMode = ((s->confOption.U32(20) >> 6) & 3u) != 0;
        in.localRecord = (s->confOption.U32(24) & (1u << 23)) != 0;
        in.desktopShare = (s->confOption.U32(32) & (1u << 17)) != 0;
        in.boardView = s->viewMode == 1;
        in.webBoard = s->roomFrame && s->roomFrame->boardMode == 1;
        // The sign test comes first because the cast would turn a negative channel into a
        // plausible number, -1 into 65535.
        const bool draw = s->roomUsers && s->myChannel >= 0 &&
                          s->roomUsers->GetDrawRight(static_cast<uint16_t>(s->myChannel)) != 0;
        in.drawOrControl = draw || s->HasControlRight(0xFFFF);
        in.joinCompleted = s->roomReady != 0;
    }
    in.layoutWidth = BitmapOrWindowWidth(m_hWnd, IDC_RC_ROOMTYPE);
    in.presenterWidth = BitmapOrWindowWidth(m_hWnd, IDC_RC_PRESENTER);
    in.recordWidth = BitmapOrWindowWidth(m_hWnd, IDC_RC_RECORD);
    in.openWidth = BitmapOrWindowWidth(m_hWnd, IDC_RC_OPEN);
    in.videoTop = ChildRect(m_hWnd, IDC_RC_VIEW_VIDEO).top;
    in.boardTop = ChildRect(m_hWnd, IDC_RC_VIEW_BOARD).top;
    in.confCallRight = ChildRect(m_hWnd, IDC_RC_CONFCALLMENU).right;
    in.boardWebRight = ChildRect(m_hWnd, IDC_RC_BOARDWEB).right;
    in.webDrawRight = ChildRect(m_hWnd, IDC_RC_WEBDRAW).right;
    in.shareRight = ChildRect(m_hWnd, IDC_RC_SHARE).right;
    return in;
}

void CRoomCtrlDlg::ApplyBarFit(int cx) {
    // The slider stands for the whole set of controls: a size change that arrives before it exists
    // is dropped.
    if (!m_hWnd || !::GetDlgItem(m_hWnd, IDC_RC_SPEAKERSLIDER))
        return;
    const BarFit f = FitControlBar(GatherBarFitInput(cx));
    MoveTo(m_hWnd, IDC_RC_NETLAMP, f.lampX, 5);
    if (!f.lampShown)
        Show(m_hWnd, IDC_RC_NETLAMP, false);
    MoveTo(m_hWnd, IDC_RC_PRESENTATION, f.presentationX, 6);
    MoveTo(m_hWnd, IDC_RC_MINIMIZE, f.minimiseX, 6);
    MoveTo(m_hWnd, IDC_RC_RESTORE, f.restoreX, 6);
    MoveTo(m_hWnd, IDC_RC_MAXIMIZE, f.restoreX, 6);
    MoveTo(m_hWnd, IDC_RC_CLOSE, f.closeX, 6);
    if (const HWND title = ::GetDlgItem(m_hWnd, IDC_RC_TITLE))
        ::SetWindowPos(title, nullptr, f.titleX, f.titleY, f.titleWidth > 0 ? f.titleWidth : 0, f.titleHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    Place(m_hWnd, IDC_RC_ROOMTYPE, f.layout);
    // In player mode the remaining fields still hold their defaults, and applying them would hide
    // these controls and move the address box to 0,0.
    if (!f.playerOnly) {
        Place(m_hWnd, IDC_RC_PRESENTER, f.presenter);
        Place(m_hWnd, IDC_RC_RECORD, f.record);
        Place(m_hWnd, IDC_RC_OPEN, f.open);
        if (f.webItemsGreyed) {
            SetItemState(IDM_RC_WEBDRAW, FALSE);
            EnableButton(IDC_RC_BOARDWEB, FALSE);
            EnableButton(IDC_RC_WEBDRAW, FALSE);
        }
        Show(m_hWnd, IDC_RC_WEBDRAW, f.webDrawShown);
        Show(m_hWnd, IDC_RC_BOARDWEB, f.boardWebShown);
        Show(m_hWnd, IDC_RC_SHARE, f.shareShown);
        if (const HWND box = ::GetDlgItem(m_hWnd, IDC_RC_URLBOX)) {
            ::SetWindowPos(box, nullptr, f.addressX, f.addressY, f.addressWidth > 0 ? f.addressWidth : 0, 20,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            ::ShowWindow(box, f.addressShown ? SW_SHOWNA : SW_HIDE);
        }
    }
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}
