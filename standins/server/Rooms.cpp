/*
 * Runs the conference rooms: clients open, join, change and leave them by packets, and a test or
 * program can do the same from outside through the public methods. A room's state is its
 * conference record, kept in wire layout and patched in place, plus one record per member, so that
 * what is stored can be sent as it is. Entering by packet goes through Enter, leaving through
 * LeaveMember, and a room disappears in CloseRoom, which also takes it off the lobby's list. One
 * mutex guards everything; handlers and public methods take it, while the helpers they share
 * expect it to be held. Messages are sent under it too, so their order matches the order of the
 * changes.
 */
#include "Rooms.h"

#include "Lobby.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

#include <algorithm>
#include <ctime>

namespace standin {

namespace {
// Offsets of the conference record and of the participant record.
constexpr size_t kStartTime = 0, kRoomIndex = 4, kMaxUsers = 6, kCurUsers = 8, kChief = 10, kWord14 = 14,
                 kWord18 = 18, kOpenerId = 26, kOpenerName = 90, kPassword = 154, kCode = 354, kTitle = 418;
// The participant record has its two option words at 0 and 4. The id and the name take 64 bytes
// each.
constexpr size_t kStateChannel = 12, kStateUserIndex = 14, kStateRoom = 16, kStateGroup = 18,
                 kStateJoinTime = 20, kStateId = 24, kStateName = 88;
constexpr size_t kCodeBodyUnits = 32; // 260 and 325 carry the code in a 64-byte field

// Writes the whole field, zeros included, so a shorter text leaves nothing of a longer one behind.
// The last unit is kept zero: 32 units hold at most 31 characters.
void PutField(std::vector<uint8_t> &b, size_t at, size_t units, const std::u16string &text) {
    for (size_t i = 0; i < units; ++i)
        wire::StoreLE16(b.data() + at + 2 * i, i + 1 < units && i < text.size() ? text[i] : 0);
}

std::vector<uint8_t> CodeBody(const std::u16string &code) {
    std::vector<uint8_t> b(2 * kCodeBodyUnits);
    PutField(b, 0, kCodeBodyUnits, code);
    return b;
}

std::vector<uint8_t> U16Body(uint16_t value) {
    std::vector<uint8_t> b(2);
    wire::StoreLE16(b.data(), value);
    return b;
}

std::vector<uint8_t> U16Body(uint16_t first, uint16_t second) {
    std::vector<uint8_t> b(4);
    wire::StoreLE16(b.data(), first);
    wire::StoreLE16(b.data() + 2, second);
    return b;
}

// Plain ASCII for the log; anything else shows as '?'.
std::string Narrow(const std::u16string &text) {
    std::string out;
    for (char16_t c : text)
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return out;
}

// Cut to 32 bits, the width of the time fields in both records.
uint32_t Now() {
    return static_cast<uint32_t>(std::time(nullptr));
}
} // namespace

// Read from the record each time, so there is no second copy to keep in step when the record
// changes.
std::u16string Room::Code() const {
    return TextField(record, kCode, 32);
}

std::u16string Room::Title() const {
    return TextField(record, kTitle, 128);
}

Rooms::Rooms(ConfServer &s, Lobby *l) : server(s), lobby(l) {}

// The handlers capture this, so the object has to outlive their use by the server.
void Rooms::Install() {
    server.OnPacket(wire::CMD_LOBY_AGENDALOCK,
                    [this](ConfServer &, const ServerPacket &p) { OnAgendaLock(p); });
    server.OnPacket(wire::CMD_CONF_CAMINFO, [this](ConfServer &, const ServerPacket &p) {
        if (p.body.size() < 4)
            return;
        {
            std::lock_guard<std::mutex> g(lock);
            // Noted even for a client that is in no room yet: Enter reads the word later to fill
            // the camera bits of the new member.
            camWords[p.client] = wire::LoadLE32(p.body.data());
        }
        // RelayFrom takes the lock itself, so the block above has to release it first.
        RelayFrom(p, wire::INFO_CONF_CAMINFO, 4, To::All);
    });
    server.OnPacket(wire::CMD_CONF_OPEN, [this](ConfServer &, const ServerPacket &p) { OnOpen(p); });
    server.OnPacket(wire::CMD_CONF_JOIN, [this](ConfServer &, const ServerPacket &p) { OnJoin(p); });
    server.OnPacket(wire::CMD_CONF_JOIN_CONFCODE,
                    [this](ConfServer &, const ServerPacket &p) { OnJoinByCode(p); });
    server.OnPacket(wire::CMD_CONF_QUIT, [this](ConfServer &, const ServerPacket &p) { OnQuit(p); });
    server.OnPacket(wire::CMD_CONF_PRESIDER, [this](ConfServer &, const ServerPacket &p) { OnChief(p); });
    server.OnPacket(wire::CMD_CONF_USERRIGHT,
                    [this](ConfServer &, const ServerPacket &p) { Relay(p, wire::INFO_CONF_USERRIGHT, 4); });
    server.OnPacket(wire::CMD_CONF_ROOMRIGHT,
                    [this](ConfServer &, const ServerPacket &p) { OnRoomRights(p); });
    server.OnPacket(wire::CMD_CONF_VIEWMODE, [this](ConfServer &, const ServerPacket &p) {
        Relay(p, wire::INFO_CONF_VIEWMODE, kConfHeadSize);
    });
    server.OnPacket(wire::CMD_CONF_CHGCHANNEL,
                    [this](ConfServer &, const ServerPacket &p) { OnChannelExchange(p); });
    server.OnPacket(wire::CMD_CONF_STATE,
                    [this](ConfServer &, const ServerPacket &p) { Relay(p, wire::INFO_CONF_STATE, 12); });
    server.OnPacket(wire::CMD_CONF_CHGINFO, [this](ConfServer &, const ServerPacket &p) { OnInfoChange(p); });
    server.OnPacket(wire::CMD_CONF_CONFTYPE, [this](ConfServer &, const ServerPacket &p) { OnRoomType(p); });
    // No quit answer is sent, as there is no client left to read it. The room's other members
    // still get the leave message.
    server.OnClientGone([this](ConfServer &, ClientId client) {
        std::lock_guard<std::mutex> g(lock);
        Leave(client, false);
        camWords.erase(client);
    });
}

void Rooms::SetOpenRefusal(uint16_t reason) {
    std::lock_guard<std::mutex> g(lock);
    openRefusal = reason;
}

void Rooms::SetJoinRefusal(uint16_t reason) {
    std::lock_guard<std::mutex> g(lock);
    joinRefusal = reason;
}

void Rooms::SetFirstRoomIndex(uint16_t index) {
    std::lock_guard<std::mutex> g(lock);
    firstRoomIndex = index;
}

void Rooms::SetLog(ConfServer::LogSink sink) {
    std::lock_guard<std::mutex> g(lock);
    logSink = std::move(sink);
}

// Called with the lock held, which guards logSink. The sink runs under it as well, so it must not
// call a method that locks, such as Snapshot.
void Rooms::Log(const std::string &line) const {
    if (logSink)
        logSink(line);
}

std::vector<Room> Rooms::Snapshot() const {
    std::lock_guard<std::mutex> g(lock);
    return rooms;
}

// Builds the record that announces a member. The rights are worked out from the chief flag and the
// room's option word at the time of the call. For a chief of level 1 with cam 0x000E0000, word A
// is 0x01D30001: the level, 3 in bits 16 to 19, bit 20 from cam bit 17, and the three rights in
// bits 22 to 24. Word B is then 0x00018A40.
std::vector<uint8_t> Rooms::ChannelState(const ConfServer::ClientUser &user, uint16_t channel,
                                         uint16_t roomIndex, uint32_t joinTime, uint32_t cam, bool chief,
                                         uint32_t roomWord14) {
    std::vector<uint8_t> b(kChannelStateSize);
    // Word A: the user level, the camera from the client's last 470, the rights; word B: the
    // default bits, the chief's share rights, the second camera.
    uint32_t a = user.level;
    a |= ((cam >> 18) & 0xFu) << 16;
    a |= ((cam >> 17) & 1u) << 20;
    // Talking and drawing are open to everyone when bits 20 and 21 of the room's option word are
    // set; the chief has both regardless.
    const bool talk = chief || (roomWord14 >> 20 & 1u);
    const bool draw = chief || (roomWord14 >> 21 & 1u);
    a |= (talk ? 1u : 0u) << 22 | (draw ? 1u : 0u) << 23 | (chief ? 1u : 0u) << 24;
    uint32_t w = (1u << 11) | (1u << 15) | (1u << 16);
    w |= chief ? (1u << 6) | (1u << 9) : 0u;
    // The second camera comes from bits 22 to 26 of the same word, laid out like the first one
    // five bits lower.
    w |= ((cam >> 23) & 0xFu) << 17;
    w |= ((cam >> 22) & 1u) << 21;
    wire::StoreLE32(b.data(), a);
    wire::StoreLE32(b.data() + 4, w);
    wire::StoreLE16(b.data() + kStateChannel, channel);
    wire::StoreLE16(b.data() + kStateUserIndex, user.index);
    wire::StoreLE16(b.data() + kStateRoom, roomIndex);
    wire::StoreLE16(b.data() + kStateGroup, user.group);
    wire::StoreLE32(b.data() + kStateJoinTime, joinTime);
    PutField(b, kStateId, 32, user.id);
    PutField(b, kStateName, 32, user.name);
    return b;
}

// Takes no room lock; OnOpen and OnJoin call it before they lock.
ConfServer::ClientUser Rooms::UserOrGuest(ClientId client) const {
    // A client that never logged in still gets a record: no id, no name, no index.
    if (auto user = server.UserOf(client))
        return *user;
    ConfServer::ClientUser guest;
    guest.index = 0xFFFF;
    return guest;
}

// The pointer leads into the rooms vector. It holds while the lock is held and until a room is
// added or erased. The two searches below follow the same rule.
Room *Rooms::FindRoom(uint16_t roomIndex) {
    for (Room &r : rooms)
        if (r.roomIndex == roomIndex)
            return &r;
    return nullptr;
}

Room *Rooms::FindRoomOf(ClientId client) {
    for (Room &r : rooms)
        for (const RoomMember &m : r.members)
            if (m.client == client)
                return &r;
    return nullptr;
}

// An empty code matches nothing, so several rooms without a code can be open side by side and none
// of them can be found by code.
Room *Rooms::FindRoomByCode(const std::u16string &code) {
    for (Room &r : rooms)
        if (!code.empty() && r.Code() == code)
            return &r;
    return nullptr;
}

// The lobby may list conferences that have no room here, so their indexes count as used too. With
// firstRoomIndex 7 and 7 and 8 taken, the result is 9. This takes the lobby's lock inside the room
// lock; code that held them the other way round could deadlock.
uint16_t Rooms::FreeRoomIndex() const {
    std::vector<uint16_t> used;
    for (const Room &r : rooms)
        used.push_back(r.roomIndex);
    if (lobby)
        for (const LobbyConf &c : lobby->Confs())
            used.push_back(c.roomIndex);
    uint16_t index = firstRoomIndex;
    // 0xFFFF is skipped, and the increment wraps from there to 0, so the search goes on below
    // firstRoomIndex.
    while (index == 0xFFFF || std::find(used.begin(), used.end(), index) != used.end())
        ++index;
    return index;
}

// Answers whether the code is free but reserves nothing, which is why OnOpen checks it again.
void Rooms::OnAgendaLock(const ServerPacket &p) {
    const std::u16string code = TextField(p.body, 0, kCodeBodyUnits);
    std::lock_guard<std::mutex> g(lock);
    if (FindRoomByCode(code))
        server.SendTo(p.client, wire::NAK_LOBY_AGENDALOCK, {});
    else
        server.SendTo(p.client, wire::ACK_LOBY_AGENDALOCK, CodeBody(code));
}

// The opener gets the acceptance first, then all clients get the announcement, and last the opener
// enters like any other member. A scripted refusal goes before the checks of the request.
void Rooms::OnOpen(const ServerPacket &p) {
    const ConfServer::ClientUser user = UserOrGuest(p.client);
    std::lock_guard<std::mutex> g(lock);
    uint16_t refusal = openRefusal;
    // The size test comes first, so the code is not looked up in a record that is too short.
    if (!refusal && (p.body.size() < kConfRecordSize || FindRoomOf(p.client) ||
                     FindRoomByCode(TextField(p.body, kCode, 32))))
        refusal = 1206; // a short record, an opener already in a room, or a code already open
    if (refusal) {
        server.SendTo(p.client, wire::NAK_CONF_OPEN, {}, refusal);
        return;
    }
    Room room;
    room.roomIndex = FreeRoomIndex();
    // Enter gives the first member of an empty room channel 0, so the opener becomes chief.
    room.chiefChannel = 0;
    // The client's record is the base, cut to the record size. The fields the server decides are
    // overwritten below.
    room.record.assign(p.body.begin(), p.body.begin() + kConfRecordSize);
    wire::StoreLE32(room.record.data() + kStartTime, Now());
    wire::StoreLE16(room.record.data() + kRoomIndex, room.roomIndex);
    // A limit of 0 would make OnJoin refuse everybody as too many, so it becomes the number of
    // channels.
    if (wire::LoadLE16(room.record.data() + kMaxUsers) == 0)
        wire::StoreLE16(room.record.data() + kMaxUsers, kMaxChannels);
    // Set ahead of Enter, because the acceptance and the announcement are sent before the opener
    // is a member.
    wire::StoreLE16(room.record.data() + kCurUsers, 1);
    wire::StoreLE16(room.record.data() + kChief, room.chiefChannel);
    Log("room " + std::to_string(room.roomIndex) + " opened by client " + std::to_string(p.client) +
        ": type " + std::to_string(room.record[kWord14]) + ", code " + Narrow(room.Code()) + ", title " +
        Narrow(room.Title()) + ", creator " + Narrow(TextField(room.record, kOpenerId, 32)));
    server.SendTo(p.client, wire::ACK_CONF_OPEN, room.record);
    if (lobby) {
        LobbyConf conf;
        conf.roomIndex = room.roomIndex;
        // The type is the lowest byte of the little-endian option word.
        conf.roomType = room.record[kWord14];
        conf.maxUsers = wire::LoadLE16(room.record.data() + kMaxUsers);
        conf.curUsers = 1;
        conf.startTime = wire::LoadLE32(room.record.data() + kStartTime);
        conf.code = room.Code();
        conf.title = room.Title();
        conf.openerId = TextField(room.record, kOpenerId, 32);
        conf.openerName = TextField(room.record, kOpenerName, 32);
        conf.password = TextField(room.record, kPassword, 100);
        lobby->AddConf(conf);
    }
    server.SendToAll(wire::INFO_CONF_OPEN, room.record);
    // room is empty after the move, so everything that reads it comes before and Enter gets the
    // stored one.
    rooms.push_back(std::move(room));
    Enter(rooms.back(), p.client, user);
}

// The scripted refusal wins, then 1202 for a client already in a room, 1201 for an unknown room
// and 1205 for a full one. The order matters: the count is read through room, which the step
// before has shown not to be null.
void Rooms::OnJoin(const ServerPacket &p) {
    const ConfServer::ClientUser user = UserOrGuest(p.client);
    std::lock_guard<std::mutex> g(lock);
    Room *room = p.body.size() >= 2 ? FindRoom(wire::LoadLE16(p.body.data())) : nullptr;
    uint16_t refusal = joinRefusal;
    if (!refusal && FindRoomOf(p.client))
        refusal = 1202;
    else if (!refusal && !room)
        refusal = 1201;
    else if (!refusal && room->members.size() >= wire::LoadLE16(room->record.data() + kMaxUsers))
        refusal = 1205;
    if (refusal) {
        server.SendTo(p.client, wire::NAK_CONF_JOIN, {}, refusal);
        return;
    }
    Enter(*room, p.client, user);
}

// Turns a code into a room index and leaves the membership alone; entering takes a join with that
// index.
void Rooms::OnJoinByCode(const ServerPacket &p) {
    const std::u16string code = TextField(p.body, 0, kCodeBodyUnits);
    std::lock_guard<std::mutex> g(lock);
    if (const Room *room = FindRoomByCode(code))
        server.SendTo(p.client, wire::ACK_CONF_JOIN_CONFCODE, U16Body(room->roomIndex));
    else
        server.SendTo(p.client, wire::NAK_CONF_JOIN_CONFCODE, {});
}

void Rooms::OnQuit(const ServerPacket &p) {
    std::lock_guard<std::mutex> g(lock);
    Leave(p.client, true);
}

// Expects that the caller has checked that the client is in no room and that there is space. The
// new member gets the acceptance, the records of all members, the chief's channel and the room's
// head, in this order.
void Rooms::Enter(Room &room, ClientId client, const ConfServer::ClientUser &user) {
    uint16_t channel = 0;
    // Takes the lowest free channel: with 0 and 2 in use the new member gets 1.
    while (std::any_of(room.members.begin(), room.members.end(),
                       [&](const RoomMember &m) { return m.channel == channel; }))
        ++channel;
    const auto cam = camWords.find(client);
    RoomMember member;
    member.client = client;
    member.channel = channel;
    member.record =
        ChannelState(user, channel, room.roomIndex, Now(), cam == camWords.end() ? 0 : cam->second,
                     channel == room.chiefChannel, wire::LoadLE32(room.record.data() + kWord14));
    // Added before the loop below, so the newcomer also receives his own join message, as the
    // others do.
    room.members.push_back(member);
    Log("client " + std::to_string(client) + " (" + Narrow(user.id) + ") entered room " +
        std::to_string(room.roomIndex) + " on channel " + std::to_string(channel));
    wire::StoreLE16(room.record.data() + kCurUsers, static_cast<uint16_t>(room.members.size()));

    server.SendTo(client, wire::ACK_CONF_JOIN, member.record);
    for (const RoomMember &m : room.members) {
        server.SendTo(client, wire::INFO_CONF_JOIN, m.record);
        if (m.client != client)
            server.SendTo(m.client, wire::INFO_CONF_JOIN, member.record);
    }
    server.SendTo(client, wire::INFO_CONF_PRESIDER, U16Body(room.chiefChannel));
    server.SendTo(client, wire::INFO_CONF_VIEWMODE,
                  std::vector<uint8_t>(room.record.begin(), room.record.begin() + kConfHeadSize));
}

// Does nothing for a client in no room, not even an answer. The answer goes out before the others
// hear of the departure.
void Rooms::Leave(ClientId client, bool answer) {
    Room *room = FindRoomOf(client);
    if (!room)
        return;
    const auto it = std::find_if(room->members.begin(), room->members.end(),
                                 [&](const RoomMember &m) { return m.client == client; });
    if (answer)
        server.SendTo(client, wire::ACK_CONF_QUIT, {});
    LeaveMember(room, it);
}

// May close the room, so neither room nor it may be used by the caller afterwards.
void Rooms::LeaveMember(Room *room, std::vector<RoomMember>::iterator it) {
    // A copy, because erasing ends the life of the element while its record and channel are still
    // needed. The leaver himself gets no quit message, as he is off the list by then.
    const RoomMember leaver = *it;
    room->members.erase(it);
    Log("client " + std::to_string(leaver.client) + " left room " + std::to_string(room->roomIndex) +
        " from channel " + std::to_string(leaver.channel));
    SendToMembers(*room, wire::INFO_CONF_QUIT, leaver.record);
    // Test members have no client and do not keep a room open: once the last real client is gone,
    // the room closes with them in it.
    if (room->members.empty() || std::none_of(room->members.begin(), room->members.end(),
                                              [](const RoomMember &m) { return m.client; })) {
        const uint16_t index = room->roomIndex;
        std::vector<uint8_t> closed(4);
        wire::StoreLE16(closed.data(), index);
        CloseRoom(room, wire::INFO_CONF_CLOSE, closed);
        // CloseRoom has erased the room, so the pointer must not be followed any further.
        return;
    }
    wire::StoreLE16(room->record.data() + kCurUsers, static_cast<uint16_t>(room->members.size()));
    // When the chief on 0 leaves members on 1 and 3 behind, the chair goes to 1.
    if (leaver.channel == room->chiefChannel) {
        // The chief's chair goes to the member on the lowest channel.
        room->chiefChannel =
            std::min_element(room->members.begin(), room->members.end(),
                             [](const RoomMember &x, const RoomMember &y) { return x.channel < y.channel; })
                ->channel;
        wire::StoreLE16(room->record.data() + kChief, room->chiefChannel);
        SendToMembers(*room, wire::INFO_CONF_PRESIDER, U16Body(room->chiefChannel));
    }
}

// Both ways to end a room come here; the code tells closing from deletion. The message goes to all
// clients, not just members, since others may show the room in their list. The body must not refer
// to data inside the room, which is gone before the send.
void Rooms::CloseRoom(Room *room, uint16_t code, const std::vector<uint8_t> &body) {
    const uint16_t index = room->roomIndex;
    rooms.erase(std::find_if(rooms.begin(), rooms.end(), [&](const Room &r) { return &r == room; }));
    // Done before the message, so a client that asks for the list in response no longer finds the
    // room.
    if (lobby)
        lobby->RemoveConf(index);
    Log("room " + std::to_string(index) + (code == wire::INFO_CONF_CLOSE ? " closed" : " deleted"));
    server.SendToAll(code, body);
}

void Rooms::SendToMembers(const Room &room, uint16_t code, const std::vector<uint8_t> &body) {
    // Test members have no client to send to.
    for (const RoomMember &m : room.members)
        if (m.client)
            server.SendTo(m.client, code, body);
}

// Passes the body on unchanged to all members, the sender included. A sender in no room or a body
// under the minimum is dropped without an answer.
void Rooms::Relay(const ServerPacket &p, uint16_t code, size_t minimum) {
    std::lock_guard<std::mutex> g(lock);
    const Room *room = FindRoomOf(p.client);
    if (!room || p.body.size() < minimum)
        return;
    SendToMembers(*room, code, p.body);
}

// True means that the sender is in a room and the body is long enough; it does not mean that
// somebody received it, for instance when the sender is alone and the target is Others.
bool Rooms::RelayFrom(const ServerPacket &p, uint16_t code, size_t minimum, To to) {
    std::lock_guard<std::mutex> g(lock);
    const Room *room = FindRoomOf(p.client);
    if (!room || p.body.size() < minimum)
        return false;
    for (const RoomMember &m : room->members) {
        if (!m.client || (to == To::Others && m.client == p.client) ||
            (to == To::Chief && m.channel != room->chiefChannel))
            continue;
        server.SendTo(m.client, code, p.body);
    }
    return true;
}

// Speaks for the member on the channel, with or without a client. The body has the speaker's user
// index, the text length in bytes, four zero bytes and the text without a terminator: "Hi" gives
// length 4 and 12 bytes in all.
bool Rooms::MemberChat(uint16_t roomIndex, uint16_t channel, const std::u16string &text) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoom(roomIndex);
    const auto it = room ? FindMember(room, channel) : std::vector<RoomMember>::iterator();
    // room is tested first: without a room the iterator belongs to no vector and must not be
    // compared.
    if (!room || it == room->members.end())
        return false;
    std::vector<uint8_t> body(8 + 2 * text.size());
    wire::StoreLE16(body.data(), wire::LoadLE16(it->record.data() + kStateUserIndex));
    wire::StoreLE16(body.data() + 2, static_cast<uint16_t>(2 * text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        wire::StoreLE16(body.data() + 8 + 2 * i, text[i]);
    SendToMembers(*room, wire::INFO_CONF_CHAT, body);
    return true;
}

// The chair can be given to an occupied channel only. The channel is kept twice, in chiefChannel
// for the checks here and in the record for clients.
bool Rooms::SetChief(uint16_t roomIndex, uint16_t channel) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoom(roomIndex);
    if (!room || FindMember(room, channel) == room->members.end())
        return false;
    room->chiefChannel = channel;
    wire::StoreLE16(room->record.data() + kChief, channel);
    SendToMembers(*room, wire::INFO_CONF_PRESIDER, U16Body(channel));
    return true;
}

bool Rooms::SetOpenChat(uint16_t roomIndex, bool open) {
    constexpr size_t kWord22 = 22;
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoom(roomIndex);
    if (!room)
        return false;
    const uint32_t w22 = wire::LoadLE32(room->record.data() + kWord22);
    // Changes bit 10 alone: closing the chat turns 0x688 into 0x288.
    wire::StoreLE32(room->record.data() + kWord22, open ? w22 | (1u << 10) : w22 & ~(1u << 10));
    SendToMembers(*room, wire::INFO_CONF_ROOMRIGHT,
                  std::vector<uint8_t>(room->record.begin(), room->record.begin() + kConfHeadSize));
    return true;
}

// The sender gets no separate answer; he learns of the change from the message to all members.
void Rooms::OnChief(const ServerPacket &p) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoomOf(p.client);
    if (!room || p.body.size() < 2)
        return;
    room->chiefChannel = wire::LoadLE16(p.body.data());
    wire::StoreLE16(room->record.data() + kChief, room->chiefChannel);
    SendToMembers(*room, wire::INFO_CONF_PRESIDER, U16Body(room->chiefChannel));
}

