/*
 * Keeps the state behind the participant list, the room chat, the one-to-one messenger and the
 * call pad in plain members. The list and the messenger also write their titles to the window if
 * it exists, so state can be filled in earlier. Changes of talk and draw rights go both to the
 * list's rows and to the session's user records, reached through g_pConfDlg, which may be null.
 * Rows are found by channel number, so a renumbering must reach them for later lookups to hit the
 * right user.
 */
#include "PeopleWindows.h"

#include "RoomUserInfo.h"
#include "classlib/Format.h"
#include "session/IConfDlg.h"

#include <algorithm>

namespace {
std::wstring Text(const wchar_t *key) {
    return g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
}
} // namespace

// ---------------------------------------------------------------- CRoomUserListDlg

CRoomUserListDlg::CRoomUserListDlg(classlib::CWnd *sideColumn) : CDialog(kTemplate, sideColumn) {}

// Gives the first row with this channel, or null. The pointer goes into the vector, so it must not
// be kept across an add, a removal or a reordering of rows.
CRoomUserListDlg::Row *CRoomUserListDlg::FindRow(uint16_t channel) {
    for (Row &row : rows)
        if (row.channel == channel)
            return &row;
    return nullptr;
}

void CRoomUserListDlg::AddUserRow(const std::wstring &id, const std::wstring &name, uint16_t channel, int,
                                  BOOL talk, BOOL draw, uint16_t userClass, uint16_t joinTime) {
    Row row;
    row.id = id;
    row.name = name;
    row.channel = channel;
    row.talk = talk;
    row.draw = draw;
    row.userClass = userClass;
    row.joinTime = joinTime;
    rows.push_back(row);
    UpdateCountTitle();
}

void CRoomUserListDlg::RemoveUserRow(uint16_t channel) {
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [channel](const Row &r) { return r.channel == channel; }),
        rows.end());
    // If the remote audio channel is the one leaving, it is reset too, so a later user of the same
    // channel number does not inherit it.
    CloseRemoteAudioDialog(FALSE, channel);
    UpdateCountTitle();
}

void CRoomUserListDlg::ApplyRightToAll(BOOL draw, BOOL value) {
    const uint16_t presenterChannel = g_pConfDlg && g_pConfDlg->roomUsers
                                          ? g_pConfDlg->roomUsers->GetChannel(g_pConfDlg->presenter)
                                          : 0xFFFF;
    for (Row &row : rows) {
        // The chief and the presenter keep the rights they have. For the other rows the session's
        // record, where one is found, follows the row as 1 or 0.
        if (row.chief || row.channel == presenterChannel)
            continue;
        (draw ? row.draw : row.talk) = value;
        if (g_pConfDlg && g_pConfDlg->roomUsers)
            if (S_ROOMUSERINFO *user = g_pConfDlg->roomUsers->FindByChannel(row.channel))
                (draw ? user->drawRight : user->talkRight) = value ? 1 : 0;
    }
}

void CRoomUserListDlg::BuildUserMenus(int) {}

void CRoomUserListDlg::ChangePresiderRow(uint16_t newChief, uint16_t oldChief) {
    // The old mark is cleared first, so when both numbers are the same the row ends up as chief.
    if (Row *old = FindRow(oldChief))
        old->chief = FALSE;
    if (Row *chief = FindRow(newChief))
        chief->chief = TRUE;
}

void CRoomUserListDlg::CloseRemoteAudioDialog(BOOL always, uint16_t channel) {
    if (always || remoteAudioChannel == channel)
        remoteAudioChannel = 0xFFFF;
}

void CRoomUserListDlg::MoveSpeakerRow(uint16_t channel) {
    speakerChannel = channel;
    if (channel == 0xFFFF)
        return;
    const auto it =
        std::find_if(rows.begin(), rows.end(), [channel](const Row &r) { return r.channel == channel; });
    // Moves this one row to the front and shifts those before it down by one, keeping their order:
    // A B C D with C speaking becomes C A B D.
    if (it != rows.end())
        std::rotate(rows.begin(), it, it + 1);
}

void CRoomUserListDlg::OnVoiceStateChanged(const uint32_t *state) {
    if (g_pConfDlg && g_pConfDlg->roomUsers)
        g_pConfDlg->roomUsers->SetVoiceState(state);
}

void CRoomUserListDlg::RelayRemoteAudioSetting(BOOL, const uint8_t (&)[13]) {}

void CRoomUserListDlg::RenumberRow(uint16_t oldChannel, uint16_t newChannel) {
    if (Row *row = FindRow(oldChannel))
        row->channel = newChannel;
}

