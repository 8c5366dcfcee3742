// Participants coming and going: a participant's join (or channel move) into the store and the
// room windows, a participant leaving, the own user banished, two participants exchanging
// channels, the labels of the video panes, and the conference list's closes, deletions and
// title changes. User-interface thread; every body is checked against the length received.
#include "IConfDlg.h"

#include "classlib/Format.h"
#include "media/DesktopVideoSender.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "net/NetMessages.h"
#include "net/VLInterface.h"
#include "net/wire/WireBytes.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "room/QuestionDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include <algorithm>
#include <cstring>

namespace {
// Upper bound for channel numbers from the network; the handlers check it before a channel indexes
// the camera tables.
constexpr uint16_t kChannels = 500;
// Byte offsets into a participant record, with the length in UTF-16 units: the ID's 32 units take
// 64 bytes, and 24 + 64 = 88 is where the name begins.
constexpr size_t kIdAt = 24, kNameAt = 88, kTextUnits = 32;
// The name starts at byte 66 of a position record and has room for 32 units, so 66 + 64 = 130.
constexpr size_t kPositionSize = 130;
constexpr uint16_t kMaxPositions = 49;

uint32_t Bit(uint32_t word, unsigned bit) {
    return (word >> bit) & 1u;
}

uint16_t LoadU16(const BYTE *p) {
    return wire::LoadLE16(p);
}

// Copies a full record without looking at the length, so the caller must have checked it against
// S_CHANNELSTATE::kSize. Copying also avoids reading the receive buffer through a misaligned
// pointer.
S_CHANNELSTATE ChannelStateOf(const BYTE *body) {
    S_CHANNELSTATE record;
    std::memcpy(record.bytes.data(), body, record.bytes.size());
    return record;
}
} // namespace

