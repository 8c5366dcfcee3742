/*
 * Turns the keys and pointer moves that reach a room dialog into actions on the session's windows.
 * PreTranslateMessage is the entry: key messages go to OnShortcutKey, directly or through
 * OnSysKeyDown, and the returned code decides whether the message is dispatched plainly, dropped
 * or given to the base class. Mouse moves drive the bars at the screen edges. Rights, window
 * handles and actions go through one shared CRoomKeyTarget, by default an adapter over g_pConfDlg,
 * while modes such as viewMode and fullScreen are read straight from m_pMain.
 */
#include "VLConfDialog.h"

#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomWindows.h"
#include "board/RoomAgendaListDlg.h"
#include "media/PlayerDlg.h"
#include "media/RoomVideoViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/WindowMessages.h"

namespace {

constexpr UINT kSysClose = 0xF060;
constexpr uint32_t kConfOptionNoF7 = 0x1000;

// Takes the low byte of the level and then its last decimal digit, so 4, 14 and 0x104 all count:
// 14 % 10 is 4, and 0x104 & 0xFF is 4.
bool IsObserver(const S_LOCALUSERINFO &user) {
    return (user.userLevel & 0xFF) % 10 == 4;
}

// IsWindowVisible also looks at the parents, so a window shown inside a hidden parent counts as
// hidden here.
bool IsVisible(HWND window) {
    return window && ::IsWindowVisible(window);
}

// Passed on without the dialog's key handling: the focused window gets the key itself.
BOOL DispatchPlain(MSG *msg) {
    ::TranslateMessage(msg);
    ::DispatchMessageW(msg);
    // TRUE tells the message loop that the message is done, so it is not dispatched a second time.
    return TRUE;
}

HWND Handle(const classlib::CWnd *window) {
    return window ? window->m_hWnd : nullptr;
}

// The room windows and rights as the live session holds them.
class CSessionRoomKeyTarget final : public CRoomKeyTarget {
public:
    // Read anew on each call and not kept, so the adapter follows any change of g_pConfDlg.
    static IConfDlg *Session() { return g_pConfDlg; }

