/*
 * Manages the grid of remote video panes and carries received packets to them. Packets arrive in
 * OnMediaFrame, are checked against a locked table of routes and queued in handOver, and are later
 * drained on the window's thread by DrainPackets, which gives them to the panes. The table is a
 * snapshot of pane and session state, so code that activates, resets or rearranges panes has to
 * call RefreshRoutes afterwards. The local user's own video is a separate window that is placed
 * over a pane and must be moved out before the grid is destroyed. StopReceiving has to come before
 * the panes are freed.
 */
#include "RoomVideoViewDlg.h"

#include "SVideoDlg.h"
#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "session/RoomInfo.h"
#include "session/wire/ConfRecords.h"
#include "shell/ClientLog.h"
#include "room/RoomControls.h"
#include "shell/StartupHelpers.h"

#include <commctrl.h>

#include <algorithm>

namespace {

constexpr uint16_t kDocumentRoom = 8;

// Blocks until the menu closes and returns the chosen command, or 0 if the user dismissed it; no
// WM_COMMAND is sent to the owner.
UINT TrackUnder(HMENU menu, HWND owner, POINT at) {
    return static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x, at.y, 0, owner, nullptr));
}

} // namespace

CRoomVideoViewDlg::CRoomVideoViewDlg(classlib::CWnd *frame)
    : CVLConfDialog(kTemplate, nullptr), roomFrame(frame) {
    // The room windows' control classes must exist before the template loads.
    EnsureRoomControlClasses();
}

// StopReceiving runs again here for the case that the window had already gone; it can be repeated.
// The count menu is attached to no window, so Windows does not free it and it has to be destroyed
// by hand.
CRoomVideoViewDlg::~CRoomVideoViewDlg() {
    if (m_hWnd)
        DestroyWindow();
    StopReceiving();
    if (countMenu)
        ::DestroyMenu(countMenu);
}

BOOL CRoomVideoViewDlg::OnInitDialog() {
    CVLConfDialog::OnInitDialog();
    // The docked strip's header: skin pictures first, else the language library's.
    static constexpr struct {
        const wchar_t *file;
        UINT resource;
    } kHeader[] = {{L"back_header_left.gif", 11030},
                   {L"back_header_middle.gif", 11031},
                   {L"back_header_right.gif", 11032}};
    // The loop runs over the header member and indexes kHeader with the same number, so both need
    // the same length and order: left, middle, right.
    for (size_t n = 0; n < header.size(); ++n) {
        IConfDlg *s = g_pConfDlg;
        if (!(s && s->LoadSkinImage(kHeader[n].file, &header[n])) &&
            !header[n].LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE",
                                        kHeader[n].resource)) {
            AddLog(LOG_ERROR, L"[CRoomVideoViewDlg] neither %s nor BACKIMAGE %u could be loaded",
                   kHeader[n].file, kHeader[n].resource);
            // Leaving here skips the packet queue, the count menu and the registration as
            // receiver, so a grid without its header pictures gets no video.
            return FALSE;
        }
    }
    headerHeight = header[0].height - 1;
    leftHeaderWidth = header[0].width;
    rightHeaderSize = header[2].height;
    LoadControlSkin();
    // Must come before SetMediaReceiver below: packets may be offered from another thread as soon
    // as the grid is registered, and the queue then needs a window to notify.
    handOver.Attach(m_hWnd, kDrainMessage);
    countMenu = ::CreatePopupMenu();
    if (IConfDlg *s = g_pConfDlg) {
        if (countMenu) {
            ::AppendMenuW(countMenu, MF_STRING, kAutomaticCount,
                          s->LoadText(L"IDS_SETTING_AUTOCAPSIZE").c_str());
            const std::wstring format = s->LoadText(L"IDS_BOARDMODE_VIDEOCNT");
            // The command numbers 1 to 10 are the video counts themselves, so OnCountButton can
            // pass the choice on without a table.
            for (UINT n = 1; n <= 10; ++n)
                ::AppendMenuW(countMenu, MF_STRING, n, classlib::Format(format.c_str(), n).c_str());
        }
        ::SetWindowTextW(m_hWnd, s->LoadText(L"IDMS_VIDEOVIEW").c_str());
        if (HWND title = ::GetDlgItem(m_hWnd, kTitle))
            ::SetWindowTextW(title, s->LoadText(L"IDMS_VIDEOVIEW").c_str());
        if (HWND count = ::GetDlgItem(m_hWnd, kCountButton); count && s->IsPresenterOnlyView())
            ::ShowWindow(count, SW_HIDE);
        lastViewMode = s->viewMode;
        fullScreen = s->fullScreen ? TRUE : FALSE;
        // Received video reaches the panes through this window from now on.
        s->SetMediaReceiver(MediaTarget::Video, this);
        // Tells StopReceiving that there is a registration to take back.
        receiving = true;
    }
    UpdateVideoCountButton();
    UpdatePopupButton();
    return TRUE;
}