// Serves both a real join and, with channelChange set, the second half of OnChannelExchange, which
// has already removed the old store records and moved myChannel. A move refreshes tables, rights
// and panes, but adds no count, list row or chat notice. The store's record must be added before
// the later steps, because they query roomUsers about terminals and the lowest video channel.
void IConfDlg::OnUserJoin(BOOL channelChange, const S_CHANNELSTATE *record, WORD oldChannel) {
    if (!record)
        return;
    // 1. What the record says.
    const uint32_t w0 = record->U32(0), w4 = record->U32(4);
    const uint16_t channel = record->U16(12);
    const uint16_t userIndex = record->U16(14);
    // One unit less than the field is read, so at most 31 characters are taken even if the sender
    // left out the terminator.
    std::wstring id = Wide(record->Text(kIdAt, kTextUnits - 1));
    std::wstring name = Wide(record->Text(kNameAt, kTextUnits - 1));
    // Word 0 holds the user class in bits 0-15, the camera type in 16-19, the video stop in 20 and
    // talk, draw and desktop rights in 22-24. Word 4 holds the terminal type in bits 0-3, share in
    // 6, media in 9, and the second camera's type and stop in 17-20 and 21. The build lambda in
    // OnChannelExchange packs the same positions, so the two must change together.
    uint32_t talk = Bit(w0, 22), draw = Bit(w0, 23), desktop = Bit(w0, 24);
    uint32_t share = Bit(w4, 6), media = Bit(w4, 9);
    const uint16_t terminal = static_cast<uint16_t>(w4 & 0xFu);
    if (!inRoom)
        return;
    if (channel >= kChannels) {
        AddLog(LOG_ERROR, L"[INFO_CONF_JOIN] channel %u is out of range; dropped", channel);
        return;
    }
    if (!roomUsers)
        roomUsers = new CRoomUserInfo;
    // Letting a second record through would count the participant and add the list row twice.
    // OnChannelExchange removes the old records first so that its re-joins pass this test.
    if (roomUsers->HasChannel(channel)) {
        AddLog(LOG_ERROR, L"[INFO_CONF_JOIN] channel %u is held already; the second record is dropped",
               channel);
        return;
    }
    const uint16_t userClass = static_cast<uint16_t>(w0 & 0xFFFFu);
    // The role is the last decimal digit of the class's low byte: a class of 13 gives role 3, and
    // 0x0204 gives role 4.
    const uint32_t role = (userClass & 0xFFu) % 10;
    const bool own = myChannel >= 0 && channel == static_cast<uint16_t>(myChannel);

    // 2. Rights by role.
    const uint32_t policy = ControlRightPolicy();
    // Policy 1 favours roles 0 and 1, policy 2 role 4, and policy 3 both groups. The desktop right
    // is left as the record sent it.
    if ((policy == 1 && role <= 1) || (policy == 2 && role == 4) || (policy == 3 && (role <= 1 || role == 4)))
        talk = draw = share = media = 1;

    // 3. The own stopped videos before the room is ready; a phone caller without a name.
    if (own) {
        // Applies while the room is still being filled: if the record marks the own video as
        // stopped and a camera exists, the local stop is brought into line. The first camera also
        // gets a chat notice.
        if (!roomReady && !IsDocumentRoom() && !playerMode) {
            if (Bit(w0, 20) && camState.ownType != 0) {
                ApplyVideoStop(channel, TRUE);
                const std::wstring text = LoadText(L"IDMS_VIDEOSTOP");
                AddChatNotice(1, text);
                AddLog(LOG_INFO, L"[INFO_CONF_JOIN] %s", text.c_str());
            }
            if (Bit(w4, 21) && camState2.ownType != 0)
                ApplySecondVideoStop(channel, TRUE);
        }
    } else if (terminal == 2 && name.empty()) {
        // The replacement is made before the list, the chat, the store and the video pane take the
        // name, so they agree on it.
        name = LoadText(L"IDS_PHONE_INBOUND_NAME");
    }

    // 4. The per-channel camera tables.
    camState.channelType[channel] = static_cast<uint16_t>((w0 >> 16) & 0xFu);
    camState.channelVideoStop[channel] = Bit(w0, 20);
    camState2.channelType[channel] = static_cast<uint16_t>((w4 >> 17) & 0xFu);
    camState2.channelVideoStop[channel] = Bit(w4, 21);
    if (channelChange && own && oldChannel < kChannels)
        camState.channelType[oldChannel] = camState2.channelType[oldChannel] = 0xFFFF;

    // 6. A real join counts.
    const uint16_t countBefore = roomUserCount;
    if (!channelChange) {
        // Both counts matter below: countBefore tells whether this join ended the own user's
        // solitude, roomUserCount whether there is company now.
        ++roomUserCount;
        AddLog(LOG_DEBUG, L"[INFO_CONF_JOIN] ID:%s, Name:%s, CH:%d, TotCount:%d", id.c_str(), name.c_str(),
               channel, roomUserCount);
        if (roomReady) {
            // Automatic recording starts at the step from one participant to two. autoRecordDone
            // keeps it from starting again when the number falls back to one and rises once more.
            if (((confOption.U32(24) >> 12) & 3u) != 0 && autoRecordSettings.startTrigger == 0xFFFE &&
                !autoRecordDone && countBefore == 1 && roomUserCount == 2) {
                autoRecordDone = 1;
                if (roomCtrl)
                    roomCtrl->StartAutoRecord();
            }
            if (questionDlg)
                questionDlg->Navigate();
            if (mediaShareView)
                mediaShareView->OnShareStateChanged(1, -1);
            if (secondVideo)
                secondVideo->UpdateSendState(1, -1);
        }
    }

    // 7. The invitation ID list.
    if (!id.empty() && role == 3 && id != localUser.id &&
        std::find(invitedIds.begin(), invitedIds.end(), id) == invitedIds.end())
        invitedIds.push_back(id);

    // 5, 8. The store's record.
    S_ROOMUSERINFO user;
    user.channel = channel;
    user.userIndex = userIndex;
    user.userClass = userClass;
    user.chiefFlag = 0;
    user.drawRight = draw;
    user.talkRight = talk;
    user.desktopShareRight = desktop;
    // Panes belong to the lowest channels: with a video count of 4, channels 0 to 3 get one and
    // channel 4 does not.
    user.hasVideoPane = channel < GetVideoCount(roomType) ? 1 : 0;
    // This is the flag OnUserQuit tests in the leaver's record together with CountState3.
    user.stateFlags[2] = Bit(w0, 25);
    user.shareRight = share;
    user.stateFlags[3] = Bit(w0, 26);
    user.mediaShareRight = media;
    user.stateFlags[1] = Bit(w0, 27);
    user.stateFlags[0] = Bit(w0, 28);
    // The record carries one number for both, taken from the camera table filled above; the second
    // camera is handled alike.
    user.cameraType = user.videoCodec = camState.channelType[channel];
    user.secondCameraType = user.secondVideoCodec = camState2.channelType[channel];
    user.terminalType = terminal;
    user.isTerminal = terminal != 0 ? 1 : 0;
    // Nonzero terminal types start with their video hidden; OnChannelExchange later reads this
    // flag when it refits panes.
    user.videoHidden = terminal != 0 ? 1 : 0;
    user.micMuted = Bit(w4, 8);
    user.voiceError = Bit(w4, 7);
    user.id = id;
    user.name = name;
    // From here on the new participant is part of the answers roomUsers gives, which the encoder
    // and sub-stream choices below depend on.
    roomUsers->Add(user);

    // 9, 10. The participant list and the chat.
    if (userList) {
        // After a channel exchange the rows have been renumbered already, so a move just refreshes
        // the rights.
        if (!channelChange) {
            userList->AddUserRow(id, name, channel, 0, talk, draw, userClass,
                                 static_cast<uint16_t>(record->U32(20) & 0xFFFFu));
            // While the room fills up, sorting is left out; once it is ready, a late arrival is
            // sorted in at once.
            if (roomReady)
                userList->SortRows(userList->sortOrder);
            if (txtChat)
                txtChat->OnUserJoined(name, channel);
        }
        userList->SetUserRights(channel, talk, draw, desktop, share, media);
        userList->UpdateRoomRightsMenu();
    }
    if (channelChange && txtChat)
        txtChat->RefreshChatPermission();

    // 11, 12. The room control window and the frame for the own record.
    if (roomCtrl && (own || countBefore == 1))
        roomCtrl->UpdateShareButtons(desktopSharer != 0xFFFF);
    if (own) {
        if (videoView)
            videoView->ownChannel = channel;
        if (roomFrame)
            roomFrame->UpdateBoardDrawRight(draw);
        if (roomCtrl) {
            // The first argument reads as (HasControlRight or talk) ? TRUE : FALSE, so either one
            // is enough to allow talking.
            roomCtrl->SetTalkAllowed(HasControlRight(0xFFFF) || talk ? TRUE : FALSE,
                                     !channelChange ? TRUE : FALSE, oldChannel == 0xFFFF ? TRUE : FALSE);
            roomCtrl->UpdateViewModeButtons();
        }
    }

    // 13. With company the own media is sent.
    if (roomUserCount >= 2) {
        // Counterpart of the branch in OnUserQuit that stops voice and camera sending when fewer
        // than two participants remain.
        if (myVideo)
            myVideo->EnableSending(TRUE);
        if (roomCtrl) {
            roomCtrl->SetVoiceSend(TRUE);
            roomCtrl->EnableFilePushItem(0, 1);
        }
        // Applies while the own user shares the desktop and somebody else truly joins. Bits 28-30
        // of option word 32 select the encoder; the last argument is true for terminals 3 to 5 and
        // false for 6 and 7.
        if (!channelChange && !own && desktopSharer != 0xFFFF && desktopSharer == localUser.userIndex) {
            // A terminal that joins gets the desktop video in the encoding it can take.
            if (!desktopVideo)
                StartDesktopVideo(TRUE);
            else if (terminal >= 3 && terminal <= 7)
                desktopVideo->OpenEncoder(static_cast<int>((confOption.U32(32) >> 28) & 7u), terminal <= 5);
        }
    }

    // 14. The own channel moved.
    if (channelChange && own) {
        pendingSendSize = 1;
        // View mode 0 refreshes the send size for whatever channel the own user got; other modes
        // do so when that channel is among the visible ones.
        if (viewMode == 0 || myChannel < GetVisibleVideoCount())
            UpdateVideoSendSize(0xFFFF);
    }

    // 15, 16. The video view; a playback's presenter-only view keeps channel 1 in pane 1 once the
    // recorded user has moved onto channel 0.
    if (videoView)
        videoView->ShowUserVideo(channel, name, 0xFFFF);
    if (playerMode && IsPresenterOnlyView() && viewMode != 0 && previousChannel != -1 &&
        previousChannel != 0 && myChannel == 0)
        ShowChannelInPane(1, 1);
    // The own user on channel 0 sees the main pane follow the number of participants, up to three;
    // a fourth leaves it where it was.
    if (IsPipRoom(0) && viewMode == 0 && myChannel == 0 && roomUserCount <= 3) {
        if (videoView)
            videoView->SetPipMainPane(roomUserCount);
        UpdateVideoSendSize(0xFFFF);
    }

    // 17. A conference-call room starts silent and muted. The control window toggles a button's
    // check itself when its command arrives without a control window.
    if (!channelChange && own && (confOption.U32(20) >> 30 & 1u)) {
        if (roomFrame && roomFrame->m_hWnd)
            ::PostMessageW(roomFrame->m_hWnd, WM_ROOM_SHOWCONFCALL, 0, 0);
        if (roomCtrl && roomCtrl->m_hWnd) {
            // A click toggles, so it is sent just when the button is in the wrong state: talk has
            // to end unchecked and speaker mute checked. Sending instead of posting completes the
            // first change before the next state is read.
            if (::IsDlgButtonChecked(roomCtrl->m_hWnd, IDC_RC_TALK) == BST_CHECKED)
                ::SendMessageW(roomCtrl->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RC_TALK, BN_CLICKED), 0);
            if (::IsDlgButtonChecked(roomCtrl->m_hWnd, IDC_RC_SPEAKERMUTE) != BST_CHECKED)
                ::SendMessageW(roomCtrl->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RC_SPEAKERMUTE, BN_CLICKED), 0);
        }
    }

    // 18. The own encoders follow the terminals present.
    if (myVideo) {
        // The holder of the lowest video channel is the one who feeds the sub-stream for terminals
        // 1 and 2, so that participants do not all send it.
        const bool ownLowest =
            myChannel >= 0 && roomUsers->GetLowestVideoChannel() == static_cast<uint16_t>(myChannel);
        // Terminals 3 to 5 are served by the own encoders just from channel 0.
        myVideo->OpenEncoders(-1, -1, myChannel == 0 && roomUsers->HasTerminalType3to5() ? TRUE : FALSE);
        myVideo->EnableSubStream(
            roomUsers->HasTerminalType1or2() && ownLowest && !camState.ownVideoStop ? TRUE : FALSE, FALSE);
    }

    // 19. The own video's source once the room is ready.
    if (roomReady && myVideo && !playerMode && !IsDocumentRoom()) {
        // 19.1 In a presenter-only room an invited participant arriving on channel 0 starts from
        // a key frame of the user on channel 1.
        if (viewMode != 0 && (confOption.U32(0) & 4u) && myChannel == 1 && channel == 0 && role == 3)
            MakeKeyFrames();
    }
    if (roomReady && myVideo && !playerMode && !IsDocumentRoom() && (own || !channelChange)) {
        const bool floating = roomUsers->CountState3() > 0;
        // The key frame is left out in one case: the own user moved in from a channel beyond the
        // video slots and no participant has the CountState3 flag. With 4 slots, coming from
        // channel 6 skips it, while coming from channel 2 or joining anew makes one.
        const BOOL keyFrame = (channelChange && oldChannel != 0xFFFF &&
                               oldChannel >= GetVideoSlotCount(roomType) && own && !floating)
                                  ? FALSE
                                  : TRUE;
        // In view mode 0 the own channel is measured against GetVideoCount(0); in the others
        // against the visible panes, where one participant with the CountState3 flag is enough to
        // count as visible.
        const bool visible =
            viewMode == 0 ? myChannel < GetVideoCount(0) : (myChannel < GetVisibleVideoCount() || floating);
        if (visible) {
            ApplyOwnCameraSource(IsRecordFileWritten());
            if (keyFrame)
                MakeKeyFrames();
        } else {
            // The same source mode OnUserQuit sets when the own user is left alone and no record
            // file is being written.
            myVideo->SetVideoSourceMode(1);
        }
        // 19.4 The second camera in the second-video mode.
        if (viewMode == 4 && CanSendSecondVideo())
            ApplySecondVideoSource(IsRecordFileWritten() || serverRecording ? TRUE : FALSE, 1);
    }
}

