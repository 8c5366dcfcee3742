/*
 * Runs one remote video window from creation to teardown. CreateInParent makes the dialog,
 * OnInitDialog puts the video control in it, and InitControl must then succeed before the ready
 * flag lets packets through. OnVideoData picks a decoder on demand, filters the packet and hands
 * it to the control. SetParticipant and SetNoVideo change the active and noVideo flags, which
 * decide the placeholder, the control's place and what is repainted. Mouse input is caught in
 * PreTranslateMessage, where pane swaps use drag state kept in the session, so source and target
 * can be different windows. The session pointer g_pConfDlg may be null and is tested before use.
 */
#include "RVideoDlg.h"

#include "CamControlDlg.h"
#include "RoomVideoViewDlg.h"
#include "RoomVideoViewTopDlg.h"
#include "board/HitTestResizeBorder.h"
#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "library/BLCodecAbstract.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

namespace {

// The grid loads the same cursor number in its own PreTranslateMessage; keep the two equal so that
// the pointer does not change while a drag crosses from a pane to the grid.
constexpr UINT kCursorDrag = 10353;
// Bound for indexing the session's per-channel camera arrays. Channels can lie far above it, such
// as 65534 of the media-share receiver, so the index is tested against this before an array is
// read.
constexpr uint16_t kSessionChannels = 500;

void SetResourceCursor(UINT id) {
    if (HCURSOR cursor = ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(id)))
        ::SetCursor(cursor);
}

bool IsMouseMessage(UINT message) {
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// The role is the last decimal digit of the low byte, so higher bits and tens do not matter:
// 0x0103 gives 3, and a low byte of 23 gives 3 too. The result lies between 0 and 9.
uint16_t RoleOf(uint32_t level) {
    return static_cast<uint16_t>((level & 0xFFu) % 10);
}

} // namespace

// The channel arrives signed and is stored unsigned, so -2 becomes 65534, the media-share channel,
// and -1 becomes 0xFFFF, which the menu code takes as no channel. No window exists yet after
// construction.
CRVideoDlg::CRVideoDlg(int kind, short channel, classlib::CWnd *parent)
    : CVideoClass(kTemplate, parent), channel(static_cast<uint16_t>(channel)), kind(kind), owner(parent) {}

// Destroying the window here, in the body, matters: the object is still a complete CRVideoDlg, so
// WM_DESTROY still reaches its own OnMessage and the control is taken down before the members go.
CRVideoDlg::~CRVideoDlg() {
    if (m_hWnd)
        DestroyWindow();
}

// May be called again once the window exists and then just reports TRUE. The parent must already
// have a window, else nothing is created.
BOOL CRVideoDlg::CreateInParent() {
    if (m_hWnd)
        return TRUE;
    if (!owner || !owner->m_hWnd)
        return FALSE;
    return Create(kTemplate, owner);
}

BOOL CRVideoDlg::OnInitDialog() {
    CVideoClass::OnInitDialog();
    // A control that cannot be created is logged by its wrapper; the window then stays not ready.
    control.CreateInPlaceOf(m_hWnd, kControlId, this);
    // The window text names the pane, as the own video window's names it, for tools outside.
    ::SetWindowTextW(m_hWnd, classlib::Format(L"RVideo%u", static_cast<unsigned>(channel)).c_str());
    // A grid pane stays hidden here because the grid decides when it shows; the media-share window
    // shows itself at once, while its control waits for the first packet.
    if (kind == kMediaShare)
        ::ShowWindow(m_hWnd, SW_SHOW);
    return TRUE;
}

// Call it after CreateInParent, since without a control window ready stays FALSE. The decoder
// state is cleared first, so that SelectDecoder loads a decoder into the newly initialised control
// instead of trusting the remembered name.
BOOL CRVideoDlg::InitControl() {
    decoderLoaded = FALSE;
    decoderName.clear();
    ready = control.m_hWnd ? control.Initialize(0) : FALSE;
    const IConfDlg *s = g_pConfDlg;
    if (ready && kind != kMediaShare && s && s->playerMode && s->conn && s->conn->IsOpen()) {
        // Files written by these versions hold their pictures upside down and mirrored.
        const uint16_t version = s->conn->Head().version;
        if (version >= 5427 && version <= 5431)
            control.SetFlip(TRUE, TRUE);
    }
    return ready;
}

