#include "RoomMainViewDlg.h"

#include "board/BoardWindows.h"
#include "net/VLInterface.h"
#include "people/PeopleWindows.h"
#include "room/ManageToolDlg.h"
#include "room/QuestionDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "media/MediaWindows.h"

namespace {
IConfDlg *Session() {
    return g_pConfDlg;
}

bool OtherDesktopShown(const IConfDlg &s) {
    return s.desktopSharer != 0xFFFF && s.desktopSharer != s.localUser.userIndex;
}
} // namespace

CRoomMainViewDlg::CRoomMainViewDlg(classlib::CWnd *mainDialog) : CVLConfDialog(kTemplate, mainDialog) {}

CRoomMainViewDlg::~CRoomMainViewDlg() {
    delete callDlg;
    callDlg = nullptr;
    board.DestroyControl();
    if (m_hWnd) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
}

BOOL CRoomMainViewDlg::Create() {
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CRoomMainViewDlg] the room frame could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CRoomMainViewDlg::OnInitDialog() {
    // Without the whiteboard control the frame still works; the failure is logged by the wrapper.
    board.CreateInPlaceOf(m_hWnd, kBoardItem, this);
    if (!title.empty())
        ::SetWindowTextW(m_hWnd, title.c_str());
    return TRUE;
}

bool CRoomMainViewDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_ROOM_CALLDLG:
        OnCallDialogMessage(wParam);
        result = 0;
        return true;
    case WM_ROOM_SHOWINVITE:
        inviteOpen = wParam == 0;
        AddLog(LOG_INFO, L"[CRoomMainViewDlg] invitation page %s", inviteOpen ? L"opened" : L"closed");
        result = 0;
        return true;
    case WM_ROOM_SHOWCONFCALL:
        confCallOpen = TRUE;
        AddLog(LOG_INFO, L"[CRoomMainViewDlg] conference-call page opened");
        result = 0;
        return true;
    case WM_SIZE:
        LayoutPanes();
        break;
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

void CRoomMainViewDlg::OnCallDialogMessage(WPARAM wParam) {
    if (wParam != 0) {
        delete callDlg;
        callDlg = nullptr;
        return;
    }
    if (!callToTerminalEnabled && Session() && Session()->playerMode)
        return;
    if (!callDlg)
        callDlg = new CCallToHTerminal(this);
}

void CRoomMainViewDlg::LayoutPanes() {
    if (!m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int cx = client.right, cy = client.bottom;
    const IConfDlg *s = Session();
    const int mode = s ? static_cast<int>(s->viewMode) : kViewBoard;
    if (board.m_hWnd)
        board.MoveWindow(0, 0, cx, cy, TRUE);
    if (mediaShareView && mode == kViewMediaShare)
        mediaShareView->MovePane(HWND_TOP, 0, 0, cx, cy, SWP_NOACTIVATE);
    if (secondVideoView && mode == kViewSecondVideo)
        secondVideoView->MovePane(HWND_TOP, 0, 0, cx, cy, SWP_NOACTIVATE);
    if (questionPane && questionPane->m_hWnd && mode == kViewQuestion)
        ::SetWindowPos(questionPane->m_hWnd, HWND_TOP, 0, 0, cx, cy, SWP_NOACTIVATE);
}

void CRoomMainViewDlg::AttachPanes() {
    const IConfDlg *s = Session();
    videoView = s ? s->videoView : nullptr;
    mediaShareView = s ? s->mediaShareView : nullptr;
    questionPane = s ? s->questionDlg : nullptr;
    secondVideoView = s ? s->secondVideo : nullptr;
    LayoutPanes();
}

void CRoomMainViewDlg::DetachVideoView() {
    videoView = nullptr;
}

void CRoomMainViewDlg::EnableCallToTerminal(BOOL enable) {
    const IConfDlg *s = Session();
    callToTerminalEnabled = enable && !(s && s->playerMode);
    if (!callToTerminalEnabled && callDlg)
        OnCallDialogMessage(1);
}

void CRoomMainViewDlg::FeedBoardData(const BYTE *boardPacket) {
    if (!boardPacket || !board.m_hWnd || !board.HasControl())
        return;
    board.OnDataSent(boardPacket);
}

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
    if (!s || s->viewMode != kViewBoard || !s->roomCtrl || !s->roomCtrl->transferIdle)
        return;
    board.OpenSource(L"", kBoardSaveKind, 1);
}

