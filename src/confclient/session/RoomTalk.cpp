// What the others in the room say: chat lines, files pushed to the room, presenter requests and
// the notices of recordings. Each case reads only within the bytes the packet brought.
#include "IConfDlg.h"

#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/SenderBodies.h"
#include "net/wire/WireBytes.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/SafeFileName.h"

#include "classlib/Format.h"

#include <cstring>
#include <memory>

namespace {
constexpr uint16_t kChannels = 500;
// A chat body holds the sender's user index at 0, the text length in bytes at 2, the text colour
// at 4 and the text itself from 8.
constexpr size_t kChatHead = 8;
// Two bytes of channel, four of file size and a fixed field of 260 UTF-16 units for the name, 526
// bytes in all.
constexpr size_t kPushOfferSize = 6 + 2 * 260;
constexpr UINT kServerRecordItem = 32901;

} // namespace

// A negative channel fails first. The own channel must then lie below the count for the current
// view: with a limit of 4, channel 3 counts as shown and channel 4 does not. A set
// windowStateFlags[0] makes it count whatever the limit. The recording notices use this to decide
// whether key frames are worth making.
BOOL IConfDlg::IsOwnVideoShown() const {
    if (myChannel < 0)
        return FALSE;
    const int limit = viewMode == 0 ? GetVideoCount(0) : GetVisibleVideoCount();
    return myChannel < limit || windowStateFlags[0] ? TRUE : FALSE;
}

// True when the share carries the local user's index at offset 4 and bit 2 or bit 3 is set in its
// first state word. A client in player mode never counts as the one sharing.
BOOL IConfDlg::IsOwnMediaSharePlaying() const {
    return !playerMode && mediaShare.U16(4) == localUser.userIndex && (mediaShare.U32(0) & 0xCu) ? TRUE
                                                                                                 : FALSE;
}

void IConfDlg::OnRoomChat(const BYTE *body, uint32_t length) {
    if (!inRoom)
        return;
    if (length < kChatHead) {
        AddLog(LOG_ERROR, L"[INFO_CONF_CHAT] %u bytes, below the 8 of a chat head: dropped", length);
        return;
    }
    const uint16_t sender = wire::LoadLE16(body);
    const uint32_t bytes = wire::LoadLE16(body + 2);
    // The length check above keeps this subtraction from wrapping. A body of 20 bytes leaves room
    // for at most 12 bytes of text; a larger claim drops the whole line rather than cutting it.
    if (bytes > length - kChatHead) {
        AddLog(LOG_ERROR, L"[INFO_CONF_CHAT] a text of %u bytes in a body of %u: dropped", bytes, length);
        return;
    }
    // A room that gives the word to the chief alone shows only his lines and the own.
    if ((confOption.U32(20) & 0x80000000u) && !openChat && !HasControlRight(0xFFFF)) {
        // Without a user list or a chief channel, chief becomes 0xFFFF, so in practice just the
        // own lines pass. Both sides of the comparison are user indexes, which is why the chief's
        // channel is translated first.
        const uint16_t chief = roomUsers && chiefChannel >= 0
                                   ? roomUsers->GetUserIndex(static_cast<uint16_t>(chiefChannel))
                                   : 0xFFFF;
        if (sender != chief && sender != localUser.userIndex) {
            AddLog(LOG_DEBUG, L"[INFO_CONF_CHAT] chat is the chief's: the line of %u is not shown", sender);
            return;
        }
    }
    // The two extra bytes keep the request above zero for an empty text. The text is then read as
    // bytes / 2 whole UTF-16 units, so an odd last byte is ignored: 7 bytes give 3 units.
    std::unique_ptr<BYTE[]> copy(new_BYTE(static_cast<int>(bytes) + 2));
    if (!copy)
        return;
    std::memcpy(copy.get(), body + kChatHead, bytes);
    const std::wstring text = Wide(wire::LoadUtf16Field(copy.get(), bytes / 2));
    std::wstring name = roomUsers ? roomUsers->GetNameByUserIndex(sender) : std::wstring();
    if (name.empty())
        name = L" ";
    if (txtChat)
        txtChat->ShowRemoteChatLine(text, name, static_cast<COLORREF>(wire::LoadLE32(body + 4)));
}

