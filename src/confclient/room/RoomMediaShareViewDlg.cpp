/*
 * Runs the pane in which a room watches or sends a shared media file. It holds a control bar, a
 * sender for the local user's share and a receiver for someone else's; CreateChildren must have
 * built them before Layout has anything to place. Received packets arrive in OnMediaFrame on
 * another thread, are queued in handOver, and are passed to the receiver by Drain when kMsgDrain
 * reaches the window. The session's mediaShare record decides who is sharing and whether the share
 * plays, and therefore which of the two video windows is shown. Refreshes of the bar are limited
 * by one shared tick, lastRefreshTick.
 */
#include "RoomMediaShareViewDlg.h"

#include "board/WindowKit.h"
#include "media/MediaWindows.h"
#include "net/VLInterface.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include <shellapi.h>

namespace {
// A two-bit field at bits 2 and 3 of the state word: 0 is treated as stopped and 2 as playing.
constexpr uint32_t kPlayBits = 3u << 2;
// The sixteen bits directly above the play field (mask 0xFFFF0), cleared together with it when a
// share ends.
constexpr uint32_t kPositionBits = 0xFFFFu << 4;
constexpr UINT kShareCmd = 0xFD6;

// Another user's shared desktop is shown in the room.
bool OtherDesktopShown(const IConfDlg &s) {
    // 0xFFFF means that nobody shares a desktop, so it must not be taken for another user's index.
    return s.desktopSharer != 0xFFFF && s.desktopSharer != s.localUser.userIndex;
}

bool Presentation(const IConfDlg &s) {
    return s.roomFrame && s.roomFrame->presentationMode;
}

// False in player mode even if the record carries the local user's index, so playback never counts
// as sharing.
bool LocalSharer(const IConfDlg &s) {
    return !s.playerMode && s.mediaShare.U16(4) == s.localUser.userIndex;
}

DWORD DefaultTicks() {
    return ::GetTickCount();
}

// Sends WM_SIZE with the unchanged client size, which makes the window lay out its content again
// without being moved.
void Resize(HWND w) {
    RECT r{};
    if (w && ::GetClientRect(w, &r))
        ::SendMessageW(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
}
} // namespace

CRoomMediaShareViewDlg::CRoomMediaShareViewDlg(classlib::CWnd *roomFrame)
    : CVLConfDialog(kTemplate, roomFrame) {}

CRoomMediaShareViewDlg::~CRoomMediaShareViewDlg() {
    // The session must let go of this object first, so that it no longer delivers packets to it
    // while the hand-over and the children go away.
    if (g_pConfDlg)
        g_pConfDlg->SetMediaReceiver(MediaTarget::MediaShare, nullptr);
    handOver.Detach();
    delete toolBar;
    delete sender;
    delete receiver;
}

// A null tickSource falls back to the system tick count; setting one lets the throttling run on
// another clock.
DWORD CRoomMediaShareViewDlg::Now() const {
    return (tickSource ? tickSource : &DefaultTicks)();
}

// Calling it again is harmless: an existing window gives TRUE at once. The child windows are made
// separately by CreateChildren.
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
    ::SetWindowTextW(m_hWnd, L"CRoomMediaShareViewDlg");
    const bool player = g_pConfDlg && g_pConfDlg->playerMode;
    ::DragAcceptFiles(m_hWnd, player ? FALSE : TRUE);
    // Dropped files may come from a program of lower integrity; only these messages are let in,
    // and only to this window.
    using FilterEx = BOOL(WINAPI *)(HWND, UINT, DWORD, void *);
    // The function is looked up at run time because older Windows versions do not export it;
    // without it the loop is skipped and set-up goes on.
    if (HMODULE user = ::GetModuleHandleW(L"user32.dll"))
        if (auto filter = reinterpret_cast<FilterEx>(
                reinterpret_cast<void *>(::GetProcAddress(user, "ChangeWindowMessageFilterEx"))))
            for (UINT message : {static_cast<UINT>(WM_DROPFILES), static_cast<UINT>(WM_COPYDATA), 0x49u})
                filter(m_hWnd, message, 1, nullptr);
    // Attached before the pane is registered as receiver, so that the first packet already has a
    // window to which the drain message can go.
    handOver.Attach(m_hWnd, kMsgDrain);
    if (g_pConfDlg)
        g_pConfDlg->SetMediaReceiver(MediaTarget::MediaShare, this);
    // FALSE tells the dialog manager not to set the default keyboard focus.
    return FALSE;
}