void CRVideoDlg::SetPane(WORD newChannel) {
    if (kind == kSecondVideo)
        channel = newChannel;
}

// The first text stays: a later one replaces it only with force or after SetParticipant has
// emptied the kept caption. The text is kept even if the control is not ready to show it.
void CRVideoDlg::SetCaption(const std::wstring &text, BOOL force) {
    if (!caption.empty() && !force)
        return;
    if (ready)
        control.SetCaption(text);
    caption = text;
}

void CRVideoDlg::SetParticipant(BOOL on, const std::wstring &text) {
    IConfDlg *s = g_pConfDlg;
    // An empty text takes this branch whatever the flag on says, so a pane without a name ends up
    // inactive. It needs the seat positions to have arrived from the session.
    if (kind != kMediaShare && s && s->userPositionsReceived && text.empty()) {
        // An empty pane shows the name of its seat.
        std::wstring label;
        s->GetPositionName(label, channel);
        SetCaption(label, TRUE);
        active = FALSE;
    } else {
        // Remembers that a participant has left this pane. OnSize uses it to repaint an inactive
        // pane that may still show remains of the earlier picture.
        if (active && !on)
            wasActive = TRUE;
        active = on ? TRUE : FALSE;
        if (active)
            SelectDecoder();
        if (ready)
            control.SetCaption(text);
    }
    // In the seat-name branch the text is empty, so the kept caption ends empty although the
    // control shows the seat name. That lets a later SetCaption without force replace the label.
    caption = text;
    ResetStats();
    // Sends the window its present size to run OnSize again at once. The control's place depends
    // on active in side-cropped panes, so it has to be worked out anew even though the window
    // itself did not change.
    if (m_hWnd) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::SendMessageW(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
}

// Chooses by the sender's terminal type: types 1 and 2 get H.263, everything else, including media
// share and an unknown terminal, gets H.264. The export name of the loaded decoder is remembered,
// so repeated calls for the same codec return early.
void CRVideoDlg::SelectDecoder() {
    IConfDlg *s = g_pConfDlg;
    const uint16_t terminal = s && s->roomUsers ? s->roomUsers->GetTerminalType(channel) : 0;
    const short index = kind != kMediaShare && (terminal == 1 || terminal == 2) ? kH263Decoder : kH264Decoder;
    const wchar_t *name = GetCodecExportName(static_cast<uint16_t>(index));
    if (!decoderName.empty() && decoderName == name)
        return;
    // Not an error: before InitControl there is no control to load into, and OnVideoData calls
    // again for as long as no decoder is loaded.
    if (!ready)
        return;
    decoderLoaded = control.LoadDecoder(kDecoderLibrary, index, L"");
    if (decoderLoaded)
        decoderName = name;
    else
        AddLog(LOG_ERROR, L"[CRVideoDlg] channel %u: decoder %d of %s could not be loaded", channel, index,
               kDecoderLibrary);
}

bool CRVideoDlg::IsH263RtpPacket(const BYTE *data, UINT length) {
    // The mask drops the RTP marker bit, which may be set on some packets of a picture: second
    // bytes 0x22 and 0xA2 both give 34 and match.
    return data && length >= 2 && data[0] == 0x80 && (data[1] & 0x7F) == kRtpH263Payload;
}

int CRVideoDlg::OnVideoData(UINT length, const BYTE *data) {
    // The media-share receiver is exempt from the range test because its channel, 65534, lies far
    // above the pane range.
    if (kind != kMediaShare && (channel >= kPaneSlots || !control.m_hWnd))
        return -1;
    if (!ready)
        return 0;
    if (!data || length < 2) {
        AddLog(LOG_ERROR, L"[CRVideoDlg] channel %u: a packet of %u bytes is too short: dropped", channel,
               length);
        return 0;
    }
    if (!decoderLoaded)
        SelectDecoder();
    // The media-share control is hidden until something arrives. This stands before the decoder
    // test below, so the window opens with the first accepted packet even when the decoder could
    // not be loaded.
    if (kind == kMediaShare && !::IsWindowVisible(control.m_hWnd))
        PostRefit(1);
    if (!decoderLoaded)
        return 0;
    if (kind != kMediaShare && IsH263RtpPacket(data, length)) {
        // H.263 comes only from phones and hardware terminals of types 1 and 2; from anyone else
        // it is dropped, uncounted and not taken as a key frame.
        IConfDlg *s = g_pConfDlg;
        const uint16_t terminal = s && s->roomUsers ? s->roomUsers->GetTerminalType(channel) : 0;
        if (terminal != 1 && terminal != 2)
            return 0;
    }
    control.PutData(data, static_cast<long>(length));
    // Counts just what reached the control, so packets dropped above do not appear in the frame
    // and bitrate figures that the grid reads from this pane.
    CountPacket(length);
    return control.Decode() ? 1 : 0;
}

// Code 1 is the answer when there is no session or the channel lies outside the arrays. It matches
// neither code 0, which selects a no-camera placeholder, nor codes 2 to 4, which OnVideoMouse
// steers.
uint16_t CRVideoDlg::ChannelCameraCode() const {
    const IConfDlg *s = g_pConfDlg;
    if (!s || channel >= kSessionChannels)
        return 1;
    return kind == kSecondVideo ? s->camState2.channelType[channel] : s->camState.channelType[channel];
}

bool CRVideoDlg::ChannelVideoStopped() const {
    const IConfDlg *s = g_pConfDlg;
    return s && channel < kSessionChannels && s->camState.channelVideoStop[channel] != 0;
}

void CRVideoDlg::SetNoVideo(BOOL on) {
    IConfDlg *s = g_pConfDlg;
    if (s && s->roomUsers && kind != kMediaShare)
        cameraCode = kind == kRoomPane ? s->roomUsers->GetVideoCodec(channel)
                                       : s->roomUsers->GetSecondVideoCodec(channel);
    // Video was not stopped and still is not: the control needs no change, but the placeholder is
    // chosen again because the camera code or terminal type may differ by now.
    if (!noVideo && !on) {
        SetBlankPicture();
        return;
    }
    if (ready)
        control.SetNoVideo(on);
    noVideo = on ? TRUE : FALSE;
    if (noVideo) {
        SetBlankPicture();
        Repaint();
    } else if (active) {
        // Video is back for a participant, so the control is placed again and the channel marked
        // as not hidden, both in OnRefit once the posted message is handled.
        PostRefit(1);
    }
}

// Returns 0 to 8 for normal rooms and 9 to 17 for wide ones; each wide picture is its normal
// counterpart plus 9. A change to one half must therefore be made in the other too. Without a
// session the result is -1.
int CRVideoDlg::ChooseBlankPicture() const {
    const IConfDlg *s = g_pConfDlg;
    if (!s)
        return -1;
    const bool wide = s->IsWideRoomType(0xFFFF) != FALSE;
    const bool black = BlackPlaceholders();
    if (kind != kRoomPane) {
        uint16_t code = 1;
        if (channel < kSessionChannels)
            code = black ? s->camState.channelType[channel] : s->camState2.channelType[channel];
        if (code == 0)
            return wide ? 15 : 6;
        if (noVideo)
            return wide ? 16 : 7;
        return wide ? 17 : 8;
    }
    const int video = black ? (wide ? 9 : 0) : (wide ? 10 : 1);
    if (!active)
        return video;
    // Later tests override earlier ones. An active pane in a wide room with stopped video first
    // gets 11, but if its terminal type is 2 the final answer is 13.
    int index = video;
    if (ChannelCameraCode() == 0)
        index = wide ? 12 : 3;
    else if (noVideo)
        index = wide ? 11 : 2;
    CRoomUserInfo *users = s->roomUsers;
    const uint16_t terminal = users ? users->GetTerminalType(channel) : 0;
    if (terminal == 1 || terminal == 2)
        index = wide ? 13 : 4;
    else if (terminal == 3)
        index = wide ? 14 : 5;
    return index;
}

void CRVideoDlg::SetBlankPicture() {
    // The media-share receiver paints its background picture instead.
    const IConfDlg *s = g_pConfDlg;
    if (kind == kMediaShare || !s || !ready)
        return;
    // An index without a picture leaves the control's present still image in place.
    if (const auto picture = GetPlaceholder(ChooseBlankPicture()))
        control.SetStillImage(picture->bits, picture->bytes, picture->width, picture->height);
}

void CRVideoDlg::PostRefit(WPARAM show) {
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_VIDEO_REFIT, show, 0);
}

