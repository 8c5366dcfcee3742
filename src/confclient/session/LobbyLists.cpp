// The lobby's lists: conferences and users in arrival order, their lookups, the one-to-one
// conversation slots and the open invitation notices.
#include "IConfDlg.h"

#include "people/MessangeDlg.h"
#include "people/RoomUserInfo.h"
#include "shell/ClientLog.h"

#include <algorithm>
#include <memory>

// Keeps the lobby's conferences and users in arrival order and searches them from the front, so
// the first match wins when entries share an index. These lookups also serve the one-to-one
// conversations: an event is tied to a person, then to a slot, then handed to the window in that
// slot. A slot is claimed by a record in messengerPeers, while messengers holds the window pointer
// under the same number, so a claimed slot may have no window. Opened windows own themselves, and
// the raw pointers kept here are tested for null before use.
void IConfDlg::AddConfInfo(WORD code, const S_CONFINFOEX &conf) {
    using C = S_CONFINFOEX;
    // Two logged values share one word: the low byte is the room type and the top bit the
    // extra-video flag, so 0x80000003 logs as 3 and 1.
    AddLog(
        LOG_DEBUG, L"[%s] Title:%s, RoonIndex:%d, ConfCode:%s, RoomType:%d, MaxUser:%d, ExtraLocalVideo:%d",
        code == 241 ? L"DAT_LOBY_CONFLIST" : L"INFO_CONF_OPEN",
        Wide(conf.Text(C::kTitle, C::kTitleUnits)).c_str(), conf.U16(C::kRoomIndex),
        Wide(conf.Text(C::kConfCode, C::kCodeUnits)).c_str(), static_cast<int>(conf.U32(C::kWord14) & 0xFFu),
        conf.U16(C::kMaxUsers), static_cast<int>(conf.U32(C::kWord14) >> 31));
    confList.push_back(conf);
}

void IConfDlg::AddLobbyUser(WORD code, const S_ENTIRE_USER &user) {
    AddLog(LOG_DEBUG, L"[%s] ID:%s, Name:%s, UserIndex:%d",
           code == 231 ? L"DAT_LOBY_USERLIST" : L"INFO_USER_LOGIN", Wide(user.Id()).c_str(),
           Wide(user.Name()).c_str(), user.UserIndex());
    // There is no check for duplicates: a user announced twice is listed twice, and
    // RemoveLobbyUser takes out one entry per call.
    lobbyUsers.push_back(user);
}

void IConfDlg::RemoveLobbyUser(WORD userIndex) {
    const auto node = FindLobbyUserNode(userIndex);
    if (node == lobbyUsers.end()) {
        AddLog(LOG_DEBUG, L"[INFO_USER_LOGOUT] ID:NULL, Name:NULL, UserIndex:%d", userIndex);
        return;
    }
    // Logged before the erase, because the id and name go with the entry.
    AddLog(LOG_DEBUG, L"[INFO_USER_LOGOUT] ID:%s, Name:%s, UserIndex:%d", Wide(node->Id()).c_str(),
           Wide(node->Name()).c_str(), userIndex);
    lobbyUsers.erase(node);
}

// Returns a copy, so changing it leaves the list alone. An unknown room gives a record whose room
// index is 0xFFFF, which callers must test for.
S_CONFINFOEX IConfDlg::GetConfInfo(WORD roomIndex) const {
    for (const S_CONFINFOEX &conf : confList)
        if (conf.U16(S_CONFINFOEX::kRoomIndex) == roomIndex)
            return conf;
    S_CONFINFOEX none;
    none.SetU16(S_CONFINFOEX::kRoomIndex, 0xFFFF);
    return none;
}

// Gives access to the list entry itself, for changes in place; the pointer is good only while that
// entry stays in the list.
S_CONFINFOEX *IConfDlg::FindConfInfo(WORD roomIndex) {
    for (S_CONFINFOEX &conf : confList)
        if (conf.U16(S_CONFINFOEX::kRoomIndex) == roomIndex)
            return &conf;
    return nullptr;
}

// The reference leads either to the list entry or to currentConf, so a write through it reaches
// just one of the two. A room no longer listed falls back to currentConf.
S_CONFINFOEX &IConfDlg::CurrentConfRecord() {
    if (playerMode)
        return currentConf;
    S_CONFINFOEX *entry = FindConfInfo(roomIndex);
    return entry ? *entry : currentConf;
}

const S_CONFINFOEX &IConfDlg::CurrentConfRecord() const {
    return const_cast<IConfDlg *>(this)->CurrentConfRecord();
}