// Handles the three steps of a pushed file: the offer, which starts the receive, the data blocks,
// and the sender's cancel. Any code that is neither offer nor cancel is taken as data, so the
// caller must pass only these three. The extra value is used for data blocks alone, as their byte
// count.
void IConfDlg::OnFilePushMessage(uint32_t code, const BYTE *body, uint32_t length, uint32_t extra) {
    if (!inRoom)
        return;
    if (code == wire::INFO_CONF_FILEPUSH) {
        if (length < kPushOfferSize) {
            AddLog(LOG_ERROR, L"[INFO_CONF_FILEPUSH] %u bytes, below the %u of a file offer: dropped", length,
                   static_cast<unsigned>(kPushOfferSize));
            return;
        }
        const uint16_t channel = wire::LoadLE16(body);
        // Valid channels run from 0 to 499. The check comes before the channel is used to start
        // the receive or to look up a name.
        if (channel >= kChannels) {
            AddLog(LOG_ERROR, L"[INFO_CONF_FILEPUSH] channel %u is out of range: dropped", channel);
            return;
        }
        const uint32_t size = wire::LoadLE32(body + 2);
        const std::wstring offered = Wide(wire::LoadUtf16Field(body + 6, 260));
        // The name was chosen by the remote side, so only what BareFileName leaves of it goes on
        // to the room control window. An empty result or a reserved device name ends the offer
        // here, before a receive is begun; the log keeps the name as it was offered.
        const std::wstring name = BareFileName(offered);
        if (name.empty() || IsReservedDeviceName(name)) {
            AddLog(LOG_ERROR, L"[INFO_CONF_FILEPUSH] unusable file name \"%s\" from channel %u: refused",
                   offered.c_str(), channel);
            return;
        }
        // The receive is tried before anything is shown, yet the start notice is added either way.
        // A refused offer therefore reads as two lines, the start and then the cancel.
        const BOOL receiving = roomCtrl && roomCtrl->BeginReceivePushedFile(name, size, channel);
        const std::wstring who = roomUsers ? roomUsers->GetName(channel) : std::wstring();
        AddChatNotice(0, FillText(LoadText(L"IDS_MSG_PUSH_MAN"), {who}) + L" " +
                             FillText(LoadText(L"IDS_MSG_PUSHRECV_START"),
                                      {name, std::to_wstring(OfferKilobytes(size))}));
        // An offer this client cannot take (no room, no file, no space) is said to be cancelled.
        if (!receiving)
            AddChatNotice(0, LoadText(L"IDS_MSG_PUSHSEND_CANCEL"));
        return;
    }
    if (!roomCtrl)
        return;
    if (length < 2) {
        AddLog(LOG_ERROR, L"[%s] %u bytes, below the 2 of a channel: dropped",
               code == wire::INFO_CONF_FILEPUSH_CANCEL ? L"INFO_CONF_FILEPUSH_CANCEL"
                                                       : L"INFO_CONF_FILEPUSH_DATA",
               length);
        return;
    }
    if (code == wire::INFO_CONF_FILEPUSH_CANCEL) {
        roomCtrl->OnFilePushCanceledBySender(wire::LoadLE16(body));
        return;
    }
    // The first two bytes are the channel, and the check above guarantees them, so the subtraction
    // cannot wrap. A body of 1026 bytes can carry up to 1024 data bytes; surplus bytes behind the
    // stated count are ignored.
    if (extra > length - 2) {
        AddLog(LOG_ERROR, L"[INFO_CONF_FILEPUSH_DATA] %u data bytes in a body of %u: dropped", extra, length);
        return;
    }
    roomCtrl->OnPushedFileData(wire::LoadLE16(body), body + 2, extra);
}