// Creates only what does not exist yet. Without a pane window the objects are still made, but no
// child windows.
BOOL CRoomMediaShareViewDlg::CreateChildren() {
    IConfDlg *s = g_pConfDlg;
    const bool player = s && s->playerMode;
    // The bar comes first because the sender is given its window handle below.
    if (!toolBar)
        toolBar = new CMediaShareToolDlg(this);
    if (m_hWnd && !toolBar->m_hWnd && !toolBar->Create())
        return FALSE;
    // Player mode has no sender, which is why the other methods test the pointer before using it.
    if (!player && !sender) {
        sender = new CSVideoDlg(1, this);
        if (m_hWnd && !sender->CreateInParent(this)) {
            AddLog(LOG_ERROR, L"[CRoomMediaShareViewDlg] the media-share sender could not be created");
            return FALSE;
        }
        sender->mediaToolBar = toolBar->m_hWnd;
        sender->SetMediaShareSource();
        sender->ShowCaption(FALSE);
        sender->SendControl().ShowOverlay(FALSE);
    }
    if (!receiver) {
        receiver = new CRVideoDlg(-2, 1, this);
        if (m_hWnd && (!receiver->CreateInParent() || !receiver->InitControl())) {
            AddLog(LOG_ERROR, L"[CRoomMediaShareViewDlg] the media-share receiver could not be created");
            delete receiver;
            receiver = nullptr;
            delete toolBar;
            toolBar = nullptr;
            return FALSE;
        }
    }
    // The bar only borrows these pointers; this class deletes both objects. The sender is null in
    // player mode.
    toolBar->sender = sender;
    toolBar->receiver = receiver;
    // The receiver starts hidden; Layout shows it unless the local user is the sharer.
    if (receiver && receiver->m_hWnd)
        ::ShowWindow(receiver->m_hWnd, SW_HIDE);
    return TRUE;
}

BOOL CRoomMediaShareViewDlg::DestroyWindow() {
    IConfDlg *s = g_pConfDlg;
    // Leaving ends the local user's running share for everybody.
    if (s && sender && LocalSharer(*s) && (s->mediaShare.U32(0) & kPlayBits) != 0) {
        // Only the play and position bits are cleared, the rest of the word survives: 0x300059
        // (play 2, position 5) becomes 0x300001.
        s->mediaShare.SetU32(0, s->mediaShare.U32(0) & ~(kPlayBits | kPositionBits));
        if (s->conn) {
            const DWORD state = s->mediaShare.U32(0);
            s->conn->SendMediaShareState(&state);
        }
    }
    if (sender && sender->m_hWnd)
        sender->DestroyWindow();
    // Deregistered before the hand-over is detached, since packets come in on another thread.
    if (s)
        s->SetMediaReceiver(MediaTarget::MediaShare, nullptr);
    handOver.Detach();
    return CVLConfDialog::DestroyWindow();
}

// The wish is remembered in sending even when there is no sender to pass it to.
void CRoomMediaShareViewDlg::EnableSend(BOOL on) {
    sending = on;
    if (sender)
        sender->EnableSending(on);
}

// The loaded left picture decides the height; otherwise the window's own height counts. Without a
// bar window the result is 0, which Layout never sees because it returns earlier.
int CRoomMediaShareViewDlg::GetToolBarHeight() const {
    if (!toolBar || !toolBar->m_hWnd)
        return 0;
    if (toolBar->picLeft.IsLoaded())
        return toolBar->picLeft.height;
    RECT rect{};
    ::GetWindowRect(toolBar->m_hWnd, &rect);
    return rect.bottom - rect.top;
}

// IsWindowVisible also looks at the parents, so this is FALSE while the pane itself is hidden,
// even if the bar is switched on.
BOOL CRoomMediaShareViewDlg::IsToolBarVisible() const {
    return toolBar && toolBar->m_hWnd && ::IsWindowVisible(toolBar->m_hWnd);
}

