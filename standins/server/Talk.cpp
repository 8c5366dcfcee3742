/*
 * Registers handlers on the server that pass room commands on through Rooms, deliver peer messages
 * directly to one client, and answer the phone and phone book commands. Install wires each command
 * code to a handler, which first checks the body size or a scripted refusal where it has one, then
 * sends. Refusals, collected uploads and the phone book are shared by the clients' handlers under
 * one mutex, which is released before a packet is sent.
 */
#include "Talk.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

#include <algorithm>
#include <cstdio>

namespace standin {

Talk::Talk(ConfServer &s, Rooms &r) : server(s), rooms(r) {}

// The key is the command's code, not that of its refusal, so 500 and 503 are refused separately.
// Zero is never stored, which lets Refused read it as "no entry".
void Talk::Refuse(uint16_t code, uint16_t reason) {
    std::lock_guard<std::mutex> g(lock);
    if (reason)
        refusals[code] = reason;
    else
        refusals.erase(code);
}

// Returns true when the refusal has been sent, and the caller must then stop. It takes the mutex
// itself, which is not recursive, so call it before locking.
bool Talk::Refused(const ServerPacket &p, uint16_t refusal) {
    uint16_t reason = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        const auto it = refusals.find(p.code);
        if (it != refusals.end())
            reason = it->second;
    }
    if (reason)
        server.SendTo(p.client, refusal, {}, reason);
    return reason != 0;
}

// The handlers keep this object's pointer, so it must outlive the server's packet delivery.
void Talk::Install() {
    using To = Rooms::To;
    const struct {
        uint16_t from, to;
        size_t minimum;
        To reach;
    } relays[] = {
        {wire::CMD_CONF_CHAT, wire::INFO_CONF_CHAT, 8, To::All},
        {wire::CMD_CONF_MICSTATE, wire::INFO_CONF_MICSTATE, 4, To::All},
        {wire::CMD_CONF_VIDEOPOPUP, wire::INFO_CONF_VIDEOPOPUP, 3, To::All},
        {wire::CMD_CONF_MAXIMIZE, wire::INFO_CONF_MAXIMIZE, 3, To::All},
        {wire::CMD_CONF_WINDOWSTATE, wire::INFO_CONF_WINDOWSTATE, 9, To::All},
        {wire::CMD_CONF_SET_PRESENTER, wire::INFO_CONF_SET_PRESENTER, 2, To::All},
        {wire::CMD_CONF_MEDIASHARE, wire::INFO_CONF_MEDIASHARE, 532, To::All},
        {wire::CMD_CONF_MEDIASHARE_STATE, wire::INFO_CONF_MEDIASHARE_STATE, 4, To::All},
        {wire::CMD_CONF_PRESENTER, wire::INFO_CONF_PRESENTER, 3, To::Chief},
        {wire::CMD_CONF_FILEPUSH, wire::INFO_CONF_FILEPUSH, 526, To::Others},
        {wire::CMD_CONF_FILEPUSH_CANCEL, wire::INFO_CONF_FILEPUSH_CANCEL, 2, To::Others},
        {wire::CMD_CONF_FILEPUSH_DATA, wire::INFO_CONF_FILEPUSH_DATA, 2, To::Others},
    };
    // Each handler copies its row, because the table is local and gone once Install returns.
    for (const auto &r : relays)
        server.OnPacket(r.from, [this, r](ConfServer &, const ServerPacket &p) {
            rooms.RelayFrom(p, r.to, r.minimum, r.reach);
        });
    server.OnPacket(wire::CMD_CONF_CAMCONTROL,
                    [this](ConfServer &, const ServerPacket &p) { ToCameraOwner(p); });
    for (uint16_t code : {wire::CMD_CONF_SERVERRECORD, wire::CMD_CONF_SERVERRECORD_MP4})
        server.OnPacket(code, [this](ConfServer &, const ServerPacket &p) { OnRecord(p); });
    server.OnPacket(wire::CMD_CONF_SERVERRECORD_MP4DATA, [this](ConfServer &, const ServerPacket &p) {
        std::lock_guard<std::mutex> g(lock);
        // The first chunk creates the client's entry; later ones append in order of arrival until
        // a stop takes them.
        Upload &u = uploads[p.client];
        u.bytes.insert(u.bytes.end(), p.body.begin(), p.body.end());
        ++u.chunks;
    });
    for (uint16_t code : {wire::CMD_MSG_TEXT, wire::CMD_MSG_FILE, wire::CMD_MSG_FILE_ANSWER,
                          wire::CMD_MSG_FILEDATA, wire::CMD_MSG_INVITE, wire::CMD_MSG_INVITE_ANSWER})
        server.OnPacket(code, [this](ConfServer &, const ServerPacket &p) { ToPeer(p); });
    server.OnPacket(wire::CMD_PHONE_CALL, [this](ConfServer &, const ServerPacket &p) {
        if (!Refused(p, wire::NAK_PHONE_CALL))
            server.SendTo(p.client, wire::INFO_PHONE_CALL, {});
    });
    server.OnPacket(wire::CMD_PRIVATE_SAVEDATA, [this](ConfServer &, const ServerPacket &p) {
        if (Refused(p, wire::NAK_PRIVATE_SAVEDATA))
            return;
        std::lock_guard<std::mutex> g(lock);
        // One book serves all clients: each save replaces it whole, and success sends no answer.
        phoneBook = p.body;
    });
    server.OnPacket(wire::CMD_PRIVATE_LOADDATA, [this](ConfServer &, const ServerPacket &p) {
        if (Refused(p, wire::NAK_PRIVATE_LOADDATA))
            return;
        std::vector<uint8_t> book;
        {
            std::lock_guard<std::mutex> g(lock);
            book = phoneBook;
        }
        // Without a full 4-byte head the answer is an empty book: kind 2, text length 0, both
        // little-endian.
        if (book.size() < 4)
            book = {2, 0, 0, 0};
        server.SendTo(p.client, wire::ACK_PRIVATE_LOADDATA, book);
    });
}