void CRoomUserListDlg::SetUserRights(uint16_t channel, BOOL talk, BOOL draw, BOOL desktopShare, BOOL share,
                                     BOOL mediaShare) {
    // The row takes only talk and draw; the other three rights are written only to the session's
    // record. A missing row does not stop the record from being updated, nor the other way round.
    if (Row *row = FindRow(channel)) {
        row->talk = talk;
        row->draw = draw;
    }
    if (!g_pConfDlg || !g_pConfDlg->roomUsers)
        return;
    if (S_ROOMUSERINFO *user = g_pConfDlg->roomUsers->FindByChannel(channel)) {
        user->talkRight = talk ? 1 : 0;
        user->drawRight = draw ? 1 : 0;
        user->desktopShareRight = desktopShare ? 1 : 0;
        user->shareRight = share ? 1 : 0;
        user->mediaShareRight = mediaShare ? 1 : 0;
    }
}

void CRoomUserListDlg::SortRows(int order) {
    sortOrder = order;
    // Order 0 sorts by name, every other value by join time. The sort is stable, so sorting by
    // name and then by time leaves users with equal times in name order.
    std::stable_sort(rows.begin(), rows.end(), [order](const Row &a, const Row &b) {
        return order == 0 ? a.name < b.name : a.joinTime < b.joinTime;
    });
}

void CRoomUserListDlg::SwapRowChannels(uint16_t a, uint16_t b) {
    Row *first = FindRow(a);
    Row *second = FindRow(b);
    if (first && second)
        std::swap(first->channel, second->channel);
}

void CRoomUserListDlg::UpdateCountTitle() {
    const unsigned total = g_pConfDlg ? g_pConfDlg->roomMaxUsers : 0;
    // With 3 rows in a room for 50 the title ends in (3/50). It is kept in the member even when
    // there is no window to show it.
    title = classlib::Format(L"%s (%u/%u)", Text(L"IDMS_USERLIST").c_str(),
                             static_cast<unsigned>(rows.size()), total);
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, title.c_str());
}

void CRoomUserListDlg::UpdateRoomRightsMenu() {}

// ---------------------------------------------------------------- CRoomTxtChatDlg

CRoomTxtChatDlg::CRoomTxtChatDlg(classlib::CWnd *sideColumn) : CDialog(kTemplate, sideColumn) {}

void CRoomTxtChatDlg::AddPresenterRequest(uint32_t permitStart, uint32_t permitEnd, uint32_t denyStart,
                                          uint32_t denyEnd, uint16_t userIndex) {
    presenterRequests.push_back({permitStart, permitEnd, denyStart, denyEnd, userIndex});
}

void CRoomTxtChatDlg::AppendChatMessage(int kind, const std::wstring &text, const std::wstring &name,
                                        COLORREF) {
    // Kind 0 puts text and name together in brackets; other kinds ignore the name, so their
    // callers build the full line into text.
    if (kind == 0)
        chatText += classlib::Format(L"[%s%s]\r\n", text.c_str(), name.c_str());
    else
        chatText += text + L"\r\n";
}

void CRoomTxtChatDlg::CancelPushDisplay() {
    pushPending = FALSE;
}

void CRoomTxtChatDlg::ClearChatText() {
    chatText.clear();
}

void CRoomTxtChatDlg::DisableLinkIfActive(int, const std::wstring &) {}

void CRoomTxtChatDlg::GetRequestLinkRanges(uint32_t (&ranges)[4], int, const std::wstring &) {
    for (uint32_t &r : ranges)
        r = 0;
}

void CRoomTxtChatDlg::OnNewChief(const std::wstring &name) {
    AppendChatMessage(1, name, L"", 0);
}

void CRoomTxtChatDlg::OnUserJoined(const std::wstring &name, uint16_t channel) {
    if (!g_pConfDlg)
        return;
    // Once the room is ready each join gets a line; before that only the local user's own does,
    // and not in player mode. The cast below makes channel 0xFFFF compare as -1.
    if (g_pConfDlg->roomReady) {
        AppendChatMessage(1, classlib::Format(Text(L"IDS_ADDUSER").c_str(), name.c_str()), L"", 0);
    } else if (static_cast<int16_t>(channel) == g_pConfDlg->myChannel && !g_pConfDlg->playerMode) {
        AppendChatMessage(1, Text(L"IDS_ADDUSER_ME"), L"", 0);
    }
}

void CRoomTxtChatDlg::OnUserLeft(const std::wstring &name, uint16_t userIndex) {
    AppendChatMessage(1, classlib::Format(Text(L"IDS_REMOVEUSER").c_str(), name.c_str()), L"", 0);
    for (PresenterRequest &request : presenterRequests)
        if (request.userIndex == userIndex)
            request.voided = TRUE;
}

