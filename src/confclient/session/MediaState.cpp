// The participants' media state as the room hears it: camera types and video stops, microphone
// states, steering of the own camera, the chief's remote audio and video settings, popped-out
// videos, the maximised room frame and the media share.
#include "IConfDlg.h"

#include "media/CamControlDlg.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "media/SettingDlg.h"
#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/MediaShareToolDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include <array>
#include <cstring>

namespace {
// Channel numbers run from 0 to 499. Handlers check this bound before a channel is used as an
// index or passed on.
constexpr uint16_t kChannels = 500;
constexpr uint16_t kNone = 0xFFFF;

// Takes width bits starting at shift: Bits(0x00080000, 18, 4) is 2. The width must stay below 32,
// since a shift by the full word size is undefined.
uint32_t Bits(uint32_t word, unsigned shift, unsigned width) {
    return (word >> shift) & ((1u << width) - 1u);
}
} // namespace

void IConfDlg::OnCameraInfo(const BYTE *body, uint32_t length) {
    if (!inRoom)
        return;
    if (length < 4) {
        AddLog(LOG_ERROR, L"[INFO_CONF_CAMINFO] %u bytes, below the 4 of a camera word: dropped", length);
        return;
    }
    // One word describes two cameras of a channel. The low 16 bits are the channel; bit 17 is the
    // first camera's stop flag and bits 18 to 21 its type; bit 22 and bits 23 to 26 are the same
    // for the second. So 0x000A0005 means channel 5, first camera of type 2, stopped.
    const uint32_t word = wire::LoadLE32(body);
    const uint16_t channel = static_cast<uint16_t>(word);
    // Tested ahead of the range check, so that a word for no channel is passed over without an
    // error in the log.
    if (channel == kNone)
        return;
    if (channel >= kChannels) {
        AddLog(LOG_ERROR, L"[INFO_CONF_CAMINFO] channel %u is out of range: dropped", channel);
        return;
    }
    // The sign is tested before the cast, which would turn -1 into 0xFFFF.
    const bool own = myChannel >= 0 && channel == static_cast<uint16_t>(myChannel);
    camState.channelType[channel] = static_cast<uint16_t>(Bits(word, 18, 4));
    const uint32_t stopped = Bits(word, 17, 1);
    // The own channel's stop state is kept apart from the per-channel array. Acting only on a
    // difference keeps a repeated message from applying the same stop twice.
    if ((own ? camState.ownVideoStop : camState.channelVideoStop[channel]) != stopped)
        ApplyVideoStop(channel, stopped);
    camState2.channelType[channel] = static_cast<uint16_t>(Bits(word, 23, 4));
    const uint32_t secondStopped = Bits(word, 22, 1);
    if ((own ? camState2.ownVideoStop : camState2.channelVideoStop[channel]) != secondStopped)
        ApplySecondVideoStop(channel, secondStopped);
}

void IConfDlg::OnMicStateMessage(const BYTE *body, uint32_t length) {
    if (length < 4) {
        AddLog(LOG_ERROR, L"[INFO_CONF_MICSTATE] %u bytes, below the 4 of a microphone word: dropped",
               length);
        return;
    }
    const uint32_t word = wire::LoadLE32(body);
    // Only the low half is the channel; the whole word goes on to the user list.
    if ((word & 0xFFFFu) >= kChannels) {
        AddLog(LOG_ERROR, L"[INFO_CONF_MICSTATE] channel %u is out of range: dropped", word & 0xFFFFu);
        return;
    }
    if (userList)
        userList->OnVoiceStateChanged(&word);
}

