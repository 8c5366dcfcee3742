// The conference messages of the server (and of a replayed record): one switch over the code,
// and the steps of opening and joining a room that answer it.
#include "IConfDlg.h"

#include "PageText.h"
#include "RoomInfo.h"
#include "classlib/Format.h"
#include "net/VLControl.h"
#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/LoginText.h"
#include "shell/WindowMessages.h"

#include <array>
#include <cstring>

namespace {
constexpr uint32_t kReplayed = 1; // nExtra of a message replayed from a record or the state copy
// Valid channels run from 0 to 499. Both join handlers compare the channel in the record with this
// before it reaches a table.
constexpr uint16_t kChannels = 500;

// Takes `width` bits starting at bit `shift` and moves them down to bit 0, so Bits(0x400, 9, 2)
// gives 2. The width must stay below 32, because the mask is built by shifting a 32-bit one.
uint32_t Bits(uint32_t word, unsigned shift, unsigned width) {
    return (word >> shift) & ((1u << width) - 1u);
}

// The page's text cut so that a terminating zero always stays in the field.
void SetCutText(S_CONFINFOEX &record, size_t at, size_t units, const std::wstring &text) {
    // The text is copied unit by unit into 16-bit units, so the length tested next is counted in
    // the units of the record's field. `units` must be at least 1, or the subtraction below would
    // wrap.
    std::u16string cut(text.begin(), text.end());
    if (cut.size() > units - 1)
        cut.resize(units - 1);
    record.SetText(at, units, cut);
}

std::wstring Wide16(const std::u16string &text) {
    return std::wstring(text.begin(), text.end());
}
} // namespace

// Packs the session's options, the own user and the room's texts into the record sent with an
// opening. Each option field is cut out with Bits and moved to its place in one of three words.
// The room type's user limit and the forced option bits must already be in the session, so
// CompleteOpenJoin sets both before it calls this.
S_CONFINFOEX IConfDlg::BuildOpenRecord(WORD type, const std::wstring &code, const std::wstring &title,
                                       const std::wstring &password) const {
    using C = S_CONFINFOEX;
    C record;
    const uint32_t o0 = confOption.U32(0), o4 = confOption.U32(4), o8 = confOption.U32(8);
    const uint32_t o20 = confOption.U32(20);
    // This word starts from zero, so whatever the fresh record held in it is replaced. The room
    // type takes the low byte, and OnConfOpenAck reads it back from there when the server returns
    // the record.
    uint32_t w14 = type & 0xFFu;
    w14 |= (password.empty() ? 0u : 1u) << 11;
    // A two-bit option becomes a single flag here: only the value 2 sets bit 14, while 0, 1 and 3
    // leave it clear.
    w14 |= (Bits(o0, 9, 2) == 2 ? 1u : 0u) << 14;
    w14 |= Bits(o4, 0, 5) << 15;
    w14 |= Bits(o8, 0, 5) << 20;
    w14 |= Bits(o4, 5, 2) << 25;
    w14 |= Bits(o8, 5, 1) << 27;
    w14 |= Bits(o4, 7, 1) << 28;
    // The top bit is what both acknowledgement handlers log as ExtraLocalVideo, by shifting this
    // word right by 31.
    w14 |= Bits(o0, 2, 1) << 31;
    // Bit 7 of W18 is set by the record's reset and kept.
    uint32_t w18 = record.U32(C::kWord18);
    // The low six bits are cleared before the option is merged in, since this word starts from the
    // record's own reset value and an OR alone could leave old bits standing.
    w18 = (w18 & ~0x3Fu) | Bits(o0, 3, 6);
    w18 |= Bits(o8, 6, 1) << 10;
    // The page's extra value (option key 15) fills the 20 bits from 11 to 30, and higher bits of
    // it are cut off. A value of 3 becomes 0x1800. Zero means that the page gave none, and the
    // reset value of those bits stays. Bit 10 below and bit 31 above belong to other options and
    // are not touched.
    if (confOpenExtra != 0)
        w18 = (w18 & ~(0xFFFFFu << 11)) | ((confOpenExtra & 0xFFFFFu) << 11);
    w18 |= Bits(o4, 9, 1) << 31;
    uint32_t w22 = Bits(o8, 7, 1);
    w22 |= Bits(o8, 9, 1) << 2;
    w22 |= Bits(o20, 6, 4) << 3;
    // The mask keeps a value above 1 from spilling into the neighbouring flags. This flag and
    // openChat count by their lowest bit, while questionAvailable and secondVideoAvailable count
    // by being nonzero: a 2 gives 0 in the first pair and 1 in the second.
    w22 |= (rightFlag12 & 1u) << 7;
    w22 |= (questionAvailable ? 1u : 0u) << 8;
    w22 |= Bits(o20, 27, 1) << 9;
    w22 |= (openChat & 1u) << 10;
    w22 |= (secondVideoAvailable ? 1u : 0u) << 11;
    // Three option bits move from 13-15 to 12-14. CompleteOpenJoin may have forced this field to
    // 1, which then arrives here as 0x1000.
    w22 |= Bits(o0, 13, 3) << 12;
    record.SetU32(C::kWord14, w14);
    record.SetU32(C::kWord18, w18);
    record.SetU32(C::kWord22, w22);
    record.SetU16(C::kMaxUsers, static_cast<uint16_t>(roomMaxUsers));
    record.SetU16(12, localUser.groupCode);
    SetCutText(record, C::kOpenerId, C::kIdUnits, localUser.id);
    SetCutText(record, C::kOpenerName, C::kNameUnits, localUser.name);
    SetCutText(record, C::kPrivatePassword, C::kPasswordUnits, password);
    SetCutText(record, C::kConfCode, C::kCodeUnits, code);
    SetCutText(record, C::kTitle, C::kTitleUnits, title);
    return record;
}