// The code merely chooses the name in the log, 110 for a close and anything else for a deletion;
// the list entry goes either way. An unknown room is logged and changes nothing.
void IConfDlg::RemoveConfInfo(uint32_t code, WORD roomIndexToRemove) {
    const wchar_t *name = code == 110 ? L"INFO_CONF_CLOSE" : L"INFO_CONF_DELETE";
    if (const S_CONFINFOEX *conf = FindConfInfo(roomIndexToRemove)) {
        // The low byte is logged as the room type and the top bit as the extra local video.
        const uint32_t w14 = conf->U32(S_CONFINFOEX::kWord14);
        AddLog(LOG_DEBUG,
               L"[%s] Title:%s, RoonIndex:%d, ConfCode:%s, RoomType:%d, MaxUser:%d, ExtraLocalVideo:%d", name,
               Wide(conf->Text(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits)).c_str(), roomIndexToRemove,
               Wide(conf->Text(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits)).c_str(), w14 & 0xFFu,
               conf->U16(S_CONFINFOEX::kMaxUsers), w14 >> 31);
        // Erasing comes last because conf points into the list node and would dangle afterwards.
        confList.erase(FindConfNode(roomIndexToRemove));
    } else {
        AddLog(LOG_DEBUG, L"[%s] NULL", name);
    }
}

