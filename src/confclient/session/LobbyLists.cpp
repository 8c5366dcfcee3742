// The lobby's lists: conferences and users in arrival order, their lookups, the one-to-one
// conversation slots and the open invitation notices.
#include "IConfDlg.h"

#include "shell/ClientLog.h"

#include <algorithm>

namespace {
std::wstring Wide(const std::u16string &text) {
    return std::wstring(text.begin(), text.end());
}
} // namespace

void IConfDlg::AddConfInfo(WORD code, const S_CONFINFOEX &conf) {
    using C = S_CONFINFOEX;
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
           code == 231 ? L"DAT_LOBY_USERLIST" : L"INFO_USER_LOGIN", user.Id().c_str(), user.Name().c_str(),
           user.UserIndex());
    lobbyUsers.push_back(user);
}

void IConfDlg::RemoveLobbyUser(WORD userIndex) {
    lobbyUsers.remove_if([userIndex](const S_ENTIRE_USER &u) { return u.UserIndex() == userIndex; });
}

S_CONFINFOEX IConfDlg::GetConfInfo(WORD roomIndex) const {
    for (const S_CONFINFOEX &conf : confList)
        if (conf.U16(S_CONFINFOEX::kRoomIndex) == roomIndex)
            return conf;
    S_CONFINFOEX none;
    none.SetU16(S_CONFINFOEX::kRoomIndex, 0xFFFF);
    return none;
}

S_CONFINFOEX *IConfDlg::FindConfInfo(WORD roomIndex) {
    for (S_CONFINFOEX &conf : confList)
        if (conf.U16(S_CONFINFOEX::kRoomIndex) == roomIndex)
            return &conf;
    return nullptr;
}

WORD IConfDlg::FindRoomIndexByCode(const std::wstring &confCode) const {
    for (const S_CONFINFOEX &conf : confList)
        if (Wide(conf.Text(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits)) == confCode)
            return conf.U16(S_CONFINFOEX::kRoomIndex);
    return 0xFFFF;
}

const S_ENTIRE_USER *IConfDlg::FindLobbyUserById(const std::wstring &id) const {
    for (const S_ENTIRE_USER &user : lobbyUsers)
        if (user.Id() == id)
            return &user;
    return nullptr;
}

const S_ENTIRE_USER *IConfDlg::FindLobbyUserByIndex(WORD userIndex) const {
    for (const S_ENTIRE_USER &user : lobbyUsers)
        if (user.UserIndex() == userIndex)
            return &user;
    return nullptr;
}

BOOL IConfDlg::OpenMessengerSlot(BOOL findOnly, int *slot, WORD user, const std::wstring &id,
                                 const std::wstring &name, int) {
    if (!id.empty())
        for (S_MESSAGEINFO &peer : messengerPeers)
            if (peer.id == id) {
                peer.userIndex = user;
                *slot = peer.slot;
                return TRUE;
            }
    for (const S_MESSAGEINFO &peer : messengerPeers)
        if (peer.userIndex == user) {
            *slot = peer.slot;
            return TRUE;
        }
    if (findOnly)
        return TRUE;
    // The lowest slot with neither a window nor a peer.
    int free = -1;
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
    messengerPeers.push_back(peer);
    AddLog(LOG_DEBUG, L"[OpenMessengerSlot] slot %d for %s (%d)", free, id.c_str(), user);
    return FALSE;
}

void IConfDlg::DeliverToMessenger(int kind, WORD user, const std::wstring &text, BOOL, BOOL, uint32_t, WORD,
                                  const std::wstring &, uint32_t) {
    std::wstring id, name;
    BOOL findOnly = FALSE;
    if (const S_ENTIRE_USER *lobby = FindLobbyUserByIndex(user)) {
        id = lobby->Id();
        name = lobby->Name();
    } else {
        findOnly = TRUE;
    }
    if (!id.empty() && id == localUser.id)
        return; // no conversation with oneself
    int slot = 0xFFFF;
    OpenMessengerSlot(findOnly, &slot, user, id, name, kind);
    if (slot == 0xFFFF)
        return;
    if (slot == 101) {
        ShowMessageModal(LoadText(L"IDS_MSG_MESSAGE_OVERFLOW"), 1, 0, 1);
        return;
    }
    AddLog(LOG_DEBUG, L"[DeliverToMessenger] kind %d to slot %d, %u characters", kind, slot,
           static_cast<unsigned>(text.size()));
}