// The bytes from offset 2 are read according to the own camera's type: two 32-bit coordinates for
// type 2, a 16-bit move for types 3 and 4. The coordinates end at byte 10, hence the minimum
// length.
void IConfDlg::OnCamControlMessage(const BYTE *body, uint32_t length) {
    if (length < 10) {
        AddLog(LOG_ERROR, L"[INFO_CONF_CAMCONTROL] %u bytes, below the 10 of a camera move: dropped", length);
        return;
    }
    // Without an own video, or while it is stopped, there is no camera to move.
    if (!myVideo || camState.ownVideoStop)
        return;
    const uint16_t move = wire::LoadLE16(body + 2);
    switch (camState.ownType) {
    case 2:
        myVideo->MoveCameraToPoint(static_cast<int>(wire::LoadLE32(body + 2)),
                                   static_cast<int>(wire::LoadLE32(body + 6)));
        break;
    case 4:
        if (move > 7) {
            AddLog(LOG_ERROR, L"[INFO_CONF_CAMCONTROL] move %u is no camera move: dropped", move);
            break;
        }
        myVideo->DriveCamera(0, move);
        break;
    case 3: {
        if (!(confOption.U32(20) & (1u << 5)))
            break;
        // The server does not say who asks: only the pad's own requests are carried out.
        const uint8_t store = body[4], preset = body[5];
        // Checked before ShowCamControl, so a refused request has no effect on the pad.
        if (!CCamControlDlg::IsValidRemoteRequest(move, store, preset)) {
            AddLog(LOG_ERROR,
                   L"[INFO_CONF_CAMCONTROL] move %u, store %u, preset %u is no camera request: dropped", move,
                   store, preset);
            break;
        }
        ShowCamControl();
        // "SonyCameraComPort" is the port number; -1 (or 0) when no serial camera is set up.
        const auto port = static_cast<int32_t>(sonyCameraComPort);
        if (port <= 0 || !camControlPad || myChannel < 0)
            break;
        // The pad must be aimed at the own channel first; if that fails, no command is sent.
        if (!SetCamControlTarget(static_cast<WORD>(myChannel), SerialCameraPortArg()))
            break;
        // Store outranks recall, and recall outranks movement: store 1 with preset 3 saves preset
        // 3, store 0 with preset 3 recalls it, and zero in both leaves a plain move.
        if (store)
            camControlPad->StorePreset(preset);
        else if (preset)
            camControlPad->RecallPreset(preset);
        else
            camControlPad->MoveCamera(move);
        break;
    }
    default:
        break;
    }
}

