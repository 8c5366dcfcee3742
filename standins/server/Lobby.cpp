/*
 * Keeps the online users and the open conferences, lays them out as little-endian records with
 * fixed offsets and sends these to clients. Install hooks the handlers into the server; from then
 * on a login runs through OnLogin, which answers it and then pushes both lists with the same send
 * methods that serve the list requests. The lists, the page size and the login settings are shared
 * between threads under one mutex. Methods copy what they need under it and release it before they
 * send, so no packet goes out while it is held.
 */
#include "Lobby.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

#include <algorithm>
#include <deque>
#include <string>

namespace standin {

namespace {
// Copies at most units code units and writes no terminator. Callers pass a zero-filled buffer and
// one unit less than the field holds, so the last unit stays zero: a 64-byte field is filled with
// units = 31.
void PutText(std::vector<uint8_t> &b, size_t at, size_t units, const std::u16string &text) {
    for (size_t i = 0; i < units && i < text.size(); ++i)
        wire::StoreLE16(b.data() + at + 2 * i, static_cast<uint16_t>(text[i]));
}

} // namespace

Lobby::Lobby(ConfServer &s) : server(s) {}

// The handlers capture this, so the lobby has to outlive their use by the server.
void Lobby::Install() {
    // The lobby answers logins itself: accepted with its own user, then the lists.
    server.SetAutoLoginAnswer(false);
    auto login = [this](ConfServer &, const ServerPacket &p) { OnLogin(p); };
    server.OnPacket(wire::CMD_LOBY_LOGIN, login);
    server.OnPacket(wire::CMD_LOBY_LOGIN_UNENCRYPTED, login);
    server.OnPacket(wire::CMD_LOBY_USERLIST,
                    [this](ConfServer &, const ServerPacket &p) { SendUserListTo(p.client); });
    server.OnPacket(wire::CMD_LOBY_CONFLIST,
                    [this](ConfServer &, const ServerPacket &p) { SendConfListTo(p.client); });
}

void Lobby::AddUser(const LobbyUser &user) {
    std::lock_guard<std::mutex> g(lock);
    users.push_back(user);
}

void Lobby::AddConf(const LobbyConf &conf) {
    std::lock_guard<std::mutex> g(lock);
    confs.push_back(conf);
}

void Lobby::SetPageSize(size_t n) {
    std::lock_guard<std::mutex> g(lock);
    // Zero becomes 1 because SendUserListTo steps by this value and would not get past the first
    // user with 0.
    pageSize = n ? n : 1;
}

void Lobby::SetRefusal(uint16_t reason) {
    std::lock_guard<std::mutex> g(lock);
    refusal = reason;
}

void Lobby::SetOwnUser(uint16_t index, uint16_t level) {
    std::lock_guard<std::mutex> g(lock);
    ownIndex = index;
    ownLevel = level;
}

// Index at 0, camera flag at 2, then two 64-byte text fields at 4 and 68, which end the record at
// 132.
std::vector<uint8_t> Lobby::UserRecord(const LobbyUser &user) {
    std::vector<uint8_t> b(132);
    wire::StoreLE16(b.data(), user.index);
    b[2] = user.camera ? 1 : 0;
    PutText(b, 4, 31, user.id);
    PutText(b, 68, 31, user.name);
    return b;
}

// Text fields of 64, 64, 200, 64 and 256 bytes fill the record from 26 to its end at 674. Bytes
// not written here, such as 10 to 13, stay zero.
std::vector<uint8_t> Lobby::ConfRecord(const LobbyConf &conf) {
    std::vector<uint8_t> b(674);
    wire::StoreLE32(b.data(), conf.startTime);
    wire::StoreLE16(b.data() + 4, conf.roomIndex);
    wire::StoreLE16(b.data() + 6, conf.maxUsers);
    wire::StoreLE16(b.data() + 8, conf.curUsers);
    // The low byte is the room type, bit 11 tells that there is a password and bit 25 is set
    // regardless: type 1 with a password gives 0x02000801.
    wire::StoreLE32(b.data() + 14, (1u << 25) | conf.roomType | (conf.password.empty() ? 0u : 1u << 11));
    wire::StoreLE32(b.data() + 18, 0x90);
    wire::StoreLE32(b.data() + 22, 0x688);
    PutText(b, 26, 31, conf.openerId);
    PutText(b, 90, 31, conf.openerName);
    PutText(b, 154, 99, conf.password);
    PutText(b, 354, 31, conf.code);
    PutText(b, 418, 127, conf.title);
    return b;
}

// A 16-bit count, then the records without gaps: two users take 2 + 2 * 132 = 266 bytes.
std::vector<uint8_t> Lobby::UserListPage(const std::vector<LobbyUser> &page) {
    std::vector<uint8_t> b(2);
    wire::StoreLE16(b.data(), static_cast<uint16_t>(page.size()));
    for (const LobbyUser &u : page) {
        const std::vector<uint8_t> r = UserRecord(u);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

// Takes the lock itself, so the caller must not hold it: std::mutex is not recursive. OnLogin then
// overwrites the index at 14 with the one that belongs to the login's id.
std::vector<uint8_t> Lobby::LoginAccepted(const std::u16string &name) const {
    std::vector<uint8_t> b(152);
    std::lock_guard<std::mutex> g(lock);
    wire::StoreLE16(b.data(), ownLevel);
    wire::StoreLE16(b.data() + 14, ownIndex);
    PutText(b, 88, 31, name);
    return b;
}

// A refused login returns before its id is noted, so it uses up no place in loginIds.
void Lobby::OnLogin(const ServerPacket &p) {
    uint16_t reason;
    {
        std::lock_guard<std::mutex> g(lock);
        reason = refusal;
    }
    // Each answer goes to the client that logged in, whoever connected since.
    if (reason) {
        server.SendTo(p.client, wire::NAK_LOBY_LOGIN, {}, reason);
        return;
    }
    const std::u16string id = TextField(p.body, 24, 32);
    std::vector<uint8_t> accepted = LoginAccepted(TextField(p.body, 88, 32));
    {
        // The first id gets the own index; every other id its own one, the same at each login.
        std::lock_guard<std::mutex> g(lock);
        auto it = std::find(loginIds.begin(), loginIds.end(), id);
        if (it == loginIds.end())
            it = loginIds.insert(loginIds.end(), id);
        // With ownIndex 1 the third id seen stands at position 2 and gets 201.
        wire::StoreLE16(accepted.data() + 14,
                        static_cast<uint16_t>(ownIndex + (it - loginIds.begin()) * 100));
    }
    // The two bytes at 18 of the request come back at 18 of the answer; a body too short to hold
    // them leaves zero there.
    if (p.body.size() >= 20)
        wire::StoreLE16(accepted.data() + 18, wire::LoadLE16(p.body.data() + 18));
    server.SendTo(p.client, wire::ACK_LOBY_LOGIN, accepted);
    server.SendTo(p.client, wire::INFO_SYSTEM_OPTION, server.OptionsRecord());
    SendUserListTo(p.client);
    SendConfListTo(p.client);
}

void Lobby::SendUserList() {
    SendUserListTo(server.LatestClient());
}

void Lobby::SendConfList() {
    SendConfListTo(server.LatestClient());
}

// The pages are cut from one copy, so they fit together even if users come and go meanwhile. Five
// users at two per page go out as 2, 2 and 1; an empty list sends just the end message.
void Lobby::SendUserListTo(ClientId client) {
    std::vector<LobbyUser> all;
    size_t per;
    {
        std::lock_guard<std::mutex> g(lock);
        all = users;
        per = pageSize;
    }
    for (size_t at = 0; at < all.size(); at += per) {
        const std::vector<LobbyUser> page(all.begin() + static_cast<std::ptrdiff_t>(at),
                                          all.begin() +
                                              static_cast<std::ptrdiff_t>(std::min(all.size(), at + per)));
        server.SendTo(client, wire::DAT_LOBY_USERLIST, UserListPage(page));
    }
    server.SendTo(client, wire::DAT_LOBY_USERLIST_END, {});
}

void Lobby::SendConfListTo(ClientId client) {
    std::vector<LobbyConf> all;
    {
        std::lock_guard<std::mutex> g(lock);
        all = confs;
    }
    for (const LobbyConf &c : all)
        server.SendTo(client, wire::DAT_LOBY_CONFLIST, ConfRecord(c));
    server.SendTo(client, wire::DAT_LOBY_CONFLIST_END, {});
}

// The user is on the list even when the send fails, so a client that connects later still finds
// him there.
bool Lobby::UserLogsIn(const LobbyUser &user) {
    AddUser(user);
    return server.Send(wire::INFO_USER_LOGIN, UserRecord(user));
}

// False also stands for an index that is not on the list. The user is removed before the message
// goes out, and stays removed if the send fails.
bool Lobby::UserLogsOut(uint16_t index) {
    LobbyUser gone;
    {
        std::lock_guard<std::mutex> g(lock);
        const auto it =
            std::find_if(users.begin(), users.end(), [&](const LobbyUser &u) { return u.index == index; });
        if (it == users.end())
            return false;
        gone = *it;
        users.erase(it);
    }
    return server.Send(wire::INFO_USER_LOGOUT, UserRecord(gone));
}

bool Lobby::ConfOpens(const LobbyConf &conf) {
    AddConf(conf);
    return server.Send(wire::INFO_CONF_OPEN, ConfRecord(conf));
}

bool Lobby::ConfUsersChange(uint16_t roomIndex, uint16_t curUsers) {
    LobbyConf changed;
    {
        std::lock_guard<std::mutex> g(lock);
        const auto it = std::find_if(confs.begin(), confs.end(),
                                     [&](const LobbyConf &c) { return c.roomIndex == roomIndex; });
        if (it == confs.end())
            return false;
        it->curUsers = curUsers;
        changed = *it;
    }
    std::vector<uint8_t> head = ConfRecord(changed);
    // Cut just before the opener's id, so the change carries the numbers and option words but no
    // text.
    head.resize(26);
    return server.Send(wire::INFO_CONF_UPDATE, head);
}

// The message goes out even when the list has no such conference.
bool Lobby::ConfCloses(uint16_t roomIndex) {
    RemoveConf(roomIndex);
    std::vector<uint8_t> body(2);
    wire::StoreLE16(body.data(), roomIndex);
    return server.Send(wire::INFO_CONF_CLOSE, body);
}

// With firstIndex 10, online 2 and changes 5 the burst is: in 10, in 11, out 10, in 12, out 11. Of
// these, 12 has a camera, as the index itself is tested for a multiple of three.
size_t Lobby::FloodUserChanges(uint16_t firstIndex, size_t changes, size_t online) {
    std::deque<uint16_t> in; // the flooded users still logged in, oldest first
    uint16_t next = firstIndex;
    for (size_t sent = 0; sent < changes; ++sent) {
        // Taking at least 1 keeps front() from being called on an empty deque when online is 0.
        const bool logout = in.size() >= std::max<size_t>(online, 1);
        bool ok;
        if (logout) {
            ok = UserLogsOut(in.front());
            in.pop_front();
        } else {
            const uint16_t index = next++;
            std::u16string number;
            for (char c : std::to_string(index))
                number.push_back(static_cast<char16_t>(c));
            ok = UserLogsIn({index, u"u" + number, u"User " + number, index % 3 == 0});
            in.push_back(index);
        }
        // The failed change is not counted, though the lobby's list may already contain it.
        if (!ok)
            return sent;
    }
    return changes;
}

void Lobby::RemoveConf(uint16_t roomIndex) {
    std::lock_guard<std::mutex> g(lock);
    confs.erase(std::remove_if(confs.begin(), confs.end(),
                               [&](const LobbyConf &c) { return c.roomIndex == roomIndex; }),
                confs.end());
}

std::vector<LobbyConf> Lobby::Confs() const {
    std::lock_guard<std::mutex> g(lock);
    return confs;
}

std::vector<LobbyUser> Lobby::Users() const {
    std::lock_guard<std::mutex> g(lock);
    return users;
}

} // namespace standin