// The reason reaches LeaveRoom on the direct path alone; with the video settings open the room is
// left later through PostQuitRoom, which does not receive it.
void IConfDlg::LeaveOnRemoval(UINT reason) {
    if (roomCtrl && roomCtrl->videoSettingOpen) {
        // The own video's settings dialog runs a modal loop inside the room control window:
        // its modal boxes go first, and the room is left once that loop has returned.
        if (roomFrame && roomFrame->m_hWnd)
            ::EnumThreadWindows(::GetCurrentThreadId(), &CloseOwnedModalDialogs,
                                reinterpret_cast<LPARAM>(roomFrame->m_hWnd));
        PostQuitRoom(TRUE);
        return;
    }
    LeaveRoom(reason);
}

// Both codes take the conference off the list and tell the page. A deletion, code 341, of the room
// the own user is in also makes him leave it, except in playback.
void IConfDlg::OnConfClosed(uint32_t code, const BYTE *body, uint32_t length) {
    const wchar_t *name = code == 110 ? L"INFO_CONF_CLOSE" : L"INFO_CONF_DELETE";
    if (!body || length < 4) {
        AddLog(LOG_ERROR, L"[%s] %u bytes, below the 4 of a room index and reason: dropped", name, length);
        return;
    }
    const WORD index = LoadU16(body);
    const WORD reason = LoadU16(body + 2);
    // A conference not on the list is ignored, so a repeated message does not notify the page
    // twice.
    if (!FindConfInfo(index))
        return;
    RemoveConfInfo(code, index);
    // roomIndex is signed, so the index is cast for the comparison; otherwise 0xFFFF would be
    // compared as 65535 and not as -1.
    if (code == 341 && inRoom && !playerMode && static_cast<int16_t>(index) == roomIndex) {
        LeaveOnRemoval(212);
        NotifyConfDeleted(341, reason);
    }
    SendCopyDataToWeb(static_cast<WORD>(code), classlib::Format(L"%d", index));
}

