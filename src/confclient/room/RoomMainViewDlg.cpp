/*
 * Runs the room's main frame window: it hosts the whiteboard and web browser controls and arranges
 * the bar, board, video, media-share, question and side panes around them. A view change passes
 * from SetViewMode, which may override the mode, through ShowViewsForMode to ShowBoard and
 * LayoutPanes, and both of these place the board through MoveBoard. The pane pointers are copied
 * from the session by AttachPanes, and much of the layout depends on session state such as the
 * view mode and full screen. Window messages are offered to the border-drag handler first, then to
 * the board, and only then to the frame's own switch. Layout does nothing until the board control
 * has a window, so the controls must be created first.
 */
#include "RoomMainViewDlg.h"

#include "board/BoardWindows.h"
#include "net/VLInterface.h"
#include "people/PeopleWindows.h"
#include "room/ManageToolDlg.h"
#include "room/BrowserDlg.h"
#include "room/QuestionDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "session/DSDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "media/MediaWindows.h"
#include "net/RegistryHelpers.h"
#include "board/FloatingBoardToolDlg.h"
#include "board/HitTestResizeBorder.h"
#include "room/FloatingPane.h"
#include "people/RoomUserInfo.h"

#include <shellapi.h>

namespace {
IConfDlg *Session() {
    return g_pConfDlg;
}

// An index of 0xFFFF means nobody is sharing, and the user's own share does not count as
// another's.
bool OtherDesktopShown(const IConfDlg &s) {
    return s.desktopSharer != 0xFFFF && s.desktopSharer != s.localUser.userIndex;
}

// Another user's desktop share is docked in the frame and covers the board; a floating one
// leaves the board to the view mode.
bool RemoteShareDocked(const IConfDlg &s) {
    return OtherDesktopShown(s) && s.dsDlg != nullptr && !s.dsDlg->floating;
}

// A grid without a window counts as not docked, so it neither hides the board nor gets placed.
bool VideoDocked(const CRoomVideoViewDlg *video) {
    return video && video->m_hWnd && !video->floating;
}

// The web browser control.
const CLSID kWebBrowserClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
} // namespace

CRoomMainViewDlg::CRoomMainViewDlg(classlib::CWnd *mainDialog) : CVLConfDialog(kTemplate, mainDialog) {
    // Until the session says otherwise, calls are what the room allows this user; the room
    // control window's menus, built after the frame, read it.
    if (const IConfDlg *s = Session())
        callToTerminalEnabled = (s->callAllowed || s->HasControlRight(0xFFFF)) && !s->playerMode;
}

CRoomMainViewDlg::~CRoomMainViewDlg() {
    CloseCallDialog();
    ClosePages();
    board.DestroyControl();
    browser.DestroyControl();
    // The dial pad, the pages and both controls go before the window that holds them. DWLP_USER is
    // cleared first, so a dialog procedure that looks there for its object finds null while the
    // window is being destroyed.
    if (m_hWnd) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
}

// Calling this again with a window in place succeeds without making a second one.
BOOL CRoomMainViewDlg::Create() {
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CRoomMainViewDlg] the room frame could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