void CRoomVideoViewDlg::LoadControlSkin() {
    IConfDlg *s = g_pConfDlg;
    const struct {
        CHBitmapButton *button;
        UINT id, normal, pressed, hover, disabled;
    } buttons[] = {{&closeButton, kCloseButton, 369, 368, 10025, 0},
                   {&popOutButton, kPopOutButton, 10312, 10313, 10315, 10314},
                   {&minimizeButton, kMinimizeButton, 370, 371, 10028, 0},
                   {&collapseButton, kCollapseButton, 0, 0, 0, 0},
                   {&countButton, kCountButton, 0, 0, 0, 0}};
    for (const auto &b : buttons) {
        // A control that the template does not hold is skipped, and its button object simply stays
        // without a window.
        if (!b.button->SubclassDlgItem(b.id, m_hWnd))
            continue;
        // The collapse button's pictures follow the expanded flag (UpdatePopupButton), the count
        // button's the visible count (UpdateVideoCountButton).
        if (b.normal && !b.button->SetBitmaps(b.normal, b.pressed, b.hover, b.disabled))
            AddLog(LOG_ERROR, L"[CRoomVideoViewDlg] the pictures of button %u could not be loaded", b.id);
    }
    if (opacitySlider.SubclassDlgItem(kOpacitySlider, m_hWnd)) {
        if (!opacitySlider.SetBitmaps(10873, 367))
            AddLog(LOG_ERROR, L"[CRoomVideoViewDlg] the opacity slider's pictures could not be loaded");
        // The range ends at 255, the full value of a window's alpha byte, and the slider starts
        // there. The lower limit of 70 keeps the user from making the grid invisible.
        opacitySlider.SetRange(70, 255, FALSE);
        opacitySlider.SetPos(255);
        if (!IsVistaOrLater())
            ::ShowWindow(opacitySlider.m_hWnd, SW_HIDE);
    }
    if (s && titleStatic.SubclassDlgItem(kTitle, m_hWnd))
        titleStatic.SetFontWeight(_wtoi(s->LoadText(L"IDS_OBCALL_FONTSIZE").c_str()),
                                  s->LoadText(L"IDS_DEFAULT_FONT").c_str(), 400, 0);
    if (!s || !toolTip.Create(m_hWnd)) {
        AddLog(LOG_ERROR, L"[CRoomVideoViewDlg] the grid's tooltips could not be made");
        // Without tooltips the buttons still work, so this ends the setup without reporting
        // failure to the caller.
        return;
    }
    for (const UINT id : {kCountButton, kPopOutButton, kMinimizeButton})
        if (const HWND tool = ::GetDlgItem(m_hWnd, static_cast<int>(id)))
            toolTip.AddTool(tool, ToolTipText(id).c_str());
    // Added with an empty text because the wording depends on whether the grid is expanded;
    // ToolTipText takes it from popupButtonTip.
    if (const HWND collapse = ::GetDlgItem(m_hWnd, kCollapseButton))
        toolTip.AddTool(collapse, L"");
    toolTip.Activate(TRUE);
}

std::wstring CRoomVideoViewDlg::ToolTipText(UINT id) const {
    const IConfDlg *s = g_pConfDlg;
    if (id == kCollapseButton)
        return popupButtonTip;
    const wchar_t *key = id == kCountButton      ? L"IDMS_BOARDMODE_TOOL_VIDEOCNT"
                         : id == kPopOutButton   ? L"IDMS_BOARDVIDEO_FLOATING"
                         : id == kMinimizeButton ? L"IDCT_BTN_MINIMIZE"
                                                 : nullptr;
    return key && s ? s->LoadText(key) : std::wstring();
}

// Can be called more than once: DestroyWindow, the destructor and WM_DESTROY all do so. The
// registration is removed before the queue is detached, so that the queue loses its window after
// the source has been cut off.
void CRoomVideoViewDlg::StopReceiving() {
    // No forwarder reaches the grid once its window starts going.
    if (receiving && g_pConfDlg) {
        bool mine = false;
        {
            classlib::ScopedLock g(g_pConfDlg->mediaLock);
            // Another receiver may have been registered since. Clearing the entry without this
            // comparison would cut off that one's video.
            mine = g_pConfDlg->mediaReceivers[static_cast<size_t>(MediaTarget::Video)] == this;
        }
        if (mine)
            g_pConfDlg->SetMediaReceiver(MediaTarget::Video, nullptr);
    }
    receiving = false;
    handOver.Detach();
}