// With extra at 0 the list entry changes and the page is told; any other value changes the joined
// conference's record instead. Only the title and the password are taken over from the received
// record.
void IConfDlg::OnConfInfoChanged(const BYTE *body, uint32_t length, uint32_t extra) {
    const auto conf = wire::ReadConference(body, length);
    if (!conf) {
        AddLog(LOG_ERROR, L"[INFO_CONF_CHGINFO] %u bytes, below the %u of a conference: dropped", length,
               static_cast<unsigned>(S_CONFINFOEX::kSize));
        return;
    }
    using C = S_CONFINFOEX;
    const WORD index = conf.value.U16(C::kRoomIndex);
    // Title and password cut so that each keeps its terminator.
    std::u16string title = conf.value.Text(C::kTitle, C::kTitleUnits - 1);
    std::u16string password = conf.value.Text(C::kPrivatePassword, C::kPasswordUnits - 1);
    if (extra == 0) {
        // FindConfInfo yields the entry itself, so the edits below change the list and
        // FormatConfRecord already sees the new title.
        S_CONFINFOEX *entry = FindConfInfo(index);
        if (!entry)
            return;
        entry->SetText(C::kTitle, C::kTitleUnits, title);
        entry->SetText(C::kPrivatePassword, C::kPasswordUnits, password);
        SendCopyDataToWeb(371, FormatConfRecord(*entry));
    } else {
        currentConf.SetText(C::kTitle, C::kTitleUnits, title);
        currentConf.SetText(C::kPrivatePassword, C::kPasswordUnits, password);
    }
    // The window title follows for the own room alone. In playback a change to the list, extra 0,
    // leaves the title of the replayed room in place.
    if (inRoom && static_cast<int16_t>(index) == roomIndex && roomFrame && (extra != 0 || !playerMode))
        roomFrame->SetTitle(Wide(title));
}

