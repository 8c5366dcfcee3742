// The stand-in server's lobby: who is online and which conferences are open. Installed on a
// ConfServer, it answers the login (200 or 203) in place of the server's own answer: acceptance
// 201 followed by the options record 11, or a scripted refusal 202 whose reason travels in the
// extra word; sends the user list in pages (231, then 232) and the
// conference list (241 each, then 242) after an accepted login and on request (230, 240), and
// lets a test or the console program make lobby changes happen (users logging in and out,
// conferences opened, changed and closed) as unsolicited messages.
// Threads: the server's receive thread runs the answers; every public method may be called
// from any thread.
#pragma once

#include "ConfServer.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

struct LobbyUser {
    uint16_t index = 0;
    std::u16string id, name;
    bool camera = false;
};

struct LobbyConf {
    uint16_t roomIndex = 0;
    uint8_t roomType = 1;
    uint16_t maxUsers = 10, curUsers = 0;
    uint32_t startTime = 0;
    std::u16string code, title, openerId, openerName, password;
};

class Lobby {
public:
    explicit Lobby(ConfServer &server);
    // Puts the lobby's answers on the server (replacing handlers of 200, 203, 230, 240).
    void Install();

    void AddUser(const LobbyUser &user);
    void AddConf(const LobbyConf &conf);
    // Takes a conference off the list without telling anyone.
    void RemoveConf(uint16_t roomIndex);
    std::vector<LobbyConf> Confs() const;
    // Users per page of the user list (at least 1).
    void SetPageSize(size_t users);
    // A non-zero reason refuses every login with 202 and that reason.
    void SetRefusal(uint16_t reason);
    // The index and level the accepted user gets. Logins with other ids (other clients) get
    // the index plus 100, 200, ... in the order their ids first logged in.
    void SetOwnUser(uint16_t index, uint16_t level);

    // Unsolicited changes, sent at once; false when no client is connected.
    bool UserLogsIn(const LobbyUser &user);
    bool UserLogsOut(uint16_t index);
    bool ConfOpens(const LobbyConf &conf);
    bool ConfUsersChange(uint16_t roomIndex, uint16_t curUsers);
    bool ConfCloses(uint16_t roomIndex);
    // A burst of `changes` user changes, sent as fast as the connection takes them: users with
    // the indexes from firstIndex on (id "u<index>", name "User <index>", a camera on every
    // third) log in until `online` of them are in (at least one); from then on the changes
    // alternate the logout of the one longest in and the login of the next. Returns the changes sent,
    // fewer when the client goes away. The lobby's users afterwards are the truth to check
    // a client's list against.
    size_t FloodUserChanges(uint16_t firstIndex, size_t changes, size_t online);
    std::vector<LobbyUser> Users() const;

    // The records as the client reads them.
    static std::vector<uint8_t> UserRecord(const LobbyUser &user);
    static std::vector<uint8_t> ConfRecord(const LobbyConf &conf);
    static std::vector<uint8_t> UserListPage(const std::vector<LobbyUser> &users);
    std::vector<uint8_t> LoginAccepted(const std::u16string &name) const;

    // To the latest client, or to the one named.
    void SendUserList();
    void SendConfList();
    void SendUserListTo(ClientId client);
    void SendConfListTo(ClientId client);

private:
    void OnLogin(const ServerPacket &p);

    ConfServer &server;
    mutable std::mutex lock;
    std::vector<LobbyUser> users;
    std::vector<LobbyConf> confs;
    size_t pageSize = 2;
    uint16_t refusal = 0;
    uint16_t ownIndex = 1, ownLevel = 1;
    std::vector<std::u16string> loginIds; // in the order they first logged in
};

} // namespace standin
