// The server's lobby messages (WM_LOBBY_MESSAGE): users and conferences of the lobby and their
// changes, the lists in pages with their ends, and the answers to the page's lobby requests.
// The body belongs to the connection and lives only during the call: the portable readers
// (session/wire/LobbyBodies.h) keep every read within the length that arrived, and whatever is
// kept is copied. A short or inconsistent body is logged and dropped whole; the session goes on.
#include "IConfDlg.h"

#include "classlib/Format.h"
#include "net/NetMessages.h"
#include "net/VLInterface.h"
#include "room/RoomCtrlDlg.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/WindowMessages.h"

// A null message or body becomes length 0, which is what the readers are given. Codes that carry
// no body work all the same, and unlisted codes are ignored.
void IConfDlg::OnLobbyMessage(WPARAM code, LPARAM message) {
    const auto *msg = reinterpret_cast<const S_SERVERMSG *>(message);
    const BYTE *body = msg ? msg->pData : nullptr;
    const uint32_t length = body ? msg->nLength : 0;
    // A body the reader refuses is logged with the reason and dropped whole.
    auto dropped = [&](wire::BodyFault fault, const wchar_t *name, size_t least) {
        // For a missing terminator the length explains nothing, so this fault gets its own text
        // instead of the expected size.
        if (fault == wire::BodyFault::Unterminated)
            AddLog(LOG_ERROR, L"[%s] id or name without its end: dropped", name);
        else
            AddLog(LOG_ERROR, L"[%s] body of %u bytes, %u expected: dropped", name,
                   static_cast<unsigned>(length), static_cast<unsigned>(least));
    };

    switch (code) {
    case 2:   // ACK_SERVER_ALIVE
    case 11:  // INFO_SYSTEM_OPTION
    case 21:  // ACK_SEED_KEY
    case 201: // ACK_LOBY_LOGIN
    case 202: // NAK_LOBY_LOGIN
        // The login answers are passed on as the raw message; nothing of their body is read here.
        OnLoginMessage(code, message);
        break;
    case 30: // INFO_SERVER_CONGESTION
        if (roomCtrl && roomCtrl->m_hWnd)
            ::PostMessageW(roomCtrl->m_hWnd, WM_NETWORK_STATE, 2, 0);
        break;
    case 100:   // INFO_USER_LOGIN
    case 101: { // INFO_USER_LOGOUT
        // Login and logout carry the same body, so one reader serves both and the code alone
        // decides which handler runs.
        const auto user = wire::ReadLobbyUser(body, length);
        if (!user)
            dropped(user.fault, code == 100 ? L"INFO_USER_LOGIN" : L"INFO_USER_LOGOUT", S_ENTIRE_USER::kSize);
        else if (code == 100)
            OnLobbyUserLogin(user.value);
        else
            OnLobbyUserLogout(user.value);
        break;
    }
    case 120: { // INFO_CONF_UPDATE
        const auto update = wire::ReadConfUpdate(body, length);
        if (!update)
            dropped(update.fault, L"INFO_CONF_UPDATE", S_CONFINFO::kSize);
        else
            OnLobbyConfUpdate(update.value);
        break;
    }
    case 221: // ACK_LOBY_BANISH
        if (conn) {
            AddLog(LOG_INFO, L"[ACK_LOBY_BANISH]");
            SendLoginAgain();
        }
        break;
    case 223: // INFO_LOBY_BANISH
        // Set before the disconnect is posted, so the flag already stands when that message is
        // handled.
        closedByServer = 1;
        ::PostMessageW(MainWindow(), WM_CLIENT_DISCONNECT, 0, 4046);
        break;
    case 231: { // DAT_LOBY_USERLIST
        const auto page = wire::ReadUserListPage(body, length);
        // These two faults are tested before the general one because their log lines name the
        // announced count or the offending user; the plain test of page below would catch them as
        // well.
        if (page.fault == wire::BodyFault::CountBeyondBody)
            AddLog(LOG_ERROR, L"[DAT_LOBY_USERLIST] %u users announced in %u bytes: dropped",
                   page.value.count, static_cast<unsigned>(length));
        else if (page.fault == wire::BodyFault::Unterminated)
            AddLog(LOG_ERROR, L"[DAT_LOBY_USERLIST] user %u: id or name without its end: dropped",
                   static_cast<unsigned>(page.value.badUser));
        else if (!page)
            dropped(page.fault, L"DAT_LOBY_USERLIST", wire::kUserPageHeadBytes);
        else
            OnLobbyUserListPage(page.value.users);
        break;
    }
    case 232: // DAT_LOBY_USERLIST_END
        userListComplete = 1;
        // Marks the list as finished but keeps its users; they are dropped only when the first
        // page of the next list arrives.
        userListStale = 1;
        PostToWebWindows(WM_WEB_EVENT, DAT_LOBY_USERLIST_END, 0);
        break;
    case 241: { // DAT_LOBY_CONFLIST
        const auto conf = wire::ReadConference(body, length);
        if (!conf)
            dropped(conf.fault, L"DAT_LOBY_CONFLIST", S_CONFINFOEX::kSize);
        else
            OnLobbyConf(conf.value);
        break;
    }
    case 242: // DAT_LOBY_CONFLIST_END
        OnLobbyConfListEnd();
        break;
    case 251: { // DAT_LOBY_CONFUSERLIST
        const auto user = wire::ReadConfParticipant(body, length);
        if (!user) {
            dropped(user.fault, L"DAT_LOBY_CONFUSERLIST", wire::kConfUserBytes);
            break;
        }
        // The participant is only passed on to the page; no list of the client keeps him.
        SendCopyDataToWeb(ToWeb_ConfParticipant,
                          classlib::Format(L"%d\n%d\n%s\n%s", user.value.roomIndex, user.value.channel,
                                           Wide(user.value.id).c_str(), Wide(user.value.name).c_str()));
        break;
    }
    case 261: // ACK_LOBY_AGENDALOCK
        CompleteOpenJoin(Wide(wire::ReadBodyText(body, length)));
        break;
    case 262: { // NAK_LOBY_AGENDALOCK
        // Only the window that asked is told, and only if one is noted; the notice that follows is
        // shown by the client itself.
        if (agendaRequester)
            ::PostMessageW(agendaRequester, WM_WEB_EVENT, ToWeb_ConfLeft, 0);
        const std::wstring text = LoadText(L"IDMS_ALREADY_CONFOPEN");
        AddLog(LOG_ERROR, L"[NAK_LOBY_AGENDALOCK] %s", text.c_str());
        ShowMessageModeless(1, text, 1, MainWindow(), 0, 0xFFFF);
        break;
    }
    case 271: { // ACK_LOBY_USERROOMINDEX
        const auto room = wire::ReadU32Answer(body, length);
        if (!room)
            dropped(room.fault, L"ACK_LOBY_USERROOMINDEX", 4);
        else
            PostToWebWindows(WM_WEB_EVENT, ToWeb_UserRoomIndex, static_cast<LPARAM>(room.value));
        break;
    }
    default:
        break;
    }
}