void CRoomMainViewDlg::PlaceVirtualPrinterDlg() {
    if (!printView || !printView->m_hWnd || !m_hWnd)
        return;
    RECT frame{};
    ::GetWindowRect(m_hWnd, &frame);
    const int width = printViewRect.right - printViewRect.left;
    const int height = printViewRect.bottom - printViewRect.top;
    const int x = frame.left + (frame.right - frame.left - width) / 2;
    ::SetWindowPos(printView->m_hWnd, nullptr, x, printViewRect.top, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (printViewHidden)
        ::SendMessageW(printView->m_hWnd, WM_COMMAND, IDM_PRINTVIEW_HIDE, 0);
}

void CRoomMainViewDlg::RequestViewMode(int mode, int fullScreenOn) {
    IConfDlg *s = Session();
    if (!s)
        return;
    if (s->conn)
        s->conn->SendViewMode(mode, fullScreenOn ? TRUE : FALSE);
    // Applying a view mode with its rights is the session's; the frame shows the mode.
    SetViewMode(mode);
}

void CRoomMainViewDlg::SetFullScreen(BOOL full, BOOL, BOOL) {
    fullScreenShown = full;
    IConfDlg *s = Session();
    if (!m_hWnd || !s)
        return;
    if (full) {
        HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (!::GetMonitorInfoW(monitor, &info))
            return;
        RECT area = info.rcMonitor;
        if (s->sidePaneShown && s->manageTool && s->manageTool->m_hWnd) {
            RECT column{};
            ::GetWindowRect(s->manageTool->m_hWnd, &column);
            area.left += column.right - column.left;
        }
        ::SetWindowPos(m_hWnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                       SWP_NOACTIVATE);
    } else {
        const RECT &r = s->roomRect;
        if (r.right > r.left && r.bottom > r.top)
            ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    }
    LayoutPanes();
}

void CRoomMainViewDlg::SetPresentationMode(BOOL on, BOOL broadcast, BOOL localOnly) {
    IConfDlg *s = Session();
    if (on && s)
        s->SaveRoomWindowRect(TRUE);
    presentationMode = on;
    if (s) {
        s->recordCaptureFull = on ? 1 : 0;
        s->fullScreen = on ? 1 : 0;
    }
    if (m_hWnd) {
        if (on) {
            maximizedBeforePresentation = ::IsZoomed(m_hWnd);
            if (maximizedBeforePresentation)
                ::ShowWindow(m_hWnd, SW_RESTORE);
        } else if (maximizedBeforePresentation) {
            ::ShowWindow(m_hWnd, SW_MAXIMIZE);
            maximizedBeforePresentation = FALSE;
        }
    }
    if (s && s->viewMode == kViewBoard)
        board.SetPresentationMode(on);
    if (s && s->roomCtrl && s->roomCtrl->menu)
        ::CheckMenuItem(s->roomCtrl->menu, IDM_RC_PRESENTATION,
                        MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    if (s && broadcast)
        RequestViewMode(static_cast<int>(s->viewMode), on);
    if (s && s->roomCtrl)
        s->roomCtrl->OnPresentationModeChanged(on);
    if (m_hWnd) {
        ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
        SetFullScreen(on, 0, 1);
        ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
    if (s)
        s->SendWindowState(1, s->fullScreen ? TRUE : FALSE);
    AddLog(LOG_INFO, L"[CRoomMainViewDlg::SetPresentationMode] %d broadcast:%d local:%d", on, broadcast,
           localOnly);
}

void CRoomMainViewDlg::SetTitle(const std::wstring &text) {
    title = text;
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, text.c_str());
    const IConfDlg *s = Session();
    if (s && s->roomCtrl && s->roomCtrl->m_hWnd)
        ::SetWindowTextW(s->roomCtrl->m_hWnd, text.c_str());
}

void CRoomMainViewDlg::SetViewMode(int mode) {
    IConfDlg *s = Session();
    // A room without video shows the board in place of the video.
    if (mode == kViewVideo && s && s->GetVideoCount(0) == 0)
        mode = kViewBoard;
    if (s)
        s->viewMode = static_cast<uint32_t>(mode);
    if (mode == kViewBoard)
        board.SetActiveView(TRUE);
    ShowBoard(mode);
    if (mediaShareView)
        mediaShareView->ShowForViewMode(mode, 0);
    if (secondVideoView)
        secondVideoView->ShowForViewMode(mode, 0);
    if (questionPane && questionPane->m_hWnd)
        ::ShowWindow(questionPane->m_hWnd, mode == kViewQuestion ? SW_SHOWNA : SW_HIDE);
    if (s && s->roomCtrl)
        s->roomCtrl->SetViewModeChecks(mode);
    LayoutPanes();
}

void CRoomMainViewDlg::ShowBoard(int viewMode) {
    const IConfDlg *s = Session();
    boardShown = viewMode == kViewBoard && !(s && OtherDesktopShown(*s));
    if (board.m_hWnd)
        board.ShowWindow(boardShown ? SW_SHOWNA : SW_HIDE);
}

void CRoomMainViewDlg::ShowVirtualPrinterDlg() {
    if (!printView) {
        printView = new CVirtualPrinterDlg(this);
        if (!printView->Create()) {
            AddLog(LOG_ERROR, L"[CRoomMainViewDlg] the printed-document window could not be created (%lu)",
                   ::GetLastError());
        }
        IConfDlg *s = Session();
        if (s)
            s->printView = printView;
    }
    PlaceVirtualPrinterDlg();
}

void CRoomMainViewDlg::UpdateBoardDrawRight(BOOL canDraw) {
    const IConfDlg *s = Session();
    BOOL draw = canDraw;
    if (s && s->myChannel != -1 &&
        (s->myChannel == s->chiefChannel || s->presenter == static_cast<uint16_t>(s->myChannel)))
        draw = TRUE;
    boardReadOnly = draw ? FALSE : TRUE;
    board.SetReadOnly(boardReadOnly);
    if (s && s->roomCtrl) {
        s->roomCtrl->UpdateControlStates();
        s->roomCtrl->EnableFilePushItem(FALSE, TRUE);
    }
}

void CRoomMainViewDlg::OnBoardTransferStart(BOOL) {
    if (Session() && Session()->roomCtrl)
        Session()->roomCtrl->transferIdle = FALSE;
}

void CRoomMainViewDlg::OnBoardTransferEnd() {
    if (Session() && Session()->roomCtrl)
        Session()->roomCtrl->transferIdle = TRUE;
}

void CRoomMainViewDlg::OnBoardZoomChanged(BOOL, short, short value) {
    if (Session() && Session()->roomCtrl && value > 0)
        Session()->roomCtrl->SetActualZoom(static_cast<uint16_t>(value));
}