    bool HasControlRight() const override {
        const IConfDlg *s = Session();
        return s && s->HasControlRight(0xFFFF);
    }
    bool HasDrawRight() const override {
        const IConfDlg *s = Session();
        // The -1 must be caught before the cast, which would turn it into 65535 and look that up
        // as a channel.
        return s && s->roomUsers && s->myChannel != -1 &&
               s->roomUsers->GetDrawRight(static_cast<uint16_t>(s->myChannel)) != 0;
    }
    bool IsMediaSharer() const override {
        IConfDlg *s = Session();
        if (!s || s->myChannel == -1)
            return false;
        const S_MEDIASHAREINFO &share = *s->GetMediaShareInfo();
        // The record's file name (260 units at 8) must not be empty.
        const bool namesFile = share.U16(8) != 0;
        return namesFile && s->HasMediaShareRight(static_cast<WORD>(s->myChannel)) &&
               share.U16(4) == s->localUser.userIndex;
    }
    uint32_t MediaShareState() const override {
        IConfDlg *s = Session();
        // The mask drops the other state bits: a state of 0x0B is reported as 8.
        return s ? s->GetMediaShareInfo()->U32(0) & 0xCu : 0;
    }
    bool IsDocumentOrSeminarRoom() const override {
        const IConfDlg *s = Session();
        return s && s->IsDocumentOrSeminarRoom(0);
    }
    bool IsTyping() const override {
        const IConfDlg *s = Session();
        // GetFocus knows only the calling thread's windows and gives null when none of them has
        // the focus.
        return s && s->roomFrame && s->roomFrame->IsEditWindow(::GetFocus());
    }
    int BoardMode() const override {
        const IConfDlg *s = Session();
        // The board is a member of the frame and exists with it, so its window handle is what
        // tells whether there is a board to ask.
        if (!s || !s->roomFrame || !s->roomFrame->board.m_hWnd)
            return -1;
        return s->roomFrame->board.GetMode();
    }
    bool GetAgendaPages(int &selected, int &count) const override {
        const IConfDlg *s = Session();
        // On false both outputs are left untouched, so callers must test the result before they
        // use them.
        if (!s || !s->agendaList || !s->agendaList->tree.m_hWnd)
            return false;
        selected = s->agendaList->tree.GetSelectedItemId();
        count = s->agendaList->tree.GetPageCount();
        return true;
    }
    bool IsSeeking() const override {
        const IConfDlg *s = Session();
        return s && s->playerDlg && s->playerDlg->seeking;
    }
    HWND SidePane() const override { return Session() ? Handle(Session()->manageTool) : nullptr; }
    HWND RoomCtrl() const override { return Session() ? Handle(Session()->roomCtrl) : nullptr; }
    HWND RoomFrame() const override { return Session() ? Handle(Session()->roomFrame) : nullptr; }
    HWND Player() const override { return Session() ? Handle(Session()->playerDlg) : nullptr; }
    HWND MediaShareView() const override { return Session() ? Handle(Session()->mediaShareView) : nullptr; }
    HWND AgendaList() const override { return Session() ? Handle(Session()->agendaList) : nullptr; }
    int RoomCtrlHeight() const override {
        const IConfDlg *s = Session();
        return s && s->roomCtrl ? s->roomCtrl->controlBarHeight : 0;
    }
    bool IsMediaShareToolBarVisible() const override {
        const IConfDlg *s = Session();
        return s && s->mediaShareView && s->mediaShareView->IsToolBarVisible();
    }
    int MediaShareToolBarHeight() const override {
        const IConfDlg *s = Session();
        return s && s->mediaShareView ? s->mediaShareView->GetToolBarHeight() : 0;
    }
    bool IsVideoGridFloatingFull() const override {
        const IConfDlg *s = Session();
        return s && s->videoView && s->videoView->floating && s->videoView->fullScreen;
    }
    HWND VideoGrid() const override { return Session() ? Handle(Session()->videoView) : nullptr; }
    HWND VideoGridTopBar() const override {
        const IConfDlg *s = Session();
        return s && s->videoView ? Handle(s->videoView->topBar) : nullptr;
    }

    void OnRoomHotKey(UINT key) override {
        if (Session())
            Session()->OnRoomHotKey(static_cast<WORD>(key));
    }
    void RearrangeRoom(bool sendOptions) override {
        if (Session() && Session()->manageTool)
            Session()->manageTool->RearrangeRoom(sendOptions ? TRUE : FALSE);
    }
    void ToggleRoomPropertyDlg() override {
        if (Session() && Session()->roomCtrl)
            Session()->roomCtrl->ToggleRoomPropertyDlg();
    }
    // The control window gets broadcast and its opposite as two flags. Without that window the
    // frame is switched directly: the new mode is worked out here as the opposite of fullScreen,
    // and broadcast has no effect.
    void TogglePresentationMode(bool broadcast) override {
        IConfDlg *s = Session();
        if (s && s->roomCtrl)
            s->roomCtrl->TogglePresentationMode(broadcast ? TRUE : FALSE, broadcast ? FALSE : TRUE);
        else if (s && s->roomFrame)
            s->roomFrame->SetPresentationMode(s->fullScreen ? 0 : 1, 0, 1);
    }
    void PlaceRoomCtrl(bool show) override {
        if (Session() && Session()->roomCtrl)
            Session()->roomCtrl->PlaceWindow(show ? TRUE : FALSE, 0, 0, 0, 0, 0);
    }
    void RequestViewMode(int mode, bool presentation) override {
        if (Session() && Session()->roomFrame)
            Session()->roomFrame->RequestViewMode(mode, presentation ? 1 : 0);
    }
    void OnBoardSaveKey() override {
        if (Session() && Session()->roomFrame)
            Session()->roomFrame->OnBoardSaveKey();
    }
    void OnMediaCommand(UINT command) override {
        if (Session() && Session()->mediaShareView)
            Session()->mediaShareView->OnMediaCommand(command);
    }
    void ShowMediaShareToolBar(bool show) override {
        if (Session() && Session()->mediaShareView)
            Session()->mediaShareView->ShowToolBar(show ? TRUE : FALSE);
    }
    void StepVolume(bool up) override {
        const IConfDlg *s = Session();
        // The volume is changed through the tool bar, so a view without one ignores the step.
        if (s && s->mediaShareView && s->mediaShareView->toolBar)
            s->mediaShareView->toolBar->SetVolume(CMediaShareToolDlg::kOneStep, up ? TRUE : FALSE);
    }
    // The player's flag runs the other way: forward is passed on as FALSE.
    void SeekStep(bool forward) override {
        if (Session() && Session()->playerDlg)
            Session()->playerDlg->SeekStep(forward ? FALSE : TRUE);
    }
};

CSessionRoomKeyTarget g_sessionTarget;
// Shared by all dialogs and never null: it starts at the session adapter, and SetRoomKeyTarget
// puts the adapter back when it is given null.
CRoomKeyTarget *g_roomKeyTarget = &g_sessionTarget;

} // namespace