// Turns the opening kept in pendingOpenText into a room on the screen and a request to the server.
// The order is fixed: the room windows come first, then the values that BuildOpenRecord reads from
// the session, then the record and its sending. A failure to build the windows is reported as a
// refusal, and nothing is sent.
void IConfDlg::CompleteOpenJoin(const std::wstring &confCode) {
    // Only the acknowledgement of the pending opening goes on.
    if (confCode != pendingConfCode) {
        AddLog(LOG_ERROR, L"[CompleteOpenJoin] %s is not the pending conference %s: ignored",
               confCode.c_str(), pendingConfCode.c_str());
        return;
    }
    // The pending text holds the type, code, title and password in this order. They are handed to
    // ApplyPanelOpening before the type is read, so the type used below is the one in the array
    // after that call.
    std::array<std::wstring, 4> fields = {PageField(pendingOpenText, 0), PageField(pendingOpenText, 1),
                                          PageField(pendingOpenText, 2), PageField(pendingOpenText, 3)};
    const bool panelOpening = ApplyPanelOpening(confCode, fields);
    const WORD type = static_cast<WORD>(PageNumber(fields[0]));
    if (!EnterRoomUI(type, FALSE)) {
        // The local failure takes the same path as a refusal by the server, so one handler cleans
        // up after both. The record lives on the stack, which works only because OnConfMessage is
        // called directly and has finished with it on return; a posted message would carry a dead
        // pointer.
        S_SERVERMSG refusal{1009, nullptr, 0};
        OnConfMessage(wire::NAK_CONF_OPEN, reinterpret_cast<LPARAM>(&refusal));
        return;
    }
    roomMaxUsers = GetRoomTypeMaxUser(type);
    // With a room already entered no opening is sent. A connected panel is waiting for an answer
    // to its CREATE and gets the error instead.
    if (inRoom) {
        if (panelServer && panelServer->PanelConnected())
            panelServer->SendNak(wire::PanelErrRoomEntered, "CREATE");
        return;
    }
    if (roomCtrl)
        roomCtrl->roomTypeFlag = (confOption.U32(20) & 1u) ? TRUE : FALSE;
    // Room types 1 and 8, and any room with option bit 12 set, have the three-bit field at bit 13
    // forced to 1. A field of 5 (0xA000) is cleared and becomes 0x2000. This has to precede
    // BuildOpenRecord, which copies the field into the record.
    if (type == 1 || type == 8 || (confOption.U32(0) & (1u << 12)))
        confOption.SetU32(0, (confOption.U32(0) & ~(7u << 13)) | (1u << 13));
    S_CONFINFOEX record = BuildOpenRecord(type, fields[1], fields[2], fields[3]);
    // The panel's mark goes on after the build, because BuildOpenRecord starts from a new record
    // and knows nothing of the panel.
    if (panelOpening)
        MarkPanelRoom(record);
    if (conn)
        conn->SendConfOpen(record.bytes.data(), camState.ownType, static_cast<int>(camState.ownVideoStop),
                           camState2.ownType, static_cast<int>(camState2.ownVideoStop));
}