// The order matters. Packets stop first, the floating position is read while the window exists,
// and the own video is released while the panes it touches are still there. The panes follow, and
// their windows go before their parent's.
BOOL CRoomVideoViewDlg::DestroyWindow() {
    StopReceiving();
    if (floating && m_hWnd)
        SaveFloatingVideoPos();
    if (IConfDlg *s = g_pConfDlg; s && s->myVideo && ownPane != kNoPane)
        ReleaseOwnVideo(ownPane);
    for (auto &pane : panes)
        pane.reset();
    if (topBar) {
        topBar->DestroyWindow();
        delete topBar;
        topBar = nullptr;
    }
    return CVLConfDialog::DestroyWindow();
}

// Reads the name display settings from the registry at each call, so a changed setting takes
// effect the next time a participant is shown. Missing values mean a visible name in small type at
// position 0. ResetPane hides the caption and overlay, and this brings them back.
void CRoomVideoViewDlg::ApplyDisplayOptions(CRVideoDlg &pane) {
    const IConfDlg *s = g_pConfDlg;
    if (!s || !pane.ready)
        return;
    const std::wstring key = s->AppRegistryKey();
    const BOOL visible =
        ReadRegDword(HKEY_CURRENT_USER, key.c_str(), L"BLRendererNameVisible", 1) ? TRUE : FALSE;
    pane.Control().ShowCaption(visible);
    pane.Control().ShowOverlay(visible);
    pane.Control().SetCaptionLarge(
        ReadRegDword(HKEY_CURRENT_USER, key.c_str(), L"BLRendererNameBigger", 0) ? TRUE : FALSE);
    pane.Control().SetCaptionPosition(
        static_cast<short>(ReadRegDword(HKEY_CURRENT_USER, key.c_str(), L"BLRendererNamePosition", 0)));
}

// Brings the grid to the wanted number of panes, limited to kSlots and, outside document rooms,
// raised to kMinimumPanes. Existing panes are kept with their decoders and participants; just the
// missing ones are made.
void CRoomVideoViewDlg::CreatePanes(uint16_t count) {
    IConfDlg *s = g_pConfDlg;
    const bool documentRoom = s && s->roomType == kDocumentRoom;
    uint16_t wanted = count > kSlots ? kSlots : count;
    if (!documentRoom && wanted < kMinimumPanes)
        wanted = kMinimumPanes;
    paneCount = wanted;
    // Read by the panes' PlaceControl, which makes the control of an active side-cropped pane 120
    // pixels wider and so hides 60 on the left and right.
    sideMargin = s && (s->roomType == 30 || s->roomType == 31) ? 60 : 0;
    for (uint16_t slot = 0; slot < paneCount; ++slot) {
        if (!panes[slot]) {
            auto pane = std::make_unique<CRVideoDlg>(CRVideoDlg::kRoomPane, static_cast<short>(slot), this);
            if (m_hWnd && !pane->CreateInParent()) {
                AddLog(LOG_ERROR, L"[CRoomVideoViewDlg] pane %u could not be made", slot);
                // Leaves the slot empty and also skips the placeholder call below, which would use
                // the missing pane. Other methods therefore test a slot before using it.
                continue;
            }
            pane->InitControl();
            ApplyDisplayOptions(*pane);
            panes[slot] = std::move(pane);
        }
        panes[slot]->SetBlankPicture();
    }
    // Surplus panes are hidden and emptied but not deleted, so a larger count can use them again.
    // FALSE leaves the channel's camera state in the session, because the user is still in the
    // room.
    for (uint16_t slot = paneCount; slot < kSlots; ++slot)
        if (panes[slot]) {
            if (panes[slot]->m_hWnd)
                ::ShowWindow(panes[slot]->m_hWnd, SW_HIDE);
            ResetPane(FALSE, slot);
        }
    RefreshRoutes();
    UpdateVideoCountButton();
}

// The limit is the larger of the room type's video count and the visible count: with 5 and 7,
// channels 0 to 6 qualify. The result can be null within the limit too, when the slot holds no
// pane.
CRVideoDlg *CRoomVideoViewDlg::GetVideoWindow(uint16_t channel) const {
    const IConfDlg *s = g_pConfDlg;
    int limit = kSlots;
    if (s) {
        const int types = s->GetVideoCount(0), visible = s->GetVisibleVideoCount();
        limit = types > visible ? types : visible;
    }
    if (channel >= kSlots || channel >= limit)
        return nullptr;
    return panes[channel].get();
}

// Finds the pane that shows a channel, or kNoPane when it is out of the layout, not created or not
// active. Normally pane and channel are equal; in the playback case, recorded own channel 4 goes
// to pane 1, while channel 0 stays in pane 0.
uint16_t CRoomVideoViewDlg::TargetSlot(uint16_t channel) const {
    const IConfDlg *s = g_pConfDlg;
    if (!s || channel >= kSlots)
        return kNoPane;
    uint16_t target = channel;
    // A playback in the presenter-only view shows the recorded own channel in pane 1.
    if (s->playerMode && s->IsPresenterOnlyView() && s->viewMode != 0 && s->myChannel >= 0 &&
        channel == static_cast<uint16_t>(s->myChannel))
        target = channel == 0 ? 0 : 1;
    if (target >= s->GetVideoSlotCount(0) || !panes[target] || !panes[target]->active)
        return kNoPane;
    return target;
}