BOOL CRoomMediaShareViewDlg::MakeKeyFrame() {
    AddLog(LOG_DEBUG, L"MediaShare.MakeKeyFrame()");
    if (!sender)
        return FALSE;
    // Counts the requests, whether or not the sender then manages to force a key frame.
    ++keyFrames;
    return sender->ForceKeyFrame();
}

// Outside presentation SWP_NOZORDER is added, so insertAfter has no effect; in presentation the
// pane goes to the bottom instead. WM_SIZE is sent explicitly so that Layout runs even when the
// size stays the same.
void CRoomMediaShareViewDlg::MovePane(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!m_hWnd)
        return;
    const IConfDlg *s = g_pConfDlg;
    const bool presentation = s && Presentation(*s);
    // Dropping the caller's flags removes a possible SWP_SHOWWINDOW, which would bring the pane up
    // over another user's desktop.
    if (s && !s->playerMode && s->viewMode == 2 && OtherDesktopShown(*s))
        flags = 0;
    ::SetWindowPos(m_hWnd, presentation ? HWND_BOTTOM : insertAfter, x, y, cx, cy,
                   flags | (presentation ? 0u : static_cast<UINT>(SWP_NOZORDER)));
    ::SendMessageW(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CRoomMediaShareViewDlg::Layout(int cx, int cy) {
    const IConfDlg *s = g_pConfDlg;
    const bool player = s && s->playerMode;
    // Everything to be placed must exist; only a player may lack the sender.
    if (!s || !toolBar || !receiver || (!player && !sender) || !toolBar->m_hWnd || !receiver->m_hWnd)
        return;
    const int h = GetToolBarHeight();
    const bool presentation = Presentation(*s);
    const int top = presentation ? 0 : -1;
    // With cy 600 and a bar of 40, the video runs from -1 to 561 and the bar from 560 to 600, so
    // they overlap by one pixel. In presentation the bar is hidden and the video takes the full 0
    // to 600.
    const int videoHeight = presentation ? cy : cy - h + 2;
    // The sharer gets the sender window shown, everyone else the receiver. The other window is not
    // hidden here; RefitViews and OnReceiverFrameSize hide the sender.
    const bool sharer = LocalSharer(*s);
    ::SetWindowPos(receiver->m_hWnd, nullptr, 0, top, cx, videoHeight,
                   SWP_NOZORDER | (sharer ? 0u : static_cast<UINT>(SWP_SHOWWINDOW)));
    if (sender && sender->m_hWnd)
        ::SetWindowPos(sender->m_hWnd, nullptr, 0, top, cx, videoHeight,
                       SWP_NOZORDER | (sharer ? static_cast<UINT>(SWP_SHOWWINDOW) : 0u));
    ::SetWindowPos(toolBar->m_hWnd, nullptr, 0, cy - h, cx, h,
                   SWP_NOZORDER | (presentation ? static_cast<UINT>(SWP_HIDEWINDOW)
                                                : static_cast<UINT>(SWP_SHOWWINDOW)));
    if (::IsWindowVisible(m_hWnd))
        ::SendMessageW(toolBar->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, h));
}