// Answers the server's acceptance of an opening. In playback the message builds the recorded room.
// In a live session the upper half of confState is sent first, whatever the body holds; the
// returned record is used for the log alone, so a short one costs no more than the log line.
void IConfDlg::OnConfOpenAck(const S_SERVERMSG *msg) {
    agendaRequester = nullptr;
    if (playerMode) {
        SetUpRecordedRoom(msg);
        return;
    }
    if (conn)
        conn->SendConfState(0, static_cast<WORD>(confState >> 16));
    if (!msg || !msg->pData)
        return;
    if (msg->nLength < sizeof(S_CONFINFOEX)) {
        AddLog(LOG_ERROR, L"[ACK_CONF_OPEN] %u bytes are short of a conference record; dropped",
               msg->nLength);
        return;
    }
    S_CONFINFOEX conf;
    // The body is copied into a record of its own, so later reads don't depend on the buffer's
    // alignment. Bytes beyond the record's size are ignored.
    std::memcpy(conf.bytes.data(), msg->pData, conf.bytes.size());
    const uint32_t w14 = conf.U32(S_CONFINFOEX::kWord14);
    AddLog(
        LOG_INFO,
        L"[ACK_CONF_OPEN] RoomIndex:%d, Title:%s, ConfCode:%s, RoomType:%d, MaxUser:%d, ExtraLocalVideo:%d",
        conf.U16(S_CONFINFOEX::kRoomIndex),
        Wide16(conf.Text(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits)).c_str(),
        Wide16(conf.Text(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits)).c_str(), w14 & 0xFFu,
        conf.U16(S_CONFINFOEX::kMaxUsers), w14 >> 31);
}

// Makes the accepted join take effect: it stores the own channel, room index and user data,
// reopens the camera, tells the page and shows the room. Playback takes the channel and room index
// too, but leaves the local user, the camera and the server's view of them alone. A room type of 0
// means that no room was set up, and the message is ignored.
void IConfDlg::OnConfJoinAck(const S_SERVERMSG *msg) {
    if (roomType == 0)
        return;
    if (!msg || !msg->pData || msg->nLength < sizeof(S_CHANNELSTATE)) {
        AddLog(LOG_ERROR, L"[ACK_CONF_JOIN] %u bytes are short of a participant record; dropped",
               msg ? msg->nLength : 0);
        return;
    }
    S_CHANNELSTATE own;
    std::memcpy(own.bytes.data(), msg->pData, own.bytes.size());
    const uint16_t channel = own.U16(12);
    if (channel >= kChannels) {
        // The 500-entry tables are never indexed by it: the join is refused instead.
        AddLog(LOG_ERROR, L"[ACK_CONF_JOIN] channel %u is out of range; the room is left", channel);
        S_SERVERMSG refusal{0, nullptr, 0};
        OnConfMessage(wire::NAK_CONF_JOIN, reinterpret_cast<LPARAM>(&refusal));
        return;
    }
    // The signed 16-bit field can hold the channel without loss because the test above has limited
    // it to 499.
    myChannel = static_cast<int16_t>(channel);
    roomIndex = static_cast<int16_t>(own.U16(16));
    // The type is saved before the camera is closed and reopened, since that may change camState.
    // The comparison further down needs the earlier value.
    const uint8_t announcedType = camState.ownType;
    if (!playerMode) {
        localUser.userIndex = own.U16(14);
        localUser.userLevel = own.U16(0);
        localUser.groupCode = own.U16(18);
        localUser.name = Wide16(own.Text(88, 32));
        // The room's answer may change the user level (an observer sends no camera), so the own
        // video opened with the room windows is closed and opened again under the level given
        // here; closing it alone would leave a participant in the room without a camera.
        CloseMyVideo();
        // A document room yields a null info here, so its camera stays closed after CloseMyVideo.
        if (const CRoomInfo *info = IsDocumentRoom() ? nullptr : GetRoomInfo(0))
            OpenMyCamera(info->normalSendWidth, info->normalSendHeight, FALSE, FALSE);
    } else {
        ShowRoomWindow(TRUE);
    }
    if (conn)
        conn->SetRoomChannel(static_cast<WORD>(myChannel), static_cast<WORD>(roomIndex));
    // The opening told the room the camera type of that moment; the camera opened again may
    // have found its serial camera since (or lost it).
    if (!playerMode && camState.ownType != announcedType)
        SendOwnCameraState();
    // A recorded room is described by the record being played; a live one is looked up by the room
    // index just received.
    S_CONFINFOEX conf = playerMode ? currentConf : GetConfInfo(static_cast<WORD>(roomIndex));
    // The index in the record found is compared again before its opener counts, so a record of
    // another room can't mark this one as created by the own user. The flag is only set here; a
    // mismatch leaves it as it was.
    if (!playerMode && conf.U16(S_CONFINFOEX::kRoomIndex) == static_cast<uint16_t>(roomIndex) &&
        Wide16(conf.Text(S_CONFINFOEX::kOpenerId, S_CONFINFOEX::kIdUnits)) == localUser.id)
        confCreatedByMe = 1;
    const uint32_t w14 = conf.U32(S_CONFINFOEX::kWord14);
    const std::wstring title = Wide16(conf.Text(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits));
    AddLog(
        LOG_INFO,
        L"[ACK_CONF_JOIN] RoomIndex:%d, Title:%s, ConfCode:%s, RoomType:%d, MaxUser:%d, ExtraLocalVideo:%d",
        roomIndex, title.c_str(),
        Wide16(conf.Text(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits)).c_str(), w14 & 0xFFu,
        conf.U16(S_CONFINFOEX::kMaxUsers), w14 >> 31);
    ownJoinTime = own.U32(20);
    // A join replayed from a record is not reported to the page, and it doesn't start the closing
    // of web windows either.
    if (msg->nExtra != kReplayed) {
        PostToWebWindows(WM_WEB_EVENT, ToWeb_ConfJoinResult, static_cast<LPARAM>(roomIndex));
        if (confOption.U8(52) & 1u) {
            // The list is emptied after the join result has been posted. The other way round, the
            // windows in it would not be reached by that message.
            webWindows.clear();
            UpdateMessageFilter();
            if (const HWND main = MainWindow(); main && inRoom)
                ::SetTimer(main, TIMER_WEB_CLOSED, 1000, &IConfDlg::TimerProc);
        }
    }
    if (!playerMode && !inRoom)
        ShowRoomWindow(TRUE);
    if (roomFrame)
        roomFrame->SetTitle(title);
}