void Rooms::OnRoomRights(const ServerPacket &p) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoomOf(p.client);
    if (!room || p.body.size() < kConfHeadSize)
        return;
    // The room keeps its option words; the rest of its head stays the server's.
    std::copy(p.body.begin() + kWord14, p.body.begin() + kConfHeadSize, room->record.begin() + kWord14);
    SendToMembers(*room, wire::INFO_CONF_ROOMRIGHT,
                  std::vector<uint8_t>(room->record.begin(), room->record.begin() + kConfHeadSize));
}

// Exchanges two channels, of which one may be empty; then it is a plain move. The member records
// are changed along with the list, so somebody who joins later is told the new channels.
void Rooms::OnChannelExchange(const ServerPacket &p) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoomOf(p.client);
    if (!room || p.body.size() < 4)
        return;
    const uint16_t a = wire::LoadLE16(p.body.data()), b = wire::LoadLE16(p.body.data() + 2);
    if (a >= kMaxChannels || b >= kMaxChannels || a == b)
        return;
    for (RoomMember &m : room->members) {
        // Each member's target follows from his own channel, so one pass is enough: for 0 and 3,
        // the member on 0 goes to 3 and the one on 3 to 0.
        const uint16_t to = m.channel == a ? b : m.channel == b ? a : m.channel;
        if (to == m.channel)
            continue;
        m.channel = to;
        wire::StoreLE16(m.record.data() + kStateChannel, to);
    }
    // The chair moves with its holder, so the same member stays chief.
    if (room->chiefChannel == a || room->chiefChannel == b)
        room->chiefChannel = room->chiefChannel == a ? b : a;
    Log("room " + std::to_string(room->roomIndex) + ": channels " + std::to_string(a) + " and " +
        std::to_string(b) + " exchanged");
    SendToMembers(*room, wire::INFO_CONF_CHGCHANNEL,
                  std::vector<uint8_t>(p.body.begin(), p.body.begin() + 4));
}

