/*
 * Runs the pane for the second video, with two child windows at the same place: the sender with
 * the own second camera and the receiver with an incoming stream. Packets arrive in OnMediaFrame
 * on the dispatch thread and go through handOver to Drain, which feeds the receiver on the
 * user-interface thread. WM_SIZE leads to Fit and PlaceChildren, which place both children and
 * show the one that CanSendSecondVideo calls for. The sender may be absent, for example in the
 * player or for observers, so each use tests it. On closing, the session's pointer to the pane is
 * cleared before handOver and the children go.
 */
#include "RoomSecondVideoDlg.h"

#include "media/MediaWindows.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomPresentation.h"
#include "session/DSDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"
#include "classlib/Gdi.h"
#include "classlib/WinApp.h"

#include <shellapi.h>

#include <algorithm>

namespace {
constexpr int kViewSecondVideo = 4;
constexpr uint16_t kDocumentRoom = 8;
constexpr UINT kDragCursor = 10353;
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";

bool IsObserver(const IConfDlg &s) {
    return (s.localUser.userLevel & 0xFF) % 10 == 4;
}

// Reads the session's fullScreen flag, not the frame's presentationMode. The recording code sets
// this flag too.
bool Presentation(const IConfDlg &s) {
    return s.fullScreen != 0;
}

// Another user's shared desktop is shown docked in the room frame, over the panes.
bool RemoteShareDocked(const IConfDlg &s) {
    // 0xFFFF means nobody shares. The own share and a floating share window do not cover the pane,
    // so they do not count.
    return s.desktopSharer != 0xFFFF && s.desktopSharer != s.localUser.userIndex && s.dsDlg &&
           s.dsDlg->m_hWnd && !s.dsDlg->floating;
}

// A missing value counts as 1, so captions are shown by default.
BOOL CaptionShown(const IConfDlg &s) {
    return ReadRegDword(HKEY_CURRENT_USER, s.AppRegistryKey().c_str(), L"BLRendererNameVisibleSV", 1) ? TRUE
                                                                                                      : FALSE;
}

// Shown by its own flag, whether or not the room frame is on screen.
bool Visible(const classlib::CWnd *w) {
    return w && w->m_hWnd && (::GetWindowLongPtrW(w->m_hWnd, GWL_STYLE) & WS_VISIBLE);
}

// Sends WM_SIZE with the size the window already has, which makes it lay itself out again; Windows
// sends none by itself when the size stays the same.
void Resize(HWND w) {
    RECT r{};
    if (w && ::GetClientRect(w, &r))
        ::SendMessageW(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
}

// The second-video bit rates of the indexes the settings offer.
constexpr int kSecondBitrates[] = {256, 512, 768, 1024};
} // namespace

namespace secondvideo {

// Picks a second camera different from the main one. 0xFFFFFFFF means nothing is stored, 65535
// means no second camera. With two devices and nothing stored, main camera 0 gives 1 and main
// camera 1 gives 0; with one device the answer is 65535. A stored 65535 is replaced once two
// devices are present. Any other stored index is returned without a check against the device
// count.
uint32_t ChooseCamera(uint32_t stored, uint32_t mainCamera, size_t devices) {
    if (stored == 0xFFFFFFFFu || stored == mainCamera) {
        if (devices == 1)
            return 65535;
        return mainCamera != 0 ? 0 : 1;
    }
    if (stored == 65535 && devices >= 2)
        return mainCamera == 0 ? 1 : 0;
    return stored;
}

// Fits the picture to the full width first and to the height when that is too tall. Wide in
// 800x600 gives 800x450 at y 75; wide in 800x400 would need a height of 450, so it becomes 711x400
// at x 44. An x of 0 is moved to -1 with the width unchanged, as in PlaceChildren.
RECT FitPicture(int cx, int cy, bool wide) {
    const int across = wide ? 16 : 4, down = wide ? 9 : 3;
    int w = cx, h = cx * down / across;
    if (h > cy) {
        h = cy;
        w = cy * across / down;
    }
    int x = (cx - w) / 2;
    if (x == 0)
        x = -1;
    const int y = std::max((cy - h) / 2, 0);
    return {x, y, x + w, y + h};
}

// Index 2 gives 768; an index behind the table gives 0 instead of reading past it.
int BitrateOfIndex(uint16_t index) {
    return index < std::size(kSecondBitrates) ? kSecondBitrates[index] : 0;
}

} // namespace secondvideo

CRoomSecondVideoDlg::CRoomSecondVideoDlg(classlib::CWnd *roomFrame) : CVLConfDialog(kTemplate, roomFrame) {}

// The session may be gone already, hence the test. After DestroyWindow both pointers are null and
// the deletes do nothing.
CRoomSecondVideoDlg::~CRoomSecondVideoDlg() {
    if (g_pConfDlg)
        g_pConfDlg->SetMediaReceiver(MediaTarget::SecondVideo, nullptr);
    handOver.Detach();
    delete sender;
    delete receiver;
}

BOOL CRoomSecondVideoDlg::Create() {
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CRoomSecondVideoDlg] the view could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CRoomSecondVideoDlg::OnInitDialog() {
    ::SetWindowTextW(m_hWnd, L"CRoomSecondVideoDlg");
    IConfDlg *s = g_pConfDlg;
    const bool player = s && s->playerMode;
    // The pane has no drop handler: an accepted drop does nothing.
    ::DragAcceptFiles(m_hWnd, player ? FALSE : TRUE);
    // Only these messages may come from a program of lower integrity, and only to this window.
    using FilterEx = BOOL(WINAPI *)(HWND, UINT, DWORD, void *);
    // The function is looked up at run time, so the program still loads on a system that lacks it;
    // the filter is then left alone.
    if (HMODULE user = ::GetModuleHandleW(L"user32.dll"))
        if (auto allow = reinterpret_cast<FilterEx>(
                reinterpret_cast<void *>(::GetProcAddress(user, "ChangeWindowMessageFilterEx"))))
            for (UINT message : {static_cast<UINT>(WM_DROPFILES), static_cast<UINT>(WM_COPYDATA), 0x49u})
                if (!allow(m_hWnd, message, 1 /* MSGFLT_ALLOW */, nullptr))
                    AddLog(LOG_ERROR, L"[CRoomSecondVideoDlg] message 0x%X could not be let through (%lu)",
                           message, ::GetLastError());
    lastViewMode = s ? static_cast<int>(s->viewMode) : 0;
    CreateSender(FALSE);
    CreateReceiver();
    handOver.Attach(m_hWnd, kMsgDrain);
    // Comes last because packets may arrive on the dispatch thread from here on, and handOver and
    // the receiver must be ready for them.
    if (s)
        s->SetMediaReceiver(MediaTarget::SecondVideo, this);
    // FALSE tells the dialog manager not to set the focus itself.
    return FALSE;
}

// A second call keeps the existing receiver. After a failure the pointer is null again, so the
// pane works on without a receiver and incoming packets are dropped in OnReceiverFrameSize.
BOOL CRoomSecondVideoDlg::CreateReceiver() {
    if (receiver)
        return TRUE;
    receiver = new CRVideoDlg(CRVideoDlg::kSecondVideo, 0, this);
    if (!receiver->CreateInParent() || !receiver->InitControl()) {
        AddLog(LOG_ERROR, L"[CRoomSecondVideoDlg] the second-video receiver could not be created");
        delete receiver;
        receiver = nullptr;
        return FALSE;
    }
    if (const IConfDlg *s = g_pConfDlg)
        receiver->Control().ShowCaption(CaptionShown(*s));
    receiver->Control().ShowOverlay(FALSE);
    receiver->Control().ShowWindow(SW_HIDE);
    return TRUE;
}

// Stops the supply first: no receiver in the session, then no hand-over, and then the children are
// deleted while the pane's own window still exists. The pointers are cleared because this object
// can outlive its window.
BOOL CRoomSecondVideoDlg::DestroyWindow() {
    if (g_pConfDlg)
        g_pConfDlg->SetMediaReceiver(MediaTarget::SecondVideo, nullptr);
    handOver.Detach();
    if (sender && sender->m_hWnd)
        sender->DestroyWindow();
    delete sender;
    sender = nullptr;
    delete receiver;
    receiver = nullptr;
    return CVLConfDialog::DestroyWindow();
}

// During a channel drag each mouse move sets the drag cursor again, and releasing the left button
// ends the drag. The message is passed on in either case.
BOOL CRoomSecondVideoDlg::PreTranslateMessage(MSG *msg) {
    IConfDlg *s = g_pConfDlg;
    if (msg && s && s->IsChannelDragging()) {
        if (msg->message == WM_MOUSEMOVE) {
            if (HCURSOR cursor =
                    ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(kDragCursor)))
                ::SetCursor(cursor);
        } else if (msg->message == WM_LBUTTONUP) {
            s->SetChannelDragging(FALSE);
        }
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

bool CRoomSecondVideoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_SIZE:
        Fit(LOWORD(lParam), HIWORD(lParam));
        break;
    // Reporting the background as erased keeps the default handler from painting over it.
    case WM_ERASEBKGND:
        EraseBackground(reinterpret_cast<HDC>(wParam));
        result = TRUE;
        return true;
    case kMsgDrain:
        Drain();
        return true;
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

// Without a sender the profile is dropped, not kept for a sender created later.
void CRoomSecondVideoDlg::ApplySendProfile(int width, int height, int fps, int kbps) {
    const IConfDlg *s = g_pConfDlg;
    if (!sender) {
        AddLog(LOG_DEBUG, L"[CRoomSecondVideoDlg] no second camera: the send profile %dx%d is not applied",
               width, height);
        return;
    }
    sender->ApplySendProfile(0, width, height, static_cast<WORD>(fps), s ? s->viewMode : 0,
                             static_cast<WORD>(kbps));
}

// Creates the sender once and, unless sizeOnly is set, chooses and starts its camera. The player,
// observers and rooms with bit 12 of the first option set get none. If the window fails, the
// object stays with a null m_hWnd, which is why other methods test both.
void CRoomSecondVideoDlg::CreateSender(BOOL sizeOnly) {
    IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode || IsObserver(*s) || sender || (s->confOption.U32(0) >> 12 & 1u))
        return;
    sender = new CSVideoDlg(2, this);
    if (m_hWnd) {
        if (!sender->CreateInParent(this)) {
            AddLog(LOG_ERROR, L"[CRoomSecondVideoDlg] the second camera's window could not be created");
        } else {
            sender->ShowCaption(CaptionShown(*s));
            sender->SendControl().ShowOverlay(FALSE);
        }
    }
    const uint32_t mainCamera = ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 0);
    const uint32_t stored = ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceSecondCamIndex", 0xFFFFFFFFu);
    if (sizeOnly) {
        // A capture-size change re-made the window; the camera is the settings' to start.
        Resize(m_hWnd);
        return;
    }
    // A negative device count is raised to 0 before the conversion, which would otherwise make it
    // a huge number.
    secondCamera = secondvideo::ChooseCamera(
        stored, mainCamera, static_cast<size_t>(std::max(s->captureSizesSecond.GetDeviceCount(), 0)));
    // The choice is stored before the camera is tried, so it is kept even when the camera does not
    // start.
    if (!WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceSecondCamIndex", secondCamera))
        AddLog(LOG_ERROR, L"[CRoomSecondVideoDlg] the second camera's choice could not be stored");
    if (!sender->m_hWnd)
        return;
    if (sender->StartCamera(static_cast<int>(secondCamera), FALSE)) {
        // The camera kind is published in the session's state; 0 stands for no camera. A failed
        // start keeps the window and shows the no-video picture in it.
        s->camState2.ownType = static_cast<uint8_t>(sender->GetCameraControlKind());
    } else {
        s->camState2.ownType = 0;
        sender->ShowNoVideoPicture();
    }
    AddLog(LOG_INFO, L"[CRoomSecondVideoDlg] second camera %u, camera type %d", secondCamera,
           s->camState2.ownType);
}

// Clears the pointer so that CreateSender, which refuses while a sender exists, can build a new
// one. Sending is off afterwards and has to be enabled again.
void CRoomSecondVideoDlg::DestroySender() {
    const IConfDlg *s = g_pConfDlg;
    if (s && (s->playerMode || IsObserver(*s)))
        return;
    if (sender && sender->m_hWnd)
        sender->DestroyWindow();
    delete sender;
    sender = nullptr;
    sending = FALSE;
}

// The wish is noted even without a sender.
void CRoomSecondVideoDlg::EnableSend(BOOL on) {
    sending = on;
    if (sender)
        sender->EnableSending(on);
}

BOOL CRoomSecondVideoDlg::MakeKeyFrame() {
    if (!sender)
        return FALSE;
    AddLog(LOG_DEBUG, L"SecondVideo.MakeKeyFrame()");
    return sender->ForceKeyFrame();
}

// In presentation the pane goes to the bottom of the z order; otherwise the order is left as it
// is. WM_SIZE is sent by hand so that the children are placed anew even when the size did not
// change.
void CRoomSecondVideoDlg::MovePane(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!m_hWnd)
        return;
    const IConfDlg *s = g_pConfDlg;
    const bool presentation = s && Presentation(*s);
    // Dropping the caller's flags also drops a request to show the window, so the pane is moved
    // but does not appear over the docked share.
    if (s && !s->playerMode && s->viewMode == kViewSecondVideo && RemoteShareDocked(*s))
        flags = 0;
    ::SetWindowPos(m_hWnd, presentation ? HWND_BOTTOM : insertAfter, x, y, cx, cy,
                   flags | (presentation ? 0u : static_cast<UINT>(SWP_NOZORDER)));
    ::SendMessageW(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Works in the second-video mode alone. The pane size must be stored before PlaceChildren runs,
// because that centres the picture from cxPane and cyPane and receives just the picture's width
// and height.
void CRoomSecondVideoDlg::Fit(int cx, int cy) {
    const IConfDlg *s = g_pConfDlg;
    if (!s || !receiver || !receiver->m_hWnd || s->viewMode != kViewSecondVideo)
        return;
    cxPane = cx;
    cyPane = cy;
    const RECT picture = secondvideo::FitPicture(cx, cy, s->IsWideRoomType(0xFFFF) != FALSE);
    PlaceChildren(picture.right - picture.left, picture.bottom - picture.top);
    ::RedrawWindow(receiver->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (sender && sender->m_hWnd)
        ::RedrawWindow(sender->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void CRoomSecondVideoDlg::PlaceChildren(int w, int h) {
    const IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    // When the view mode differs from the one at the last placement, the receiver is blanked so
    // that an old picture does not reappear.
    if (static_cast<int>(s->viewMode) != lastViewMode) {
        if (receiver)
            receiver->SetBlankPicture();
        lastViewMode = static_cast<int>(s->viewMode);
    }
    int x = (cxPane - w) / 2;
    if (x == 0)
        x = -1;
    const int y = std::max((cyPane - h) / 2, 0);
    // Decides which child is shown. The other is moved but not hidden here; ShowSenderOrReceiver
    // and OnReceiverFrameSize do the hiding.
    const bool maySend = s->CanSendSecondVideo() && !s->playerMode;
    constexpr UINT kMove = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!s->playerMode && sender && sender->m_hWnd)
        ::SetWindowPos(sender->m_hWnd, nullptr, x, y, w, h, kMove | (maySend ? SWP_SHOWWINDOW : 0u));
    if (receiver && receiver->m_hWnd)
        ::SetWindowPos(receiver->m_hWnd, nullptr, x, y, w, h, kMove | (maySend ? 0u : SWP_SHOWWINDOW));
}

// Outside presentation the visible children are cut out of the clip region, so the white fill does
// not flicker over their pictures. The saved device context restores the region afterwards.
void CRoomSecondVideoDlg::EraseBackground(HDC dc) {
    const IConfDlg *s = g_pConfDlg;
    if (!dc || !m_hWnd)
        return;
    const int saved = ::SaveDC(dc);
    if (!(s && Presentation(*s)))
        for (const classlib::CWnd *child :
             {static_cast<const classlib::CWnd *>(sender), static_cast<const classlib::CWnd *>(receiver)}) {
            if (!Visible(child))
                continue;
            // GetWindowRect gives screen coordinates, while clipping needs the pane's own, so both
            // corners are mapped.
            RECT r{};
            ::GetWindowRect(child->m_hWnd, &r);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
            ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        }
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    classlib::UniqueBrush frame(::CreateSolidBrush(kFrameColour));
    ::FrameRect(dc, &client, frame.Get());
    ::RestoreDC(dc, saved);
}

// Feeds one packet to the receiver. Once it accepts data, the own camera's window and its control
// are hidden, so the received picture takes over the pane, and the receiver is laid out again.
// Returns 0 without a receiver, else the receiver's own result.
int CRoomSecondVideoDlg::OnReceiverFrameSize(WORD, const BYTE *data, UINT length) {
    if (!receiver || !receiver->m_hWnd)
        return 0;
    const int accepted = receiver->OnVideoData(length, data);
    if (accepted > 0) {
        if (Visible(sender)) {
            ::ShowWindow(sender->m_hWnd, SW_HIDE);
            sender->SendControl().ShowWindow(SW_HIDE);
        }
        receiver->PostRefit(1);
        Resize(receiver->m_hWnd);
    }
    return accepted;
}

// Packets are counted before the hand-over, so refused ones are in receivedFrames too. The result
// is FALSE when handOver does not take the packet.
BOOL CRoomSecondVideoDlg::OnMediaFrame(WORD code, WORD channel, const BYTE *data, UINT length) {
    // The dispatch thread: the packet is copied and drained on the user-interface thread.
    ::InterlockedIncrement(&receivedFrames);
    return handOver.Offer(code, channel, data, length) ? TRUE : FALSE;
}

// Takes the whole queue at once, so one message can serve several packets, which are handled in
// order. The packets are then given back through Recycle and must not be touched after the move.
void CRoomSecondVideoDlg::Drain() {
    std::deque<CMediaHandOver::Packet> packets = handOver.TakeAll();
    for (const CMediaHandOver::Packet &p : packets)
        OnReceiverFrameSize(p.channel, p.bytes.data(), static_cast<UINT>(p.bytes.size()));
    handOver.Recycle(std::move(packets));
}

void CRoomSecondVideoDlg::SetReceiverState(uint16_t, BOOL stopped) {
    if (receiver)
        receiver->SetNoVideo(stopped);
}

// Mode 1 empties the connection's second-video queue before the sender switches, so packets of the
// previous source are not left waiting.
void CRoomSecondVideoDlg::SetSourceMode(int mode) {
    IConfDlg *s = g_pConfDlg;
    sourceMode = mode;
    if (mode == 1 && s && s->conn)
        s->conn->PurgeSecondVideoQueue();
    if (sender)
        sender->SetVideoSourceMode(mode);
}

// Places and shows the pane when the second-video mode is chosen. A docked remote share has
// priority: the pane is then hidden, if that mode is current, and nothing is placed.
void CRoomSecondVideoDlg::ShowForViewMode(int viewMode, int) {
    const IConfDlg *s = g_pConfDlg;
    if (!s || !m_hWnd)
        return;
    if (!s->playerMode && RemoteShareDocked(*s)) {
        if (s->viewMode == kViewSecondVideo)
            ::ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    // Other modes leave the pane to the frame's layout, which hides it.
    if (viewMode != kViewSecondVideo || s->roomType == kDocumentRoom)
        return;
    // Width of the side pane, the same 207 pixels WindowedPanes uses; here it applies in
    // presentation as well.
    const int side = s->sidePaneShown ? 207 : 0;
    RECT frame{};
    if (s->roomFrame && s->roomFrame->m_hWnd)
        ::GetWindowRect(s->roomFrame->m_hWnd, &frame);
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    if (Presentation(*s)) {
        int cx = frameWidth, cy = frameHeight;
        // While the conference window is being recorded the frame's size is kept. Otherwise the
        // monitor holding most of the pane gives the size; with an empty monitor table the frame's
        // size remains.
        if (!(s->conn && s->conn->IsRecordingConfWindow())) {
            RECT pane{};
            ::GetWindowRect(m_hWnd, &pane);
            const presentation::ScreenTable screens = presentation::CurrentScreens();
            if (!screens.monitors.empty()) {
                const RECT &m = screens.monitors[presentation::MonitorHoldingMost(screens, pane)];
                cx = m.right - m.left;
                cy = m.bottom - m.top;
            }
        }
        ::SetWindowPos(m_hWnd, HWND_BOTTOM, side, 0, cx - side, cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    } else {
        ::SetWindowPos(m_hWnd, nullptr, 5 + side, 60, frameWidth - side - 12, frameHeight - 65,
                       SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Switches the pane between the own camera and the received stream. The receiver is hidden for
// showSender even when there is no sender.
void CRoomSecondVideoDlg::ShowSenderOrReceiver(BOOL showSender) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    if (sender) {
        if (showSender)
            s->SetSecondVideoFormat(TRUE, 0, 0, 0, 0xFFFF);
        if (sender->m_hWnd)
            ::ShowWindow(sender->m_hWnd, showSender ? SW_SHOW : SW_HIDE);
    }
    if (!receiver)
        return;
    // The presenter's stream, else the chief's; the presenter is a user index, not a channel.
    uint16_t channel =
        s->roomUsers && s->presenter != 0xFFFF ? s->roomUsers->GetChannel(s->presenter) : 0xFFFF;
    if (channel == 0xFFFF || !s->roomUsers)
        channel = static_cast<uint16_t>(s->chiefChannel);
    // Without a valid channel the receiver keeps the one it had.
    if (channel != 0xFFFF && !showSender) {
        receiverChannel = channel;
        receiver->SetPane(channel);
        // The bound is tested first because the channel is used as an index right after it. A
        // channel counts as without video when its camera type is 0 or its video is stopped.
        const bool none = channel >= s->camState2.channelType.size() ||
                          s->camState2.channelType[channel] == 0 ||
                          s->camState2.channelVideoStop[channel] != 0;
        receiver->SetNoVideo(none ? TRUE : FALSE);
    }
    if (receiver->m_hWnd)
        ::ShowWindow(receiver->m_hWnd, showSender ? SW_HIDE : SW_SHOW);
}

// Ignores its arguments and works the state out anew: sending needs at least two users in the room
// and the second-video mode. When the session does not permit sending, the method returns and
// leaves the state as it is.
void CRoomSecondVideoDlg::UpdateSendState(BOOL, uint16_t) {
    IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode || !sender || !s->CanSendSecondVideo())
        return;
    EnableSend(s->roomUserCount >= 2 && s->viewMode == kViewSecondVideo ? TRUE : FALSE);
}
