// Rights and the room's view: one participant's rights (411), the room-wide rights and options
// (421), the view mode (430/431) whose first arrival applies the newcomer's role and shows the
// room, and the view-mode switch itself. User-interface thread.
#include "IConfDlg.h"

#include "SessionTimers.h"
#include "board/EBookDlg.h"
#include "board/FloatingBoardToolDlg.h"
#include "board/RoomAgendaListDlg.h"
#include "media/PlayerDlg.h"
#include "media/RoomVideoViewDlg.h"
#include "media/RoomVideoViewTopDlg.h"
#include "media/SVideoDlg.h"
#include "media/SettingDlg.h"
#include "net/VLInterface.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/ManageToolDlg.h"
#include "room/MediaShareToolDlg.h"
#include "room/PropertyDlg.h"
#include "room/QuestionDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "session/RoomInfo.h"
#include "shell/ClientLog.h"

#include <cstring>

namespace {
constexpr uint16_t kChannels = 500;
// Byte offsets of three adjacent 32-bit words in the conference head; the last one ends at byte
// 26, which is why shorter messages are dropped before these words are read.
constexpr size_t kW14 = 14, kW18 = 18, kW22 = 22;

// The width must stay below 32, as a shift by the full word size is undefined. Bits(w14, 25, 2)
// takes bits 25 and 26 and so gives 0 to 3.
uint32_t Bits(uint32_t word, unsigned shift, unsigned width = 1) {
    return (word >> shift) & ((1u << width) - 1u);
}

// The room-wide flags the first view-mode message sets from the head: word, bit and width.
struct RoomFlag {
    // A pointer to member, so that one loop in OnJoinRole can fill flags that lie anywhere in the
    // session object.
    uint32_t IConfDlg::*flag;
    size_t word;
    unsigned bit, width;
};
// The bit positions must agree with those OnRoomRight compares later. If they differ, the first
// rights message after joining sees changes that did not happen, or misses real ones.
constexpr RoomFlag kRoomFlags[] = {
    {&IConfDlg::framerateMode, kW14, 25, 2},
    {&IConfDlg::drawForAll, kW14, 21, 1},
    {&IConfDlg::talkForAll, kW14, 20, 1},
    {&IConfDlg::chatForAll, kW14, 27, 1},
    {&IConfDlg::recordAllowed, kW14, 22, 1},
    {&IConfDlg::drawRightGranted, kW14, 24, 1},
    {&IConfDlg::framerateChangeAllowed, kW14, 23, 1},
    {&IConfDlg::callAllowed, kW18, 10, 1},
    {&IConfDlg::desktopShareForAll, kW18, 31, 1},
    {&IConfDlg::shareForAll, kW22, 0, 1},
    {&IConfDlg::mediaShareForAll, kW22, 2, 1},
    {&IConfDlg::pageMoveAllowed, kW22, 9, 1},
    {&IConfDlg::rightFlag14, kW14, 28, 1},
};

// The value is masked after the shift, so one that is too large cannot spill into neighbouring
// fields. WithBits(0, 3, 4, 5) has the mask 0x78 and gives 5 << 3 = 40.
uint32_t WithBits(uint32_t word, unsigned shift, unsigned width, uint32_t value) {
    const uint32_t mask = ((1u << width) - 1u) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

} // namespace

// Sends the window a WM_SIZE with the client size it already has, so that its size handler lays
// out the content again although nothing was resized. A client rectangle starts at 0,0, so right
// and bottom are the width and height.
void IConfDlg::SendOwnSize(classlib::CWnd *window, WPARAM kind) {
    if (!window || !window->m_hWnd)
        return;
    RECT r{};
    ::GetClientRect(window->m_hWnd, &r);
    ::SendMessageW(window->m_hWnd, WM_SIZE, kind, MAKELPARAM(r.right, r.bottom));
}

void IConfDlg::EnableAgendaDocumentControl(BOOL enable) {
    if (agendaList && !playerMode)
        agendaList->documentControlEnabled = enable ? TRUE : FALSE;
}

void IConfDlg::RefreshPaneButtons() {
    if (manageTool)
        manageTool->UpdateShowHideButton();
    if (ebook)
        ebook->UpdatePopupButton();
    if (agendaList)
        agendaList->UpdatePopupButton();
    if (userList) {
        userList->UpdateCountTitle();
        userList->UpdatePopupButtonTip();
    }
    if (txtChat)
        txtChat->UpdatePopupButtonTip();
    if (videoView)
        videoView->UpdateVideoCountButton();
}

void IConfDlg::ResetViewModeMemories(BOOL entering) {
    if (entering)
        videoPoppedOnFullScreen = videoPoppedInVideoMode = pendingSendSize = 0;
    else
        videoPoppedInVideoModeFull = 0;
}

// Applies the rights of one participant. The word holds the channel in its low 16 bits and the
// talk, draw, desktop, share and media rights in bits 16 to 20. The bytes 05 00 03 00 give
// 0x00030005: channel 5 may talk and draw and has lost the other three rights. The user list is
// updated for whichever channel is named, the rest of the room just for the local user.
void IConfDlg::OnUserRight(const BYTE *body, uint32_t length) {
    if (!body || length < 4) {
        AddLog(LOG_ERROR, L"[INFO_CONF_USERRIGHT] %u bytes, below the 4 of a rights word: dropped", length);
        return;
    }
    const uint32_t word = static_cast<uint32_t>(body[0]) | static_cast<uint32_t>(body[1]) << 8 |
                          static_cast<uint32_t>(body[2]) << 16 | static_cast<uint32_t>(body[3]) << 24;
    const uint16_t channel = static_cast<uint16_t>(word & 0xFFFFu);
    if (channel >= kChannels) {
        AddLog(LOG_ERROR, L"[INFO_CONF_USERRIGHT] channel %u is out of range; dropped", channel);
        return;
    }
    // Outside a room the message is ignored without a log entry, since it is well formed and
    // merely comes at the wrong time.
    if (!inRoom)
        return;
    const BOOL talk = Bits(word, 16), draw = Bits(word, 17), desktop = Bits(word, 18), share = Bits(word, 19),
               media = Bits(word, 20);
    const bool own = myChannel >= 0 && channel == static_cast<uint16_t>(myChannel);
    S_ROOMUSERINFO before;
    // The record is looked up for the local user alone. For another channel it stays null, which
    // later ends the method right after the list update.
    const S_ROOMUSERINFO *record = own && roomUsers ? roomUsers->FindByChannel(channel) : nullptr;
    uint32_t notTalking = 0;
    if (record) {
        // A copy, not the pointer, is kept for comparison: SetVoiceState and SetUserRights run
        // before the old rights are compared with the new ones below.
        before = *record;
        notTalking = roomCtrl && !roomCtrl->talking ? 1u : 0u;
        // Voice state word: the channel in the low 16 bits, the voice error in bit 16 and "not
        // talking" in bit 17. Channel 5 without an error and not talking gives 0x20005.
        const uint32_t state = channel | (record->voiceError & 1u) << 16 | notTalking << 17;
        roomUsers->SetVoiceState(&state);
    }
    if (userList)
        userList->SetUserRights(channel, talk, draw, desktop, share, media);
    if (!record)
        return;
    // From here on, most steps compare with the copy and act on a difference, so a repeated
    // message does not restart or stop something that is already in the right state.
    if (before.drawRight != static_cast<uint32_t>(draw) && roomFrame)
        roomFrame->UpdateBoardDrawRight(draw);
    EnableAgendaDocumentControl(draw);
    if (roomCtrl) {
        roomCtrl->UpdateViewModeButtons();
        if (before.talkRight != static_cast<uint32_t>(talk))
            roomCtrl->SetTalkAllowed(talk, 0, 0);
    }
    if (before.micMuted != notTalking) {
        DWORD state = channel | (before.voiceError & 1u) << 16 | notTalking << 17;
        SendMicState(&state, FALSE);
    }
    // The viewer program gets its desktop right as copy-data 5125 with the text 1 or 0;
    // OnRoomRight uses the same message for the room-wide right.
    if (before.desktopShareRight != static_cast<uint32_t>(desktop))
        SendCopyDataToViewer(5125, desktop ? L"1" : L"0");
    if (before.shareRight != static_cast<uint32_t>(share) && roomCtrl) {
        // Taking the share right away also ends a share that is running; disabling the button
        // alone would leave it on.
        roomCtrl->EnableShareButton(share);
        if (!share)
            roomCtrl->StopDesktopShare();
    }
    if (before.mediaShareRight != static_cast<uint32_t>(media))
        RefreshMediaShareRight();
}

// Compares the head with the kept flags and runs the follow-up work of each item that differs. The
// first view-mode message fills most of these flags without comparison in OnJoinRole, so this
// method normally reports changes against that state.
void IConfDlg::OnRoomRight(const BYTE *body, uint32_t length) {
    if (!body || length < S_CONFINFO::kSize) {
        AddLog(LOG_ERROR, L"[INFO_CONF_ROOMRIGHT] %u bytes, below the 26 of a conference head: dropped",
               length);
        return;
    }
    if (!inRoom || !userList || !roomUsers)
        return;
    S_CONFINFO head;
    std::memcpy(head.bytes.data(), body, head.bytes.size());
    const uint32_t w14 = head.U32(kW14), w18 = head.U32(kW18), w22 = head.U32(kW22);
    // A playback has its one conference record, a live room its entry in the lobby list. The entry
    // may be null; the flags are then still kept and the follow-up work still runs.
    S_CONFINFOEX *entry = playerMode ? &currentConf : FindConfInfo(static_cast<WORD>(roomIndex));
    // Each item runs only on a change, into the kept flag and the lobby entry.
    auto changed = [&](uint32_t &kept, size_t word, unsigned bit, uint32_t value) {
        if (kept == value)
            return false;
        kept = value;
        // Writes a single bit, so the lambda suits one-bit flags only. The frame rate (five bits)
        // and its mode (two bits) are compared by hand further down.
        if (entry)
            entry->SetU32(word, WithBits(entry->U32(word), bit, 1, value));
        return true;
    };
    const BOOL control = HasControlRight(0xFFFF);
    // The room-wide draw, talk and share rights reach the local user's own controls just when the
    // user neither has the control right nor is the presenter; those two keep their own rights
    // when the room's change.
    const bool withoutControl = !control && presenter != localUser.userIndex;
    const WORD own = myChannel >= 0 ? static_cast<WORD>(myChannel) : 0xFFFF;

    if (uint32_t v = Bits(w14, 21); changed(drawForAll, kW14, 21, v)) {
        roomUsers->SetRightForAll(1, v);
        if (withoutControl) {
            if (roomFrame)
                roomFrame->UpdateBoardDrawRight(v);
            if (roomCtrl)
                roomCtrl->UpdateControlStates();
            EnableAgendaDocumentControl(v);
        }
        userList->ApplyRightToAll(TRUE, v);
    }
    // The comparison is made here without storing, because the user's old talk right and mute
    // state must be read before the new value goes into the user records. The flag itself is
    // stored by the call to changed() further down.
    if (uint32_t v = Bits(w14, 20); talkForAll != v) {
        uint32_t oldTalk = 0, oldMuted = 0, notTalking = 0;
        if (withoutControl)
            if (const S_ROOMUSERINFO *me = roomUsers->FindByChannel(own)) {
                oldTalk = me->talkRight;
                oldMuted = me->micMuted;
                notTalking = roomCtrl && !roomCtrl->talking ? 1u : 0u;
                const uint32_t state = own | (me->voiceError & 1u) << 16 | notTalking << 17;
                roomUsers->SetVoiceState(&state);
            }
        changed(talkForAll, kW14, 20, v);
        roomUsers->SetRightForAll(0, v);
        if (withoutControl && roomCtrl)
            roomCtrl->SetTalkAllowed(v, 0, 0);
        userList->ApplyRightToAll(FALSE, v);
        if (withoutControl && roomCtrl && oldTalk != v)
            roomCtrl->SetTalkAllowed(v, 0, 0);
        if (withoutControl && oldMuted != notTalking) {
            DWORD state = own | notTalking << 17;
            SendMicState(&state, FALSE);
        }
    }
    // The call to changed() stands first so that the flag is stored even when there is no chat
    // window. Swapping the operands would leave the flag stale until a chat exists.
    if (changed(chatForAll, kW14, 27, Bits(w14, 27)) && txtChat)
        txtChat->RefreshChatPermission();
    // SetDrawRight gets two separate values: the user's own draw right, which goes to the board,
    // and the room-wide flag, which it keeps for the hot keys that print and save the board.
    if (uint32_t v = Bits(w14, 24); changed(drawRightGranted, kW14, 24, v))
        SetDrawRight(roomUsers->GetDrawRight(own), v);
    if (uint32_t v = Bits(w14, 22); changed(recordAllowed, kW14, 22, v) && !control) {
        // Recording taken away ends the own record file.
        if (!v && conn && conn->GetRecordState() != 0)
            NotifyRecordEnd();
        if (roomCtrl)
            roomCtrl->EnableRecordControls(v);
    }
    // Here the room test stands before changed(), so in a document room the flag is neither stored
    // nor written to the entry.
    if (uint32_t v = Bits(w14, 23); !IsDocumentRoom() && changed(framerateChangeAllowed, kW14, 23, v) &&
                                    !control && roomCtrl && roomCtrl->settingDlg)
        roomCtrl->settingDlg->EnableFrameRateControls(v);
    if (uint32_t v = Bits(w18, 10); changed(callAllowed, kW18, 10, v) && !control && roomFrame)
        roomFrame->EnableCallToTerminal(v);
    // The viewer is told just while a remote desktop is being watched; the user records are
    // updated in either case.
    if (uint32_t v = Bits(w18, 31); changed(desktopShareForAll, kW18, 31, v)) {
        if (IsRemoteSharing())
            SendCopyDataToViewer(5125, v ? L"1" : L"0");
        roomUsers->SetRightForAll(2, v);
    }
    if (uint32_t v = Bits(w22, 0); changed(shareForAll, kW22, 0, v)) {
        if (withoutControl && roomCtrl) {
            roomCtrl->EnableShareButton(v);
            if (!v)
                roomCtrl->StopDesktopShare();
        }
        roomUsers->SetRightForAll(3, v);
    }
    if (uint32_t v = Bits(w22, 2); changed(mediaShareForAll, kW22, 2, v)) {
        roomUsers->SetRightForAll(4, v);
        RefreshMediaShareRight();
    }
    // The rate takes bits 15 to 19, so 0 to 31. A rate of 0 is remembered but not applied, leaving
    // the running rate as it is.
    if (uint32_t v = Bits(w14, 15, 5); !IsDocumentRoom() && roomFramerate != v) {
        roomFramerate = v;
        if (v != 0)
            SetFramerate(TRUE, static_cast<WORD>(v), 0);
    }
    if (uint32_t v = Bits(w14, 25, 2); framerateMode != v) {
        framerateMode = v;
        // The rate itself has not changed; it is set once more so that it is applied under the new
        // mode.
        if (myVideo && !IsDocumentRoom())
            SetFramerate(TRUE, framerate, 0);
    }
    changed(rightFlag14, kW14, 28, Bits(w14, 28));
    changed(rightFlag12, kW22, 7, Bits(w22, 7));
    changed(openChat, kW22, 10, Bits(w22, 10));
    if (changed(pageMoveAllowed, kW22, 9, Bits(w22, 9)) && floatingBoardTool)
        floatingBoardTool->UpdatePageButton();

    const uint32_t o0 = confOption.U32(0);
    if (uint32_t v = Bits(w18, 0, 4); v != Bits(o0, 3, 4)) {
        // The four bits move from bit 0 of the head's word to bit 3 of option word 0: a value of 2
        // is stored as 16. The option is written before the calls below, so whatever they read
        // from it is already new.
        confOption.SetU32(0, WithBits(confOption.U32(0), 3, 4, v));
        if (videoView)
            videoView->UpdateVideoCountButton();
        // Source 0 is for a user whose channel lies within the visible count or whose window state
        // flag is set; the others get source 1.
        if (myVideo)
            myVideo->SetVideoSourceMode(myChannel < GetVisibleVideoCount() || windowStateFlags[0] ? 0 : 1);
        // The rectangle is saved before the arrangement, which may move the window, so that the
        // place the user chose is the one kept.
        SaveVideoViewRect();
        ArrangeRoomWindows(TRUE, FALSE, FALSE, FALSE);
    }
    // The value 3 is ignored. 1 shows the side column and 2 hides it; 0 is stored, but leaves the
    // column's state as it was.
    if (uint32_t v = Bits(w18, 4, 2); v != 3 && v != Bits(confOption.U32(0), 7, 2)) {
        confOption.SetU32(0, WithBits(confOption.U32(0), 7, 2, v));
        if (v == 1)
            sidePaneShown = 1;
        else if (v == 2)
            sidePaneShown = 0;
        // Painting of the frame is held back while the panes move, to avoid flicker. Windows locks
        // one window at a time, and the null call afterwards releases it; without that call the
        // frame would stay frozen.
        const HWND frame = roomFrame ? roomFrame->m_hWnd : nullptr;
        if (frame)
            ::LockWindowUpdate(frame);
        ArrangeRoomWindows(FALSE, TRUE, FALSE, TRUE);
        if (frame)
            ::LockWindowUpdate(nullptr);
    }
    if (const uint16_t v = head.U16(6); v != roomMaxUsers) {
        roomMaxUsers = v;
        userList->UpdateCountTitle();
    }
    // Zero means that the message names no capture size. Any other value goes into the entry even
    // while the camera cannot be switched.
    if (uint32_t v = Bits(w18, 7, 3); v != 0) {
        if (entry)
            entry->SetU32(kW18, WithBits(entry->U32(kW18), 7, 3, v));
        // The camera is not reopened while its own settings dialog runs its modal loop.
        const bool videoBusy = roomCtrl && roomCtrl->videoSettingOpen;
        if (v != captureSize && myVideo && !videoBusy)
            SetCaptureSize(static_cast<int>(v), TRUE);
    }
    if (uint32_t v = Bits(w22, 3, 2); v != PresenterMode()) {
        // The old mode is read before the option word is overwritten, as the comparison below
        // needs both.
        const uint32_t old = PresenterMode();
        confOption.SetU32(20, WithBits(confOption.U32(20), 6, 2, v));
        // Just a step from or to mode 0 changes the speaker row and the menus. Going from 1 to 2,
        // for example, only stores the new value.
        if (old == 0 || v == 0) {
            userList->MoveSpeakerRow(0xFFFF);
            RebuildVideoMenu(HasControlRight(0xFFFF));
            userList->BuildUserMenus(0);
            SendOwnSize(roomCtrl, 5);
        }
    }
    if (uint32_t v = Bits(w22, 5, 2); v != Bits(confOption.U32(20), 8, 2))
        confOption.SetU32(20, WithBits(confOption.U32(20), 8, 2, v));
    if (roomCtrl && roomCtrl->propertyDlg)
        roomCtrl->propertyDlg->UpdateConfOptionChecks();
    userList->UpdateRoomRightsMenu();
}

// On first arrival this stores the head's layout settings, runs RefreshRights for the view mode
// and then OnJoinRole, which sets roomReady; the automatic recordings follow. Later arrivals need
// no more than RefreshRights. The roomReady flag is therefore tested both before and after that
// call.
void IConfDlg::OnViewMode(const BYTE *body, uint32_t length, uint32_t extra) {
    if (!body || length < S_CONFINFO::kSize) {
        AddLog(LOG_ERROR, L"[INFO_CONF_VIEWMODE] %u bytes, below the 26 of a conference head: dropped",
               length);
        return;
    }
    if (!inRoom)
        return;
    S_CONFINFO head;
    std::memcpy(head.bytes.data(), body, head.bytes.size());
    const uint32_t w14 = head.U32(kW14), w18 = head.U32(kW18), w22 = head.U32(kW22);
    if (!roomReady) {
        if (S_CONFINFOEX *entry = playerMode ? &currentConf : FindConfInfo(static_cast<WORD>(roomIndex))) {
            // The low six bits are the visible count's four bits and the side column's two, copied
            // in one go; the three bits from 12 in the other word are the view mode.
            entry->SetU32(kW18, WithBits(entry->U32(kW18), 0, 6, Bits(w18, 0, 6)));
            entry->SetU32(kW22, WithBits(entry->U32(kW22), 12, 3, Bits(w22, 12, 3)));
        }
        uint32_t o0 = WithBits(confOption.U32(0), 3, 4, Bits(w18, 0, 4));
        o0 = WithBits(o0, 7, 2, Bits(w18, 4, 2));
        confOption.SetU32(0, o0);
        // On joining, every value but 2 shows the side column, whereas a later change in
        // OnRoomRight leaves it alone for 0 and 3.
        sidePaneShown = Bits(w18, 4, 2) == 2 ? 0 : 1;
        uint32_t o20 = WithBits(confOption.U32(20), 6, 2, Bits(w22, 3, 2));
        confOption.SetU32(20, WithBits(o20, 8, 2, Bits(w22, 5, 2)));
        if (roomCtrl && roomCtrl->m_hWnd) {
            std::wstring name;
            GetRoomTypeName(name, -1);
            if (roomCtrl->roomTypeButton.m_hWnd) {
                ::SetWindowTextW(roomCtrl->roomTypeButton.m_hWnd, name.c_str());
                ::InvalidateRect(roomCtrl->roomTypeButton.m_hWnd, nullptr, TRUE);
            }
        }
    }
    // Three bits can hold 0 to 7; RefreshRights turns the values above 4 into mode 0. The last
    // argument marks the change as the server's, so that the full-screen state is also passed to
    // the frame and the control window.
    RefreshRights(static_cast<int>(Bits(w22, 12, 3)), Bits(w14, 14), FALSE);
    if (roomReady)
        return;
    OnJoinRole(&head, extra);
    if ((localUser.userLevel & 0xFFu) % 10 == 4 && !playerMode && conn)
        conn->SendObserverRecord();
    if (HasControlRight(0xFFFF) && roomUserCount >= 1) {
        AutoStartServerRecord();
        AutoStartMp4Record();
    }
    if (Bits(confOption.U32(24), 12, 2) != 0 && roomCtrl) {
        const uint32_t trigger = autoRecordSettings.startTrigger;
        // Trigger 0 starts the recording at once and 0xFFFE as soon as two users are in the room.
        // With 0xFFFE and one user nothing happens here. 0xFFFF starts nothing, and the remaining
        // values start the timer. autoRecordDone keeps this immediate start from happening twice.
        if (trigger == 0 || (trigger == 0xFFFE && roomUserCount >= 2)) {
            if (!autoRecordDone) {
                autoRecordDone = 1;
                roomCtrl->StartAutoRecord();
            }
        } else if (trigger != 0xFFFE && trigger != 0xFFFF) {
            roomCtrl->StartRecordTimer();
        }
    }
    if (userList)
        userList->SortRows(userList->sortOrder);
}

// Runs once per room, as roomReady blocks a second pass. A playback takes the short way and
// returns early. A live room is shown first, then gets its flags, its type and its video settings,
// in that order, since later steps read what earlier ones set.
void IConfDlg::OnJoinRole(const S_CONFINFO *head, uint32_t extra) {
    if (roomReady || !head)
        return;
    const uint32_t w14 = head->U32(kW14);
    if (roomCtrl)
        roomCtrl->OnConfTime(head->bytes.data());
    if (playerMode) {
        if (roomCtrl)
            roomCtrl->LoadSkinImages();
        if (playerDlg)
            playerDlg->LoadBackground();
        if (roomFrame && roomFrame->m_hWnd)
            ::InvalidateRect(roomFrame->m_hWnd, nullptr, TRUE);
        // A playback keeps the recorded flag but locks the board against drawing, whatever the
        // recorded right was.
        drawRightGranted = Bits(w14, 24);
        if (roomFrame)
            roomFrame->UpdateBoardDrawRight(FALSE);
        roomReady = 1;
        return;
    }
    // 3. The intro picture goes; the room is about to show.
    if (GetVisibleVideoCount() == 0 && videoView)
        videoView->SetVisibleVideoCount(0);
    if (mediaShareView && mediaShareView->toolBar)
        mediaShareView->toolBar->UpdateControls();
    if (introImage && MainWindow())
        CloseSplash();
    const BOOL control = HasControlRight(0xFFFF);
    if (!control)
        RebuildVideoMenu(FALSE);
    // 4. The frame shown and brought forward.
    if (roomFrame && roomFrame->m_hWnd) {
        // Full screen in the head rules out maximising. Without it, either the option value 1 or a
        // room remembered as maximised is enough.
        if (roomCtrl && (!Bits(w14, 14) && (Bits(confOption.U32(0), 9, 2) == 1 || roomMaximized)))
            roomCtrl->MaximizeMainView();
        ::ShowWindow(roomFrame->m_hWnd, SW_SHOW);
        if (roomCtrl && !roomCtrl->talking)
            roomCtrl->ShowTalkBalloon(TRUE);
        if (videoView && videoView->floating && videoView->m_hWnd) {
            ::ShowWindow(videoView->m_hWnd, SW_SHOW);
            if (videoView->topBar && videoView->topBar->m_hWnd) {
                if (videoView->topBar->state == 1)
                    ::SendMessageW(videoView->topBar->m_hWnd, WM_COMMAND,
                                   CRoomVideoViewTopDlg::kRestoreCommand, 0);
                else if (videoView->topBar->state == 2)
                    videoView->topBar->SetOwnerMaximized(TRUE);
            }
        }
        ::UpdateWindow(roomFrame->m_hWnd);
        const HWND foreground = ::GetForegroundWindow();
        const DWORD foreignThread = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
        const DWORD ownThread = ::GetCurrentThreadId();
        // Joining input queues takes two different threads. Without a foreground window the thread
        // id stays 0, and a thread cannot be attached to itself. The detach below runs just after
        // a successful attach, so the two calls stay paired.
        const bool attach = foreignThread != 0 && foreignThread != ownThread &&
                            ::AttachThreadInput(ownThread, foreignThread, TRUE);
        if (attach)
            ::AttachThreadInput(ownThread, foreignThread, FALSE);
        ::SetForegroundWindow(roomFrame->m_hWnd);
        ::BringWindowToTop(roomFrame->m_hWnd);
        ::SetFocus(roomFrame->m_hWnd);
    }
    // 5. The room-wide flags, without comparison.
    for (const RoomFlag &f : kRoomFlags)
        this->*f.flag = Bits(head->U32(f.word), f.bit, f.width);
    // The flags have just been written without any follow-up, so the windows that depend on them
    // are refreshed by hand from here on.
    if (floatingBoardTool)
        floatingBoardTool->UpdatePageButton();
    if (txtChat)
        txtChat->RefreshChatPermission();
    // 6. The own draw right.
    const WORD own = myChannel >= 0 ? static_cast<WORD>(myChannel) : 0xFFFF;
    const int draw = roomUsers ? roomUsers->GetDrawRight(own) : 0;
    if (roomFrame) {
        roomFrame->UpdateBoardDrawRight(draw);
        if (!control && !callAllowed)
            roomFrame->EnableCallToTerminal(FALSE);
    }
    EnableAgendaDocumentControl(draw);
    // Only the restriction is applied: a user with the control right, or a room that allows
    // recording, leaves the controls as they are.
    if (!control && !recordAllowed && roomCtrl)
        roomCtrl->EnableRecordControls(FALSE);
    // 7. The room type the server holds.
    if (const uint16_t type = static_cast<uint16_t>(w14 & 0xFFu); type != roomType && type != 0) {
        // The view mode is reset before the type change below, so that the change already runs in
        // mode 0 for these two room types.
        if (IsDocumentOrSeminarRoom(type))
            viewMode = 0;
        S_CONFINFO fresh;
        fresh.SetU32(kW14, WithBits(fresh.U32(kW14), 0, 8, type));
        fresh.SetU16(6, GetRoomTypeMaxUser(type));
        fresh.SetU16(4, static_cast<uint16_t>(roomIndex));
        OnConfTypeChange(&fresh, TRUE, static_cast<int>(extra));
    }
    // 8. The own video's send profile and source.
    if (!IsDocumentRoom() && myVideo) {
        roomFramerate = Bits(w14, 15, 5);
        // A room rate of 0 means that the room sets none, and the user's own setting applies.
        const WORD fps = static_cast<WORD>(roomFramerate ? roomFramerate : frameRateSetting);
        // The room type's normal send size, unless a size was set for the own video already.
        int width = 0, height = 0;
        // Both sides must be set for the own size to count. If neither it nor a layout record is
        // found, the profile is applied with 0 by 0.
        if (ownSendWidth != 0 && ownSendHeight != 0) {
            width = static_cast<int>(ownSendWidth);
            height = static_cast<int>(ownSendHeight);
        } else if (const CRoomInfo *info = GetRoomInfo(roomType)) {
            width = info->normalSendWidth;
            height = info->normalSendHeight;
        }
        myVideo->ApplySendProfile(0, width, height, fps, 0xFFFF, 0);
        // Must come before the test for a hidden picture below, which reads this flag and keeps
        // the camera on for a user outside the visible count.
        if (roomUsers && roomUsers->OtherHasState3(own))
            windowStateFlags[0] = 1;
        if (myChannel < GetVisibleVideoCount())
            UpdateVideoSendSize(0xFFFF);
        // In view mode 0 the whole slot count of the room type decides, in other modes the visible
        // count. With 4 slots in mode 0, channel 3 is shown and channel 4 is hidden.
        const bool hidden = viewMode == 0 ? myChannel >= GetVideoCount(0)
                                          : (myChannel >= GetVisibleVideoCount() && !windowStateFlags[0]);
        if (hidden)
            myVideo->SetVideoSourceMode(1);
        else
            ApplyOwnCameraSource(IsRecordFileWritten());
    }
    // 9, 10. The second video and the send size.
    if (secondVideo) {
        if (viewMode == 4 && CanSendSecondVideo())
            ApplySecondVideoSource(IsRecordFileWritten() || alwaysSendVideo ? TRUE : FALSE, -1);
        else
            secondVideo->SetSourceMode(1);
    }
    if (viewMode == 0 ? IsBigPane(own) : myChannel < GetVisibleVideoCount())
        UpdateVideoSendSize(0xFFFF);
    // 11, 12. The role notice; the room is ready.
    const uint32_t role = (localUser.userLevel & 0xFFu) % 10;
    const wchar_t *key = role == 0   ? L"IDS_JOIN_ADMIN"
                         : role == 1 ? L"IDS_JOIN_OPERATOR"
                         : role == 4 ? L"IDS_JOIN_OBSERVER"
                                     : nullptr;
    // Other roles have no key and get no notice, and a text that cannot be loaded adds no empty
    // line to the chat.
    if (key)
        if (const std::wstring text = LoadText(key); !text.empty())
            AddChatNotice(1, text);
    FocusChatInput();
    // Set last: until now RefreshRights treats no mode as a change, and this method may still run.
    // From here on both behave as in a running room.
    roomReady = 1;
}

// Moves the room to a view mode and full-screen state. It decides first, in the local variable
// popped, whether the video view ends up docked or popped out, then switches the video sources and
// the mode, and applies popped shortly before the windows are arranged. viewMode and fullScreen
// hold the old state until their own steps, so those steps cannot be moved up.
void IConfDlg::RefreshRights(int mode, BOOL fullScreenOn, BOOL local) {
    if (mode < 0 || mode > 4)
        mode = 0;
    // Before the room is ready nothing counts as a change, even if the mode differs; the steps
    // needed on joining test roomReady themselves.
    const bool changed = static_cast<uint32_t>(mode) != viewMode && roomReady;
    const bool leavesVideo = changed && viewMode == 0;
    const bool returnsToVideo = changed && mode == 0;
    // 1. The question pane reloads on entering question mode.
    if (mode == 3 && !playerMode && changed && questionDlg)
        questionDlg->Navigate();
    // 2. Back in video view mode: whether the view was popped out, for both kinds of docking.
    BOOL popped = videoView ? videoView->poppedOut : FALSE;
    const BOOL poppedBefore = popped;
    if (returnsToVideo)
        videoPoppedInVideoMode = videoPoppedInVideoModeFull = popped ? 1 : 0;
    // 3. A playback's presenter-only view keeps the recorded user's picture in pane 1.
    if (playerMode && IsPresenterOnlyView() && (changed || (!roomReady && mode == 0)) && myChannel >= 0) {
        const WORD own = static_cast<WORD>(myChannel);
        // Back in mode 0, panes 1 and own show their own channels again. In another mode pane 1
        // shows the recorded user, except for channel 0, which is left alone.
        if (mode == 0) {
            ShowChannelInPane(1, 1);
            ShowChannelInPane(own, own);
        } else if (own != 0) {
            ShowChannelInPane(1, own);
        }
    }
    // 4. The docked or popped video view (not a floating one).
    const bool fullScreenChanges = (fullScreen != 0) != (fullScreenOn != 0);
    if (videoView && !videoView->floating) {
        // Full screen toggled outside video mode with option bit 11 set: entering pops the view
        // out and remembers how it was, leaving restores that.
        if (fullScreenChanges && !changed && mode != 0 && (confOption.U32(0) >> 11 & 1u)) {
            if (fullScreenOn) {
                videoPoppedOnFullScreen = popped ? 1 : 0;
                popped = TRUE;
            } else {
                popped = videoPoppedOnFullScreen ? TRUE : FALSE;
                // The rectangle is saved now because SaveVideoViewRect works just for a popped-out
                // view, and SetPopup has not docked it yet.
                if (!popped)
                    SaveVideoViewRect();
            }
        } else if (fullScreen && ((confOption.U32(0) >> 11 & 1u) || videoPoppedInVideoModeFull)) {
            if (leavesVideo)
                popped = TRUE;
            else if (returnsToVideo && popped) {
                popped = FALSE;
                SaveVideoViewRect();
            }
        } else if (!fullScreen) {
            if (returnsToVideo && popped) {
                popped = FALSE;
                SaveVideoViewRect();
            } else if (leavesVideo && videoPoppedInVideoMode) {
                popped = TRUE;
            }
        }
    }
    const BOOL roomRecorded = IsRecordFileWritten() || serverRecording ? TRUE : FALSE;
    // 5. Into the second-video mode: the queued second video goes and the second camera's source
    // follows the company in the room.
    if (mode == 4 && changed && secondVideo && CanSendSecondVideo()) {
        if (conn)
            conn->PurgeSecondVideoQueue();
        // The last argument makes this differ from the call on joining: alone and without a
        // recording the second camera goes to source 1 instead of keeping its source.
        ApplySecondVideoSource(roomRecorded, 1);
    }
    // 6, 7. The view mode and the own video's source.
    if (mode != 0 && viewMode == 0) {
        // Frames queued at the old size are dropped before the send size changes. A user outside
        // the visible count has nothing to resize.
        if (roomReady && myChannel < GetVisibleVideoCount() && conn) {
            conn->PurgeVideoQueue();
            if (!windowStateFlags[0])
                UpdateVideoSendSize(1);
        }
        if (myVideo)
            myVideo->SetVideoSourceMode(myChannel >= GetVisibleVideoCount() && !windowStateFlags[0] ? 1 : 0);
    } else if (returnsToVideo) {
        // A send size left pending forces the update even for a user outside the visible count,
        // and is cleared afterwards.
        if ((myChannel < GetVisibleVideoCount() || pendingSendSize) && conn) {
            conn->PurgeVideoQueue();
            UpdateVideoSendSize(0);
        }
        pendingSendSize = 0;
        if (myVideo) {
            if (myChannel >= GetVideoCount(0))
                myVideo->SetVideoSourceMode(1);
            else
                ApplyOwnCameraSource(roomRecorded);
        }
    }
    if (roomFrame && (changed || !roomReady)) {
        // On joining the frame is called even if the mode is unchanged, as it has not been laid
        // out yet. Without a frame, or without a change, the mode is stored directly.
        roomFrame->SetViewMode(mode);
        // While a desktop is shared the own video sends its camera picture.
        if (desktopSharer != 0xFFFF && myVideo && (mode != 0 || myChannel < GetVideoCount(0)))
            myVideo->SetVideoSourceMode(0);
    } else {
        viewMode = static_cast<uint32_t>(mode);
    }
    SendOwnSize(roomCtrl);
    // 8. The floating board tool and the control window's buttons.
    if (floatingBoardTool && floatingBoardTool->m_hWnd && ::IsWindowVisible(floatingBoardTool->m_hWnd))
        floatingBoardTool->Reposition(0, 0, 0);
    if (roomCtrl)
        roomCtrl->UpdateViewModeButtons();
    // 9. The full-screen state.
    if (fullScreenChanges) {
        fullScreen = fullScreenOn ? 1 : 0;
        if (const HWND main = MainWindow(); fullScreen && main) {
            // The tick and cursor position are taken before the timer runs, so its first call
            // after a second has a starting point to measure idle time from.
            lastMoveTick = ::GetTickCount();
            ::GetCursorPos(&lastCursorPos);
            ::SetTimer(main, TIMER_CURSOR_HIDE, 1000, &IConfDlg::TimerProc);
        } else if (main) {
            ::KillTimer(main, TIMER_CURSOR_HIDE);
            // The cursor may be hidden when full screen ends, and with the timer gone it has to be
            // shown here.
            SetCursorVisible(TRUE);
        }
        if (videoView && !popped && !videoView->floating) {
            videoView->SetFullScreen(fullScreenOn);
            videoView->layoutState = fullScreenOn ? 2 : 0;
        }
    }
    // 10. Before the room is ready a hidden side column is placed hidden.
    BOOL sideCommand = FALSE, keep = FALSE;
    if (!roomReady) {
        if (Bits(confOption.U32(0), 7, 2) == 2)
            sideCommand = keep = TRUE;
        if (videoView && videoView->floating)
            videoView->SetFloating(TRUE);
    }
    // 11, 12. The frame locked while the server's change lands; the popped-out state applied.
    const HWND frame = roomFrame ? roomFrame->m_hWnd : nullptr;
    const bool lock = fullScreenChanges && !local && frame;
    // LockWindowUpdate fails while another window is locked, so its result is kept and the release
    // below depends on it.
    if (lock)
        roomUpdatesLocked = ::LockWindowUpdate(frame) ? 1 : 0;
    if (!fullScreen && fullScreenChanges && roomCtrl)
        roomCtrl->UpdateParent();
    if (leavesVideo)
        videoViewFullRect = 1;
    // Applied before the arrangement, so that the panes are laid out with the video view already
    // docked or popped out.
    if (videoView && popped != poppedBefore)
        videoView->SetPopup(popped);
    // 13. The arrangement.
    ArrangeRoomWindows(popped != poppedBefore, sideCommand, fullScreenChanges ? TRUE : FALSE, keep);
    if (roomUpdatesLocked) {
        ::LockWindowUpdate(nullptr);
        roomUpdatesLocked = 0;
    }
    // 14. The panes' buttons.
    RefreshPaneButtons();
    // 15. The server's full-screen change reaches the frame and the control window.
    if (fullScreenChanges && !local) {
        // A local change skips this step; here the server's change is carried to the two windows
        // that have not yet been told of it.
        if (roomFrame)
            roomFrame->SetPresentationMode(fullScreenOn, 0, 0);
        if (roomCtrl)
            roomCtrl->OnPresentationModeChanged(fullScreenOn);
    }
}

// Sends the room's full set of options, not a single change. A negative chatOn keeps the open-chat
// bit from option word 22, while 0 or a positive value replaces it.
void IConfDlg::SendRoomOptions(int chatOn) {
    if (!conn)
        return;
    const uint32_t option0 = confOption.U32(0);
    const uint32_t w14 = CurrentConfRecord().U32(S_CONFINFOEX::kWord14);
    const uint32_t w22 = CurrentConfRecord().U32(S_CONFINFOEX::kWord22);
    const uint32_t w20 = confOption.U32(20);
    const auto bit = [](uint32_t word, int at) { return static_cast<int>((word >> at) & 1u); };
    // The values are matched by position. They come from three sources: the kept flags, the
    // conference record and the option words, where for instance bits 3 to 6 of word 0 hold the
    // field OnRoomRight stored there.
    conn->SendRoomRights(static_cast<int>(drawForAll), static_cast<int>(talkForAll),
                         static_cast<int>(chatForAll), static_cast<int>(recordAllowed), bit(w14, 24),
                         static_cast<int>(roomFramerate), static_cast<int>((w14 >> 25) & 3u), bit(w14, 28),
                         bit(w22, 7), static_cast<int>((option0 >> 3) & 0xFu),
                         static_cast<int>((option0 >> 7) & 3u), GetRoomTypeMaxUser(0), 0,
                         static_cast<int>(shareForAll), static_cast<int>(mediaShareForAll),
                         static_cast<int>((w20 >> 6) & 3u), static_cast<int>((w20 >> 8) & 3u), bit(w22, 9),
                         chatOn >= 0 ? (chatOn ? 1 : 0) : static_cast<int>((confOption.U32(22) >> 10) & 1u));
}