// Builds the table without the lock and holds it just for the final copy, so the thread that
// delivers packets is hardly held up. Call it after anything TargetSlot depends on has changed;
// until then packets follow the old routes.
void CRoomVideoViewDlg::RefreshRoutes() {
    std::array<Route, kSlots> fresh{};
    IConfDlg *s = g_pConfDlg;
    for (uint16_t channel = 0; channel < kSlots; ++channel) {
        fresh[channel].slot = TargetSlot(channel);
        if (fresh[channel].slot == kNoPane || !s || !s->roomUsers)
            continue;
        // Asks for the terminal type of the pane's number rather than the incoming channel's, as
        // the pane itself does when it picks its decoder and filters H.263.
        const uint16_t terminal = s->roomUsers->GetTerminalType(fresh[channel].slot);
        fresh[channel].h263 = terminal == 1 || terminal == 2;
    }
    classlib::ScopedLock g(routeLock);
    routes = fresh;
}

int CRoomVideoViewDlg::OnVideoData(uint16_t channel, UINT length, const BYTE *data) {
    // Looked up afresh instead of using the stored route, because the pane may have been reset
    // between the queueing of the packet and this call.
    const uint16_t target = TargetSlot(channel);
    if (target == kNoPane)
        return 0;
    return panes[target]->OnVideoData(length, data);
}

// May run outside the window's thread, so it reads nothing of the panes or the session and works
// from the locked route table alone. FALSE means that the packet was not queued.
BOOL CRoomVideoViewDlg::OnMediaFrame(WORD code, WORD channel, const BYTE *data, UINT length) {
    if (!data || length < 2) {
        AddLog(LOG_ERROR,
               L"[CRoomVideoViewDlg] a video packet of %u bytes for channel %u is too short: dropped", length,
               channel);
        return FALSE;
    }
    if (channel >= kSlots)
        return FALSE;
    Route route;
    {
        classlib::ScopedLock g(routeLock);
        // Copies the entry so that the lock is free again before the packet is examined and
        // queued.
        route = routes[channel];
    }
    if (route.slot == kNoPane)
        return FALSE;
    // H.263 from a participant who sends none is dropped here already: no key frame.
    if (CRVideoDlg::IsH263RtpPacket(data, length) && !route.h263)
        return FALSE;
    return handOver.Offer(code, channel, data, length) ? TRUE : FALSE;
}

// Runs on the window's thread when the queue posts its message. It takes the waiting packets in
// one go and hands them out in order, then gives the containers back to the queue for reuse.
void CRoomVideoViewDlg::DrainPackets() {
    std::deque<CMediaHandOver::Packet> packets = handOver.TakeAll();
    for (const CMediaHandOver::Packet &p : packets)
        OnVideoData(p.channel, static_cast<UINT>(p.bytes.size()), p.bytes.data());
    handOver.Recycle(std::move(packets));
    // Catches changes that came without a call to RefreshRoutes, such as a terminal type updated
    // in the user table, at the latest after the next drain.
    RefreshRoutes();
}

