// Session services about the people of the room and the lobby: a participant's identity, the
// room emptied for a playback seek, pane labels, the conference title, invitations, the peer of
// a one-to-one window, list lookups, the chat's colour prefix and the credits.
// User-interface thread.
#include "IConfDlg.h"

#include "classlib/Format.h"
#include "media/RoomVideoViewDlg.h"
#include "net/VLInterface.h"
#include "people/MessangeDlg.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "shell/ClientLog.h"

#include <algorithm>
#include <cwctype>

// Each output is optional. TRUE says that the store exists, not that the channel is held;
// OnChannelExchange therefore tests the user index against 0xFFFF.
BOOL IConfDlg::GetRoomUserIdentity(WORD channel, WORD *userIndex, std::wstring *id, std::wstring *name) {
    if (!roomUsers)
        return FALSE;
    if (userIndex)
        *userIndex = roomUsers->GetUserIndex(channel);
    if (id)
        *id = roomUsers->GetId(channel);
    if (name)
        *name = roomUsers->GetName(channel);
    return TRUE;
}

void IConfDlg::RemoveAllRoomUsers() {
    if (!roomUsers)
        return;
    // The body removes from the store while the loop runs, so Channels() must yield a list that
    // removal leaves alone.
    for (const uint16_t channel : roomUsers->Channels()) {
        if (roomUserCount > 0)
            --roomUserCount;
        roomUsers->RemoveByChannel(channel);
        if (userList)
            userList->RemoveUserRow(channel);
        if (videoView)
            videoView->ResetPane(TRUE, channel);
    }
}

// The two flags work independently: without keepRoom the chat and the participants go even when
// reset is FALSE, while reset alone governs the state and the connection's playback.
void IConfDlg::ResetPlayback(WORD keepBoard, BOOL reset, BOOL keepRoom) {
    if (!keepRoom) {
        if (txtChat)
            txtChat->ClearChatText();
        RemoveAllRoomUsers();
    }
    if (!reset)
        return;
    // With roomReady at 0, OnUserJoin treats the joins that follow as the filling of a room: no
    // automatic recording, no row sorting and no switching of the camera source.
    roomReady = 0;
    chiefChannel = -1;
    // The playback halts and forgets the room it had replayed; the board stays unless asked.
    if (conn)
        conn->ResetPlaybackForSeek(keepBoard, FALSE, keepRoom);
}

void IConfDlg::GetPositionName(std::wstring &out, WORD position) const {
    const auto found = std::find_if(userPositions.begin(), userPositions.end(),
                                    [position](const S_USERPOSITION &p) { return p.pane == position; });
    out = found != userPositions.end() ? found->name : std::wstring();
}

// Starts from the joined conference's record and prefers the title in the list, since
// OnConfInfoChanged may update just the list entry. Playback and a negative room index keep the
// first title.
void IConfDlg::GetCurrentConfTitle(std::wstring &out) const {
    out = Wide(currentConf.Text(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits));
    if (playerMode || roomIndex < 0)
        return;
    const S_CONFINFOEX listed = GetConfInfo(static_cast<WORD>(roomIndex));
    // An index of 0xFFFF marks a record that was not found.
    if (listed.U16(S_CONFINFOEX::kRoomIndex) != 0xFFFF)
        out = Wide(listed.Text(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits));
}

BOOL IConfDlg::HasInviteNotice(WORD a, WORD b) const {
    return std::any_of(invitations.begin(), invitations.end(),
                       [&](const S_INVITENOTICE_LIST &n) { return n.userIndex == a && n.roomIndex == b; })
               ? TRUE
               : FALSE;
}

BOOL IConfDlg::SetMessengerPeerIndex(WORD userIndex) {
    const S_ENTIRE_USER *user = FindLobbyUserByIndex(userIndex);
    if (!user)
        return FALSE;
    const WORD slot = FindMessengerSlot(Wide(user->Id()), userIndex);
    // A slot at or past the end stands for no window, so it has to be tested before indexing.
    if (slot >= messengers.size() || !messengers[slot])
        return FALSE;
    messengers[slot]->SetPeerIndex(userIndex);
    return TRUE;
}

// Returns end() for an unknown room, which must not be erased; RemoveConfInfo looks the room up
// with FindConfInfo first.
std::list<S_CONFINFOEX>::iterator IConfDlg::FindConfNode(WORD room) {
    return std::find_if(confList.begin(), confList.end(),
                        [room](const S_CONFINFOEX &c) { return c.U16(S_CONFINFOEX::kRoomIndex) == room; });
}

std::list<S_ENTIRE_USER>::iterator IConfDlg::FindLobbyUserNode(WORD userIndex) {
    return std::find_if(lobbyUsers.begin(), lobbyUsers.end(),
                        [userIndex](const S_ENTIRE_USER &u) { return u.UserIndex() == userIndex; });
}

// Reads the first six characters as red, green and blue and ignores the rest: "FF8000" gives 255,
// 8*16+0=128 and 0. A malformed text gives 0, the same value as "000000", so the log entry is what
// tells them apart.
COLORREF IConfDlg::HexStringToColor(const std::wstring &text) {
    auto digit = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        const wchar_t lower = static_cast<wchar_t>(std::towlower(c));
        return lower >= L'a' && lower <= L'f' ? lower - L'a' + 10 : -1;
    };
    // The length test comes first because begin() + 6 would be invalid on a shorter text.
    const bool valid = text.size() >= 6 &&
                       std::all_of(text.begin(), text.begin() + 6, [&](wchar_t c) { return digit(c) >= 0; });
    if (!valid) {
        ::AddLog(LOG_ERROR, L"[HexStringToColor] \"%s\" is not a colour of six hexadecimal digits",
                 text.c_str());
        return 0;
    }
    auto pair = [&](size_t at) { return static_cast<BYTE>(digit(text[at]) * 16 + digit(text[at + 1])); };
    return RGB(pair(0), pair(2), pair(4));
}

void IConfDlg::GetCreditNames(std::array<std::wstring, 5> &names) {
    names = {L"The Velmora team", L"Session and rooms", L"Connection and protocol",
             L"Audio, video and recording", L"Whiteboard and documents"};
}