// Undoes a join: row, count, store record, chat, presenter and pane go first, then sending and
// encoders are fitted to those who stay. The media steps come last because they ask the reduced
// count and store.
void IConfDlg::OnUserQuit(const BYTE *body, uint32_t length) {
    if (!body || length < S_CHANNELSTATE::kSize) {
        AddLog(LOG_ERROR, L"[INFO_CONF_QUIT] %u bytes are short of a participant record; dropped", length);
        return;
    }
    if (!inRoom)
        return;
    // A copy is kept because the name may be filled in below and roomCtrl is handed the whole
    // record further down.
    S_CHANNELSTATE leaver = ChannelStateOf(body);
    const uint16_t channel = leaver.U16(12);
    const uint16_t userIndex = leaver.U16(14);
    if (channel >= kChannels) {
        AddLog(LOG_ERROR, L"[INFO_CONF_QUIT] channel %u is out of range; dropped", channel);
        return;
    }
    const uint16_t terminal = static_cast<uint16_t>(leaver.U32(4) & 0xFu);
    const std::wstring id = Wide(leaver.Text(kIdAt, kTextUnits - 1));
    std::wstring name = Wide(leaver.Text(kNameAt, kTextUnits - 1));
    if (terminal == 2 && name.empty()) {
        name = LoadText(L"IDS_PHONE_INBOUND_NAME");
        // The record gets the replacement name too, cut to 31 units to leave room for the
        // terminator.
        leaver.SetText(kNameAt, kTextUnits,
                       std::u16string(name.begin(), name.end()).substr(0, kTextUnits - 1));
    }
    if (userList)
        userList->RemoveUserRow(channel);
    // The guard keeps the count from dropping below 0 when a leave arrives without a counted join.
    if (roomUserCount > 0)
        --roomUserCount;
    AddLog(LOG_INFO, L"[INFO_CONF_QUIT] ID:%s, Name:%s, CH:%d, TotCount:%d", id.c_str(), name.c_str(),
           channel, roomUserCount);
    if (mediaShareView)
        mediaShareView->OnShareStateChanged(0, userIndex);
    if (secondVideo)
        secondVideo->UpdateSendState(0, userIndex);
    if (roomUsers) {
        // The lookup has to precede RemoveByChannel, which takes the record and its flag out of
        // the store.
        const S_ROOMUSERINFO *record = roomUsers->FindByChannel(channel);
        // A count of 1 here includes the leaver, so he was the last one with the flag and the
        // window state that belongs to it is cleared.
        if (record && record->stateFlags[2] && roomUsers->CountState3() == 1)
            windowStateFlags[0] = 0;
        roomUsers->RemoveByChannel(channel);
    }
    if (userList)
        userList->UpdateCountTitle();
    if (txtChat)
        txtChat->OnUserLeft(name, userIndex);
    // 0xFFFF stands for no presenter, so a leaver whose index is unknown must not match it.
    if (presenter == userIndex && userIndex != 0xFFFF) {
        presenter = 0xFFFF;
        if (PresenterMode() == 3 && roomCtrl)
            roomCtrl->EnablePresenterButton(1, 0);
    }
    if (videoView)
        videoView->ResetPane(TRUE, channel);
    // Runs after the leaver has left the store and the pane, so the automatic swap works on the
    // participants who remain.
    if (IsPipRoom(0))
        AutoSwapChannels();
    if (roomCtrl)
        roomCtrl->OnUserLeft(&leaver);

    // Testing for 0xFFFF first keeps "nobody shares" from matching an own index that is not set.
    const bool ownShare = desktopSharer != 0xFFFF && desktopSharer == localUser.userIndex;
    // Alone in the room there is nobody to send to: desktop video, camera sending, voice and a
    // running file push end here.
    if (roomUserCount < 2) {
        if (ownShare && desktopVideo)
            StartDesktopVideo(FALSE);
        if (roomCtrl)
            roomCtrl->UpdateShareButtons(0);
        // While a conference record file is written the cameras keep running for it and only
        // the sending stops.
        const bool recordFile = IsRecordFileWritten() != FALSE;
        if (myVideo) {
            if (recordFile)
                myVideo->EnableSending(FALSE);
            else
                myVideo->SetVideoSourceMode(1);
        }
        if (secondVideo) {
            if (recordFile)
                secondVideo->EnableSend(FALSE);
            else
                secondVideo->SetSourceMode(1);
        }
        if (roomCtrl) {
            roomCtrl->SetVoiceSend(0);
            roomCtrl->EnableFilePushItem(0, 1);
            roomCtrl->CancelFilePush(FALSE);
            if (roomCtrl->pushSending && txtChat) {
                txtChat->AppendPushNotice(LoadText(L"IDS_MSG_PUSHSENDING_END"));
                txtChat->CancelPushDisplay();
                std::wstring cancel = LoadText(L"IDS_MSG_CANCEL");
                // Limits the link text to 258 characters, however long the loaded text is.
                if (cancel.size() > 258)
                    cancel.resize(258);
                txtChat->DisableLinkIfActive(4, cancel);
            }
        }
    } else if (ownShare && desktopVideo && roomUsers) {
        // Without terminals the desktop video is not needed; a terminal leaving may allow
        // another encoding for those that stay.
        if (!roomUsers->HasTerminalType3to5() && !roomUsers->HasTerminalType6or7())
            StartDesktopVideo(FALSE);
        else if (terminal >= 3 && terminal <= 7)
            desktopVideo->OpenEncoder(static_cast<int>((confOption.U32(32) >> 28) & 7u),
                                      roomUsers->HasTerminalType3to5() ? TRUE : FALSE);
    }
    if (myVideo && roomUsers) {
        // The same conditions as in OnUserJoin, evaluated anew because the leaver may have held
        // the lowest video channel or been the last terminal of type 1 or 2. If channel 0 leaves
        // and the own user on channel 1 is now the lowest, the sub-stream moves to him.
        const bool on = roomUsers->HasTerminalType1or2() && myChannel >= 0 &&
                        roomUsers->GetLowestVideoChannel() == static_cast<uint16_t>(myChannel) &&
                        camState.channelVideoStop[static_cast<size_t>(myChannel)] == 0;
        myVideo->EnableSubStream(on ? TRUE : FALSE, FALSE);
        myVideo->OpenEncoders(-1, -1, myChannel == 0 && roomUsers->HasTerminalType3to5() ? TRUE : FALSE);
    }
}