bool CRoomKeyTarget::IsKeyDown(int virtualKey) const {
    // The top bit of the returned short means "down", hence the test for a negative value; the
    // toggle bit has no say. The state is that of the message being handled, not of the hardware
    // at this instant.
    return ::GetKeyState(virtualKey) < 0;
}

// Only the pointer is kept, so a target must outlive its use here. Pass null before destroying it.
void CVLConfDialog::SetRoomKeyTarget(CRoomKeyTarget *target) {
    g_roomKeyTarget = target ? target : &g_sessionTarget;
}

CRoomKeyTarget &CVLConfDialog::RoomKeyTarget() {
    return *g_roomKeyTarget;
}

// The session pointer is copied here, so g_pConfDlg has to be set before the dialog is built, or
// m_pMain later. While it is null, PreTranslateMessage does the plain dialog handling only.
CVLConfDialog::CVLConfDialog(UINT templateId, classlib::CWnd *parent)
    : CDialog(templateId, parent), m_pMain(g_pConfDlg) {}

CVLConfDialog::~CVLConfDialog() = default;

// The system uses the low four bits of the command itself, so they are masked off before the
// comparison: 0xF063 still counts as close.
void CVLConfDialog::OnSysCommand(UINT command, LPARAM parameter) {
    // No room window closes by Alt+F4 or its close box.
    if ((command & 0xFFF0) == kSysClose)
        return;
    ::DefWindowProcW(m_hWnd, WM_SYSCOMMAND, command, parameter);
}