// The room is found by the index in the body, not by the sender's membership. Title and password
// are the two fields taken over; the rest of the stored record stays as it is.
void Rooms::OnInfoChange(const ServerPacket &p) {
    std::lock_guard<std::mutex> g(lock);
    Room *room =
        p.body.size() >= kConfRecordSize ? FindRoom(wire::LoadLE16(p.body.data() + kRoomIndex)) : nullptr;
    if (!room)
        return;
    PutField(room->record, kTitle, 128, TextField(p.body, kTitle, 128));
    PutField(room->record, kPassword, 100, TextField(p.body, kPassword, 100));
    server.SendToAll(wire::INFO_CONF_CHGINFO, room->record);
}

// A refused type is answered to the sender alone; an accepted one shows in the message that
// SetType sends to all clients.
void Rooms::OnRoomType(const ServerPacket &p) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoomOf(p.client);
    if (!room || p.body.size() < kConfHeadSize)
        return;
    if (!SetType(*room, p.body[kWord14]))
        server.SendTo(p.client, wire::NAK_CONF_CONFTYPE, {});
}

// Takes types 1 to 50 and expects the lock to be held, as both callers do; locking again here
// would hang on a std::mutex.
bool Rooms::SetType(Room &room, uint8_t type) {
    if (type < 1 || type > 50)
        return false;
    // One byte is written, so the option bits in the upper three bytes of the word survive.
    room.record[kWord14] = type;
    Log("room " + std::to_string(room.roomIndex) + " is now of type " + std::to_string(type));
    server.SendToAll(wire::INFO_CONF_CONFTYPE,
                     std::vector<uint8_t>(room.record.begin(), room.record.begin() + kConfHeadSize));
    return true;
}