// Bit 0 of the third byte tells the two meanings apart: set, the message is a denial for the user
// named in the first two bytes; clear, that user is asking to become presenter and the request is
// put into the chat window.
void IConfDlg::OnPresenterRequest(const BYTE *body, uint32_t length) {
    if (length < 3) {
        AddLog(LOG_ERROR, L"[INFO_CONF_PRESENTER] %u bytes, below the 3 of a request: dropped", length);
        return;
    }
    const uint16_t user = wire::LoadLE16(body);
    if (body[2] & 1u) {
        // A denial meant for somebody else must not clear this client's pending request or enable
        // its button again.
        if (user != localUser.userIndex)
            return;
        presenterRequestPending = 0;
        if (roomCtrl)
            roomCtrl->EnablePresenterButton(TRUE, FALSE);
        const std::wstring text = LoadText(L"IDS_REQ_PRESENTER_DENY");
        AddChatNotice(0, text);
        AddLog(LOG_INFO, L"[INFO_CONF_PRESENTER] %s", text.c_str());
        return;
    }
    if (!txtChat)
        return;
    // The name is looked up by channel while the packet carries a user index, hence the two steps.
    // The user index, not the channel, is what goes along with the request below.
    const uint16_t channel = roomUsers ? roomUsers->GetChannel(user) : 0xFFFF;
    const std::wstring name = roomUsers ? roomUsers->GetName(channel) : std::wstring();
    const std::wstring text =
        FillText(LoadText(playerMode ? L"IDS_REQ_PRESENTER_PLAYER" : L"IDS_REQ_PRESENTER_CONFIRM"), {name});
    // The link ranges are asked for with the same text that is added here, so both calls must keep
    // using one string.
    AddChatNotice(6, text);
    AddLog(LOG_INFO, L"[INFO_CONF_PRESENTER] %s", text.c_str());
    uint32_t ranges[4] = {};
    txtChat->GetRequestLinkRanges(ranges, 5, text);
    txtChat->AddPresenterRequest(ranges[0], ranges[1], ranges[2], ranges[3], user);
}

// Deals with two refusals. For NAK_CONF_PRESENTER only reason 1204 counts, and it enables the
// button again with just a log line. For the other code, 1203 enables the button and 1204 tells
// the user in the chat. Further reasons are ignored without a trace.
void IConfDlg::OnPresenterRefused(uint32_t code, uint32_t reason) {
    if (code == wire::NAK_CONF_PRESENTER) {
        if (reason != 1204)
            return;
        if (roomCtrl)
            roomCtrl->EnablePresenterButton(TRUE, FALSE);
        AddLog(LOG_INFO, L"[NAK_CONF_PRESENTER] %s", LoadText(L"IDS_SET_PRESENTER_FAILED").c_str());
        return;
    }
    if (reason == 1203) {
        if (roomCtrl)
            roomCtrl->EnablePresenterButton(TRUE, FALSE);
        AddLog(LOG_INFO, L"[NAK_CONF_SET_PRESENTER] ERR_CONF_EXISTUSER");
    } else if (reason == 1204) {
        const std::wstring text = LoadText(L"IDS_SET_PRESENTER_FAILED");
        AddChatNotice(0, text);
        AddLog(LOG_INFO, L"[NAK_CONF_SET_PRESENTER] %s", text.c_str());
    }
}