// A body under 4 bytes is dropped before the refusal check, so it gets no answer at all.
void Talk::OnRecord(const ServerPacket &p) {
    const bool mp4 = p.code == wire::CMD_CONF_SERVERRECORD_MP4;
    if (p.body.size() < 4 || Refused(p, mp4 ? wire::NAK_CONF_SERVERRECORD_MP4 : wire::NAK_CONF_SERVERRECORD))
        return;
    const bool start = wire::LoadLE32(p.body.data()) & 1u;
    if (mp4 && !start) {
        Upload u;
        {
            std::lock_guard<std::mutex> g(lock);
            // Taking the entry out makes the next upload start empty. A stop without any chunks
            // still logs a line, with 0 bytes.
            u = std::move(uploads[p.client]);
            uploads.erase(p.client);
        }
        const uint32_t value = p.body.size() >= 8 ? wire::LoadLE32(p.body.data() + 4) : 0;
        // Reading four bytes at 36 needs at least 40 bytes; a shorter upload reports 0.
        const uint32_t at36 = u.bytes.size() >= 40 ? wire::LoadLE32(u.bytes.data() + 36) : 0;
        char line[160];
        std::snprintf(line, sizeof line,
                      "mp4 client %u: %zu bytes in %u chunks, value %08x, bytes 36-39 %08x", p.client,
                      u.bytes.size(), u.chunks, value, at36);
        if (log)
            log(line);
    }
    // The copy keeps the sender's client id, by which the relay finds his room; only the body is
    // replaced.
    ServerPacket notice = p;
    notice.body.assign(4, 0);
    // A stop is a normal end (bit 4) of the server's file recording.
    wire::StoreLE32(notice.body.data(), start ? 1u : mp4 ? 0u : 0x10u);
    rooms.RelayFrom(notice, mp4 ? wire::INFO_CONF_SERVERRECORD_MP4 : wire::INFO_CONF_SERVERRECORD, 4,
                    Rooms::To::All);
}

// The answer codes follow from the command: 620 goes to the peer as 622, or back to the sender as
// 621 with the index not found.
void Talk::ToPeer(const ServerPacket &p) {
    if (p.body.size() < 8)
        return;
    const uint16_t peer = wire::LoadLE16(p.body.data() + 6);
    for (ClientId client : server.Clients()) {
        const auto user = server.UserOf(client);
        if (user && user->index == peer) {
            server.SendTo(client, static_cast<uint16_t>(p.code + 2), p.body);
            return;
        }
    }
    std::vector<uint8_t> body(2);
    wire::StoreLE16(body.data(), peer);
    server.SendTo(p.client, static_cast<uint16_t>(p.code + 1), body, 1000);
}

void Talk::ToCameraOwner(const ServerPacket &p) {
    if (p.body.size() < 10)
        return;
    const uint16_t target = wire::LoadLE16(p.body.data());
    // The snapshot is a copy, so members can be walked and sent to without holding the rooms'
    // lock.
    for (const Room &room : rooms.Snapshot()) {
        const auto asker = std::find_if(room.members.begin(), room.members.end(),
                                        [&](const RoomMember &m) { return m.client == p.client; });
        if (asker == room.members.end())
            continue;
        for (const RoomMember &m : room.members) {
            // Test members have client 0 and no connection, so they never match.
            const auto user = m.client ? server.UserOf(m.client) : std::nullopt;
            if (user && user->index == target) {
                std::vector<uint8_t> body = p.body;
                // Only the first two bytes change: a request for user 12 from channel 2 arrives
                // with 2 there, telling the owner who asks.
                wire::StoreLE16(body.data(), asker->channel);
                server.SendTo(m.client, wire::INFO_CONF_CAMCONTROL, body);
            }
        }
        return;
    }
}

} // namespace standin
