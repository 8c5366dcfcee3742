#include "RoomMediaShareViewDlg.h"

#include "media/MediaWindows.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "net/VLInterface.h"

namespace {
constexpr uint32_t kPlayBits = 0xC; // bits 2..3 of the media-share state: playing, paused

void Place(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!window)
        return;
    ::SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
    ::SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    ::UpdateWindow(window);
}

DWORD DefaultTicks() {
    return ::GetTickCount();
}

// Another user's shared desktop is shown in the room.
bool OtherDesktopShown(const IConfDlg &s) {
    return s.desktopSharer != 0xFFFF && s.desktopSharer != s.localUser.userIndex;
}
} // namespace

CRoomMediaShareViewDlg::CRoomMediaShareViewDlg(classlib::CWnd *roomFrame)
    : CVLConfDialog(kTemplate, roomFrame) {}

CRoomMediaShareViewDlg::~CRoomMediaShareViewDlg() {
    delete toolBar;
    delete sender;
}

BOOL CRoomMediaShareViewDlg::Create() {
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CRoomMediaShareViewDlg] the view could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CRoomMediaShareViewDlg::OnInitDialog() {
    CreateChildren();
    return FALSE;
}

void CRoomMediaShareViewDlg::CreateChildren() {
    if (!toolBar)
        toolBar = new CMediaShareToolDlg(this);
    if (m_hWnd && !toolBar->m_hWnd)
        toolBar->Create();
    // The sender's capture and the receiver's decoding are the media part's; the view keeps
    // the sender object (not in player mode) so that the session can switch its sending.
    if (!sender && !(g_pConfDlg && g_pConfDlg->playerMode))
        sender = new CSVideoDlg(1, nullptr);
}

void CRoomMediaShareViewDlg::EnableSend(BOOL on) {
    if (on && !sending)
        MakeKeyFrame();
    sending = on;
    if (sender)
        sender->EnableSending(on);
}

int CRoomMediaShareViewDlg::GetToolBarHeight() const {
    RECT rect;
    if (!toolBar || !toolBar->m_hWnd || !::GetWindowRect(toolBar->m_hWnd, &rect))
        return 0;
    return rect.bottom - rect.top;
}

BOOL CRoomMediaShareViewDlg::IsToolBarVisible() const {
    return toolBar && toolBar->m_hWnd && ::IsWindowVisible(toolBar->m_hWnd);
}

BOOL CRoomMediaShareViewDlg::MakeKeyFrame() {
    if (!sender)
        return FALSE;
    ++keyFrames;
    return sender->ForceKeyFrame();
}

void CRoomMediaShareViewDlg::MovePane(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Place(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

void CRoomMediaShareViewDlg::OnMediaCommand(UINT id) {
    if (!toolBar || !toolBar->m_hWnd)
        return;
    const HWND bar = toolBar->m_hWnd;
    switch (id) {
    case IDM_RC_MEDIA_MUTE:
        ::SendMessageW(bar, WM_COMMAND, MAKEWPARAM(IDM_RC_MEDIA_MUTE, BN_CLICKED), 0);
        return;
    case IDM_RC_MEDIA_PREVIOUS:
    case IDM_RC_MEDIA_NEXT:
        if (toolBar->mediaPlayer && ::IsWindow(toolBar->mediaPlayer))
            ::SendMessageW(toolBar->mediaPlayer, CMediaShareToolDlg::kPlayerMessage, kPlayerSkip,
                           id == IDM_RC_MEDIA_PREVIOUS ? 1 : 2);
        [[fallthrough]];
    case IDM_RC_MEDIA_PLAY:
    case IDM_RC_MEDIA_PAUSE:
        ::SendMessageW(bar, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        return;
    default:
        return;
    }
}

int CRoomMediaShareViewDlg::OnReceiverFrameSize(WORD, const BYTE *data, UINT length) {
    // Decoding is the receiver's; without one the frame is counted and not taken.
    if (!data || length == 0)
        return 0;
    ::InterlockedIncrement(&receivedFrames);
    return 0;
}

BOOL CRoomMediaShareViewDlg::OnMediaFrame(WORD, WORD channel, const BYTE *data, UINT length) {
    return OnReceiverFrameSize(channel, data, length) ? TRUE : FALSE;
}

void CRoomMediaShareViewDlg::OnShareStateChanged(BOOL started, uint16_t userIndex) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    const uint16_t own = s->localUser.userIndex;
    const bool ownShare = s->mediaShare.U16(4) == own && own != 0xFFFF;
    const bool byOwnUser = userIndex == own || userIndex == 0xFFFF;
    if (started && ownShare && byOwnUser && s->myChannel != -1 &&
        s->HasMediaShareRight(static_cast<WORD>(s->myChannel))) {
        const bool playing = (s->mediaShare.U32(0) & 8u) != 0;
        EnableSend(s->roomUserCount >= 2 && playing ? TRUE : FALSE);
        MakeKeyFrame();
        if (s->conn) {
            const DWORD state = s->mediaShare.U32(0);
            s->conn->SendMediaShareState(&state);
        }
    } else if (!started && ownShare && byOwnUser) {
        s->mediaShare.SetU32(0, s->mediaShare.U32(0) & ~kPlayBits);
        EnableSend(FALSE);
        if (toolBar)
            toolBar->UpdateControls();
    }
}

void CRoomMediaShareViewDlg::RefreshThrottled() {
    const DWORD now = (tickSource ? tickSource : &DefaultTicks)();
    const bool unthrottled = g_pConfDlg && (g_pConfDlg->mediaShare.U32(528) & 1u);
    if (!unthrottled && refreshes > 0 && now - lastRefreshTick < kRefreshPeriodMs)
        return;
    lastRefreshTick = now;
    ++refreshes;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CRoomMediaShareViewDlg::SetSourceMode(int mode) {
    sourceMode = mode;
    if (sender)
        sender->SetVideoSourceMode(mode);
}

void CRoomMediaShareViewDlg::ShowForViewMode(int viewMode, int) {
    visible = viewMode == 2 && !(g_pConfDlg && OtherDesktopShown(*g_pConfDlg));
    if (m_hWnd)
        ::ShowWindow(m_hWnd, visible ? SW_SHOWNA : SW_HIDE);
}

void CRoomMediaShareViewDlg::ShowToolBar(BOOL show) {
    if (toolBar && toolBar->m_hWnd)
        ::SetWindowPos(toolBar->m_hWnd, HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CRoomMediaShareViewDlg::UpdateReceiverView(BOOL show) {
    const IConfDlg *s = g_pConfDlg;
    receiverShown = show && s && s->playerMode && (s->mediaShare.U32(0) & 8u);
    if (!toolBar)
        return;
    const bool other = s && s->mediaShare.U16(4) != 0xFFFF && s->mediaShare.U16(4) != s->localUser.userIndex;
    if (toolBar->m_hWnd)
        ::SendMessageW(toolBar->m_hWnd, WM_MEDIASHARE_CMD, 8, other ? 1 : 0);
    toolBar->otherSharer = other;
}