bool Rooms::ChangeRoomType(uint16_t roomIndex, uint8_t type) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoom(roomIndex);
    return room && SetType(*room, type);
}

// Adds a member without a client and returns his channel, or 0xFFFF when there is no such room. He
// gets no camera bits and no chief's rights.
uint16_t Rooms::AddTestMember(uint16_t roomIndex, const ConfServer::ClientUser &user, uint32_t wordB) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoom(roomIndex);
    if (!room)
        return 0xFFFF;
    uint16_t channel = 0;
    while (std::any_of(room->members.begin(), room->members.end(),
                       [&](const RoomMember &m) { return m.channel == channel; }))
        ++channel;
    RoomMember member;
    member.channel = channel;
    member.record = ChannelState(user, channel, roomIndex, Now(), 0, false,
                                 wire::LoadLE32(room->record.data() + kWord14));
    // A non-zero wordB replaces the whole second option word, default bits included; 0 keeps the
    // one built above.
    if (wordB)
        wire::StoreLE32(member.record.data() + 4, wordB);
    room->members.push_back(member);
    Log("a test member (" + Narrow(user.id) + ") entered room " + std::to_string(roomIndex) + " on channel " +
        std::to_string(channel));
    SendToMembers(*room, wire::INFO_CONF_JOIN, member.record);
    return channel;
}