void CRoomVideoViewDlg::ShowUserVideo(uint16_t channel, const std::wstring &name, uint32_t mode) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    // 0xFFFF stands for the session's current view mode; another value lets the caller lay out for
    // a mode that is not set yet.
    const uint32_t viewMode = mode == 0xFFFF ? s->viewMode : mode;
    // In a live session the local user's channel is shown by the own video window and not by a
    // receiving pane. In playback there is no such window, so the recorded channel goes on to the
    // code below.
    if (!s->playerMode && s->myChannel >= 0 && channel == static_cast<uint16_t>(s->myChannel)) {
        AttachOwnVideo(channel);
        return;
    }
    uint16_t slot = channel;
    std::wstring caption = name;
    if (s->playerMode && s->IsPresenterOnlyView() && viewMode != 0 && s->myChannel > 0 &&
        channel == static_cast<uint16_t>(s->myChannel)) {
        // The recorded own channel is shown in pane 1 under the local user's name.
        caption = s->localUser.name;
        slot = 1;
    }
    if (slot >= kSlots || !panes[slot])
        return;
    CRVideoDlg &pane = *panes[slot];
    // Comes before SetNoVideo, which looks at the active flag set here to decide whether the
    // picture must be fitted again.
    pane.SetParticipant(TRUE, caption);
    ApplyDisplayOptions(pane);
    // Indexed by the channel and not by the slot, since in playback the two can differ: the camera
    // state belongs to the sender.
    const bool stopped = channel < 500 && (s->camState.channelType[channel] == 0 ||
                                           s->camState.channelVideoStop[channel] != 0);
    pane.SetNoVideo(stopped ? TRUE : FALSE);
    // Routed before it shows: a pane that can be seen takes its participant's packets.
    RefreshRoutes();
    if (pane.m_hWnd && slot < s->GetVideoSlotCount(0))
        ::ShowWindow(pane.m_hWnd, SW_SHOWNA);
    // In room type 50 with view mode 0 and three or more users, pane 1 overlaps other panes and is
    // raised so that it is not covered. Neither place nor focus changes.
    if (pane.m_hWnd && slot == 1 && s->roomType == 50 && viewMode == 0 && s->roomUserCount > 2)
        ::SetWindowPos(pane.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CRoomVideoViewDlg::ResetPane(BOOL clearUser, uint16_t channel) {
    IConfDlg *s = g_pConfDlg;
    // Done before the pane test, so the camera state is also cleared for channels from the grid's
    // limit up to 499, which have no pane.
    if (clearUser && s && channel < 500) {
        s->camState.channelType[channel] = 0xFFFF;
        s->camState.channelVideoStop[channel] = 0;
    }
    if (channel >= kSlots || !panes[channel])
        return;
    CRVideoDlg &pane = *panes[channel];
    if (pane.active && pane.ready) {
        pane.Control().Reset();
        pane.Control().SetVoiceLevel(0);
        pane.Control().ShowCaption(FALSE);
        pane.Control().ShowOverlay(FALSE);
    }
    // Makes the pane inactive, with the seat's name if the positions are known. This has to come
    // before the routes are refreshed, since TargetSlot looks at the active flag.
    pane.SetParticipant(FALSE, std::wstring());
    pane.SetNoVideo(FALSE);
    pane.noVideo = FALSE;
    // Needed on its own: if video had been stopped, SetNoVideo(FALSE) on an inactive pane clears
    // the flag without choosing a picture, and the old one would stay.
    pane.SetBlankPicture();
    if (pane.m_hWnd)
        ::RedrawWindow(pane.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    voiceLevels.erase(channel);
    RefreshRoutes();
}

void CRoomVideoViewDlg::SetPaneNoVideo(uint16_t channel, BOOL noVideo) {
    if (channel < kSlots && panes[channel])
        panes[channel]->SetNoVideo(noVideo);
}

void CRoomVideoViewDlg::SetPaneLabel(const S_USERPOSITION *position) {
    // Labels name a seat of the grid: only panes 0 to 48 exist.
    if (!position || position->pane >= kSlots || !panes[position->pane])
        return;
    // Without force, so a label fills a pane that keeps no caption but does not replace a
    // participant's name.
    panes[position->pane]->SetCaption(position->name, FALSE);
}

void CRoomVideoViewDlg::SetVoiceLevel(uint16_t channel, short level) {
    IConfDlg *s = g_pConfDlg;
    if (!s || s->roomType == kDocumentRoom)
        return;
    // Stored before it is known whether a window can show it, so VoiceLevel also answers for
    // channels outside the present layout.
    voiceLevels[channel] = level;
    if (!s->playerMode && s->myChannel >= 0 && channel == static_cast<uint16_t>(s->myChannel)) {
        if (s->myVideo && ownPane != kNoPane && !s->myVideo->SendControl().SetVoiceLevel(level))
            AddLog(LOG_DEBUG, L"[CRoomVideoViewDlg] the own video did not take voice level %d", level);
        return;
    }
    if (channel < kSlots && channel < s->GetVideoSlotCount(0) && panes[channel] && panes[channel]->active &&
        panes[channel]->ready && !panes[channel]->Control().SetVoiceLevel(level))
        AddLog(LOG_DEBUG, L"[CRoomVideoViewDlg] pane %u did not take voice level %d", channel, level);
}

// Sets the stored levels to 0 but keeps the entries. A floating grid clears as many panes as the
// room type has videos, a docked one as many as it has slots.
void CRoomVideoViewDlg::ClearVoiceLevels() {
    for (auto &entry : voiceLevels)
        entry.second = 0;
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    const int n = floating ? s->GetVideoCount(0) : s->GetVideoSlotCount(0);
    for (int slot = 0; slot < n && slot < kSlots; ++slot)
        if (panes[slot] && panes[slot]->ready)
            panes[slot]->Control().SetVoiceLevel(0);
}

// A channel without an entry, such as one that ResetPane has erased, counts as silent.
short CRoomVideoViewDlg::VoiceLevel(uint16_t channel) const {
    const auto found = voiceLevels.find(channel);
    return found == voiceLevels.end() ? 0 : found->second;
}

// Goes through GetVideoWindow, so panes outside the present limit are left as they are and get
// their caption setting when a participant is shown in them.
void CRoomVideoViewDlg::ShowPaneCaptions(BOOL show) {
    for (uint16_t slot = 0; slot < kSlots; ++slot)
        if (CRVideoDlg *pane = GetVideoWindow(slot); pane && pane->ready)
            pane->Control().ShowCaption(show);
}

void CRoomVideoViewDlg::ShowPaneOverlays(BOOL show) {
    for (uint16_t slot = 0; slot < kSlots; ++slot)
        if (CRVideoDlg *pane = GetVideoWindow(slot); pane && pane->ready)
            pane->Control().ShowOverlay(show);
}

// Puts the own video window exactly over the pane it stands for and hides that pane. ownPane keeps
// the channel even when the window is shown over pane 1, because ReleaseOwnVideo and SetVoiceLevel
// go by the channel.
void CRoomVideoViewDlg::AttachOwnVideo(uint16_t channel) {
    IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode)
        return;
    ownPane = channel;
    CSVideoDlg *own = s->myVideo;
    if (own && own->m_hWnd && m_hWnd) {
        if (::GetParent(own->m_hWnd) != m_hWnd)
            ::SetParent(own->m_hWnd, m_hWnd);
        own->SetCaption(s->localUser.name);
    }
    uint16_t target = channel;
    // In the presenter-only view an own channel of 2 or more is shown at pane 1: channel 4 goes
    // there, while channels 0 and 1 keep their own panes.
    const bool presenterOnly = s->IsPresenterOnlyView() && s->viewMode != 0 && channel >= 2;
    if (presenterOnly)
        target = 1;
    CRVideoDlg *receiver = target < kSlots ? panes[target].get() : nullptr;
    if (own && own->m_hWnd && (target < s->GetVideoSlotCount(0) || floating)) {
        RECT rect{};
        if (receiver && receiver->m_hWnd) {
            ::GetWindowRect(receiver->m_hWnd, &rect);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&rect), 2);
            ::SetWindowPos(own->m_hWnd, HWND_TOP, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        } else {
            ::ShowWindow(own->m_hWnd, SW_SHOWNA);
        }
    }
    // The receiving pane has nothing to show while the own video covers it. In the presenter-only
    // case it stays visible, because pane 1 belongs to another channel and was merely borrowed.
    if (receiver && receiver->m_hWnd && target < s->GetVideoCount(0) && !presenterOnly)
        ::ShowWindow(receiver->m_hWnd, SW_HIDE);
}