void IConfDlg::OnLobbyUserLogin(const S_ENTIRE_USER &user) {
    AddLobbyUser(100, user);
    const std::wstring id = Wide(user.Id());
    // An empty id is not searched for, since it would match a conversation that has no id. The
    // first match ends the search.
    if (!id.empty()) {
        // A conversation open with this id follows the user to his new index.
        for (S_MESSAGEINFO &peer : messengerPeers)
            if (peer.id == id) {
                peer.userIndex = user.UserIndex();
                break;
            }
    }
    // User messages to the page carry id and name but no index, so the page has to tell users
    // apart by these texts.
    SendCopyDataToWeb(ToWeb_UserIn, classlib::Format(L"%s\n%s\n%d", id.c_str(), Wide(user.Name()).c_str(),
                                                     user.HasCamera()));
}

void IConfDlg::OnLobbyUserLogout(const S_ENTIRE_USER &user) {
    // The text comes from the message and not from the list, so the page hears of the logout even
    // if the user was never listed; the list entry is then removed by index.
    SendCopyDataToWeb(ToWeb_UserOut,
                      classlib::Format(L"%s\n%s", Wide(user.Id()).c_str(), Wide(user.Name()).c_str()));
    RemoveLobbyUser(user.UserIndex());
}

void IConfDlg::OnLobbyUserListPage(const std::vector<S_ENTIRE_USER> &users) {
    // After two pages and an end mark the flag is 1. The next page reports the old users as gone,
    // clears the list and resets the flag, so the page after that only adds.
    if (userListStale) {
        // A new list after a complete one: the page forgets every user it was told of.
        for (const S_ENTIRE_USER &old : std::list<S_ENTIRE_USER>(lobbyUsers))
            SendCopyDataToWeb(ToWeb_UserOut,
                              classlib::Format(L"%s\n%s", Wide(old.Id()).c_str(), Wide(old.Name()).c_str()));
        lobbyUsers.clear();
        userListStale = 0;
    }
    for (const S_ENTIRE_USER &user : users) {
        AddLobbyUser(231, user);
        SendCopyDataToWeb(ToWeb_LobbyUser, classlib::Format(L"%s\n%s\n%d", Wide(user.Id()).c_str(),
                                                            Wide(user.Name()).c_str(), user.HasCamera()));
    }
}