bool CVLConfDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_SYSCOMMAND) {
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        result = 0;
        // True also for a forwarded command: OnSysCommand has already given it to DefWindowProcW,
        // and the base class must not handle it again.
        return true;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

bool CVLConfDialog::MaySteer() const {
    const CRoomKeyTarget &t = RoomKeyTarget();
    return t.HasControlRight() || t.HasDrawRight();
}

// Posted, not sent: the page changes after the current key is done, so a selection read in the
// same handler is still the old one.
void CVLConfDialog::GotoPage(int page) const {
    if (const HWND list = RoomKeyTarget().AgendaList())
        ::PostMessageW(list, WM_FOLDERTREE_SELECT, static_cast<WPARAM>(page), reinterpret_cast<LPARAM>(this));
}

// Works in stages whose order matters: keys for every mode, then player mode, then the observer
// test, then the keys that depend on view and rights. This is why an observer can still use F6 and
// F11.
int CVLConfDialog::OnShortcutKey(UINT key) {
    if (!m_pMain)
        return kDialog;
    const IConfDlg &s = *m_pMain;
    CRoomKeyTarget &t = RoomKeyTarget();
    const bool ctrl = t.IsKeyDown(VK_CONTROL);

    // Keys for every mode.
    if ((key == 'D' || key == 'P' || key == 'S') && ctrl)
        t.OnRoomHotKey(key);
    // Ctrl+D, Ctrl+P and Ctrl+S have been acted on above but run on through the later stages, so
    // their result depends on the mode: kTaken for an observer outside player mode, otherwise
    // kDialog.
    switch (key) {
    case VK_F6:
        if (t.SidePane())
            t.RearrangeRoom(t.HasControlRight());
        return kTaken;
    case VK_F11:
        if (const HWND ctrlWnd = t.RoomCtrl(); ctrlWnd && !s.playerMode)
            ::SendMessageW(ctrlWnd, WM_COMMAND, kCmdSettings, 0);
        return kTaken;
    case VK_F12:
        if (t.HasControlRight() && t.RoomCtrl() && !s.playerMode)
            t.ToggleRoomPropertyDlg();
        return kTaken;
    default:
        break;
    }

    // Each path in this block returns, so the view and rights tests below do not apply in player
    // mode.
    if (s.playerMode) {
        switch (key) {
        case VK_CANCEL:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_UP:
        case VK_DOWN:
            return kTaken;
        case VK_LEFT:
        case VK_RIGHT:
            // While one seek is running a further step is dropped, not queued.
            if (!t.IsSeeking() && t.Player())
                t.SeekStep(key == VK_RIGHT);
            return kTaken;
        default:
            return kDialog;
        }
    }

    // Drops the remaining keys for an observer, including those the switch below would hand to the
    // dialog.
    if (IsObserver(m_pMain->GetLocalUserInfo()))
        return kTaken;

    const bool boardView = s.viewMode == 1;
    const bool mediaView = s.viewMode == 2;
    // Indices start at 0. With 5 pages the step from 3 to 4 passes, and at 4 the test 5 < 5 fails,
    // so there is no wrap to the first page.
    auto nextPage = [&] {
        int selected = 0, count = 0;
        if (t.GetAgendaPages(selected, count) && selected + 1 < count)
            GotoPage(selected + 1);
    };
    // At page 0 the test -1 >= 0 fails and the key has no effect.
    auto previousPage = [&] {
        int selected = 0, count = 0;
        if (t.GetAgendaPages(selected, count) && selected - 1 >= 0)
            GotoPage(selected - 1);
    };

    switch (key) {
    case VK_CANCEL:
        return kTaken;
    case VK_RETURN:
    case VK_SPACE:
        if (boardView) {
            if (!MaySteer())
                return kTaken;
            // Without this test a Space typed into an edit box would turn the page.
            if (t.IsTyping() || t.BoardMode() != 1)
                return kDialog;
            nextPage();
            return kTaken;
        }
        if (mediaView && key == VK_SPACE && t.IsMediaSharer()) {
            // Exactly one of the two bits must be set: 8 asks for pause and 4 for play, while 0
            // and 12 do nothing.
            const uint32_t state = t.MediaShareState() & 0xC;
            if (state == 8)
                t.OnMediaCommand(kMediaPause);
            else if (state == 4)
                t.OnMediaCommand(kMediaPlay);
        }
        return kTaken;
    case VK_ESCAPE:
        // kPassOn and not kDialog, because the dialog keyboard interface would turn Esc into
        // Cancel before the edit box saw it.
        if (t.IsTyping())
            return kPassOn;
        // Esc can leave full screen but not enter it; F5 goes both ways.
        if (s.fullScreen)
            t.TogglePresentationMode(t.HasControlRight() || t.HasDrawRight());
        return kTaken;
    case VK_PRIOR:
    case VK_LEFT:
    case VK_UP:
    case VK_NEXT:
    case VK_RIGHT:
    case VK_DOWN: {
        const bool back = key == VK_PRIOR || key == VK_LEFT || key == VK_UP;
        if (boardView) {
            if (MaySteer() && !t.IsTyping())
                back ? previousPage() : nextPage();
        } else if (mediaView && t.IsMediaSharer()) {
            // Page Up and Page Down match neither branch, so in the media view they are dropped
            // without effect.
            if (key == VK_LEFT || key == VK_RIGHT)
                t.OnMediaCommand(key == VK_LEFT ? kMediaPrevious : kMediaNext);
            else if (key == VK_UP || key == VK_DOWN)
                t.StepVolume(key == VK_UP);
        }
        // Dropped even when nothing was done, so the dialog keyboard interface does not use the
        // arrows to move the focus.
        return kTaken;
    }
    case VK_HOME:
    case VK_END:
        if (!MaySteer())
            return kTaken;
        if (boardView && !t.IsTyping()) {
            int selected = 0, count = 0;
            // Home needs no page count. End goes to the last index: with 5 pages, to 4.
            if (key == VK_HOME)
                GotoPage(0);
            else if (t.GetAgendaPages(selected, count))
                GotoPage(count - 1);
        }
        return kDialog;
    case 'E':
        if (!ctrl)
            return kDialog;
        t.OnRoomHotKey(key);
        return kTaken;
    case 'O':
        // Unlike Ctrl+E, this key is acted on and then still goes on to the dialog handling.
        if (ctrl)
            t.OnRoomHotKey(key);
        return kDialog;
    case 'V':
        if (!MaySteer())
            return kTaken;
        if (boardView && t.BoardMode() == 1 && ctrl)
            t.OnBoardSaveKey();
        return kDialog;
    case VK_F5:
        // The right decides only whether the change is broadcast; the toggle itself needs none. A
        // draw right is not enough to broadcast here, though it is for Esc.
        t.TogglePresentationMode(t.HasControlRight());
        return kTaken;
    case VK_F7:
        // The option bit switches F7 off whatever rights the user has.
        if ((s.confOption.U32(0) & kConfOptionNoF7) || !MaySteer())
            return kTaken;
        // Asks only for a real change of view, and passes the present full-screen state along with
        // the request.
        if (s.viewMode != 0 && !t.IsDocumentOrSeminarRoom())
            t.RequestViewMode(0, s.fullScreen != 0);
        return kDialog;
    case VK_F8:
        if (!MaySteer())
            return kTaken;
        if (s.viewMode != 1)
            t.RequestViewMode(1, s.fullScreen != 0);
        return kDialog;
    case VK_F9:
        // Views 2 and 3 need the control right itself; the draw right that is enough for F7 and F8
        // does not open them.
        if (!t.HasControlRight())
            return kTaken;
        if (s.viewMode != 2)
            t.RequestViewMode(2, s.fullScreen != 0);
        return kDialog;
    case VK_F10:
        if (!t.HasControlRight() || !s.questionAvailable)
            return kTaken;
        if (s.viewMode != 3)
            t.RequestViewMode(3, s.fullScreen != 0);
        return kDialog;
    default:
        return kDialog;
    }
}

// Handles three bars from one pointer position. Each has one limit for showing and another for
// hiding, so it does not flicker at the edge. The caller has already tested m_pMain and
// fullScreen.
void CVLConfDialog::OnPresentationMouseMove(POINT pointer) {
    const IConfDlg &s = *m_pMain;
    CRoomKeyTarget &t = RoomKeyTarget();
    // Stays all zero without a frame window. Then no x is both above left and below right, so
    // neither the top nor the bottom bar is shown.
    RECT frame{};
    const HWND frameWnd = t.RoomFrame();
    if (frameWnd)
        ::GetWindowRect(frameWnd, &frame);
    POINT p = pointer;
    int leftEdge = 0;
    if (s.recordCaptureFull) {
        // A full-screen frame on another monitor: the height is measured in the frame.
        POINT client = pointer;
        if (frameWnd)
            ::ScreenToClient(frameWnd, &client);
        // Only y is converted: with a client area that starts at screen y 1080, a pointer at 1082
        // becomes 2 and counts as the top edge. x stays in screen coordinates, as leftEdge does.
        p.y = client.y;
        leftEdge = frame.left;
    }

    // The side pane at the left edge.
    if (const HWND pane = t.SidePane()) {
        if (IsVisible(pane)) {
            // With sidePaneShown set no tracking is started, and the WM_MOUSELEAVE case leaves the
            // pane alone too.
            if (!s.sidePaneShown) {
                // The pane hides again when the pointer leaves the window under it.
                TRACKMOUSEEVENT track{};
                track.cbSize = sizeof(track);
                track.dwFlags = TME_LEAVE | TME_HOVER;
                // WM_MOUSELEAVE is posted to this window, and PreTranslateMessage picks it up to
                // hide the pane. A request ends with its notice, so it is made again on later
                // moves.
                track.hwndTrack = ::WindowFromPoint(pointer);
                track.dwHoverTime = 1;
                if (track.hwndTrack)
                    ::TrackMouseEvent(&track);
            }
        } else {
            // In capture mode the strip is five pixels wide: a frame at 1920 takes 1920 to 1924.
            // The first test keeps out a monitor further left, where the difference is negative
            // and would pass as less than 5.
            const bool atEdge = s.recordCaptureFull ? (p.x >= leftEdge && p.x - leftEdge < 5) : p.x == 0;
            if (atEdge) {
                MONITORINFO monitor{};
                // GetMonitorInfoW needs the size filled in before the call.
                monitor.cbSize = sizeof(monitor);
                const HMONITOR handle =
                    ::MonitorFromWindow(frameWnd ? frameWnd : m_hWnd, MONITOR_DEFAULTTONEAREST);
                ::GetMonitorInfoW(handle, &monitor);
                // rcMonitor is the whole monitor with the task bar, not the work area: 1080 lines
                // give a pane 1082 high.
                const int height = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
                ::SetWindowPos(pane, HWND_TOP, 0, 0, 5, height + 2, SWP_SHOWWINDOW);
            }
        }
    }

    // The room control window at the top edge.
    if (const HWND bar = t.RoomCtrl()) {
        if (IsVisible(bar)) {
            // Shown above y 3 but hidden only below its own height, so the pointer can move over
            // the bar and use it.
            if (p.y > t.RoomCtrlHeight())
                t.PlaceRoomCtrl(false);
        } else if (p.y < 3 && p.x > frame.left && p.x < frame.right) {
            t.PlaceRoomCtrl(true);
        }
    }

    // The media-share tool bar at the bottom edge.
    if (s.viewMode == 2 && t.MediaShareView()) {
        // With a frame bottom of 1080 and a bar 60 high, the bar shows from y 1071 and hides above
        // 1020.
        if (t.IsMediaShareToolBarVisible()) {
            if (p.y < frame.bottom - t.MediaShareToolBarHeight())
                t.ShowMediaShareToolBar(false);
        } else if (p.y > frame.bottom - 10 && p.x > frame.left && p.x < frame.right) {
            t.ShowMediaShareToolBar(true);
        }
    }
}

void CVLConfDialog::OnVideoGridMouseMove(POINT pointer) const {
    CRoomKeyTarget &t = RoomKeyTarget();
    const HWND grid = t.VideoGrid();
    const HWND topBar = t.VideoGridTopBar();
    if (!grid || !topBar || !t.IsVideoGridFloatingFull())
        return;
    RECT rect{};
    ::GetWindowRect(grid, &rect);
    // Only the visibility changes: the zeros for place and size are ignored, and the activation
    // stays where it is.
    constexpr UINT kInPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    // Shows at y 0 and hides from y 28; in between the bar stays as it is.
    if (IsVisible(topBar)) {
        if (pointer.y > 27)
            ::SetWindowPos(topBar, nullptr, 0, 0, 0, 0, kInPlace | SWP_HIDEWINDOW);
    } else if (pointer.y == 0 && pointer.x > rect.left && pointer.x < rect.right) {
        ::SetWindowPos(topBar, nullptr, 0, 0, 0, 0, kInPlace | SWP_SHOWWINDOW);
    }
}

// Takes the keys pressed with Alt, and F10, and answers with the same codes as OnShortcutKey. It
// uses m_pMain untested, so the caller must have checked it.
int CVLConfDialog::OnSysKeyDown(const MSG *msg) {
    const IConfDlg &s = *m_pMain;
    CRoomKeyTarget &t = RoomKeyTarget();
    const UINT key = static_cast<UINT>(msg->wParam);
    switch (key) {
    case VK_MENU:
        // Alt+F4 goes on to the close command, which OnSysCommand drops.
        return t.IsKeyDown(VK_F4) ? kDialog : kTaken;
    case VK_PRIOR:
    case VK_LEFT:
    case VK_UP:
    case VK_NEXT:
    case VK_RIGHT:
    case VK_DOWN:
        if (s.playerMode)
            return kDialog;
        // Outside player mode, Alt with a paging or arrow key acts as that key alone.
        return OnShortcutKey(key);
    // The paging is repeated here and not passed to OnShortcutKey, so a change to Home or End
    // there does not reach the Alt combinations.
    case VK_HOME:
    case VK_END:
        if (s.playerMode)
            return kDialog;
        if (!MaySteer())
            return kTaken;
        if (s.viewMode == 1 && !t.IsTyping()) {
            int selected = 0, count = 0;
            if (key == VK_HOME)
                GotoPage(0);
            else if (t.GetAgendaPages(selected, count))
                GotoPage(count - 1);
        }
        return kDialog;
    case 'F':
    case 'T':
    case 'D':
    case 'V': {
        // The control window may be hidden in full screen, so it is shown before it gets the menu
        // command.
        if (s.fullScreen)
            t.PlaceRoomCtrl(true);
        const HWND bar = t.RoomCtrl();
        // Windows also sends system key messages without Alt when no window has the focus, so Alt
        // is tested itself.
        if (bar && t.IsKeyDown(VK_MENU)) {
            // F gives 1376, T 1377 and D 1378; the last branch can only be V, as the case labels
            // admit no other key.
            const UINT command = key == 'F'   ? kCmdFileMenu
                                 : key == 'T' ? kCmdToolMenu
                                 : key == 'D' ? kCmdDrawMenu
                                              : kCmdViewMenu;
            ::SendMessageW(bar, WM_COMMAND, command, 0);
        }
        return kTaken;
    }
    // Windows reports F10 as a system key even without Alt, so it arrives here and not as
    // WM_KEYDOWN.
    case VK_F10:
        return OnShortcutKey(key);
    default:
        return kDialog;
    }
}

BOOL CVLConfDialog::PreTranslateMessage(MSG *msg) {
    if (!m_pMain)
        return CDialog::PreTranslateMessage(msg);
    const IConfDlg &s = *m_pMain;
    CRoomKeyTarget &t = RoomKeyTarget();
    switch (msg->message) {
    case WM_MOUSELEAVE:
        // In full screen the pane is only a guest unless sidePaneShown is set, so it goes when the
        // pointer leaves the tracked window.
        if (s.fullScreen && !s.sidePaneShown)
            if (const HWND pane = t.SidePane())
                ::ShowWindow(pane, SW_HIDE);
        break;
    case WM_MOUSEMOVE:
        // The pointer of the message is in screen coordinates whichever window it is for.
        if (s.fullScreen && t.RoomCtrl())
            OnPresentationMouseMove(msg->pt);
        // Outside the full-screen test, because the video grid has a full-screen flag of its own.
        OnVideoGridMouseMove(msg->pt);
        break;
    case WM_SYSKEYUP:
        // The default handling of a released Alt would put the window into menu mode, and the next
        // key would go there.
        if (msg->wParam == VK_MENU || msg->wParam == VK_TAB)
            return TRUE;
        break;
    case WM_SYSKEYDOWN: {
        const int result = OnSysKeyDown(msg);
        if (result == kPassOn)
            return DispatchPlain(msg);
        if (result != kDialog)
            return TRUE;
        break;
    }
    case WM_KEYDOWN: {
        // A virtual call, so a derived window can take keys before the common shortcuts.
        const int result = OnShortcutKey(static_cast<UINT>(msg->wParam));
        if (result == kPassOn)
            return DispatchPlain(msg);
        // Any code other than kPassOn and kDialog drops the key, so an override that returns a new
        // value drops it as well.
        if (result != kDialog)
            return TRUE;
        break;
    }
    default:
        break;
    }
    // Reached by the mouse messages above too: they are watched, not consumed.
    return CDialog::PreTranslateMessage(msg);
}