bool CRoomMainViewDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // Order matters here: a press on the resize border is consumed before the board's handler sees
    // it. A true return means that result is final and the base class is not asked.
    if (OnBorderMessage(message, wParam, lParam, result) || OnBoardMessage(message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_GETMINMAXINFO: {
        // Maximised, the frame covers the work area of its own monitor.
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (m_hWnd && ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info)) {
            auto *minMax = reinterpret_cast<MINMAXINFO *>(lParam);
            // Windows wants the maximised position relative to the monitor, not the desktop. With
            // a monitor starting at 1920 and its work area at 1980, the x position is 60.
            minMax->ptMaxPosition = {info.rcWork.left - info.rcMonitor.left,
                                     info.rcWork.top - info.rcMonitor.top};
            minMax->ptMaxSize = {info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top};
        }
        result = 0;
        return true;
    }
    case WM_ERASEBKGND:
        EraseBackground(reinterpret_cast<HDC>(wParam));
        // A result of 1 tells Windows the background is done, so it does not erase again over the
        // panes.
        result = 1;
        return true;
    case WM_ACTIVATE: {
        // Once destruction has begun the board has been shut down, so activation changes are no
        // longer passed to it. Otherwise it hears only of real changes, and the message still goes
        // on to the base class.
        if (destroying)
            break;
        const BOOL nowActive = LOWORD(wParam) != WA_INACTIVE;
        if (nowActive != active)
            board.SetWindowActive(nowActive);
        active = nowActive;
        break;
    }
    case WM_ROOM_CALLDLG:
        OnCallDialogMessage(wParam);
        result = 0;
        return true;
    case WM_ROOM_SHOWINVITE:
    case WM_ROOM_SHOWCONFINFO:
    case WM_ROOM_SHOWCONFCALL:
        OnPageMessage(message, wParam);
        // The flag is taken from the pointer after the page message has run, so it is right
        // whether the call page was opened, closed or failed to open.
        confCallOpen = confCallDlg != nullptr;
        result = 0;
        return true;
    case WM_SIZE:
        // The casts to short keep the sign of each half. A minimised window reports 0 by 0, which
        // LayoutPanes ignores, so the panes keep their last places.
        LayoutPanes(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case WM_SYSCOMMAND:
        if (!OnSysCommand(static_cast<UINT>(wParam), lParam))
            break;
        result = 0;
        return true;
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

void CRoomMainViewDlg::CloseCallDialog() {
    // The pad saves its phone book as its window goes, then deletes itself and clears callDlg;
    // only a pad without a window is left to delete here.
    if (callDlg && callDlg->m_hWnd)
        callDlg->DestroyWindow();
    delete callDlg;
    callDlg = nullptr;
}

// A nonzero wParam closes the pad and zero opens it. An open pad is kept as it is, and callDlg is
// set only after the window has been created, so it does not point at a pad that failed.
void CRoomMainViewDlg::OnCallDialogMessage(WPARAM wParam) {
    if (wParam != 0) {
        CloseCallDialog();
        return;
    }
    if (!callToTerminalEnabled && Session() && Session()->playerMode)
        return;
    if (!callDlg) {
        auto *pad = new CCallToHTerminal(this);
        if (!pad->Create()) {
            AddLog(LOG_ERROR, L"[CRoomMainViewDlg] the dial pad could not be created (%lu)",
                   ::GetLastError());
            delete pad;
            return;
        }
        callDlg = pad;
    }
}

// The pointers are copies of the session's, and this frame does not delete the panes here. After
// the session creates or replaces a pane this has to run again, or layout goes on using the
// earlier pointer. Without a session they all become null, which the layout code accepts.
void CRoomMainViewDlg::AttachPanes() {
    const IConfDlg *s = Session();
    videoView = s ? s->videoView : nullptr;
    mediaShareView = s ? s->mediaShareView : nullptr;
    questionPane = s ? s->questionDlg : nullptr;
    secondVideoView = s ? s->secondVideo : nullptr;
    LayoutPanes();
}

// Must be called before the video view goes away, as layout, background erasing and view switching
// all follow this pointer whenever it is not null.
void CRoomMainViewDlg::DetachVideoView() {
    videoView = nullptr;
}

void CRoomMainViewDlg::EnableCallToTerminal(BOOL enable) {
    const IConfDlg *s = Session();
    // Player mode overrides the request, so enabling calls there still leaves them disabled.
    callToTerminalEnabled = enable && !(s && s->playerMode);
    if (s && s->roomCtrl)
        ApplyCallRight(s->roomCtrl->menu);
    if (!callToTerminalEnabled && callDlg) {
        // A call still being set up goes with the right to call.
        if (callDlg->callPending)
            callDlg->CancelCall();
        OnCallDialogMessage(1);
    }
}

void CRoomMainViewDlg::ApplyCallRight(HMENU menu) const {
    constexpr UINT kCallPadItem = 32974; // the Invite menu's dial pad
    if (menu)
        ::EnableMenuItem(menu, kCallPadItem, MF_BYCOMMAND | (callToTerminalEnabled ? MF_ENABLED : MF_GRAYED));
}

void CRoomMainViewDlg::FeedBoardData(const BYTE *boardPacket) {
    // Packets that arrive before the whiteboard control exists are dropped, not kept for later.
    if (!boardPacket || !board.m_hWnd || !board.HasControl())
        return;
    board.OnDataSent(boardPacket);
}

// Tells whether a window is a text field other than the frame's own page number edit. The class
// name is compared without regard to case, and a window that is null, gone or unreadable counts as
// no edit field.
BOOL CRoomMainViewDlg::IsEditWindow(HWND window) const {
    if (!window || !::IsWindow(window))
        return FALSE;
    wchar_t cls[256] = {};
    if (!::GetClassNameW(window, cls, 255))
        return FALSE;
    if (::lstrcmpiW(cls, L"Edit") != 0)
        return FALSE;
    return !(m_hWnd && window == ::GetDlgItem(m_hWnd, kPageEditItem));
}

void CRoomMainViewDlg::OnBoardSaveKey() {
    const IConfDlg *s = Session();
    // The key does nothing unless the board is the current view and the control bar reports no
    // transfer under way.
    if (!s || s->viewMode != kViewBoard || !s->roomCtrl || !s->roomCtrl->transferIdle)
        return;
    board.OpenSource(L"", kBoardSaveKind, 1);
}

void CRoomMainViewDlg::PlaceVirtualPrinterDlg() {
    if (!printView || !printView->m_hWnd || !m_hWnd)
        return;
    // The stored size and top, centred over the room's main view.
    RECT stored{};
    printView->LoadWindowRect(&stored);
    RECT frame{};
    ::GetWindowRect(m_hWnd, &frame);
    const int width = stored.right - stored.left;
    const int height = stored.bottom - stored.top;
    // With a frame from 100 to 1100 and a stored width of 600, x is 100 + (1000 - 600) / 2 = 300.
    // Only the horizontal place is centred; the top stays as stored.
    const int x = frame.left + (frame.right - frame.left - width) / 2;
    // A window to be opened maximised first gets its normal size while hidden, so that size is not
    // seen before the maximise command.
    if (printView->OpenMaximized()) {
        ::SetWindowPos(printView->m_hWnd, nullptr, x, stored.top, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        ::SendMessageW(printView->m_hWnd, WM_COMMAND, CVirtualPrinterDlg::kMaximize, 0);
    } else {
        ::SetWindowPos(printView->m_hWnd, nullptr, x, stored.top, width, height,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
    }
}

void CRoomMainViewDlg::SetTitle(const std::wstring &text) {
    // The text is kept even when there is no window yet; OnInitDialog then uses it for the
    // caption.
    title = text;
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, text.c_str());
    // The bar shows the title in its title-and-clock line.
    IConfDlg *s = Session();
    if (s && s->roomCtrl) {
        // The bar's current seconds are passed back unchanged, so the line is redrawn without
        // moving the clock.
        s->roomCtrl->UpdateConfTimeDisplay(FALSE, s->roomCtrl->confSeconds);
        s->roomCtrl->SetRoomTitle(text);
    }
}

// The window is created on first use and reused after that. The session gets the same pointer, and
// neither copy is set if creation fails. Placement runs on each call, so an existing window is
// centred on the frame again.
void CRoomMainViewDlg::ShowVirtualPrinterDlg() {
    if (!printView) {
        auto *window = new CVirtualPrinterDlg(this, FALSE);
        if (!window->Create()) {
            AddLog(LOG_ERROR, L"[CRoomMainViewDlg] the printed-document window could not be created (%lu)",
                   ::GetLastError());
            delete window; // without a window it cannot delete itself
            return;
        }
        printView = window;
        if (IConfDlg *s = Session())
            s->printView = printView;
    }
    PlaceVirtualPrinterDlg();
}

void CRoomMainViewDlg::UpdateBoardDrawRight(BOOL canDraw) {
    const IConfDlg *s = Session();
    BOOL draw = canDraw;
    // The chief and the presenter may draw whatever canDraw says. The test against -1 must come
    // first: cast to 16 bits, -1 becomes 0xFFFF, which would match a presenter value that stands
    // for nobody.
    if (s && s->myChannel != -1 &&
        (s->myChannel == s->chiefChannel || s->presenter == static_cast<uint16_t>(s->myChannel)))
        draw = TRUE;
    boardReadOnly = draw ? FALSE : TRUE;
    board.SetReadOnly(boardReadOnly);
    // The bar's controls are refreshed after boardReadOnly has its new value, so anything they
    // read from it is current.
    if (s && s->roomCtrl) {
        s->roomCtrl->UpdateControlStates();
        s->roomCtrl->EnableFilePushItem(FALSE, TRUE);
    }
}

BOOL CRoomMainViewDlg::OnInitDialog() {
    IConfDlg *s = Session();
    // Borderless, but on the taskbar with a system menu and a minimise box.
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                        ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    ApplyWindowSettings();
    if (HMENU system = ::GetSystemMenu(m_hWnd, FALSE)) {
        ::AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(system, MF_STRING, 16, s ? s->LoadText(L"IDMS_ABOUTBOX").c_str() : L"");
    }
    // The browser control takes the place of a dialog item. A failure is only logged and the frame
    // opens all the same.
    const HRESULT made = browser.CreateControlInPlaceOf(kWebBrowserClsid, m_hWnd, kBrowserItem);
    browser.SetEventHandler([this](DISPID id, const classlib::ControlEventArgs &args) { OnBrowserEvent(id, args); });
    if (FAILED(made))
        AddLog(LOG_ERROR,
               L"[CRoomMainViewDlg] no web browser control (0x%08lX); the board shows no web pages",
               static_cast<unsigned long>(made));
    // Without the whiteboard control the frame still works; the failure is logged by the wrapper.
    board.CreateInPlaceOf(m_hWnd, kBoardItem, this);
    // Both controls have to exist by now, since InitBoard hands the browser's interface to the
    // board. If the board cannot be set up the frame still opens, but without drop handling,
    // conference code or default caption.
    if (!InitBoard()) {
        if (!title.empty())
            ::SetWindowTextW(m_hWnd, title.c_str());
        return TRUE;
    }
    if (const HWND edit = ::GetDlgItem(m_hWnd, kPageEditItem))
        ::SetFocus(edit);
    // Only the player accepts files dropped on the frame; a conference code still waiting is
    // passed to the board only outside the player.
    const bool player = s && s->playerMode;
    ::DragAcceptFiles(m_hWnd, player ? TRUE : FALSE);
    if (!player && s && !s->pendingConfCode.empty())
        board.SetConfCode(s->pendingConfCode);
    // Dropped files and the drag-and-drop query may come from a program of lower integrity; only
    // those two messages are let in, and only to this window.
    using FilterEx = BOOL(WINAPI *)(HWND, UINT, DWORD, void *);
    // The function is looked up at run time, so the program still starts on a Windows that does
    // not export it. A refused message is logged and the frame carries on.
    if (HMODULE user = ::GetModuleHandleW(L"user32.dll")) {
        if (auto filter = reinterpret_cast<FilterEx>(
                reinterpret_cast<void *>(::GetProcAddress(user, "ChangeWindowMessageFilterEx")))) {
            constexpr DWORD kAllow = 1;
            for (UINT message : {static_cast<UINT>(WM_DROPFILES), 0x49u})
                if (!filter(m_hWnd, message, kAllow, nullptr))
                    AddLog(LOG_INFO, L"[CRoomMainViewDlg] message 0x%X not admitted (%lu)", message,
                           ::GetLastError());
        }
    }
    // A title given before the window existed wins over the general conference caption.
    const std::wstring caption = s ? s->LoadText(L"IDMS_CONFERENCE") : std::wstring();
    ::SetWindowTextW(m_hWnd, title.empty() ? caption.c_str() : title.c_str());
    // FALSE tells the dialog manager to leave the focus alone, as it was set to the page edit
    // above. The early exit returns TRUE because no focus was set there.
    return FALSE;
}

BOOL CRoomMainViewDlg::DestroyWindow() {
    // The flag is set before the board shuts down, so the activation message that comes as the
    // window closes does not reach the board.
    destroying = TRUE;
    board.Shutdown();
    return CVLConfDialog::DestroyWindow();
}

BOOL CRoomMainViewDlg::InitBoard() {
    IConfDlg *s = Session();
    // Without a session or a layout for the room type nothing is initialised, and the caller takes
    // FALSE as the sign to skip the rest of its board setup.
    if (!s || !s->GetRoomInfo(0)) {
        AddLog(LOG_ERROR, L"[CRoomMainViewDlg] no layout of room type %u; the board is not set up",
               s ? s->roomType : 0u);
        return FALSE;
    }
    ShowBoard(kViewBoard);
    IDispatch *browserObject = browser.GetDispatch();
    board.Initialize(browserObject, m_hWnd, 0, s->appName);
    board.SetOptions(static_cast<long>(s->confOption.U32(16)));
    if (s->IsDocumentOrSeminarRoom(0))
        ShowBoard(kViewBoard);
    return TRUE;
}

// Places the board and, when the drawing palette is docked, the palette at its right edge. The
// board gives up the palette's width: with x 6, cx 988 and a palette 40 wide, the palette goes to
// 6 + 988 - 40 = 954 and the board is 948 wide.
void CRoomMainViewDlg::MoveBoard(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    IConfDlg *s = Session();
    int paletteWidth = 0;
    short floatingFlag = 0;
    CFloatingBoardToolDlg *palette = s ? s->floatingBoardTool : nullptr;
    if (palette && palette->m_hWnd && !palette->floating) {
        int visibility = (flags & SWP_SHOWWINDOW)   ? SWP_SHOWWINDOW
                         : (flags & SWP_HIDEWINDOW) ? SWP_HIDEWINDOW
                                                    : 0;
        const bool own = s->myChannel != -1;
        // Until the user list exists drawing is assumed to be allowed. After that it takes the
        // user's own draw right, a control right or being the presenter; otherwise the docked
        // palette is hidden whatever the flags ask.
        const bool mayDraw =
            !s->roomUsers || (own && s->roomUsers->GetDrawRight(static_cast<uint16_t>(s->myChannel))) ||
            s->HasControlRight(0xFFFF) || (s->presenter != 0xFFFF && s->presenter == s->localUser.userIndex);
        if (boardMode == 6 || !mayDraw)
            visibility = SWP_HIDEWINDOW;
        // A placement in place (no size) reserves nothing: the board keeps its width.
        if (visibility != SWP_HIDEWINDOW && cx > 0) {
            RECT rect{};
            ::GetWindowRect(palette->m_hWnd, &rect);
            paletteWidth = rect.right - rect.left;
        }
        if (x && cx && cy)
            palette->Reposition(x + cx - paletteWidth, y, visibility);
        else
            palette->Reposition(0, 0, visibility);
    }
    const RECT rect = {x, y, x + cx - paletteWidth, y + cy};
    // The compared rectangle already has the palette's width taken off, so showing or hiding the
    // palette counts as a change even when the caller passes the same area.
    if (::EqualRect(&rect, &boardRect) && flags == boardFlags)
        return;
    board.SetViewRect(nullptr, x, y, cx - paletteWidth, cy, static_cast<long>(flags), floatingFlag);
    board.SetViewRect(nullptr, x, y, cx - paletteWidth, cy, static_cast<long>(flags), floatingFlag);
    (void)insertAfter;
    // The zero rectangle from ShowBoard is remembered as well, so the next layout with a real size
    // differs from it and is carried out.
    boardRect = rect;
    boardFlags = flags;
}

void CRoomMainViewDlg::ShowBoard(int viewMode) {
    const IConfDlg *s = Session();
    // Outside the player, a docked desktop share of another user is handled like the video view,
    // whatever mode was asked for.
    if (s && !s->playerMode && RemoteShareDocked(*s))
        viewMode = kViewVideo;
    const bool hide = (viewMode == kViewVideo && VideoDocked(videoView)) || viewMode == kViewMediaShare;
    boardShown = hide ? FALSE : TRUE;
    // Both values combine no move and no size with a hide or show flag, so only visibility changes
    // and the zero coordinates are not used as a place. LayoutPanes sets the real rectangle later.
    MoveBoard(HWND_BOTTOM, 0, 0, 0, 0, hide ? 0x83 : 0x43);
}

// Sends the mode over the connection and refreshes the rights locally, without switching the panes
// itself. With no connection the local refresh still happens.
void CRoomMainViewDlg::RequestViewMode(int mode, int presentation) {
    IConfDlg *s = Session();
    if (!s)
        return;
    if (s->conn)
        s->conn->SendViewMode(mode, presentation ? TRUE : FALSE);
    s->RefreshRights(mode, presentation ? TRUE : FALSE, 1);
}

void CRoomMainViewDlg::SetViewMode(int mode) {
    IConfDlg *s = Session();
    if (s) {
        const bool docRoom = s->IsDocumentOrSeminarRoom(0) != FALSE;
        // Takes the two bits above the low 16 of this option word: 0x00020000 gives 2, for
        // example. Only the value 0 holds a document or seminar room on the board.
        const uint32_t mediaPolicy = (s->confOption.U32(44) >> 16) & 3u;
        if (docRoom && mediaPolicy == 0)
            mode = kViewBoard;
        else if (mode == kViewVideo && (s->confOption.U32(0) >> 12 & 1u))
            mode = kViewBoard; // a room without video shows the board
    }
    // The menu checks are set before the early return, with the mode after any override, so a
    // refused choice does not leave its check behind.
    if (s && s->roomCtrl)
        s->roomCtrl->SetViewModeChecks(mode);
    // Asking for the current mode again is skipped only once the user is in the room and a layout
    // has run. Before that the same mode must go through, or the panes would not get their first
    // placement.
    if (s && static_cast<int>(s->viewMode) == mode && s->inRoom && laidOutOnce)
        return;
    if (s)
        s->viewMode = static_cast<uint32_t>(mode);
    ShowViewsForMode(mode);
}

void CRoomMainViewDlg::ShowViewsForMode(int mode) {
    IConfDlg *s = Session();
    // Windows allows one locked window at a time, so the lock is taken only if this frame does not
    // hold it already. It keeps the half-finished switch from being painted.
    const bool lockTaken = !updateLocked && m_hWnd && ::LockWindowUpdate(m_hWnd);
    if (lockTaken)
        updateLocked = TRUE;
    // The board also counts as active in video mode when the grid floats, because the frame's area
    // is then free for it. A docked share from another user overrules both cases.
    const bool boardActive =
        (mode == kViewBoard || (mode == kViewVideo && videoView && videoView->floating)) &&
        !(s && RemoteShareDocked(*s));
    board.SetActiveView(boardActive);
    // Over another view the docked grid shows its title controls.
    if (mode != kViewVideo) {
        ShowBoard(mode);
        if (videoView)
            videoView->ShowTitleControls(TRUE);
        if (mediaShareView)
            mediaShareView->ShowForViewMode(mode, 0);
    } else {
        if (mediaShareView)
            mediaShareView->ShowForViewMode(0, 0);
        ShowBoard(0);
    }
    if (questionPane)
        questionPane->UpdateVisibility(mode);
    if (secondVideoView)
        secondVideoView->ShowForViewMode(mode, 0);
    LayoutPanes();
    // LayoutPanes normally releases the lock itself and clears the flag. This covers its early
    // return, for instance on a minimised frame, where the screen would otherwise stay locked.
    if (lockTaken && updateLocked) {
        ::LockWindowUpdate(nullptr);
        updateLocked = FALSE;
    }
}

void CRoomMainViewDlg::LayoutPanes() {
    if (!m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    LayoutPanes(client.right, client.bottom);
}

void CRoomMainViewDlg::LayoutPanes(int cx, int cy) {
    IConfDlg *s = Session();
    // A minimised frame or a board without a window ends the layout before laidOutOnce is set, so
    // SetViewMode does not mistake it for a finished first layout.
    if (!m_hWnd || !board.m_hWnd || cx <= 0 || cy <= 0)
        return;
    laidOutOnce = TRUE;
    const bool side = s && s->sidePaneShown;
    // The side pane's width shifts the board, video, question and second video panes to the right
    // and is taken off their widths.
    const int S = side ? kSidePaneWidth : 0;
    const bool P = s && s->fullScreen;
    const int mode = s ? static_cast<int>(s->viewMode) : kViewBoard;
    const bool entered = s && s->inRoom;
    const bool documentRoom = s && s->IsDocumentRoom();
    const bool remoteDocked = s && RemoteShareDocked(*s);

    // 1. The control bar along the top.
    if (s && s->roomCtrl && s->roomCtrl->m_hWnd) {
        // GetParent answers the owner of a popup; only a real child is placed in client terms.
        const bool child = (::GetWindowLongPtrW(s->roomCtrl->m_hWnd, GWL_STYLE) & WS_CHILD) != 0 &&
                           ::GetParent(s->roomCtrl->m_hWnd) == m_hWnd;
        if (child) {
            // A child bar is shown until the user has entered the room. After that it is hidden in
            // presentation mode, and in windowed mode its visibility is left as it is.
            s->roomCtrl->PlaceWindow(TRUE, 0, -1, cx, 62, !entered ? 0x44 : P ? 0x80 : 0x04);
        } else {
            // A bar that presentation mode hid is not shown again by a layout.
            RECT frame{};
            ::GetWindowRect(m_hWnd, &frame);
            s->roomCtrl->PlaceWindow(TRUE, frame.left, frame.top, cx, 62, entered || P ? 0x04 : 0x44);
        }
    }
    // 3. The media-share pane.
    if (mediaShareView) {
        // Windowed with the side pane shown, left is 5 + 208 = 213. For a client area of 1000 by
        // 700 the width is then 1000 - 5 - 213 = 782 and the height 700 - 61 - 4 = 635.
        const int left = (P ? 0 : 5) + (side ? 208 : 0);
        const int top = P ? 0 : 61;
        mediaShareView->MovePane(HWND_BOTTOM, left, top, cx - (P ? 0 : 5) - left, cy - top - 4,
                                 mode != kViewMediaShare ? 0x80
                                 : P                     ? 0
                                                         : 0x04);
    }
    // 4. The board's flags.
    UINT boardFlagsNow = 0x04;
    // In any mode but the board's, media share or a docked grid hides the board. A document room
    // is the exception: while windowed, its docked grid leaves the board visible, and only
    // presentation mode hides it.
    if (mode != kViewBoard && (mode == kViewMediaShare || (VideoDocked(videoView) && (P || !documentRoom))))
        boardFlagsNow = 0x84;
    // A docked share from another user hides the board even in board mode, so this test comes
    // after the mode's own.
    if (remoteDocked)
        boardFlagsNow = 0x84;
    const bool videoHere = VideoDocked(videoView) && !documentRoom && mode == kViewVideo;
    const UINT questionFlags = mode == kViewQuestion ? 0 : 0x80;
    const UINT secondFlags = mode == kViewSecondVideo ? 0 : 0x80;
    if (P) {
        // 5. Presentation: the panes take the whole client area right of the side pane.
        if (videoHere)
            videoView->MoveView(HWND_BOTTOM, S, -1, cx - S, cy + 1, 0);
        MoveBoard(nullptr, S, 0, cx - S, cy, boardFlagsNow);
        if (questionPane && questionPane->m_hWnd)
            ::SetWindowPos(questionPane->m_hWnd, nullptr, S, -1, cx - S, cy + 1,
                           SWP_NOZORDER | SWP_NOACTIVATE | questionFlags);
        if (secondVideoView)
            secondVideoView->MovePane(nullptr, S, -1, cx - S, cy + 1, SWP_NOZORDER | secondFlags);
    } else {
        // 6. Windowed: under the bar, inside a small margin.
        if (videoHere)
            videoView->MoveView(HWND_BOTTOM, 5 + S, 60, cx - S - 12, cy - 65, 0x04);
        // For a client area of 1000 by 700 without a side pane, the board is 988 by 635 at 6, 61.
        // That leaves 6 pixels free on the right and 4 at the bottom.
        MoveBoard(nullptr, 6 + S, 61, cx - S - 12, cy - 65, boardFlagsNow);
        if (questionPane && questionPane->m_hWnd)
            ::SetWindowPos(questionPane->m_hWnd, nullptr, 6 + S, 61, cx - S - 12, cy - 65,
                           SWP_NOZORDER | SWP_NOACTIVATE | questionFlags);
        if (secondVideoView)
            secondVideoView->MovePane(nullptr, 6 + S, 61, cx - S - 12, cy - 65, SWP_NOZORDER | secondFlags);
    }
    // 7. The side pane follows the frame's height.
    if (side && s->manageTool && s->manageTool->m_hWnd) {
        // The side pane gets a size message built from the frame's window size, less 65 in height
        // for the bar and margin, and does its own placing from that.
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        ::SendMessageW(s->manageTool->m_hWnd, WM_SIZE, SIZE_RESTORED,
                       MAKELPARAM(window.right - window.left, window.bottom - window.top - 65));
    }
    // 9. Repaint, and let go of an update lock a view switch left.
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
    if (updateLocked) {
        updateLocked = FALSE;
        ::LockWindowUpdate(nullptr);
    }
    // 10. A maximised frame that starts off screen by a pixel is moved back onto it.
    RECT window{};
    // A maximised frame at -1, -1 is moved to 0, 0 with its size kept. Presentation mode is left
    // out, as the frame is meant to cover the screen there.
    if (::IsZoomed(m_hWnd) && !P && ::GetWindowRect(m_hWnd, &window) &&
        (window.left == -1 || window.top == -1))
        ::SetWindowPos(m_hWnd, nullptr, window.left + 1, window.top + 1, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CRoomMainViewDlg::EraseBackground(HDC dc) {
    IConfDlg *s = Session();
    const bool P = s && s->fullScreen;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The exclusions below change the clip region of a device context this method does not own, so
    // its state is saved here and restored at the end.
    const int saved = ::SaveDC(dc);
    // Visible panes are cut out of the fill so that they do not flicker when the background is
    // erased. In presentation mode the whole client area is filled with black instead.
    if (!P) {
        auto exclude = [&](HWND child) {
            if (!child || !::IsWindowVisible(child) || ::GetParent(child) != m_hWnd)
                return;
            RECT rect{};
            ::GetWindowRect(child, &rect);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&rect), 2);
            ::ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
        };
        exclude(board.m_hWnd);
        if (s && s->roomCtrl)
            exclude(s->roomCtrl->m_hWnd);
        // In board mode the docked grid is not cut out, because the board has the area then.
        if (videoView && !videoView->floating && !(s && s->viewMode == kViewBoard))
            exclude(videoView->m_hWnd);
        if (s && s->manageTool)
            exclude(s->manageTool->m_hWnd);
        if (mediaShareView)
            exclude(mediaShareView->m_hWnd);
    }
    const HBRUSH brush = ::CreateSolidBrush(P ? RGB(0, 0, 0) : kBackground);
    if (brush) {
        ::FillRect(dc, &client, brush);
        ::DeleteObject(brush);
    }
    ::RestoreDC(dc, saved);
}

// Adds the frame's minimum size to the shared edge-drag calculation, so a drag is worked out
// against the same limits each time.
RECT CRoomMainViewDlg::DragRect(const RECT &window, int edge, POINT cursor, const RECT &workArea) {
    return floatingpane::DragRect(window, edge, cursor, workArea, {kMinWidth, kMinHeight});
}

bool CRoomMainViewDlg::OnBorderMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    const IConfDlg *s = Session();
    // No recorder of the conference window is part of this program, so only the maximised and
    // the presentation state stop a drag.
    const bool mayResize = m_hWnd && !::IsZoomed(m_hWnd) && !(s && s->fullScreen);
    auto edgeAtCursor = [&]() -> int {
        RECT window{};
        POINT cursor{};
        ::GetWindowRect(m_hWnd, &window);
        ::GetCursorPos(&cursor);
        // Only the codes from HTLEFT to HTBOTTOMRIGHT are edges or corners; any other result
        // becomes 0, which stands for no edge.
        const LRESULT code = HitTestResizeBorderAt(window, cursor);
        return code >= HTLEFT && code <= HTBOTTOMRIGHT ? static_cast<int>(code) : 0;
    };
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: {
        if (!mayResize)
            return false;
        // The press's own point: client coordinates for the client area, screen for the rest.
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (message == WM_LBUTTONDOWN)
            ::ClientToScreen(m_hWnd, &at);
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        const LRESULT code = HitTestResizeBorderAt(window, at);
        if (code < HTLEFT || code > HTBOTTOMRIGHT)
            return false;
        // A nonzero resizeEdge marks a drag in progress. Capturing the mouse keeps the moves and
        // the release coming here after the cursor has left the window.
        resizeEdge = static_cast<int>(code);
        ::SetCapture(m_hWnd);
        result = 0;
        return true;
    }
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        // A release with no drag under way is not consumed, so the board and the base class still
        // get it.
        if (!floatingpane::EndEdgeDrag(resizeEdge))
            return false;
        result = 0;
        return true;
    case WM_MOUSEMOVE: {
        if (!resizeEdge)
            return false;
        // Mouse moves arrive in client coordinates and are turned into screen ones, to match the
        // window rectangle and the monitor's work area.
        POINT cursor = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ClientToScreen(m_hWnd, &cursor);
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (!::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info))
            return false;
        // The new rectangle is worked out from the window's present one on every move, so the
        // frame follows the cursor live and not just on release.
        const RECT next = DragRect(window, resizeEdge, cursor, info.rcWork);
        ::SetWindowPos(m_hWnd, nullptr, next.left, next.top, next.right - next.left, next.bottom - next.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        result = 0;
        return true;
    }
    case WM_SETCURSOR: {
        if (!mayResize)
            return false;
        const int edge = edgeAtCursor();
        const wchar_t *cursor = edge == HTLEFT || edge == HTRIGHT            ? IDC_SIZEWE
                                : edge == HTTOP || edge == HTBOTTOM          ? IDC_SIZENS
                                : edge == HTTOPLEFT || edge == HTBOTTOMRIGHT ? IDC_SIZENWSE
                                : edge == HTTOPRIGHT || edge == HTBOTTOMLEFT ? IDC_SIZENESW
                                                                             : nullptr;
        // Away from the edges the message is passed on, so the usual cursor is chosen by the later
        // handlers.
        if (!cursor)
            return false;
        ::SetCursor(::LoadCursorW(nullptr, cursor));
        // TRUE stops further cursor handling, which could otherwise replace the resize cursor at
        // once.
        result = TRUE;
        return true;
    }
    default:
        return false;
    }
    (void)wParam;
}