// Hides the window before taking it out of the grid, since without a parent it would otherwise
// appear on the desktop. It has to leave before the grid is destroyed, because Windows destroys
// child windows together with their parent.
void CRoomVideoViewDlg::DetachOwnVideo() {
    ownPane = kNoPane;
    IConfDlg *s = g_pConfDlg;
    CSVideoDlg *own = s ? s->myVideo : nullptr;
    if (own && own->m_hWnd) {
        ::ShowWindow(own->m_hWnd, SW_HIDE);
        if (m_hWnd && ::GetParent(own->m_hWnd) == m_hWnd)
            ::SetParent(own->m_hWnd, nullptr);
    }
}

// Shows the pane that AttachOwnVideo had hidden and restores the raised position of pane 1 in room
// type 50, then detaches the own video. The own window is still in place while the pane appears
// beneath it.
void CRoomVideoViewDlg::ReleaseOwnVideo(uint16_t channel) {
    IConfDlg *s = g_pConfDlg;
    if (s && channel < kSlots && channel <= paneCount && panes[channel] && panes[channel]->m_hWnd &&
        (channel < s->GetVideoSlotCount(0) || floating))
        ::ShowWindow(panes[channel]->m_hWnd, SW_SHOWNA);
    if (s && channel == 1 && s->roomType == 50 && s->viewMode == 0 && s->roomUserCount >= 3 && panes[1] &&
        panes[1]->m_hWnd)
        ::SetWindowPos(panes[1]->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DetachOwnVideo();
}

void CRoomVideoViewDlg::ResetVideoStats() {
    IConfDlg *s = g_pConfDlg;
    for (uint16_t slot = 0; slot < paneCount; ++slot) {
        // The own channel's figures are kept by the sending window and not by the pane of the same
        // number.
        if (s && s->myChannel >= 0 && slot == static_cast<uint16_t>(s->myChannel)) {
            if (s->myVideo)
                s->myVideo->ResetStats();
        } else if (panes[slot] && panes[slot]->active) {
            panes[slot]->ResetStats();
        }
    }
}

// Writes one chat line per visible video, with the own one marked as local. Hidden windows and
// inactive panes are left out.
void CRoomVideoViewDlg::FormatVideoStats() {
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->txtChat)
        return;
    for (uint16_t slot = 0; slot < paneCount; ++slot) {
        if (s->myChannel >= 0 && slot == static_cast<uint16_t>(s->myChannel)) {
            CSVideoDlg *own = s->myVideo;
            if (own && own->m_hWnd && ::IsWindowVisible(own->m_hWnd))
                s->txtChat->AppendChatMessage(
                    5,
                    classlib::Format(L"\nch: %d, %d fps, %d kbps (local)", static_cast<int>(slot),
                                     static_cast<int>(own->GetFps()), static_cast<int>(own->GetKbps())),
                    std::wstring(), 0);
            // The pane of the own channel is skipped even if the own window is hidden, so the
            // channel is not listed a second time.
            continue;
        }
        CRVideoDlg *pane = panes[slot].get();
        if (pane && pane->active && pane->m_hWnd && ::IsWindowVisible(pane->m_hWnd))
            s->txtChat->AppendChatMessage(5,
                                          classlib::Format(L"ch: %d, %d fps, %d kbps", static_cast<int>(slot),
                                                           static_cast<int>(pane->GetFps()),
                                                           static_cast<int>(pane->GetKbps())),
                                          std::wstring(), 0);
    }
}