void IConfDlg::OnRecordNotice(uint32_t code, const BYTE *body, uint32_t length) {
    const std::wstring server = LoadText(L"IDS_RECORD_SERVER");
    // Both refusal cases at the end of the switch share this text, so it is built once, ahead of
    // the cases.
    const std::wstring failed = server + LoadText(L"IDS_RECORD_FAIL_OTHERUSER");
    // Brings the menu's check mark in line with the state just received. Without a room control
    // window or its menu there is nothing to mark.
    auto checkRecordItem = [this](BOOL on) {
        if (roomCtrl && roomCtrl->menu)
            ::CheckMenuItem(roomCtrl->menu, kServerRecordItem,
                            MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    };
    // Sends the first state word of the own media share again. It is called when a recording
    // starts, and does nothing unless this client is the one sharing and has a connection.
    auto shareStateForRecording = [this] {
        if (IsOwnMediaSharePlaying() && conn) {
            const DWORD state = mediaShare.U32(0);
            conn->SendMediaShareState(&state);
        }
    };
    switch (code) {
    case wire::INFO_CONF_RECORD: {
        if (!inRoom)
            return;
        if (length < 3) {
            AddLog(LOG_ERROR, L"[INFO_CONF_RECORD] %u bytes, below the 3 of a notice: dropped", length);
            return;
        }
        // Byte 0 says start or end, and the channel follows unaligned at offset 1, so it has to be
        // read bytewise through LoadLE16.
        const uint16_t channel = wire::LoadLE16(body + 1);
        if (channel >= kChannels) {
            AddLog(LOG_ERROR, L"[INFO_CONF_RECORD] channel %u is out of range: dropped", channel);
            return;
        }
        const std::wstring who = FillText(LoadText(L"IDS_MSG_PUSH_MAN"),
                                          {roomUsers ? roomUsers->GetName(channel) : std::wstring()});
        std::wstring t;
        if (body[0]) {
            // Decoding can begin only at a key frame, so a recording that starts in the middle of
            // a stream needs a fresh one. That is pointless when the own video is not shown.
            if (IsOwnVideoShown())
                MakeKeyFrames();
            t = LoadText(L"IDS_RECORD_START_OTHERUSER");
            shareStateForRecording();
        } else {
            t = LoadText(L"IDS_RECORD_END_OTHERUSER");
        }
        const std::wstring text = who + L" " + t;
        AddChatNotice(0, text);
        AddLog(LOG_INFO, L"[INFO_CONF_RECORD] %s", text.c_str());
        return;
    }
    case wire::INFO_CONF_SERVERRECORD: {
        if (playerMode || !inRoom)
            return;
        if (length < 4) {
            AddLog(LOG_ERROR, L"[INFO_CONF_SERVERRECORD] %u bytes, below the 4 of a notice: dropped", length);
            return;
        }
        // Bit 0 says the recording runs, and bit 4 marks a regular end. So 0x01 is a start, 0x10
        // an end and 0x00 a failure, which picks the text further down.
        const uint32_t word = wire::LoadLE32(body);
        serverRecording = word & 1u;
        serverRecordRequested = 0;
        checkRecordItem(serverRecording);
        // With nobody else in the room, the recording is what video and voice are sent for: they
        // are switched on when it starts and off when it stops. With others present they are left
        // as they are.
        const BOOL alone = roomUserCount <= 1;
        std::wstring t;
        if (serverRecording) {
            if (IsOwnVideoShown()) {
                if (alone) {
                    SetAllVideoRunning(TRUE);
                    if (roomCtrl)
                        roomCtrl->SetVoiceSend(TRUE);
                }
                MakeKeyFrames();
            }
            t = LoadText(L"IDS_RECORD_START_OTHERUSER");
            shareStateForRecording();
        } else {
            if (alone) {
                SetAllVideoRunning(FALSE);
                if (roomCtrl)
                    roomCtrl->SetVoiceSend(FALSE);
            }
            t = LoadText((word & 0x10u) ? L"IDS_RECORD_END_OTHERUSER" : L"IDS_RECORD_FAIL_OTHERUSER");
        }
        const std::wstring text = server + t;
        // While the MP4 recording runs its own notices speak for the recording; a failure is told.
        if (!mp4Recording || (!serverRecording && !(word & 0x10u)))
            AddChatNotice(0, text);
        AddLog(LOG_INFO, L"[INFO_CONF_SERVERRECORD] %s", text.c_str());
        return;
    }
    // The refusal clears the running and the requested flag together, so a new request starts from
    // a clean state.
    case wire::NAK_CONF_SERVERRECORD:
        serverRecording = 0;
        serverRecordRequested = 0;
        AddChatNotice(0, failed);
        AddLog(LOG_ERROR, L"[NAK_CONF_SERVERRECORD] %s", failed.c_str());
        return;
    case wire::INFO_CONF_SERVERRECORD_MP4: {
        if (playerMode || !inRoom)
            return;
        if (length < 4) {
            AddLog(LOG_ERROR, L"[INFO_CONF_SERVERRECORD_MP4] %u bytes, below the 4 of a notice: dropped",
                   length);
            return;
        }
        const uint32_t word = wire::LoadLE32(body);
        // A recording still at state 2 or above is ended before the new writer is started below;
        // this order must stay.
        if (mp4RecordRequested && conn && conn->GetRecordState() >= 2 && roomCtrl)
            roomCtrl->OnRecordEnd(4058);
        mp4Recording = word & 1u;
        // Only the client that asked for the MP4 recording writes a file. The others skip this
        // block and get just the check mark and the notice.
        if (mp4RecordRequested) {
            wchar_t temp[MAX_PATH + 1] = {};
            // GetTempPathW returns the length without the terminator, 0 on failure, or the needed
            // size if the buffer is too small. Only a result up to MAX_PATH is therefore used as a
            // length; otherwise the path is the bare file name.
            const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
            // The code names the file only when it is a plain file-name prefix.
            const std::u16string code16(pendingConfCode.begin(), pendingConfCode.end());
            const std::wstring stem = !pendingConfCode.empty() && wire::body::IsPlainFilePrefix(code16)
                                          ? pendingConfCode
                                          : L"VelmoraMP4";
            mp4FilePath = std::wstring(temp, n <= MAX_PATH ? n : 0) + stem + L".mp4";
            StartServerMp4Writer();
            // Tests the four bits 18 to 21 of the option word. A word of 0x00040000 gives 1 and
            // skips the block; only when all four are zero are the record controls disabled and a
            // full-screen frame captured whole.
            if (!((confOption.U32(24) >> 18) & 0xFu)) {
                if (fullScreen && roomFrame) {
                    roomFrame->SetFullScreen(TRUE, TRUE, TRUE);
                    recordCaptureFull = 1;
                }
                if (roomCtrl)
                    roomCtrl->EnableRecordControls(FALSE);
            }
        }
        checkRecordItem(mp4Recording);
        // Cleared only now, since the steps above still depend on who made the request.
        mp4RecordRequested = 0;
        std::wstring t;
        if (mp4Recording) {
            t = LoadText(L"IDS_RECORD_START_OTHERUSER");
        } else {
            t = LoadText(L"IDS_RECORD_END_OTHERUSER");
            if (roomCtrl)
                roomCtrl->UpdateServerRecordItem();
        }
        const std::wstring text = server + t;
        // The notice is held back while the plain server recording runs, the counterpart of the
        // test in the INFO_CONF_SERVERRECORD case. The log line is written regardless.
        if (!serverRecording)
            AddChatNotice(0, text);
        AddLog(LOG_INFO, L"[INFO_CONF_SERVERRECORD] %s", text.c_str());
        return;
    }
    case wire::NAK_CONF_SERVERRECORD_MP4:
        // A refusal that matches no running or requested MP4 recording is dropped, so no failure
        // is announced for it.
        if (!mp4Recording && !mp4RecordRequested)
            return;
        // A writer started for an earlier answer ends with the refusal.
        if (mp4Writing && conn && conn->IsVideoRecording())
            conn->StopVideoRecording();
        mp4Recording = mp4RecordRequested = mp4Writing = 0;
        AddChatNotice(0, failed);
        AddLog(LOG_ERROR, L"[NAK_CONF_SERVERRECORD] %s", failed.c_str());
        return;
    case wire::INFO_CONF_BOARDCOMPLETE: {
        const std::wstring text = LoadText(L"IDMS_BOARD_RECVCOMPLETE");
        AddChatNotice(0, text);
        AddLog(LOG_INFO, L"[INFO_CONF_BOARDCOMPLETE] %s", text.c_str());
        MakeKeyFrames();
        return;
    }
    default:
        return;
    }
}
