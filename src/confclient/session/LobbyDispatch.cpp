// The server's lobby messages (WM_LOBBY_MESSAGE): users and conferences of the lobby and their
// changes, the lists in pages with their ends, and the answers to the page's lobby requests.
// The body belongs to the connection and lives only during the call: every read stays within
// the length that arrived, and whatever is kept is copied. A short or inconsistent body is
// logged and dropped whole; the session goes on.
#include "IConfDlg.h"

#include "classlib/Format.h"
#include "net/NetMessages.h"
#include "net/VLInterface.h"
#include "room/RoomCtrlDlg.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/WindowMessages.h"

#include <cstring>

namespace {
constexpr size_t kConfInfoBytes = 26;
constexpr size_t kConfUserBytes = 152; // name (32 units) at 88

// True when the UTF-16 field of `units` units at `at` holds its terminator.
bool Terminated(const BYTE *body, size_t at, size_t units) {
    for (size_t i = 0; i < units; ++i)
        if (body[at + 2 * i] == 0 && body[at + 2 * i + 1] == 0)
            return true;
    return false;
}

uint16_t LoadU16(const BYTE *p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t LoadU32(const BYTE *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::wstring FieldText(const BYTE *body, size_t at, size_t units) {
    std::wstring text;
    for (size_t i = 0; i < units; ++i) {
        const wchar_t c = static_cast<wchar_t>(LoadU16(body + at + 2 * i));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

// A lobby user record whose id and name end inside their fields.
bool ReadUser(const BYTE *body, S_ENTIRE_USER &user) {
    if (!Terminated(body, S_ENTIRE_USER::kIdOffset, S_ENTIRE_USER::kTextUnits) ||
        !Terminated(body, S_ENTIRE_USER::kNameOffset, S_ENTIRE_USER::kTextUnits))
        return false;
    std::memcpy(user.bytes.data(), body, S_ENTIRE_USER::kSize);
    return true;
}
} // namespace

void IConfDlg::OnLobbyMessage(WPARAM code, LPARAM message) {
    const auto *msg = reinterpret_cast<const S_SERVERMSG *>(message);
    const BYTE *body = msg ? msg->pData : nullptr;
    const uint32_t length = body ? msg->nLength : 0;
    // Every body read here has a least size; what arrives shorter is dropped whole.
    auto needs = [&](size_t bytes, const wchar_t *name) {
        if (body && length >= bytes)
            return true;
        AddLog(LOG_ERROR, L"[%s] body of %u bytes, %u expected: dropped", name, static_cast<unsigned>(length),
               static_cast<unsigned>(bytes));
        return false;
    };

    switch (code) {
    case 2:   // ACK_SERVER_ALIVE
    case 11:  // INFO_SYSTEM_OPTION
    case 21:  // ACK_SEED_KEY
    case 201: // ACK_LOBY_LOGIN
    case 202: // NAK_LOBY_LOGIN
        OnLoginMessage(code, message);
        break;
    case 30: // INFO_SERVER_CONGESTION
        if (roomCtrl && roomCtrl->m_hWnd)
            ::PostMessageW(roomCtrl->m_hWnd, WM_NETWORK_STATE, 2, 0);
        break;
    case 100:   // INFO_USER_LOGIN
    case 101: { // INFO_USER_LOGOUT
        const wchar_t *name = code == 100 ? L"INFO_USER_LOGIN" : L"INFO_USER_LOGOUT";
        if (!needs(S_ENTIRE_USER::kSize, name))
            break;
        S_ENTIRE_USER user;
        if (!ReadUser(body, user)) {
            AddLog(LOG_ERROR, L"[%s] id or name without its end: dropped", name);
            break;
        }
        if (code == 100)
            OnLobbyUserLogin(user);
        else
            OnLobbyUserLogout(user);
        break;
    }
    case 120: // INFO_CONF_UPDATE
        if (needs(kConfInfoBytes, L"INFO_CONF_UPDATE"))
            OnLobbyConfUpdate(body);
        break;
    case 221: // ACK_LOBY_BANISH
        if (conn) {
            AddLog(LOG_INFO, L"[ACK_LOBY_BANISH]");
            SendLoginAgain();
        }
        break;
    case 223: // INFO_LOBY_BANISH
        closedByServer = 1;
        ::PostMessageW(MainWindow(), WM_CLIENT_DISCONNECT, 0, 4046);
        break;
    case 231: // DAT_LOBY_USERLIST
        if (needs(2, L"DAT_LOBY_USERLIST"))
            OnLobbyUserListPage(body, length);
        break;
    case 232: // DAT_LOBY_USERLIST_END
        userListComplete = 1;
        userListStale = 1;
        PostToWebWindows(WM_WEB_EVENT, DAT_LOBY_USERLIST_END, 0);
        break;
    case 241: { // DAT_LOBY_CONFLIST
        if (!needs(S_CONFINFOEX::kSize, L"DAT_LOBY_CONFLIST"))
            break;
        S_CONFINFOEX conf;
        std::memcpy(conf.bytes.data(), body, S_CONFINFOEX::kSize);
        OnLobbyConf(conf);
        break;
    }
    case 242: // DAT_LOBY_CONFLIST_END
        OnLobbyConfListEnd();
        break;
    case 251: // DAT_LOBY_CONFUSERLIST
        if (!needs(kConfUserBytes, L"DAT_LOBY_CONFUSERLIST"))
            break;
        if (!Terminated(body, 24, 32) || !Terminated(body, 88, 32)) {
            AddLog(LOG_ERROR, L"[DAT_LOBY_CONFUSERLIST] id or name without its end: dropped");
            break;
        }
        SendCopyDataToWeb(ToWeb_ConfParticipant,
                          classlib::Format(L"%d\n%d\n%s\n%s", LoadU16(body + 16), LoadU16(body + 12),
                                           FieldText(body, 24, 32).c_str(), FieldText(body, 88, 32).c_str()));
        break;
    case 261: { // ACK_LOBY_AGENDALOCK
        std::wstring text;
        for (uint32_t at = 0; body && at + 1 < length; at += 2) {
            const wchar_t c = static_cast<wchar_t>(LoadU16(body + at));
            if (c == 0)
                break;
            text.push_back(c);
        }
        CompleteOpenJoin(text);
        break;
    }
    case 262: { // NAK_LOBY_AGENDALOCK
        if (agendaRequester)
            ::PostMessageW(agendaRequester, WM_WEB_EVENT, ToWeb_ConfLeft, 0);
        const std::wstring text = LoadText(L"IDMS_ALREADY_CONFOPEN");
        AddLog(LOG_ERROR, L"[NAK_LOBY_AGENDALOCK] %s", text.c_str());
        ShowMessageModeless(1, text, 1, MainWindow(), 0, 0xFFFF);
        break;
    }
    case 271: // ACK_LOBY_USERROOMINDEX
        if (needs(4, L"ACK_LOBY_USERROOMINDEX"))
            PostToWebWindows(WM_WEB_EVENT, ToWeb_UserRoomIndex, static_cast<LPARAM>(LoadU32(body)));
        break;
    default:
        break;
    }
}

void IConfDlg::OnLobbyUserLogin(const S_ENTIRE_USER &user) {
    AddLobbyUser(100, user);
    const std::wstring id = user.Id();
    if (!id.empty()) {
        // A conversation open with this id follows the user to his new index.
        for (S_MESSAGEINFO &peer : messengerPeers)
            if (peer.id == id) {
                peer.userIndex = user.UserIndex();
                break;
            }
    }
    SendCopyDataToWeb(ToWeb_UserIn,
                      classlib::Format(L"%s\n%s\n%d", id.c_str(), user.Name().c_str(), user.HasCamera()));
}

void IConfDlg::OnLobbyUserLogout(const S_ENTIRE_USER &user) {
    SendCopyDataToWeb(ToWeb_UserOut, classlib::Format(L"%s\n%s", user.Id().c_str(), user.Name().c_str()));
    RemoveLobbyUser(user.UserIndex());
}

void IConfDlg::OnLobbyUserListPage(const BYTE *body, uint32_t length) {
    const uint16_t count = LoadU16(body);
    // The count is the server's word: a page that does not hold that many records is dropped.
    if (count > (length - 2) / S_ENTIRE_USER::kSize) {
        AddLog(LOG_ERROR, L"[DAT_LOBY_USERLIST] %u users announced in %u bytes: dropped", count,
               static_cast<unsigned>(length));
        return;
    }
    std::vector<S_ENTIRE_USER> users(count);
    for (uint16_t i = 0; i < count; ++i)
        if (!ReadUser(body + 2 + static_cast<size_t>(i) * S_ENTIRE_USER::kSize, users[i])) {
            AddLog(LOG_ERROR, L"[DAT_LOBY_USERLIST] user %u: id or name without its end: dropped", i);
            return;
        }
    if (userListStale) {
        // A new list after a complete one: the page forgets every user it was told of.
        for (const S_ENTIRE_USER &old : std::list<S_ENTIRE_USER>(lobbyUsers))
            SendCopyDataToWeb(ToWeb_UserOut,
                              classlib::Format(L"%s\n%s", old.Id().c_str(), old.Name().c_str()));
        lobbyUsers.clear();
        userListStale = 0;
    }
    for (const S_ENTIRE_USER &user : users) {
        AddLobbyUser(231, user);
        SendCopyDataToWeb(ToWeb_LobbyUser, classlib::Format(L"%s\n%s\n%d", user.Id().c_str(),
                                                            user.Name().c_str(), user.HasCamera()));
    }
}

void IConfDlg::OnLobbyConfUpdate(const BYTE *head) {
    S_CONFINFOEX *entry = FindConfInfo(LoadU16(head + 4));
    if (!entry)
        return;
    entry->SetU16(S_CONFINFOEX::kCurUsers, LoadU16(head + 8));
    entry->SetU32(S_CONFINFOEX::kStartTime, LoadU32(head + 0));
    entry->SetU16(S_CONFINFOEX::kMaxUsers, LoadU16(head + 6));
    constexpr uint32_t kCaptureBits = 7u << 7;
    const uint32_t w18 = entry->U32(S_CONFINFOEX::kWord18);
    entry->SetU32(S_CONFINFOEX::kWord18, (w18 & ~kCaptureBits) | (LoadU32(head + 18) & kCaptureBits));
    SendCopyDataToWeb(ToWeb_ConfChanged, FormatConfRecord(*entry));
}

void IConfDlg::OnLobbyConf(S_CONFINFOEX conf) {
    if (confListComplete)
        return;
    if (confListStale) {
        for (const S_CONFINFOEX &old : std::list<S_CONFINFOEX>(confList))
            SendCopyDataToWeb(ToWeb_ConfClosed, classlib::Format(L"%d", old.U16(S_CONFINFOEX::kRoomIndex)));
        confList.clear();
        confListStale = 0;
    }
    // The page's field holds 99 characters.
    if (conf.Text(S_CONFINFOEX::kPrivatePassword, S_CONFINFOEX::kPasswordUnits).size() >= 100)
        conf.SetU16(S_CONFINFOEX::kPrivatePassword + 2 * 99, 0);
    AddConfInfo(241, conf);
    SendCopyDataToWeb(ToWeb_LobbyConf, FormatConfRecord(conf));
}

void IConfDlg::OnLobbyConfListEnd() {
    confListComplete = 1;
    confListStale = 1;
    PostToWebWindows(WM_WEB_EVENT, ToWeb_LoginComplete, 0);
    if (reconnectConfCode.empty())
        return;
    const WORD room = FindRoomIndexByCode(reconnectConfCode);
    if (room != 0xFFFF) {
        reconnectConfCode.clear();
        OnWebConfJoin(classlib::Format(L"%d", room));
        return;
    }
    AddLog(LOG_INFO, L"Reconnect ConfCode:%s %s", reconnectConfCode.c_str(),
           LoadText(L"IDS_MSG_INVITE_ACCEPTFAILED").c_str());
    ::PostMessageW(MainWindow(), WM_CLIENT_DISCONNECT, 1, 0);
}

void IConfDlg::SendLoginAgain() {
    if (!conn)
        return;
    // The panel flag asks for the unenciphered login; the panel's own login sets it.
    conn->SendLogin(localUser.id, localUser.name, localUser.password, static_cast<WORD>(loginGroupCode),
                    FALSE);
}
