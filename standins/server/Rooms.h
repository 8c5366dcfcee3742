// The stand-in server's conference rooms, shared by every connected client. Installed on a
// ConfServer (and, when given, keeping a Lobby's conference list in step), it answers:
//   260 agenda lock: 261 with the code, or 262 when a room with that code is open;
//   470 the camera word the next open or join carries;
//   300 open: 301 with the room's record, 303 to every client, then the opener enters as chief:
//       321 (own record), a 323 per member (the newcomer too), 391 (chief channel), 431 (head);
//   320 join: 321, a 323 per member, 391 and 431 to the newcomer, his 323 to the others; or 322
//       with the reason (1201 no such room, 1205 full, or a scripted refusal);
//   325 join by code: 326 with the room index, or 327;
//   330 quit: 331 to the leaver, 332 (his record) to the others; a room left empty closes
//       with 110 to every client. A client whose connection ends leaves its room the same way.
// A client that is already in a room and opens or joins another is refused (302 1206, 322 1202).
// Room commands of a member go to the members of his room as their notices: 390 as 391 (the
// chief), 410 as 411 (a participant's rights), 420 as 421 (the room's rights, kept in its
// record), 430 as 431 (the view mode), 440 as 442 (two channels exchanged, the members moved),
// 532 as 533 (the conference state); 370 (title and password) goes to every client as 371, and
// 380 (room type) as 382, or back as 381 for a type outside 1 to 50.
// Tests add members without a connection (AddTestMember), take them out again or banish any
// member (401), delete a room (341) and send the pane labels (360).
// Threads: runs on the clients' receive threads; one lock orders every room change and the
// packets it sends, so all clients see the changes in the same order.
#pragma once

#include "ConfServer.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

class Lobby;

struct RoomMember {
    ClientId client = 0; // 0: a member a test made, without a connection
    uint16_t channel = 0;
    std::vector<uint8_t> record; // S_CHANNELSTATE, 152 bytes
};

struct Room {
    uint16_t roomIndex = 0;
    uint16_t chiefChannel = 0;
    std::vector<uint8_t> record; // S_CONFINFOEX, 674 bytes, as the opener sent it and the server filled it
    std::vector<RoomMember> members;
    std::u16string Code() const;
    std::u16string Title() const;
};

class Rooms {
public:
    // With a lobby, opened rooms join its conference list and closed ones leave it, and room
    // indexes are chosen free of its conferences.
    explicit Rooms(ConfServer &server, Lobby *lobby = nullptr);
    // Puts the room answers on the server (handlers of 260, 300, 320, 325, 330, 470 and the
    // end of a connection).
    void Install();

    // A non-zero reason refuses every open (302) or join (322) with it.
    void SetOpenRefusal(uint16_t reason);
    void SetJoinRefusal(uint16_t reason);
    // The first room index tried for a new room (default 100).
    void SetFirstRoomIndex(uint16_t index);
    // Where the rooms write a line for each room opened, entered, left and closed.
    void SetLog(ConfServer::LogSink sink);

    std::vector<Room> Snapshot() const;

    // A participant without a connection enters the room: his 323 to every member. His channel,
    // or 0xFFFF without such a room.
    uint16_t AddTestMember(uint16_t roomIndex, const ConfServer::ClientUser &user, uint32_t wordB = 0);
    // The member on the channel leaves (332 to the others) or is banished (401 to every member,
    // the banished one's client then quits). False without such a member.
    bool RemoveMember(uint16_t roomIndex, uint16_t channel);
    bool Banish(uint16_t roomIndex, uint16_t channel);
    // The room is deleted with the reason: 341 to every client, the room gone.
    bool DeleteRoom(uint16_t roomIndex, uint16_t reason);
    // The room takes the type (1 to 50): 382 to every client.
    bool ChangeRoomType(uint16_t roomIndex, uint8_t type);
    // The room shows this many videos (bits 0..3 of its option word 18): 421 to every member.
    bool SetVisibleVideos(uint16_t roomIndex, uint8_t count);
    // 360 with these labels (pane, id, label) to every member.
    struct PaneLabel {
        uint16_t pane = 0;
        std::u16string id, label;
    };
    bool SendPaneLabels(uint16_t roomIndex, const std::vector<PaneLabel> &labels);

    // What a member's room command reaches (Talk relays it): every member, every member but
    // him, or the chief alone. False when he is in no room or the body is short.
    enum class To { All, Others, Chief };
    bool RelayFrom(const ServerPacket &p, uint16_t code, size_t minimum, To to);
    // The test member on the channel says the text in the room (461, his user index, colour 0).
    bool MemberChat(uint16_t roomIndex, uint16_t channel, const std::u16string &text);
    // The chief moves to the channel: 391 to every member.
    bool SetChief(uint16_t roomIndex, uint16_t channel);
    // Chat open to all (bit 10 of the room's word 22) on or off: 421 to every member.
    bool SetOpenChat(uint16_t roomIndex, bool open);

    static constexpr size_t kChannelStateSize = 152;
    static constexpr size_t kConfRecordSize = 674;
    static constexpr size_t kConfHeadSize = 26;
    static constexpr uint16_t kMaxChannels = 500;
    // The participant record of a member as the client reads it (321, 323, 332).
    static std::vector<uint8_t> ChannelState(const ConfServer::ClientUser &user, uint16_t channel,
                                             uint16_t roomIndex, uint32_t joinTime, uint32_t camWord,
                                             bool chief, uint32_t roomWord14);

private:
    void OnAgendaLock(const ServerPacket &p);
    void OnOpen(const ServerPacket &p);
    void OnJoin(const ServerPacket &p);
    void OnJoinByCode(const ServerPacket &p);
    void OnQuit(const ServerPacket &p);
    // A member's room command to the members of his room (relays) as the code given.
    void Relay(const ServerPacket &p, uint16_t code, size_t minimum);
    void OnChief(const ServerPacket &p);
    void OnRoomRights(const ServerPacket &p);
    void OnChannelExchange(const ServerPacket &p);
    void OnInfoChange(const ServerPacket &p);
    void OnRoomType(const ServerPacket &p);
    bool SetType(Room &room, uint8_t type); // call with lock held; 382 to every client
    void SendToMembers(const Room &room, uint16_t code, const std::vector<uint8_t> &body); // lock held
    void CloseRoom(Room *room, uint16_t code, const std::vector<uint8_t> &body);           // lock held
    void Leave(ClientId client, bool answer);                               // call with lock held
    void LeaveMember(Room *room, std::vector<RoomMember>::iterator member); // call with lock held
    // Adds the client to the room and sends the entry's messages; call with lock held.
    void Enter(Room &room, ClientId client, const ConfServer::ClientUser &user);
    Room *FindRoom(uint16_t roomIndex); // call with lock held
    static std::vector<RoomMember>::iterator FindMember(Room *room, uint16_t channel);
    Room *FindRoomOf(ClientId client);                // call with lock held
    Room *FindRoomByCode(const std::u16string &code); // call with lock held
    uint16_t FreeRoomIndex() const;                   // call with lock held
    ConfServer::ClientUser UserOrGuest(ClientId client) const;
    void Log(const std::string &line) const;

    ConfServer &server;
    Lobby *lobby;
    mutable std::mutex lock; // guards everything below, and is held while a change's packets go out
    std::vector<Room> rooms;
    std::map<ClientId, uint32_t> camWords; // the last 470 of each client
    uint16_t openRefusal = 0, joinRefusal = 0;
    uint16_t firstRoomIndex = 100;
    ConfServer::LogSink logSink;
};

} // namespace standin