// Handles three kinds of one 13-byte record: 0 asks for the settings, 1 is the answer, 2 sets
// them. The kind is at offset 0, the requester at 2, the target user at 4, the video state at 11
// and the frame rate at 12.
void IConfDlg::OnRemoteSetting(const BYTE *body, uint32_t length) {
    if (!inRoom || playerMode || !body)
        return;
    if (length < kRemoteSettingSize) {
        AddLog(LOG_ERROR, L"[INFO_CONF_REMOTESETTING] %u bytes, below the 13 of a setting: dropped", length);
        return;
    }
    // Working on a copy allows the answer to be written into the request's own bytes.
    std::array<uint8_t, kRemoteSettingSize> record{};
    std::memcpy(record.data(), body, record.size());
    const uint16_t kind = wire::LoadLE16(record.data());
    const uint16_t requester = wire::LoadLE16(record.data() + 2);
    const uint16_t requesterChannel = roomUsers ? roomUsers->GetChannel(requester) : kNone;
    // Only the chief or a user with the control right may read or set another's microphone,
    // talk state or camera.
    const bool mayControl = requesterChannel != kNone && HasControlRight(requesterChannel);
    if (kind == 0) {
        if (!mayControl) {
            AddLog(LOG_ERROR,
                   L"[INFO_CONF_REMOTESETTING] request from user %u, who has no control right: ignored",
                   requester);
            return;
        }
        if (roomCtrl)
            roomCtrl->GetAudioStatus(record.data());
        if (camState.ownType != 0 && !IsDocumentRoom() && myVideo) {
            // State 3 is a stopped video and 2 a running one; 0 below means no camera to report.
            // Kind 2 uses the same codes.
            record[11] = camState.ownVideoStop ? 3 : 2;
            record[12] = static_cast<uint8_t>(framerate);
        } else {
            record[11] = 0;
        }
        // Turning the kind into 1 makes this record the answer.
        wire::StoreLE16(record.data(), 1);
        // The 13 bytes travel as three 32-bit words and the last byte.
        if (conn)
            conn->SendRemoteSetting(wire::LoadLE32(record.data()), wire::LoadLE32(record.data() + 4),
                                    wire::LoadLE32(record.data() + 8), record[12]);
        const std::wstring name = roomUsers ? roomUsers->GetName(requesterChannel) : std::wstring();
        const std::wstring text = FillText(LoadText(L"IDMS_AUDIO_REMOTECTRL"), {name});
        AddChatNotice(0, text);
        AddLog(LOG_INFO, L"[INFO_CONF_REMOTESETTING] %s", text.c_str());
        return;
    }
    if (kind == 1) {
        if (userList) {
            uint8_t copy[kRemoteSettingSize];
            std::memcpy(copy, record.data(), sizeof(copy));
            userList->RelayRemoteAudioSetting(FALSE, copy);
        }
        return;
    }
    // Settings meant for another user are passed over silently.
    if (kind != 2 || wire::LoadLE16(record.data() + 4) != localUser.userIndex)
        return;
    if (!mayControl) {
        AddLog(LOG_ERROR,
               L"[INFO_CONF_REMOTESETTING] settings from user %u, who has no control right: ignored",
               requester);
        return;
    }
    if (roomCtrl)
        roomCtrl->ApplyRemoteAudioSetting(record);
    const uint8_t video = record[11];
    // State 0 carries no video part, so its frame rate is ignored.
    if (video != 0 && record[12] != framerate) {
        AddLog(LOG_INFO, L"[INFO_CONF_REMOTESETTING] SendFrame old:%d, new:%d", framerate, record[12]);
        framerate = record[12];
        SetFramerate(FALSE, framerate, 0);
        if (roomCtrl && roomCtrl->settingDlg)
            roomCtrl->settingDlg->ShowFrameRate(framerate);
    }
    // ToggleMyVideoStop only flips the state, so it may be called just when the wanted state
    // differs. Without this test, a second request to stop would start the video again.
    if ((video == 2 && camState.ownVideoStop) || (video == 3 && !camState.ownVideoStop)) {
        AddLog(LOG_INFO, L"[INFO_CONF_REMOTESETTING] VideoStop old:%d, new:%d", camState.ownVideoStop ? 1 : 0,
               video == 3 ? 1 : 0);
        ToggleMyVideoStop();
    }
}

void IConfDlg::OnVideoPopupMessage(uint32_t code, const BYTE *body, uint32_t length) {
    if (length < 3) {
        AddLog(LOG_ERROR, L"[INFO_CONF_VIDEOPOPUP] %u bytes, below the 3 of a popup notice: dropped", length);
        return;
    }
    const BOOL on = body[0] ? TRUE : FALSE;
    const uint16_t channel = wire::LoadLE16(body + 1);
    if (channel >= kChannels) {
        AddLog(LOG_ERROR, L"[INFO_CONF_VIDEOPOPUP] channel %u is out of range: dropped", channel);
        return;
    }
    if (code == wire::CMD_CONF_VIDEOPOPUP) {
        // The command form acts only in player mode and the notice form below only outside it.
        if (playerMode && myChannel >= 0 && videoView && videoView->floating != on)
            videoView->SetFloating(on);
        return;
    }
    if (playerMode)
        return;
    if (roomUsers)
        if (S_ROOMUSERINFO *user = roomUsers->FindByChannel(channel))
            user->stateFlags[2] = on;
    const int visible = GetVisibleVideoCount();
    if (on) {
        // The flag is tested before it is set, so the send size is updated when the first video
        // pops out and not for later ones.
        if (!windowStateFlags[0] && viewMode != 0)
            UpdateVideoSendSize(0);
        windowStateFlags[0] = 1;
        // Channels from GetVideoCount(0) up to the last visible one are left alone. With counts of
        // 4 and 9, channels 4 to 8 keep their mode, while 2 or 10 switches to mode 0.
        if (myVideo && viewMode != 0 && !(myChannel < visible && myChannel >= GetVideoCount(0)))
            myVideo->SetVideoSourceMode(0);
        // A key frame can be decoded without earlier frames, so a popped-out view need not wait
        // for the next regular one.
        MakeKeyFrames();
    } else if (!roomUsers || !roomUsers->OtherHasState3(static_cast<uint16_t>(myChannel))) {
        // Cleared only when no other user is still reported with a popped-out video.
        windowStateFlags[0] = 0;
        if (myVideo && viewMode != 0 && myChannel >= visible)
            myVideo->SetVideoSourceMode(1);
    }
}