// Returns end() for an empty channel, which callers have to check before use.
std::vector<RoomMember>::iterator Rooms::FindMember(Room *room, uint16_t channel) {
    return std::find_if(room->members.begin(), room->members.end(),
                        [&](const RoomMember &m) { return m.channel == channel; });
}

// Works for real and test members. A real client is not told himself, because LeaveMember takes
// him off before it sends.
bool Rooms::RemoveMember(uint16_t roomIndex, uint16_t channel) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoom(roomIndex);
    const auto it = room ? FindMember(room, channel) : std::vector<RoomMember>::iterator();
    if (!room || it == room->members.end())
        return false;
    LeaveMember(room, it);
    return true;
}

// The message reaches the banished member too. A real client stays a member until he quits or his
// connection ends.
bool Rooms::Banish(uint16_t roomIndex, uint16_t channel) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoom(roomIndex);
    const auto it = room ? FindMember(room, channel) : std::vector<RoomMember>::iterator();
    if (!room || it == room->members.end())
        return false;
    Log("room " + std::to_string(roomIndex) + ": channel " + std::to_string(channel) + " banished");
    // Sent before the member is removed, as the record is read through the iterator.
    SendToMembers(*room, wire::INFO_CONF_BANISH, it->record);
    // A test member has no client that would quit: he goes at once.
    if (!it->client)
        LeaveMember(room, it);
    return true;
}