void CRoomVideoViewDlg::OnCountButton() {
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->HasControlRight(0xFFFF) || !countMenu || !m_hWnd)
        return;
    // The chosen count sits in bits 3 to 6 of option word 0, and 0 there means automatic: a word
    // of 0x28 gives 5. In automatic mode no number is checked, although a visible count exists.
    const uint32_t field = (s->confOption.U32(0) >> 3) & 0xFu;
    ::CheckMenuItem(countMenu, kAutomaticCount, MF_BYCOMMAND | (field == 0 ? MF_CHECKED : MF_UNCHECKED));
    const int visible = s->GetVisibleVideoCount();
    for (UINT n = 1; n <= 10; ++n)
        ::CheckMenuItem(countMenu, n,
                        MF_BYCOMMAND |
                            (field != 0 && static_cast<int>(n) == visible ? MF_CHECKED : MF_UNCHECKED));
    RECT button{};
    const HWND control = ::GetDlgItem(m_hWnd, kCountButton);
    if (control)
        ::GetWindowRect(control, &button);
    const POINT at{button.left, button.bottom};
    const UINT chosen = popupRunner ? popupRunner(countMenu, m_hWnd, at) : TrackUnder(countMenu, m_hWnd, at);
    // The button stays pressed while the menu is open and is released here, whatever was chosen.
    if (control)
        ::SendMessageW(control, BM_SETCHECK, BST_UNCHECKED, 0);
    if (chosen == kAutomaticCount) {
        // Choosing what is already set does nothing, which saves a new layout and a message to the
        // server.
        if (field != 0)
            SetVisibleVideoCount(0);
    } else if (chosen >= 1 && chosen <= 10 && chosen != field) {
        SetVisibleVideoCount(static_cast<uint16_t>(chosen));
    }
}

void CRoomVideoViewDlg::UpdateVideoCountButton() {
    videoCountButtonShown = titleControlsShown;
    const IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    if (((s->confOption.U32(0) >> 3) & 0xFu) == 0) {
        countButtonBitmaps = {11488, 11489, 11490};
    } else {
        const UINT n = static_cast<UINT>(s->GetVisibleVideoCount());
        // The three picture sets lie ten apart, so a count of 4 uses 11436, 11446 and 11456.
        // Counts from 1 to 10 keep the sets from overlapping.
        countButtonBitmaps = {11432 + n, 11442 + n, 11452 + n};
    }
    if (countButton.m_hWnd &&
        !countButton.SetBitmaps(countButtonBitmaps[0], countButtonBitmaps[1], countButtonBitmaps[2], 0))
        AddLog(LOG_ERROR, L"[CRoomVideoViewDlg] the count button's pictures %u-%u-%u could not be loaded",
               countButtonBitmaps[0], countButtonBitmaps[1], countButtonBitmaps[2]);
}