void IConfDlg::OnMaximizeMessage(const BYTE *body, uint32_t length) {
    if (length < 3) {
        AddLog(LOG_ERROR, L"[INFO_CONF_MAXIMIZE] %u bytes, below the 3 of a notice: dropped", length);
        return;
    }
    // Only notices whose first word is 1 count, and a full-screen view is left as it is.
    if (playerMode || wire::LoadLE16(body) != 1 || !roomCtrl || fullScreen)
        return;
    if (body[2])
        roomCtrl->MaximizeMainView();
    else
        roomCtrl->RestoreMainView();
}

void IConfDlg::OnMediaShareMessage(uint32_t code, const BYTE *body, uint32_t length) {
    if (code == wire::CMD_CONF_MEDIASHARE_STATE || code == wire::INFO_CONF_MEDIASHARE_STATE) {
        if (length < 4) {
            AddLog(LOG_ERROR, L"[INFO_CONF_MEDIASHARE_STATE] %u bytes, below the 4 of a state: dropped",
                   length);
            return;
        }
        // A state message replaces just the first four bytes of the record, and does so even when
        // there is no view to refresh.
        mediaShare.SetU32(0, wire::LoadLE32(body));
        if (mediaShareView) {
            mediaShareView->UpdateReceiverView(TRUE);
            if (roomCtrl)
                roomCtrl->UpdateMediaShareMenu();
        }
        return;
    }
    if (length < mediaShare.bytes.size()) {
        AddLog(LOG_ERROR, L"[INFO_CONF_MEDIASHARE] %u bytes, below the 532 of a media-share record: dropped",
               length);
        return;
    }
    // Asked before the new record overwrites the old one.
    const BOOL ownPlayed = IsOwnMediaSharePlaying();
    std::memcpy(mediaShare.bytes.data(), body, mediaShare.bytes.size());
    if (!mediaShareView)
        return;
    const uint16_t sharer = mediaShare.U16(4);
    // If the own media was playing and the new record names a sharer, the local player is stopped
    // and hidden before the receiving view is refreshed.
    if (ownPlayed && sharer != kNone && mediaShareView->sender) {
        mediaShareView->sender->StopMedia();
        if (mediaShareView->sender->m_hWnd)
            ::ShowWindow(mediaShareView->sender->m_hWnd, SW_HIDE);
    }
    mediaShareView->UpdateReceiverView(TRUE);
    if (CMediaShareToolDlg *bar = mediaShareView->toolBar) {
        // The last argument is 1 when someone else shares and 0 for the local user. SendMessageW
        // returns after the bar has handled it, so the two updates below see the new state.
        if (bar->m_hWnd)
            ::SendMessageW(bar->m_hWnd, WM_MEDIASHARE_CMD, 9, sharer != localUser.userIndex ? 1 : 0);
        bar->UpdateControls();
        bar->UpdateTimeDisplay();
    }
    if (roomCtrl)
        roomCtrl->UpdateMediaShareMenu();
    if (playerMode && !roomReady)
        mediaShareView->UpdateReceiverView(TRUE);
}