void CRoomTxtChatDlg::RefreshChatPermission() {
    if (!g_pConfDlg) {
        canType = FALSE;
        return;
    }
    // Only the last decimal digit of the low byte counts: 4, 14 and 0x0104 all make an observer,
    // 40 does not. An observer cannot type even as chief or presenter, or when chat is open to
    // all.
    const bool observer = (g_pConfDlg->localUser.userLevel & 0xFF) % 10 == 4;
    const bool chief = g_pConfDlg->myChannel != -1 && g_pConfDlg->myChannel == g_pConfDlg->chiefChannel;
    const bool presenter =
        g_pConfDlg->presenter != 0xFFFF && g_pConfDlg->presenter == g_pConfDlg->localUser.userIndex;
    canType = !observer && (chief || presenter || g_pConfDlg->chatForAll);
}

void CRoomTxtChatDlg::ShowRemoteChatLine(const std::wstring &text, const std::wstring &name,
                                         COLORREF colour) {
    AppendChatMessage(2, name + L": " + text, name, colour);
}

// ---------------------------------------------------------------- CMessangeDlg

CMessangeDlg::CMessangeDlg(classlib::CWnd *parent, int k) : CDialog(kTemplate, parent), kind(k) {}

void CMessangeDlg::CloseOnShutdown() {
    shuttingDown = 1;
    if (m_hWnd)
        DestroyWindow();
}

BOOL CMessangeDlg::InvitePeer(const std::wstring &, const std::wstring &, const std::wstring &peer,
                              const std::wstring &, uint16_t) {
    // Looks for the peer's id in channels 0 to 499. A match adds a different line and returns
    // FALSE; without a session or user list the search is skipped and the result is TRUE.
    const bool inRoom = g_pConfDlg && g_pConfDlg->roomUsers && [&] {
        for (uint16_t channel = 0; channel < 500; ++channel)
            if (g_pConfDlg->roomUsers->GetId(channel) == peer)
                return true;
        return false;
    }();
    lines.push_back(Text(inRoom ? L"IDS_MSG_INVITE_NON_YOUR" : L"IDS_MSG_INVITE_SEND"));
    return inRoom ? FALSE : TRUE;
}

void CMessangeDlg::OnFileSendProgress(int bytes) {
    sentBytes += bytes;
}

void CMessangeDlg::OnTransferCancelled() {
    lines.push_back(Text(L"IDS_MSG_FILETRANS_CANCEL_ORDER"));
}

void CMessangeDlg::OpenConversation(const std::wstring &id, const std::wstring &name, uint16_t s, int k) {
    peerId = id;
    peerName = name;
    slot = s;
    kind = k;
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, name.c_str());
}

void CMessangeDlg::SetRoomIndex(BOOL inRoom, uint16_t roomIndex) {
    sendEnabled = inRoom;
    room = roomIndex;
}

void CMessangeDlg::ShowIncomingEvent(int eventKind, const std::wstring &text, const std::wstring &,
                                     uint32_t value) {
    // Kind 7 also stores value and text as a pending file offer, and kind 12 stores the low 16
    // bits of value as the peer's index. The text joins the lines for every kind.
    if (eventKind == 7) {
        offerPending = 1;
        fileOffer = value;
        offeredFileName = text;
    }
    if (eventKind == 12)
        peerIndex = static_cast<uint16_t>(value);
    lines.push_back(text);
}

void CMessangeDlg::WriteReceivedFileData(const void *data, int length) {
    // A cancel is acted on when the next data arrives: that chunk is not counted, and clearing the
    // flag keeps the notice to one for each request.
    if (transferCancel) {
        transferCancel = FALSE;
        OnTransferCancelled();
        return;
    }
    if (data && length > 0)
        receivedBytes += length;
}

// ---------------------------------------------------------------- CCallToHTerminal

void CCallToHTerminal::AddPhoneBookEntry(const std::wstring &name, const std::wstring &num,
                                         const std::wstring &type) {
    phoneBook.push_back({name, num, type});
}

void CCallToHTerminal::ResetCallState() {
    calling = FALSE;
}

void CCallToHTerminal::SetNumberAndDial(const std::wstring &kind, const std::wstring &digits) {
    // Dashes are dropped and other characters kept, so 12-34-5 becomes 12345. Only the kind "1" is
    // not a terminal call.
    number.clear();
    for (wchar_t c : digits)
        if (c != L'-')
            number.push_back(c);
    terminalCall = kind != L"1";
    calling = TRUE;
}