// The code must match exactly, including case. 0xFFFF means no match, the same marker that
// GetConfInfo puts in its empty record.
WORD IConfDlg::FindRoomIndexByCode(const std::wstring &confCode) const {
    for (const S_CONFINFOEX &conf : confList)
        if (Wide(conf.Text(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits)) == confCode)
            return conf.U16(S_CONFINFOEX::kRoomIndex);
    return 0xFFFF;
}

const S_ENTIRE_USER *IConfDlg::FindLobbyUserById(const std::wstring &id) const {
    for (const S_ENTIRE_USER &user : lobbyUsers)
        if (Wide(user.Id()) == id)
            return &user;
    return nullptr;
}

const S_ENTIRE_USER *IConfDlg::FindLobbyUserByIndex(WORD userIndex) const {
    for (const S_ENTIRE_USER &user : lobbyUsers)
        if (user.UserIndex() == userIndex)
            return &user;
    return nullptr;
}

// TRUE means no new slot was needed, which includes a find-only search without a match. In that
// case *slot is left untouched, so the caller must preset it to a value that is no slot.
BOOL IConfDlg::OpenMessengerSlot(BOOL findOnly, int *slot, WORD user, const std::wstring &id,
                                 const std::wstring &name, int kind) {
    if (!id.empty())
        for (S_MESSAGEINFO &peer : messengerPeers)
            if (peer.id == id) {
                // The id outranks the index: someone who is back under a new index keeps the
                // conversation, and both the record and its window take the new index.
                peer.userIndex = user;
                if (peer.slot < messengers.size() && messengers[peer.slot])
                    messengers[peer.slot]->SetPeerIndex(user);
                *slot = peer.slot;
                return TRUE;
            }
    // Reached when the id is empty or unknown. A record found by index keeps the id and name it
    // was stored with.
    for (const S_MESSAGEINFO &peer : messengerPeers)
        if (peer.userIndex == user) {
            *slot = peer.slot;
            return TRUE;
        }
    if (findOnly)
        return TRUE;
    // The lowest slot with neither a window nor a peer.
    int free = -1;
    // With a window in slot 0 and only a peer record for slot 1, the search stops at slot 2.
    for (int i = 0; i < static_cast<int>(messengers.size()) && free < 0; ++i) {
        const bool taken = messengers[static_cast<size_t>(i)] ||
                           std::any_of(messengerPeers.begin(), messengerPeers.end(),
                                       [i](const S_MESSAGEINFO &p) { return p.slot == i; });
        if (!taken)
            free = i;
    }
    if (free < 0) {
        *slot = 101;
        return FALSE;
    }
    *slot = free;
    S_MESSAGEINFO peer;
    peer.slot = static_cast<uint16_t>(free);
    peer.userIndex = user;
    peer.id = id;
    peer.name = name;
    // Recorded before the window is created, so the slot counts as taken even if creation fails.
    messengerPeers.push_back(peer);
    AddLog(LOG_DEBUG, L"[OpenMessengerSlot] slot %d for %s (%d)", free, id.c_str(), user);
    OpenMessengerWindow(static_cast<size_t>(free), user, id, name, kind);
    return FALSE;
}

// The slot must be below messengers.size(), as it is used as an index unchecked.
void IConfDlg::OpenMessengerWindow(size_t slot, WORD user, const std::wstring &id, const std::wstring &name,
                                   int kind) {
    if (messengers[slot])
        return;
    // Kinds 3 and 4 are the local user's own openings.
    auto window = std::make_unique<CMessangeDlg>(kind == 3 || kind == 4, nullptr);
    if (!window->CreateWindowFromTemplate()) {
        // The peer keeps the slot; its events find no window until the conversation is released.
        AddLog(LOG_ERROR, L"[OpenMessengerSlot] the message window for %s could not be created", id.c_str());
        return;
    }
    // From here the window owns itself: it deletes itself and frees the slot when it goes.
    CMessangeDlg *dlg = window.release();
    dlg->deleteOnDestroy = TRUE;
    messengers[slot] = dlg;
    dlg->SetPeerIndex(user);
    dlg->OpenConversation(id, name, static_cast<uint16_t>(slot), kind == 3 || kind == 4);
    dlg->SetRoomIndex(inRoom ? TRUE : FALSE, static_cast<uint16_t>(roomIndex));
    const HWND hwnd = dlg->m_hWnd;
    ::ShowWindow(hwnd, SW_SHOW);
    // Brought to the top of the window order without staying topmost.
    ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // A middle-button click inside the client area gives the new window the keyboard focus
    // where SetForegroundWindow alone is refused; the cursor goes back where it was.
    POINT cursor = {};
    POINT target = {10, 10};
    // The cursor position is read first so that it can be restored, and no click is sent unless
    // all three calls succeed. With the client area starting at (300, 200), the click lands at
    // (310, 210).
    if (::GetCursorPos(&cursor) && ::ClientToScreen(hwnd, &target) && ::SetCursorPos(target.x, target.y)) {
        INPUT clicks[2] = {};
        clicks[0].type = clicks[1].type = INPUT_MOUSE;
        clicks[0].mi.dwFlags = MOUSEEVENTF_MIDDLEDOWN;
        clicks[1].mi.dwFlags = MOUSEEVENTF_MIDDLEUP;
        ::SendInput(2, clicks, sizeof(INPUT));
        ::SetCursorPos(cursor.x, cursor.y);
    }
}