// Takes in another participant's arrival. The participant is entered in playback and live alike;
// the recording rules and the panel's answer apply to a live session only. An extra value of 0
// makes the handler ignore the message.
void IConfDlg::OnConfJoinInfo(const S_SERVERMSG *msg) {
    if (roomType == 0 || !msg || msg->nExtra == 0)
        return;
    if (!msg->pData || msg->nLength < sizeof(S_CHANNELSTATE)) {
        AddLog(LOG_ERROR, L"[INFO_CONF_JOIN] %u bytes are short of a participant record; dropped",
               msg->pData ? msg->nLength : 0);
        return;
    }
    S_CHANNELSTATE record;
    std::memcpy(record.bytes.data(), msg->pData, record.bytes.size());
    const uint16_t channel = record.U16(12);
    if (channel >= kChannels) {
        // Unlike the own join, a bad channel here concerns one other participant, so the record is
        // dropped and the room stays open.
        AddLog(LOG_ERROR, L"[INFO_CONF_JOIN] channel %u is out of range; dropped", channel);
        return;
    }
    OnUserJoin(FALSE, &record, 0xFFFF);
    NoteStudentJoin(record);
    if (playerMode)
        return;
    // A participant arriving in the ready room may be what a recording rule waits for.
    if (roomReady && inRoom) {
        AutoStartServerRecord();
        AutoStartMp4Record();
    }
    AnswerPanelEntry();
}

