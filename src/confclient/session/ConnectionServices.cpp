// Small services around the connection: a join asked for by the session itself, the lobby
// board's packets, and the progress of a file sent to a messenger peer as its packets leave.
#include "IConfDlg.h"

#include "classlib/Format.h"
#include "net/VLInterface.h"
#include "net/wire/PacketHeader.h"
#include "net/wire/ProtocolCodes.h"
#include "people/MessangeDlg.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"

// Asks the conference list first: a record whose room index is 0xFFFF means the room is not
// listed, and nothing is sent.
void IConfDlg::RequestJoinConference(WORD room) {
    const S_CONFINFOEX conf = GetConfInfo(room);
    const WORD listed = conf.U16(S_CONFINFOEX::kRoomIndex);
    if (listed == 0xFFFF) {
        AddLog(LOG_DEBUG, L"[RequestJoinConference] room %u is not in the conference list", room);
        return;
    }
    // The same path as the page's join.
    const std::wstring text = classlib::Format(L"%d", static_cast<int>(listed));
    COPYDATASTRUCT data = {};
    data.dwData = ToClient_ConfJoin;
    // Counts bytes without the terminating null, so the receiver must go by the length.
    // SendMessageW returns only after the message is handled, so the local text lives long enough.
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t *>(text.data());
    if (const HWND main = MainWindow())
        ::SendMessageW(main, WM_COPYDATA, reinterpret_cast<WPARAM>(main), reinterpret_cast<LPARAM>(&data));
}

// Zero and negative lengths are ruled out before the cast to unsigned.
void IConfDlg::SendLobbyBoardData(long length, const void *data) {
    // The connection copies the packet; the board hears of it again once it has been sent.
    if (!data || length <= 0 || static_cast<unsigned long>(length) > wire::kMaxControlBody) {
        AddLog(LOG_ERROR, L"[Lobby Board] a packet of %ld bytes cannot be sent: dropped", length);
        return;
    }
    if (!conn) {
        AddLog(LOG_ERROR, L"[Lobby Board] %ld bytes to send and no connection: dropped", length);
        return;
    }
    conn->SendBoardData(static_cast<const BYTE *>(data), static_cast<UINT>(length), 2);
}

// A match by id wins over one by index. The index search also runs when a given id matches no
// peer, and 0xFFFF means neither was found.
WORD IConfDlg::FindMessengerSlot(const std::wstring &id, WORD userIndex) const {
    if (!id.empty())
        for (const S_MESSAGEINFO &peer : messengerPeers)
            if (peer.id == id)
                return peer.slot;
    for (const S_MESSAGEINFO &peer : messengerPeers)
        if (peer.userIndex == userIndex)
            return peer.slot;
    return 0xFFFF;
}

// With name-only login a user missing from the room ends the call. Otherwise the lobby list is
// asked first, and a room user's id counts only if the last decimal digit of the class's low byte
// is 5, as in 0x19 (25). If the id stays empty, the slot is found by index.
void IConfDlg::AddFileTransferProgress(WORD userIndex, DWORD bytes) {
    std::wstring id;
    if (nameOnlyLogin) {
        const S_ROOMUSERINFO *user = roomUsers ? roomUsers->FindByUserIndex(userIndex) : nullptr;
        if (!user)
            return;
        id = user->id;
    } else if (const S_ENTIRE_USER *lobby = FindLobbyUserByIndex(userIndex)) {
        id = Wide(lobby->Id());
    } else if (const S_ROOMUSERINFO *user = roomUsers ? roomUsers->FindByUserIndex(userIndex) : nullptr) {
        if ((user->userClass & 0xFFu) % 10 == 5)
            id = user->id;
    }
    const WORD slot = FindMessengerSlot(id, userIndex);
    // The size test also rejects the 0xFFFF of a failed search, as long as there are fewer than
    // 65536 messengers.
    if (slot < messengers.size() && messengers[slot])
        messengers[slot]->OnFileSendProgress(static_cast<int>(bytes));
}

// Runs after a packet has left, so progress counts sent data, not queued data. Codes without a
// case are ignored.
void IConfDlg::OnPacketSent(const PacketSentNotice &notice) {
    switch (notice.code) {
    case wire::CMD_MSG_FILEDATA:
        AddFileTransferProgress(notice.extra, notice.dataBytes);
        break;
    case wire::CMD_CONF_FILEPUSH_DATA:
        if (roomCtrl)
            roomCtrl->OnPushDataSent(notice.dataBytes);
        break;
    case wire::DAT_BOARD_ROOM:
        if (roomFrame && !notice.body.empty())
            roomFrame->FeedBoardData(notice.body.data());
        break;
    default:
        break;
    }
}