void IConfDlg::DeliverToMessenger(int kind, WORD user, const std::wstring &text, BOOL bringToFront,
                                  BOOL setOffer, uint32_t offerValue, WORD, const std::wstring &extra,
                                  uint32_t value) {
    std::wstring id, name;
    BOOL findOnly = FALSE;
    if (nameOnlyLogin) {
        const S_ROOMUSERINFO *participant = roomUsers ? roomUsers->FindByUserIndex(user) : nullptr;
        if (!participant)
            return;
        id = participant->id;
        name = participant->name;
    } else if (const S_ENTIRE_USER *lobby = FindLobbyUserByIndex(user)) {
        id = Wide(lobby->Id());
        name = Wide(lobby->Name());
    } else if (const S_ROOMUSERINFO *participant = roomUsers ? roomUsers->FindByUserIndex(user) : nullptr;
               participant && (participant->userClass & 0xFF) % 10 == 5) {
        // Someone missing from the lobby list counts only if the low byte of the class ends in the
        // decimal digit 5, such as 5, 15 or 25.
        id = participant->id;
        name = participant->name;
    } else {
        findOnly = TRUE; // only an open conversation can take the event
    }
    if (!id.empty() && id == localUser.id)
        return; // no conversation with oneself
    // Preset because a find-only search without a match leaves it alone; the event is then dropped
    // silently.
    int slot = 0xFFFF;
    const BOOL existing = OpenMessengerSlot(findOnly, &slot, user, id, name, kind);
    if (slot == 0xFFFF)
        return;
    if (slot == 101) {
        AddLog(LOG_ERROR, L"[DeliverToMessenger] every message window is in use; kind %d from %d dropped",
               kind, user);
        ShowMessageModal(LoadText(L"IDS_MSG_MESSAGE_OVERFLOW"), 1, 0, 1);
        return;
    }
    CMessangeDlg *window =
        static_cast<size_t>(slot) < messengers.size() ? messengers[static_cast<size_t>(slot)] : nullptr;
    if (!window)
        return;
    // Only for conversations that were already open: a new window was brought forward when it was
    // created.
    if (existing && bringToFront && window->m_hWnd) {
        ::SetForegroundWindow(window->m_hWnd);
        ::ShowWindow(window->m_hWnd, SW_RESTORE);
    }
    // Stored before ShowIncomingEvent, so the window already holds the offer when the event
    // arrives.
    if (setOffer && kind == 7) {
        window->incomingSize = offerValue;
        window->incomingName = offeredFileName;
        window->incomingOfferPending = TRUE;
    }
    // A new window with empty text has nothing to show, except for kind 8. Kind 4 goes to
    // InvitePeer instead.
    if (kind != 4 && (existing || !text.empty() || kind == 8))
        window->ShowIncomingEvent(kind, text, extra, static_cast<uint16_t>(value));
    if (kind == 4)
        window->InvitePeer(localUser.id, localUser.name, id, name, static_cast<uint16_t>(roomIndex));
    // Kind 7 blocks sending files from this window until a kind 9 event allows it again.
    if (kind == 7)
        window->EnableFileSend(FALSE);
    else if (kind == 9)
        window->EnableFileSend(TRUE);
}

void IConfDlg::TellMessengersRoom() {
    const uint16_t room = inRoom ? static_cast<uint16_t>(roomIndex) : CMessangeDlg::kNoRoom;
    for (CMessangeDlg *window : messengers)
        if (window)
            window->SetRoomIndex(inRoom ? TRUE : FALSE, room);
}