void IConfDlg::OnLobbyConfUpdate(const wire::ConfUpdate &update) {
    // A change for a room that is not in the list is dropped. Otherwise it is merged into the
    // stored entry first, because the page receives the full record and not just the changed
    // fields.
    S_CONFINFOEX *entry = FindConfInfo(update.roomIndex);
    if (!entry)
        return;
    update.ApplyTo(*entry);
    SendCopyDataToWeb(ToWeb_ConfChanged, FormatConfRecord(*entry));
}

void IConfDlg::OnLobbyConf(const S_CONFINFOEX &conf) {
    // Once the end mark has come, further entries are ignored until confListComplete is zero
    // again. This test stands before the stale one, so a late entry cannot wipe a finished list.
    if (confListComplete)
        return;
    if (confListStale) {
        // The loop uses a copy, as the send waits for the page and may let in other messages that
        // change confList.
        for (const S_CONFINFOEX &old : std::list<S_CONFINFOEX>(confList))
            SendCopyDataToWeb(ToWeb_ConfClosed, classlib::Format(L"%d", old.U16(S_CONFINFOEX::kRoomIndex)));
        confList.clear();
        confListStale = 0;
    }
    AddConfInfo(241, conf);
    SendCopyDataToWeb(ToWeb_LobbyConf, FormatConfRecord(conf));
}

void IConfDlg::OnLobbyConfListEnd() {
    // Complete blocks further entries, while stale makes the first entry accepted later replace
    // the old list.
    confListComplete = 1;
    confListStale = 1;
    PostToWebWindows(WM_WEB_EVENT, ToWeb_LoginComplete, 0);
    // An empty code means that no conference is waiting to be rejoined, so the work ends with the
    // notice to the page.
    if (reconnectConfCode.empty())
        return;
    // The room is searched for only now, because its index can be found only once the list is
    // complete; 0xFFFF means that no listed room has the code.
    const WORD room = FindRoomIndexByCode(reconnectConfCode);
    if (room != 0xFFFF) {
        // Cleared before the join, so that the end of a later list does not start the same join
        // again.
        reconnectConfCode.clear();
        // The join takes its room as text: index 12 is passed as "12".
        OnWebConfJoin(classlib::Format(L"%d", room));
        return;
    }
    AddLog(LOG_INFO, L"Reconnect ConfCode:%s %s", reconnectConfCode.c_str(),
           LoadText(L"IDS_MSG_INVITE_ACCEPTFAILED").c_str());
    ::PostMessageW(MainWindow(), WM_CLIENT_DISCONNECT, 1, 0);
}

void IConfDlg::SendLoginAgain() {
    // Tested here as well as in the banish answer, so other callers need not check for a
    // connection. The login repeats the id, name and password kept in localUser.
    if (!conn)
        return;
    // The panel flag asks for the unenciphered login; the panel's own login sets it.
    conn->SendLogin(localUser.id, localUser.name, localUser.password, static_cast<WORD>(loginGroupCode),
                    FALSE);
}