// Receives server messages, replayed ones and refusals made up by the session itself. `message` is
// a pointer to an S_SERVERMSG and may be null. It is borrowed for the length of the call.
void IConfDlg::OnConfMessage(WPARAM code, LPARAM message) {
    const auto *msg = reinterpret_cast<const S_SERVERMSG *>(message);
    const uint32_t extra = msg ? msg->nExtra : 0;
    const BYTE *body = msg ? msg->pData : nullptr;
    // The length is forced to 0 when there is no body. A case that tests the length is thereby
    // also protected against a null body: once `length < 2` has failed, body[0] and body[1] can be
    // read.
    const uint32_t length = msg && msg->pData ? msg->nLength : 0;
    switch (static_cast<uint32_t>(code)) {
    case wire::ACK_CONF_OPEN:
        OnConfOpenAck(msg);
        break;
    case wire::NAK_CONF_OPEN:
    case wire::NAK_CONF_JOIN:
        OnConfRefused(static_cast<WORD>(code), static_cast<WORD>(extra));
        break;
    case wire::INFO_CONF_OPEN:
        OnConfOpened(msg);
        break;
    case wire::ACK_CONF_JOIN:
        OnConfJoinAck(msg);
        break;
    case wire::INFO_CONF_JOIN:
        OnConfJoinInfo(msg);
        break;
    case wire::ACK_CONF_JOIN_CONFCODE:
        if (!msg || !msg->pData || msg->nLength < 2) {
            AddLog(LOG_ERROR, L"[ACK_CONF_JOIN_CONFCODE] short body; dropped");
            break;
        }
        // The two bytes are joined with the low one first: 0x34 followed by 0x12 is posted as
        // 0x1234.
        PostToWebWindows(WM_WEB_EVENT, ToWeb_ConfJoinByCodeResult,
                         static_cast<LPARAM>(msg->pData[0] | msg->pData[1] << 8));
        break;
    case wire::NAK_CONF_JOIN_CONFCODE:
        // Success posts a 16-bit number, at most 65535, so this value can't be mistaken for one.
        PostToWebWindows(WM_WEB_EVENT, ToWeb_ConfJoinByCodeResult, static_cast<LPARAM>(0xFFFFFFFFu));
        break;
    case wire::NAK_CONF_CONFTYPE:
        if (!playerMode) {
            const std::wstring text = LoadText(L"IDS_ROOMTYPE_NONCHANGE");
            AddLog(LOG_ERROR, L"[NAK_CONF_CONFTYPE] %s", text.c_str());
            ShowMessageModeless(1, text, 1, MainWindow(), 0, 0xFFFF);
        }
        break;
    // Where a CMD and an INFO code share a case, both bodies have the same layout and go to one
    // handler.
    case wire::CMD_CONF_WINDOWSTATE:
    case wire::INFO_CONF_WINDOWSTATE:
        OnWindowState(body, length);
        break;
    case wire::INFO_CONF_OBSERVER_RECORD: // an observer records: every local encoder sends a key frame
    case wire::INFO_CONF_581:
        MakeKeyFrames();
        break;
    case wire::CMD_CONF_SET_PRESENTER:
    case wire::INFO_CONF_SET_PRESENTER:
        OnSetPresenterMessage(body, length);
        break;
    case wire::INFO_CONF_CLOSE:
    // The code goes along with the body where several codes share a handler that must tell them
    // apart, as closing and deleting do here.
    case wire::INFO_CONF_DELETE:
        OnConfClosed(static_cast<uint32_t>(code), body, length);
        break;
    case wire::INFO_CONF_CHGINFO:
        OnConfInfoChanged(body, length, extra);
        break;
    case wire::INFO_CONF_QUIT:
        OnUserQuit(body, length);
        break;
    case wire::INFO_CONF_BANISH:
        OnBanished(body, length);
        break;
    case wire::INFO_CONF_CHGCHANNEL:
        OnChannelExchange(body, length);
        break;
    case wire::INFO_CONF_USERPOSITION:
        OnUserPositions(body, length);
        break;
    case wire::INFO_CONF_USERRIGHT:
        OnUserRight(body, length);
        break;
    case wire::INFO_CONF_ROOMRIGHT:
        OnRoomRight(body, length);
        break;
    case wire::CMD_CONF_VIEWMODE:
    case wire::INFO_CONF_VIEWMODE:
        OnViewMode(body, length, extra);
        break;
    case wire::INFO_CONF_PRESIDER:
        if (length < 2) {
            AddLog(LOG_ERROR, L"[INFO_CONF_PRESIDER] %u bytes, below the 2 of a channel: dropped", length);
            break;
        }
        OnPresiderChange(FALSE, static_cast<WORD>(body[0] | body[1] << 8));
        break;
    case wire::INFO_CONF_CONFTYPE: {
        if (length < S_CONFINFO::kSize) {
            AddLog(LOG_ERROR, L"[INFO_CONF_CONFTYPE] %u bytes, below the 26 of a conference head: dropped",
                   length);
            break;
        }
        S_CONFINFO head;
        std::memcpy(head.bytes.data(), body, head.bytes.size());
        // The handler gets a copy of the first 26 bytes only; a longer body is accepted and its
        // tail ignored.
        OnConfTypeChange(&head, TRUE, static_cast<int>(extra));
        break;
    }
    case wire::CMD_CONF_STATE:
    case wire::INFO_CONF_STATE:
        // The server's own 532 is ignored; a replayed one stands for the state.
        if (code == wire::CMD_CONF_STATE && !playerMode)
            break;
        if (length < 12) {
            // A message without a body is dropped silently; one with 1 to 11 bytes is logged as
            // damaged.
            if (body)
                AddLog(LOG_ERROR, L"[INFO_CONF_STATE] %u bytes, below the 12 of a state record: dropped",
                       length);
            break;
        }
        OnConfState(body);
        break;
    case wire::INFO_CONF_DRAWTOOLKEY:
        OnDrawToolKeyMessage(body, length);
        break;
    case wire::CMD_CONF_CHAT:
    case wire::INFO_CONF_CHAT:
        OnRoomChat(body, length);
        break;
    case wire::INFO_CONF_FILEPUSH:
    case wire::INFO_CONF_FILEPUSH_CANCEL:
    case wire::INFO_CONF_FILEPUSH_DATA:
        OnFilePushMessage(static_cast<uint32_t>(code), body, length, extra);
        break;
    case wire::CMD_CONF_PRESENTER:
    case wire::INFO_CONF_PRESENTER:
        OnPresenterRequest(body, length);
        break;
    case wire::NAK_CONF_PRESENTER:
    case wire::NAK_CONF_SET_PRESENTER:
        OnPresenterRefused(static_cast<uint32_t>(code), extra);
        break;
    case wire::INFO_CONF_RECORD:
    case wire::NAK_CONF_SERVERRECORD:
    case wire::INFO_CONF_SERVERRECORD:
    case wire::NAK_CONF_SERVERRECORD_MP4:
    case wire::INFO_CONF_SERVERRECORD_MP4:
    case wire::INFO_CONF_BOARDCOMPLETE:
        OnRecordNotice(static_cast<uint32_t>(code), body, length);
        break;
    case wire::CMD_CONF_CAMINFO:
    case wire::INFO_CONF_CAMINFO:
        OnCameraInfo(body, length);
        break;
    case wire::CMD_CONF_MICSTATE:
    case wire::INFO_CONF_MICSTATE:
        OnMicStateMessage(body, length);
        break;
    case wire::INFO_CONF_CAMCONTROL:
        OnCamControlMessage(body, length);
        break;
    case wire::INFO_CONF_REMOTESETTING:
        OnRemoteSetting(body, length);
        break;
    case wire::CMD_CONF_VIDEOPOPUP:
    case wire::INFO_CONF_VIDEOPOPUP:
        OnVideoPopupMessage(static_cast<uint32_t>(code), body, length);
        break;
    case wire::CMD_CONF_MAXIMIZE:
    case wire::INFO_CONF_MAXIMIZE:
        OnMaximizeMessage(body, length);
        break;
    case wire::CMD_CONF_MEDIASHARE:
    case wire::INFO_CONF_MEDIASHARE:
    case wire::CMD_CONF_MEDIASHARE_STATE:
    case wire::INFO_CONF_MEDIASHARE_STATE:
        OnMediaShareMessage(static_cast<uint32_t>(code), body, length);
        break;
    case wire::NAK_MSG_TEXT:
    case wire::INFO_MSG_TEXT:
    case wire::NAK_MSG_FILE:
    case wire::INFO_MSG_FILE:
    case wire::NAK_MSG_FILE_ANSWER:
    case wire::INFO_MSG_FILE_ANSWER:
    case wire::NAK_MSG_FILEDATA:
    case wire::INFO_MSG_FILEDATA:
    case wire::NAK_MSG_INVITE:
    case wire::INFO_MSG_INVITE:
    case wire::NAK_MSG_INVITE_ANSWER:
    case wire::INFO_MSG_INVITE_ANSWER:
        OnPeerMessage(static_cast<uint32_t>(code), body, length, extra);
        break;
    case wire::INFO_PHONE_CALL:
    case wire::NAK_PHONE_CALL:
    case wire::ACK_PRIVATE_LOADDATA:
    case wire::NAK_PRIVATE_LOADDATA:
    case wire::NAK_PRIVATE_SAVEDATA:
        OnPhoneMessage(static_cast<uint32_t>(code), body, length, extra);
        break;
    case wire::NAK_SHARE_DESKTOP:
    case wire::INFO_SHARE_DESKTOP:
    case wire::INFO_SHARE_REMOTECTRL:
        OnShareDesktopMessage(static_cast<WORD>(code), body, length, extra);
        break;
    default:
        // Codes whose handlers come with the participants, media and sharing are not taken yet.
        break;
    }
}