// Sets the number of visible videos, with 0 for automatic, and carries the change through the
// button, the lobby record, the server, the own video and the layout. The old count is worked out
// first, because the option word is overwritten soon after.
void CRoomVideoViewDlg::SetVisibleVideoCount(uint16_t count) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    const uint32_t option0 = s->confOption.U32(0);
    // (a) The count before the change: the field, else the video count of the type being left
    // (or the current one), at most 10.
    int old = static_cast<int>((option0 >> 3) & 0xFu);
    if (old == 0) {
        const CRoomInfo *info = s->GetRoomInfo(s->previousRoomType != 0 ? s->previousRoomType : 0);
        old = info ? info->videoCount : 0;
        if (old > 10)
            old = 10;
    }
    // (b) to (d): the room's options, the button and the lobby's record of the room.
    s->confOption.SetU32(0, (option0 & ~0x78u) | ((static_cast<uint32_t>(count) & 0xFu) << 3));
    UpdateVideoCountButton();
    if (s->roomIndex >= 0)
        if (S_CONFINFOEX *conf = s->FindConfInfo(static_cast<WORD>(s->roomIndex)))
            conf->SetU32(S_CONFINFOEX::kWord18,
                         (conf->U32(S_CONFINFOEX::kWord18) & ~0xFu) | (static_cast<uint32_t>(count) & 0xFu));
    // (e) A collapsed grid opens to show the new count.
    if (!s->videoViewFullRect)
        OnCollapseButton();
    // (f) The server and the others hear of it.
    s->SendRoomOptions();
    // (g), (h) The own video: its queue and size when it crosses the line, its source.
    const bool floatingSomewhere =
        s->windowStateFlags[static_cast<size_t>(IConfDlg::WindowStateSlot(3))] != 0;
    // True when the own channel is shown under the new count or was shown under the old one. Going
    // from 9 to 4, channel 6 is affected because it drops out; channel 10 lies outside both and is
    // left alone.
    if (s->roomReady && s->myChannel >= 0 && (s->myChannel < count || s->myChannel < old)) {
        if (s->conn)
            s->conn->PurgeVideoQueue();
        if (!floatingSomewhere)
            s->UpdateVideoSendSize(0xFFFF);
    }
    if (s->myVideo)
        s->myVideo->SetVideoSourceMode(s->myChannel >= count && !floatingSomewhere ? 1 : 0);
    // (i) The pop-out place and its opacity are kept, and the room is laid out again.
    if (poppedOut && m_hWnd) {
        ::GetWindowRect(m_hWnd, &floatingRect);
        transparency = static_cast<BYTE>(std::clamp(opacitySlider.GetPos(), 0, 255));
    }
    if (!floating && m_hWnd) {
        RECT now{};
        ::GetWindowRect(m_hWnd, &now);
        // Keeps the size the window has before the new layout runs, since the call to
        // ArrangeRoomWindows below may change it.
        savedFloatingWidth = now.right - now.left;
        savedFloatingHeight = now.bottom - now.top;
    }
    s->ArrangeRoomWindows(TRUE, FALSE, FALSE, FALSE);
    // Comes after the arrangement, because the new number of slots decides which channels have a
    // pane.
    RefreshRoutes();
}

BOOL CRoomVideoViewDlg::PreTranslateMessage(MSG *msg) {
    IConfDlg *s = g_pConfDlg;
    if (toolTip.m_hWnd) {
        MSG copy = *msg; // the relay rewrites the point
        toolTip.RelayEvent(&copy);
    }
    // Lets F5, or Escape in full screen, work the presentation button of the top bar while the
    // grid itself has the focus; the panes contain the same test. A popped-out grid does not take
    // these keys here.
    if (msg->message == WM_KEYDOWN && floating && !poppedOut && topBar && topBar->m_hWnd &&
        (msg->wParam == VK_F5 || (msg->wParam == VK_ESCAPE && fullScreen))) {
        ::SendMessageW(topBar->m_hWnd, WM_COMMAND, CRoomVideoViewTopDlg::kPresentation, 0);
        return TRUE;
    }
    // Swallows presses and movement on the count button for users without the control right and in
    // playback, so it neither reacts to a click nor shows its hover picture.
    if (m_hWnd && (msg->message == WM_LBUTTONDOWN || msg->message == WM_MOUSEMOVE) &&
        msg->hwnd == ::GetDlgItem(m_hWnd, kCountButton) &&
        (!s || !s->HasControlRight(0xFFFF) || s->playerMode))
        return TRUE;
    if (s && s->IsChannelDragging()) {
        if (msg->message == WM_MOUSEMOVE) {
            if (HCURSOR cursor = ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(10353)))
                ::SetCursor(cursor);
        } else if (msg->message == WM_LBUTTONUP) {
            s->SetChannelDragging(FALSE);
            // The button was released outside a pane that would have handled it, so no target is
            // set here. The swap call follows with whatever the session holds, and the drag ends
            // in either case.
            s->SwapSelectedChannels();
        }
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

bool CRoomVideoViewDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // The picture buttons draw themselves.
    if (message == WM_DRAWITEM && classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        // The message is not finished here: OnStateMessage and the base class still get it after
        // the switch, as they do after WM_DESTROY.
        break;
    case WM_ERASEBKGND:
        result = OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
        return true;
    case WM_DESTROY:
        // Also when the window goes with its parent rather than through DestroyWindow.
        StopReceiving();
        break;
    case kDrainMessage:
        DrainPackets();
        result = 0;
        return true;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCountButton) {
            OnCountButton();
            result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    // Comes after the grid's own cases and before the base class, so the state handling can take
    // over a message that the switch did not finish.
    if (OnStateMessage(message, wParam, lParam, result))
        return true;
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}
