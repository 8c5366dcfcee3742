// What the stand-in server does with the talk of a room and beside it. Installed on a
// ConfServer with its Rooms, it
//   relays a member's 460, 480, 536, 538, 546, 553, 564 and 566 to his room as 461, 481, 537,
//       539, 547, 555, 565 and 567 (470 as 471 is the rooms' own), 550 to the chief as 552, and
//       the file push 520, 522 and 524 to the others as 521, 523 and 525;
//   answers 500 with 502 (bit 0 on, or bit 4 for a normal end) and 503 with 505 to the room;
//   hands a camera request 510 to the member of the asker's room whose user index it names, as
//       511 with the asker's channel in place of that index;
//   hands 610, 620, 630, 640, 650 and 660 to the peer (the user index at 6) as 612 ... 662, or
//       answers 611 ... 661 with reason 1000 in the extra word when the peer is not connected;
//   answers 800 with 801, and 900 with 901 from the phone book a 910 stored;
//   keeps each client's MP4 upload (506 chunks, in order) and at its 503 stop writes one line
//   "mp4 client <n>: <bytes> bytes in <chunks> chunks, value <v>, bytes 36-39 <w>" (hex values).
// A scripted refusal (Refuse) answers 500, 503, 800, 900 or 910 with 501, 504, 802, 902 or 912
// and the reason in the extra word instead.
// Threads: runs on the clients' receive threads; the refusals and the phone book are locked.
#pragma once

#include "ConfServer.h"
#include "Rooms.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace standin {

class Talk {
public:
    Talk(ConfServer &server, Rooms &rooms);
    void Install();
    // A reason of 0 takes the refusal back.
    void Refuse(uint16_t code, uint16_t reason);
    // Where the MP4 upload lines go.
    void SetLog(ConfServer::LogSink sink) { log = std::move(sink); }

private:
    bool Refused(const ServerPacket &p, uint16_t refusal);
    void ToPeer(const ServerPacket &p);
    void ToCameraOwner(const ServerPacket &p);
    void OnRecord(const ServerPacket &p);

    ConfServer &server;
    Rooms &rooms;
    std::mutex lock; // guards what follows
    std::map<uint16_t, uint16_t> refusals;
    struct Upload {
        std::vector<uint8_t> bytes;
        uint32_t chunks = 0;
    };
    std::map<ClientId, Upload> uploads;
    ConfServer::LogSink log;
    std::vector<uint8_t> phoneBook; // the 910 body as stored: u16 kind, u16 bytes, text
};

} // namespace standin