void CRoomMediaShareViewDlg::OnMediaCommand(UINT id) {
    if (!toolBar || !toolBar->m_hWnd)
        return;
    const HWND bar = toolBar->m_hWnd;
    // A menu choice does not flip the button as a click would, so the check state is toggled
    // before OnMute runs. Other commands are forwarded to the bar as button clicks.
    if (id == IDM_RC_MEDIA_MUTE) {
        toolBar->muteButton.SetCheck(toolBar->muteButton.GetCheck() == BST_CHECKED ? BST_UNCHECKED
                                                                                   : BST_CHECKED);
        toolBar->OnMute();
        return;
    }
    ::SendMessageW(bar, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

int CRoomMediaShareViewDlg::OnReceiverFrameSize(WORD, const BYTE *data, UINT length) {
    if (!receiver || !receiver->m_hWnd || !data || length == 0)
        return 0;
    const DWORD now = Now();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100
    // gives 512. RefreshThrottled uses the same tick, so a refresh here also delays the next one
    // there.
    if (toolBar && toolBar->m_hWnd && now - lastRefreshTick >= kRefreshPeriodMs) {
        lastRefreshTick = now;
        // Posted: this runs while the drain of received packets is under way.
        ::PostMessageW(toolBar->m_hWnd, kShareCmd, 8, 0);
    }
    const int accepted = receiver->OnVideoData(length, data);
    if (accepted > 0) {
        // An accepted packet means there is a received picture to show, so a sender window still
        // visible is hidden along with its control.
        if (sender && sender->m_hWnd && ::IsWindowVisible(sender->m_hWnd)) {
            ::ShowWindow(sender->m_hWnd, SW_HIDE);
            sender->SendControl().ShowWindow(SW_HIDE);
        }
        receiver->PostRefit(1);
        Resize(receiver->m_hWnd);
    }
    return accepted;
}

BOOL CRoomMediaShareViewDlg::OnMediaFrame(WORD code, WORD channel, const BYTE *data, UINT length) {
    // The dispatch thread: the packet is copied and drained on the user-interface thread.
    ::InterlockedIncrement(&receivedFrames);
    // FALSE means the hand-over did not take the packet; receivedFrames has counted it all the
    // same.
    return handOver.Offer(code, channel, data, length) ? TRUE : FALSE;
}

void CRoomMediaShareViewDlg::OnMediaPosition() {
    // From another thread (the receive thread) the refresh is only posted to the pane.
    if (m_hWnd && ::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId())
        ::PostMessageW(m_hWnd, kMsgRefresh, 0, 0);
    else
        RefreshThrottled();
}

void CRoomMediaShareViewDlg::Drain() {
    // The whole queue is taken in one go, and its buffers are given back through Recycle
    // afterwards; packets must not be used after that move.
    std::deque<CMediaHandOver::Packet> packets = handOver.TakeAll();
    for (const CMediaHandOver::Packet &p : packets)
        OnReceiverFrameSize(p.channel, p.bytes.data(), static_cast<UINT>(p.bytes.size()));
    handOver.Recycle(std::move(packets));
}

void CRoomMediaShareViewDlg::OnShareStateChanged(BOOL joined, uint16_t userIndex) {
    IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode)
        return;
    if (joined) {
        // The sign is tested before the cast, because a channel of -1 would turn into 65535.
        if (s->myChannel < 0 || !s->HasMediaShareRight(static_cast<WORD>(s->myChannel)) || !LocalSharer(*s))
            return;
        const bool playing = ((s->mediaShare.U32(0) & kPlayBits) >> 2) == 2;
        // Nothing is sent to an empty room: it takes at least two users, the media-share view and
        // a playing file.
        const BOOL send = s->roomUserCount >= 2 && s->viewMode == 2 && playing;
        if (sender)
            sender->EnableSending(send);
        sending = send;
        // A newcomer's decoder needs a key frame before it can show a picture.
        if (send && (s->mediaShare.U32(528) & 1u))
            MakeKeyFrame();
        // Sent even when the video is not, so the newcomer also learns of a share that is not
        // playing.
        if (s->conn) {
            const DWORD state = s->mediaShare.U32(0);
            s->conn->SendMediaShareState(&state);
        }
    } else if (userIndex == s->mediaShare.U16(4) && (s->mediaShare.U32(0) & kPlayBits) != 0) {
        // The sharer has left with the share still marked as running. Only the local copy is
        // reset; nothing is sent.
        s->mediaShare.SetU32(0, s->mediaShare.U32(0) & ~(kPlayBits | kPositionBits));
        if (toolBar)
            toolBar->UpdateControls();
    }
}

void CRoomMediaShareViewDlg::RefreshThrottled() {
    const IConfDlg *s = g_pConfDlg;
    if (s && (s->mediaShare.U32(528) & 1u))
        return;
    const DWORD now = Now();
    // The refreshes test lets the very first refresh through whatever lastRefreshTick holds.
    if (refreshes > 0 && now - lastRefreshTick < kRefreshPeriodMs)
        return;
    lastRefreshTick = now;
    ++refreshes;
    UpdateReceiverView(FALSE);
}

void CRoomMediaShareViewDlg::RefitReceiver(BOOL show) {
    if (receiver && receiver->m_hWnd) {
        receiver->PostRefit(show);
        Resize(receiver->m_hWnd);
    }
}

void CRoomMediaShareViewDlg::RefitViews() {
    IConfDlg *s = g_pConfDlg;
    if (!toolBar || !s || !s->roomUsers)
        return;
    const bool sharer = LocalSharer(*s);
    const bool stopped = (s->mediaShare.U32(0) & kPlayBits) == 0;
    // The receiver is asked to show only when the flag bit is set, the play field is not 0 and
    // someone else is sharing.
    RefitReceiver((s->mediaShare.U32(528) & 1u) && !stopped && !sharer);
    if (sender && sender->m_hWnd) {
        if (!sharer)
            ::ShowWindow(sender->m_hWnd, SW_HIDE);
        Resize(sender->m_hWnd);
    }
    if (s->roomCtrl)
        s->roomCtrl->VoiceAllUsersOut();
}

void CRoomMediaShareViewDlg::SetSourceMode(int mode) {
    sourceMode = mode;
    if (sender)
        sender->SetVideoSourceMode(mode);
}

void CRoomMediaShareViewDlg::SetBitrateAt(uint16_t index, uint16_t kbps) {
    if (toolBar && index < CMediaShareToolDlg::kBitrateCount)
        toolBar->bitrates[index] = kbps;
}

// Surplus entries are ignored and missing ones leave the old values in place. An index outside the
// table keeps the previous selection.
void CRoomMediaShareViewDlg::TakeBitrates(const std::vector<uint16_t> &kbps, uint16_t current) {
    if (!toolBar)
        return;
    for (size_t i = 0; i < kbps.size() && i < CMediaShareToolDlg::kBitrateCount; ++i)
        SetBitrateAt(static_cast<uint16_t>(i), kbps[i]);
    if (current < CMediaShareToolDlg::kBitrateCount)
        toolBar->bitrateIndex = current;
}

uint16_t CRoomMediaShareViewDlg::GetBitrateIndex() const {
    return toolBar ? toolBar->bitrateIndex : 0;
}

// Reads the table without a range check, so bitrateIndex must stay below kBitrateCount;
// TakeBitrates checks that before storing it.
uint16_t CRoomMediaShareViewDlg::GetBitrate() const {
    return toolBar ? toolBar->bitrates[toolBar->bitrateIndex] : 0;
}

void CRoomMediaShareViewDlg::SelectBitrate(uint16_t index) {
    if (!toolBar)
        return;
    toolBar->SelectBitrate(index);
}

// 0 (and 65535) mean no limit: the file's own frame rate goes out.
void CRoomMediaShareViewDlg::SetFrameRateLimit(uint16_t fps) {
    if (!sender) {
        AddLog(LOG_INFO, L"[MediaShare] frame-rate limit %u: no media-share sender", fps);
        return;
    }
    sender->mediaMaxFps = fps;
    const uint16_t own = static_cast<uint16_t>(sender->mediaInfo[5]);
    // The limit can only lower the rate. For a file of 25 frames a limit of 15 gives 15, while 30,
    // 0 and 65535 all give 25.
    const uint16_t rate = fps && fps < own ? fps : own;
    // A later bitrate change re-applies the media frame rate: it follows the new limit.
    if (own)
        sender->mediaFps = rate;
    sender->ApplySendProfile(1, static_cast<int>(sender->mediaInfo[3]),
                             static_cast<int>(sender->mediaInfo[4]), rate, CSVideoDlg::kComputed, 0);
}

// 0 means no limit: the file's own size goes out.
void CRoomMediaShareViewDlg::SetSendSizeLimit(uint16_t height) {
    if (!sender) {
        AddLog(LOG_INFO, L"[MediaShare] send-size limit %u: no media-share sender", height);
        return;
    }
    // Stored before the profile is applied, because the call below passes the file's full size and
    // not the limit.
    sender->mediaMaxHeight = height;
    sender->ApplySendProfile(2, static_cast<int>(sender->mediaInfo[3]),
                             static_cast<int>(sender->mediaInfo[4]), sender->mediaFps, CSVideoDlg::kComputed,
                             0);
}

// 0 can mean either no limit or no sender.
uint16_t CRoomMediaShareViewDlg::GetFrameRateLimit() const {
    return sender ? sender->mediaMaxFps : 0;
}

uint16_t CRoomMediaShareViewDlg::GetSendSizeLimit() const {
    return sender ? sender->mediaMaxHeight : 0;
}

void CRoomMediaShareViewDlg::ShowForViewMode(int viewMode, int) {
    const IConfDlg *s = g_pConfDlg;
    // Another user's desktop takes precedence: the pane is hidden in view mode 2, and visible and
    // the bar are left as they were.
    if (s && !s->playerMode && OtherDesktopShown(*s)) {
        if (s->viewMode == 2 && m_hWnd)
            ::ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    if (viewMode == 2)
        ShowToolBar(!(s && Presentation(*s)));
    visible = viewMode == 2;
    // SW_SHOWNA shows the pane without activating it, so the keyboard focus stays where it is.
    if (m_hWnd)
        ::ShowWindow(m_hWnd, visible ? SW_SHOWNA : SW_HIDE);
    if (toolBar)
        toolBar->OnViewModeChanged(viewMode);
}

void CRoomMediaShareViewDlg::ShowToolBar(BOOL show) {
    if (toolBar && toolBar->m_hWnd)
        ::SetWindowPos(toolBar->m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                           (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Sends the bar its refresh directly, so it is up to date on return, whereas the packet path posts
// it.
void CRoomMediaShareViewDlg::UpdateReceiverView(BOOL checkSharer) {
    IConfDlg *s = g_pConfDlg;
    if (!toolBar || !s)
        return;
    if (!(s->mediaShare.U32(528) & 1u))
        RefitReceiver(FALSE);
    const bool playing = ((s->mediaShare.U32(0) & kPlayBits) >> 2) == 2;
    // Covers playback before the room is ready: the receiver is shown and refitted here if the
    // share is already playing.
    if (s->playerMode && !s->roomReady && playing && receiver && receiver->m_hWnd) {
        if (!(s->mediaShare.U32(528) & 1u))
            ::ShowWindow(receiver->m_hWnd, SW_SHOWNA);
        RefitReceiver(TRUE);
    }
    // The bar gets 1 only when the caller asked for the check and a sharer other than the local
    // user exists.
    const bool other = s->mediaShare.U16(4) != 0xFFFF && s->mediaShare.U16(4) != s->localUser.userIndex;
    if (toolBar->m_hWnd)
        ::SendMessageW(toolBar->m_hWnd, kShareCmd, 8, checkSharer && other ? 1 : 0);
}

bool CRoomMediaShareViewDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_SIZE:
        // Breaks instead of returning, so the base class sees the size change too.
        Layout(LOWORD(lParam), HIWORD(lParam));
        break;
    case kMsgDrain:
        Drain();
        result = 0;
        return true;
    case kMsgRefresh:
        RefreshThrottled();
        result = 0;
        return true;
    case WM_ERASEBKGND: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        const IConfDlg *s = g_pConfDlg;
        // In presentation the children are not cut out, and the frame is drawn over the whole
        // area.
        if (!(s && Presentation(*s)))
            ExcludeVisibleChildren(m_hWnd, dc);
        DrawMediaShareFrame(m_hWnd, dc);
        result = TRUE;
        return true;
    }
    case WM_DROPFILES: {
        const HDROP drop = reinterpret_cast<HDROP>(wParam);
        wchar_t path[261] = {};
        // Only the first dropped file is taken. Its path is copied before DragFinish, which frees
        // the drop data.
        const bool got = ::DragQueryFileW(drop, 0, path, 261) > 0;
        ::DragFinish(drop);
        if (got && toolBar && !(g_pConfDlg && g_pConfDlg->playerMode))
            toolBar->OpenDroppedFile(path);
        result = 0;
        return true;
    }
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam itself, so they are masked off: 0xF063 still
        // counts as SC_CLOSE (0xF060). Swallowing the command keeps Alt+F4 from closing the pane.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}