// The count fills the low four bits of the word at 18, hence the limit of 15: 0x90 with count 4
// becomes 0x94.
bool Rooms::SetVisibleVideos(uint16_t roomIndex, uint8_t count) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoom(roomIndex);
    if (!room || count > 15)
        return false;
    const uint32_t w18 = wire::LoadLE32(room->record.data() + kWord18);
    wire::StoreLE32(room->record.data() + kWord18, (w18 & ~0xFu) | count);
    SendToMembers(*room, wire::INFO_CONF_ROOMRIGHT,
                  std::vector<uint8_t>(room->record.begin(), room->record.begin() + kConfHeadSize));
    return true;
}

// The members go with the room and get no quit messages; the deletion, with index and reason, is
// what they hear.
bool Rooms::DeleteRoom(uint16_t roomIndex, uint16_t reason) {
    std::lock_guard<std::mutex> g(lock);
    Room *room = FindRoom(roomIndex);
    if (!room)
        return false;
    CloseRoom(room, wire::INFO_CONF_DELETE, U16Body(roomIndex, reason));
    return true;
}

// The body starts with the number of labels and the size of one, then the labels follow. An empty
// list sends a count of 0.
bool Rooms::SendPaneLabels(uint16_t roomIndex, const std::vector<PaneLabel> &labels) {
    std::lock_guard<std::mutex> g(lock);
    const Room *room = FindRoom(roomIndex);
    if (!room)
        return false;
    // Two bytes for the pane and 64 each for id and label, so three labels make a body of 4 + 3 *
    // 130 = 394 bytes.
    constexpr size_t kLabelSize = 130;
    std::vector<uint8_t> body(4 + labels.size() * kLabelSize);
    wire::StoreLE16(body.data(), static_cast<uint16_t>(labels.size()));
    wire::StoreLE16(body.data() + 2, kLabelSize);
    for (size_t i = 0; i < labels.size(); ++i) {
        const size_t at = 4 + i * kLabelSize;
        wire::StoreLE16(body.data() + at, labels[i].pane);
        PutField(body, at + 2, 32, labels[i].id);
        PutField(body, at + 66, 32, labels[i].label);
    }
    SendToMembers(*room, wire::INFO_CONF_USERPOSITION, body);
    return true;
}

} // namespace standin