// Acts when the banished channel is the own one; for another participant's channel it does
// nothing.
void IConfDlg::OnBanished(const BYTE *body, uint32_t length) {
    if (!body || length < S_CHANNELSTATE::kSize) {
        AddLog(LOG_ERROR, L"[INFO_CONF_BANISH] %u bytes are short of a participant record; dropped", length);
        return;
    }
    const uint16_t channel = LoadU16(body + 12);
    if (channel >= kChannels) {
        AddLog(LOG_ERROR, L"[INFO_CONF_BANISH] channel %u is out of range; dropped", channel);
        return;
    }
    // The sign is tested before the cast, so an own channel of -1 cannot match a received number.
    if (!inRoom || myChannel < 0 || channel != static_cast<uint16_t>(myChannel))
        return;
    // The room is left, or its leaving posted, before the notice appears; the notice is modeless,
    // so the handler returns without waiting for an answer.
    LeaveOnRemoval(211);
    const std::wstring text = LoadText(L"IDS_BANISHED");
    AddLog(LOG_INFO, L"[INFO_CONF_BANISH] %s", text.c_str());
    ShowMessageModeless(1, text, 1, MainWindow(), 0, 0xFFFF);
}

// Swaps two channels by taking both participants out and joining them again on each other's
// number. Either channel may be empty, in which case the other participant simply moves. The order
// matters: build both records from the old state, renumber rows and panes, clear the store, move
// myChannel and the chief, then re-join. With a=2, b=5 and the own user on 2, myChannel becomes 5
// before OnUserJoin decides which record is the own one.
void IConfDlg::OnChannelExchange(const BYTE *body, uint32_t length) {
    if (!body || length < 4) {
        AddLog(LOG_ERROR, L"[INFO_CONF_CHGCHANNEL] %u bytes, below the 4 of two channels: dropped", length);
        return;
    }
    const WORD a = LoadU16(body), b = LoadU16(body + 2);
    if (a >= kChannels || b >= kChannels) {
        AddLog(LOG_ERROR, L"[INFO_CONF_CHGCHANNEL] channel %u or %u is out of range; dropped", a, b);
        return;
    }
    if (!inRoom || !roomUsers)
        return;
    // 1. The two records as the state now holds them, each on the other's channel.
    auto build = [this](WORD from, WORD to, S_CHANNELSTATE &out) {
        // Reads the state of channel from but writes channel to into the record. The result is
        // false when no user index is known, which marks an empty channel.
        WORD userIndex = 0xFFFF;
        std::wstring id, name;
        GetRoomUserIdentity(from, &userIndex, &id, &name);
        const S_ROOMUSERINFO *user = roomUsers->FindByChannel(from);
        // The masks and shifts are the reverse of what OnUserJoin unpacks, and each mask keeps a
        // wide value such as a camera type of 0xFFFF from spilling into neighbouring bits.
        uint32_t w0 = user ? user->userClass : 0u;
        w0 |= static_cast<uint32_t>(camState.channelType[from] & 0xFu) << 16;
        w0 |= (camState.channelVideoStop[from] & 1u) << 20;
        uint32_t w4 = 0;
        if (user) {
            w0 |= (user->talkRight & 1u) << 22 | (user->drawRight & 1u) << 23 |
                  (user->desktopShareRight & 1u) << 24;
            w4 = (user->terminalType & 0xFu) | (user->shareRight & 1u) << 6 | (user->micMuted & 1u) << 8 |
                 (user->mediaShareRight & 1u) << 9;
        }
        w4 |= static_cast<uint32_t>(camState2.channelType[from] & 0xFu) << 17;
        w4 |= (camState2.channelVideoStop[from] & 1u) << 21;
        // Clearing first leaves the bytes that are not written below at zero instead of undefined.
        out.Clear();
        out.SetU32(0, w0);
        out.SetU32(4, w4);
        out.SetU16(12, to);
        out.SetU16(14, userIndex);
        out.SetText(kIdAt, kTextUnits, std::u16string(id.begin(), id.end()).substr(0, kTextUnits - 1));
        out.SetText(kNameAt, kTextUnits, std::u16string(name.begin(), name.end()).substr(0, kTextUnits - 1));
        return userIndex != 0xFFFF;
    };
    S_CHANNELSTATE fromA, fromB;
    // Both records are built before anything changes, since the first re-join overwrites the
    // camera tables the second would be read from.
    const bool validA = build(a, b, fromA), validB = build(b, a, fromB);
    // 2. The log lines.
    if (validA)
        AddLog(LOG_INFO, L"[INFO_CONF_CHGCHANNEL] ID:%s, Name:%s, CH:%d => CH:%d\n",
               Wide(fromA.Text(kIdAt, kTextUnits)).c_str(), Wide(fromA.Text(kNameAt, kTextUnits)).c_str(), a,
               b);
    if (validB)
        AddLog(LOG_INFO, L"[INFO_CONF_CHGCHANNEL] ID:%s, Name:%s, CH:%d => CH:%d\n",
               Wide(fromB.Text(kIdAt, kTextUnits)).c_str(), Wide(fromB.Text(kNameAt, kTextUnits)).c_str(), b,
               a);
    // 3. The rows and panes of the two channels.
    const bool ownA = myChannel >= 0 && a == static_cast<WORD>(myChannel);
    const bool ownB = myChannel >= 0 && b == static_cast<WORD>(myChannel);
    // An empty channel has nothing to renumber; if the own user is the one on the other side, his
    // video is released from the pane he leaves.
    if (validA)
        RenumberChannel(a, b);
    else if (ownB && videoView)
        videoView->ReleaseOwnVideo(b);
    if (validB)
        RenumberChannel(b, a);
    else if (ownA && videoView)
        videoView->ReleaseOwnVideo(a);
    // 4. The rows swap; the store's records of both sides go and come back by the join.
    if (userList && roomUsers->HasChannel(a) && roomUsers->HasChannel(b))
        userList->SwapRowChannels(a, b);
    // Without the removal OnUserJoin would find the channel held and drop the record.
    if (validA)
        roomUsers->RemoveByChannel(a);
    if (validB)
        roomUsers->RemoveByChannel(b);
    // 5. The own channel moves.
    if (ownA || ownB) {
        // previousChannel is kept for OnUserJoin, which uses it in playback to recognise a move
        // onto channel 0.
        previousChannel = myChannel;
        myChannel = static_cast<int16_t>(ownA ? b : a);
        if (conn)
            conn->SetRoomChannel(static_cast<WORD>(myChannel), static_cast<WORD>(roomIndex));
    }
    // 6. The chief's chair moves with him, silently.
    if (chiefChannel >= 0 && a == static_cast<WORD>(chiefChannel))
        OnPresiderChange(TRUE, b);
    else if (chiefChannel >= 0 && b == static_cast<WORD>(chiefChannel))
        OnPresiderChange(TRUE, a);
    // 7. Re-join: the own record first when the own user is now on a.
    if (myChannel >= 0 && a == static_cast<WORD>(myChannel)) {
        // The own record goes first in both branches. Its join marks the camera types of the
        // channel it left as 0xFFFF, and the other participant's join then writes the true types
        // there. The other way round, his fresh entries would be wiped.
        if (validB)
            OnUserJoin(TRUE, &fromB, b);
        if (validA)
            OnUserJoin(TRUE, &fromA, a);
    } else {
        // Here the own user, if he took part, is now on b, so record A is his and again comes
        // first. If neither channel was his, the order makes no difference to those tables.
        if (validA)
            OnUserJoin(TRUE, &fromA, a);
        if (validB)
            OnUserJoin(TRUE, &fromB, b);
    }
    // 8. The panes of the two new positions refit their pictures; the pane a terminal moved into
    // refits once more after the layout has settled.
    if (!videoView)
        return;
    // Leaves out the own pane and refits the others unless they show a participant without a
    // terminal whose video is hidden.
    auto refit = [this](WORD position) {
        if (myChannel >= 0 && position == static_cast<WORD>(myChannel))
            return;
        if (CRVideoDlg *pane = videoView->GetVideoWindow(position))
            if (roomUsers->GetTerminalType(position) != 0 || !roomUsers->GetVideoHidden(position))
                pane->RefitControl();
    };
    refit(b);
    refit(a);
    // PostRefit, unlike the direct call above, is used just for panes that now hold a terminal,
    // including the own one.
    for (const WORD position : {b, a})
        if (roomUsers->GetTerminalType(position) != 0)
            if (CRVideoDlg *pane = videoView->GetVideoWindow(position))
                pane->PostRefit(0);
}