// Fits the control into a client area of cx by cy. Panes keep one pixel free on each side, where
// OnEraseBkgnd draws the frame; the media-share control fills the whole area and is not shown
// here.
void CRVideoDlg::PlaceControl(int cx, int cy) {
    if (!control.m_hWnd)
        return;
    if (kind == kMediaShare) {
        ::SetWindowPos(control.m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    int s = 0, e = 0;
    const IConfDlg *session = g_pConfDlg;
    // The control is made wider than the pane and the window clips the rest. With a margin of 60
    // and a width of 200 it starts at -59 and is 318 wide, cutting 60 pixels more on both sides.
    // An inactive pane starts at 1 and is 358 wide, so its placeholder is cut on the right only.
    if (session && session->IsSideCroppedPane(channel)) {
        // The small panes of the 5- and 7-video layouts show the middle of a wider picture.
        if (active)
            s = session->videoView ? session->videoView->sideMargin : 0;
        else
            e = 160;
    }
    ::SetWindowPos(control.m_hWnd, nullptr, 1 - s, 1, cx - 2 + 2 * s + e, cy - 2,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CRVideoDlg::Repaint() {
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CRVideoDlg::OnSize(int cx, int cy) {
    if (!control.m_hWnd)
        return;
    PlaceControl(cx, cy);
    if (kind == kSecondVideo)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    if (kind == kMediaShare) {
        if (::IsWindowVisible(m_hWnd))
            Repaint();
        return;
    }
    // A playing picture refreshes itself with the next packet. In these three cases none is
    // expected, so the new area has to be repainted explicitly.
    if (ChannelCameraCode() == 0 || noVideo || (!active && wasActive))
        Repaint();
}

// Handles the posted refit. For media share the flag shows or hides the control itself. For other
// kinds it places the control when show is set and the channel is within the video count, and in
// both cases tells the user table whether the video is hidden.
void CRVideoDlg::OnRefit(WPARAM show) {
    IConfDlg *s = g_pConfDlg;
    if (kind == kMediaShare) {
        if (control.m_hWnd) {
            const bool visible = ::IsWindowVisible(control.m_hWnd) != FALSE;
            if (show && !visible) {
                RECT client{};
                ::GetClientRect(m_hWnd, &client);
                PlaceControl(client.right, client.bottom);
                ::ShowWindow(control.m_hWnd, SW_SHOW);
            } else if (!show && visible) {
                ::ShowWindow(control.m_hWnd, SW_HIDE);
            }
        }
    } else {
        if (show && s && channel < s->GetVideoCount(0) && control.m_hWnd) {
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            PlaceControl(client.right, client.bottom);
        }
        if (s && s->roomUsers)
            s->roomUsers->SetVideoHidden(channel, show ? 0u : 1u);
    }
    Repaint();
}

// Repairs a control that was left without width and hidden while a user is on the channel. If it
// has a width, is visible, or the channel has no user (index 0xFFFF), nothing is changed, so
// repeated calls are harmless.
void CRVideoDlg::RefitControl() {
    AddLog(LOG_INFO, L"[CRVideoDlg::RefitControl] channel %u", channel);
    IConfDlg *s = g_pConfDlg;
    if (!m_hWnd || !control.m_hWnd || !s || !s->roomUsers)
        return;
    RECT inner{};
    ::GetClientRect(control.m_hWnd, &inner);
    if (inner.right != 0 || ::IsWindowVisible(control.m_hWnd) ||
        s->roomUsers->GetUserIndex(channel) == 0xFFFF)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    PlaceControl(client.right, client.bottom);
    ::ShowWindow(control.m_hWnd, SW_SHOW);
}

void CRVideoDlg::OnEraseBkgnd(HDC dc) {
    ::SetStretchBltMode(dc, HALFTONE);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (kind == kMediaShare)
        DrawMediaShareBackground(dc, client);
    const IConfDlg *s = g_pConfDlg;
    const CRoomVideoViewDlg *grid = s ? s->videoView : nullptr;
    if (!grid || kind == kSecondVideo)
        return;
    // The frame turns black when the full-screen grid is in view mode 0 or floating, so that panes
    // merge with a black surround; otherwise it is a light blue-grey.
    const bool black = grid->fullScreen && (s->viewMode == 0 || grid->floating);
    HBRUSH frame = ::CreateSolidBrush(black ? RGB(0, 0, 0) : RGB(164, 185, 214));
    if (frame) {
        ::FrameRect(dc, &client, frame);
        ::DeleteObject(frame);
    }
}

// Collects the menu's inputs in one place so that UserMenuState can stay a pure function of them.
// Without a session or user table the defaults come back, with rights and flags false. The index
// 0xFFFF asks for the local user's own control right.
UserMenuFacts CRVideoDlg::MenuFactsFor(WORD ch) const {
    UserMenuFacts f;
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->roomUsers)
        return f;
    CRoomUserInfo &users = *s->roomUsers;
    f.terminal = users.GetTerminalType(ch);
    f.localRight = s->HasControlRight(0xFFFF) != FALSE;
    f.remoteRight = s->HasControlRight(ch) != FALSE;
    f.localRole3 = RoleOf(s->localUser.userLevel) == 3;
    const uint16_t remoteClass = users.GetUserClass(ch);
    f.remoteRole3 = remoteClass != 0xFFFF && RoleOf(remoteClass) == 3;
    // Takes bits 2 and 3 of the option word at 20, giving 0 to 3: a word of 0x0C yields policy 3.
    f.messagePolicy = (s->confOption.U32(20) >> 2) & 3u;
    f.cameraCode = ch < kSessionChannels ? s->camState.channelType[ch] : 0;
    f.localMayShareDesktop = (s->localUser.userLevel >> 8) & 1u;
    f.shareRunning = s->desktopSharer != 0xFFFF;
    f.localIsSharer = s->desktopSharer == s->localUser.userIndex;
    const uint16_t userIndex = users.GetUserIndex(ch);
    // The first test keeps a channel without a user, whose index is 0xFFFF, from being taken as
    // presenter when the presenter field holds the same value.
    f.presenter = userIndex != 0xFFFF && s->presenter == userIndex;
    f.talkRight = users.GetTalkRight(ch) != 0;
    f.drawRight = users.GetDrawRight(ch) != 0;
    f.desktopRight = users.GetDesktopShareRight(ch) != 0;
    f.shareRight = users.GetShareRight(ch) != 0;
    f.mediaRight = s->HasMediaShareRight(ch) != FALSE;
    return f;
}

// Works out the check mark and enabled state per item, in the same order as kMenuItems. An item
// added here must be added there as well, or OnMessage will not pass its command on.
std::array<UserMenuItem, 12> CRVideoDlg::UserMenuState(const UserMenuFacts &f) {
    const bool pc = f.terminal == 0, pc7 = f.terminal == 0 || f.terminal == 7;
    const bool r = f.localRight, rt = f.remoteRight;
    const uint32_t m = f.messagePolicy;
    // Example without the control right: under policy 3 a role 3 user may not message another role
    // 3 user but may message a PC user of role 5, while under policy 2 role 3 users may message
    // nobody.
    const bool message =
        r ? pc && m != 0 : pc && !(m == 2 && f.localRole3) && !(m == 3 && f.localRole3 && f.remoteRole3);
    return {{
        {32789, false, message},
        {32907, false, r && pc},
        {32915, false, f.cameraCode == 3},
        {32902, false, f.localMayShareDesktop && pc && !f.shareRunning},
        {32772, false, r && pc && !rt && !f.remoteRole3},
        {33002, f.presenter, r && pc && !rt},
        {32773, false, r},
        {32774, f.talkRight && pc7, r && pc7 && !rt},
        {32775, f.drawRight && pc7, r && pc7 && !rt},
        {32903, r && f.desktopRight && pc, r && pc && f.localIsSharer},
        {32912, f.shareRight && pc, r && pc && !rt},
        {32988, f.mediaRight && pc, r && pc && !rt},
    }};
}

void CRVideoDlg::ShowUserMenu(POINT screen) {
    IConfDlg *s = g_pConfDlg;
    if (channel == 0xFFFF || !active || !s)
        return;
    const HMENU menu = s->roomMenus[0];
    if (!menu) {
        AddLog(LOG_ERROR, L"[CRVideoDlg] channel %u: no participant menu to show", channel);
        return;
    }
    // The menu belongs to the session and is shared by the panes, so its marks may stem from
    // another participant and are set again before it is shown.
    for (const UserMenuItem &item : UserMenuState(MenuFactsFor(channel))) {
        if (::GetMenuState(menu, item.id, MF_BYCOMMAND) == static_cast<UINT>(-1))
            continue; // items the menu does not hold are passed over
        ::CheckMenuItem(menu, item.id, MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED));
        ::EnableMenuItem(menu, item.id, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
    }
    const POINT at{screen.x, screen.y + 2};
    const UINT command =
        popupRunner
            ? popupRunner(menu, m_hWnd, at)
            : static_cast<UINT>(::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x,
                                                 at.y, 0, m_hWnd, nullptr));
    // The menu returns the chosen item instead of sending it, so the command is sent here and
    // comes back through OnMessage. The window is tested again because it may have been destroyed
    // while the menu was open.
    if (command && m_hWnd)
        ::SendMessageW(m_hWnd, WM_COMMAND, command, 0);
}

void CRVideoDlg::OnUserMenuCommand(UINT item) {
    IConfDlg *s = g_pConfDlg;
    if (!s || channel == 0xFFFF)
        return;
    // The camera pad aims at this pane's participant.
    if (item == 32915) {
        s->ShowCamControl();
        s->SetCamControlTarget(channel, 0);
        if (s->camControlPad)
            s->camControlPad->ShowPad(SW_SHOW);
        return;
    }
    // The other items are the participant list's operations, aimed at this pane's participant.
    CRoomUserListDlg *list = s->userList;
    const S_ROOMUSERINFO *found = s->roomUsers ? s->roomUsers->FindByChannel(channel) : nullptr;
    if (!list || !found) {
        AddLog(LOG_ERROR, L"[CRVideoDlg] item %u: no participant list or no participant on channel %u", item,
               channel);
        return;
    }
    // Works on a copy, because the pointer leads into the user table and the operations below may
    // change that table while they still need the index or the name.
    const S_ROOMUSERINFO user = *found;
    switch (item) {
    case 32789:
        list->OpenMessageTo(user.userIndex);
        break;
    case 32907:
        list->OpenRemoteAudioControl(channel);
        break;
    case 32902:
        s->RequestRemoteControl(user.userIndex);
        break;
    case 32772:
        list->GiveChief(channel, user.userIndex);
        break;
    case 33002:
        list->TogglePresenter(channel, user.userIndex);
        break;
    case 32773:
        list->ConfirmBanish(channel, user.userIndex, user.name);
        break;
    case 32774:
        list->ToggleTalkRight(channel);
        break;
    case 32775:
        list->ToggleDrawRight(channel);
        break;
    case 32903:
        list->ToggleDesktopShareRight(channel);
        break;
    case 32912:
        list->ToggleShareRight(channel);
        break;
    case 32988:
        list->ToggleMediaShareRight(channel);
        break;
    default:
        break; // not an item of the participant menu
    }
}

// Gives mouse messages to the camera steering when the local user has the control right and the
// camera code is 2, 3 or 4 with running video. Otherwise it just sets a cursor. A nonzero result
// makes PreTranslateMessage swallow the message.
int CRVideoDlg::OnVideoMouse(const MSG &message) {
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->HasControlRight(0xFFFF))
        return 0;
    const uint16_t code = ChannelCameraCode();
    if ((code == 2 || code == 3 || code == 4) && !ChannelVideoStopped() && control.m_hWnd) {
        RECT picture{};
        ::GetWindowRect(control.m_hWnd, &picture);
        // The message carries screen coordinates; steering gets the picture's screen rectangle and
        // the point relative to the control.
        POINT point = message.pt;
        ::ScreenToClient(control.m_hWnd, &point);
        return OnCameraMouse(message, channel, picture, point, TRUE);
    }
    if (s->IsPipRoom(0) && s->roomUserCount < 3)
        return 0;
    if (!m_hWnd || !::IsWindowEnabled(m_hWnd))
        return 0;
    if (s->IsChannelDragging())
        SetResourceCursor(kCursorDragging);
    else if (active)
        SetResourceCursor(kCursorControl);
    return 0;
}

BOOL CRVideoDlg::PreTranslateMessage(MSG *msg) {
    IConfDlg *s = g_pConfDlg;
    if (kind == kMediaShare) {
        if (msg->message == WM_KEYDOWN || msg->message == WM_MOUSEMOVE)
            return CVideoClass::PreTranslateMessage(msg);
        return CDialog::PreTranslateMessage(msg);
    }
    CRoomVideoViewDlg *grid = s ? s->videoView : nullptr;
    if (msg->message == WM_LBUTTONDOWN && m_hWnd && grid && grid->m_hWnd) {
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        // The resize codes from HTLEFT to HTBOTTOMRIGHT are consecutive, so one range test covers
        // the four sides and four corners.
        const LRESULT edge = HitTestResizeBorderAt(window, msg->pt);
        if (edge >= HTLEFT && edge <= HTBOTTOMRIGHT) {
            // The edges belong to the grid, which resizes itself from them.
            ::SendMessageW(grid->m_hWnd, WM_LBUTTONDOWN, msg->wParam, MAKELPARAM(msg->pt.x, msg->pt.y));
            return TRUE;
        }
    }
    // The click is not swallowed: after the menu closes, the message goes on through the tests
    // below.
    if (msg->message == WM_RBUTTONDOWN && active)
        ShowUserMenu(msg->pt);
    if (msg->message == WM_KEYDOWN && grid && grid->floating && grid->topBar && grid->topBar->m_hWnd &&
        (msg->wParam == VK_F5 || (msg->wParam == VK_ESCAPE && grid->fullScreen))) {
        ::SendMessageW(grid->topBar->m_hWnd, WM_COMMAND, CRoomVideoViewTopDlg::kPresentation, 0);
        return TRUE;
    }
    if (kind == kSecondVideo && s && s->IsChannelDragging() && msg->message == WM_MOUSEMOVE) {
        SetResourceCursor(kCursorDrag);
        return TRUE;
    }
    if (kind == kRoomPane && s && !s->playerMode && RoleOf(s->localUser.userLevel) != 4) {
        const bool smallPip = s->IsPipRoom(0) && s->roomUserCount <= 2;
        // A press on an active pane makes it the source of a swap. It needs the control right and,
        // in a picture-in-picture room, at least three users. A press on the control itself ends
        // here, so it reaches neither the camera steering nor the control.
        if (msg->message == WM_LBUTTONDOWN && active && s->HasControlRight(0xFFFF) && !smallPip) {
            s->SetChannelDragging(TRUE);
            s->SetSwapChannelFrom(channel);
            if (msg->hwnd == control.m_hWnd)
                return TRUE;
        } else if (msg->message == WM_LBUTTONUP && s->IsChannelDragging()) {
            // The drag flag is cleared before the swap runs, so code called from the swap no
            // longer sees a drag in progress.
            s->SetChannelDragging(FALSE);
            // A drag with no source began on the participant list: its selected row is the source.
            if (s->swapFrom < 0 && s->userList)
                s->userList->StoreSelectedChannel();
            if (!smallPip)
                s->SetSwapChannelTo(channel);
            s->SwapSelectedChannels();
        }
        if (IsMouseMessage(msg->message) && OnVideoMouse(*msg))
            return TRUE;
    }
    return CVideoClass::PreTranslateMessage(msg);
}

bool CRVideoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_DESTROY:
        // The control goes while the window and its children still exist.
        control.DestroyControl();
        break;
    case WM_SIZE:
        OnSize(LOWORD(lParam), HIWORD(lParam));
        // The base class sees the size message too; the refit and erase messages above and below
        // end here instead.
        break;
    case WM_VIDEO_REFIT:
        OnRefit(wParam);
        result = 1;
        return true;
    case WM_ERASEBKGND:
        OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
        result = TRUE;
        return true;
    case WM_COMMAND:
        // Takes just the twelve menu items; other commands go on to the base class.
        for (const UINT item : kMenuItems)
            if (LOWORD(wParam) == item) {
                OnUserMenuCommand(item);
                result = 0;
                return true;
            }
        break;
    default:
        break;
    }
    return CVideoClass::OnMessage(message, wParam, lParam, result);
}