// The count sits in the first two bytes and the records start at byte 4. A count above 49 or a
// body too short for its records drops the whole message, so no partial list is stored.
void IConfDlg::OnUserPositions(const BYTE *body, uint32_t length) {
    if (!body || length < 4) {
        AddLog(LOG_ERROR, L"[INFO_CONF_USERPOSITION] %u bytes, below the 4 of a count: dropped", length);
        return;
    }
    const uint16_t count = LoadU16(body);
    if (count > kMaxPositions)
        return;
    // With the largest count the body needs 4 + 49 * 130 = 6374 bytes; the count was limited just
    // above, so this sum cannot overflow.
    if (length < 4 + count * kPositionSize) {
        AddLog(LOG_ERROR, L"[INFO_CONF_USERPOSITION] %u bytes are short of %u records; dropped", length,
               count);
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {
        // The third record, i = 2, begins at 4 + 2 * 130 = 264; its pane number is in the first
        // two bytes.
        const BYTE *p = body + 4 + i * kPositionSize;
        S_USERPOSITION position;
        position.pane = LoadU16(p);
        // At most 31 units are read, which keeps the access inside the record even without a
        // terminator.
        position.name = Wide(wire::LoadUtf16Field(p + 66, kTextUnits - 1));
        userPositionsReceived = 1;
        userPositions.push_back(position);
        // The view is given the stored element, because the local position ends with this pass of
        // the loop.
        if (videoView)
            videoView->SetPaneLabel(&userPositions.back());
    }
}
