// Payload protection and the code tables: which codes are only masked and which are also
// enciphered with SEED (and with whose round keys), in each direction; the send queue of each
// code; the lobby/conference split; and the whole protect/unprotect steps over a packet.
// The same functions serve the client and the server peer, each in its own direction.
// Portable: no windows.h.
#pragma once

#include "PacketHeader.h"
#include "Seed.h"

#include <cstddef>
#include <cstdint>

namespace wire {

enum class Protection : uint8_t { MaskOnly, ClientKeys, ServerKeys };

// Client to server: mask only for the key announcement, voice, media and board; every other
// code is masked and then enciphered with the client round keys.
Protection OutboundProtection(uint16_t code);
// Server to client: mask only for voice, media and board; a fixed list of notices enciphered
// with the server round keys; every other code (21 among them) with the client round keys.
Protection InboundProtection(uint16_t code);

// The seven send queues, in the order the send thread takes them.
enum class SendQueueClass : uint8_t {
    Default,
    FileBoard,
    SubStream,
    Video,
    SecondVideo,
    MediaShare,
    MediaPosition
};
constexpr size_t kSendQueueCount = 7;
SendQueueClass QueueOf(uint16_t code);

// Codes 1..271 but 110 go to the lobby handler; the rest to the conference handler.
constexpr bool IsLobbyCode(uint16_t code) {
    return code >= 1 && code <= 271 && code != 110;
}
// The record file filter: conference codes, voice and media that a recording keeps.
bool IsRecordableCode(uint16_t code);
// The inbound media frames that the dispatch thread hands to the video windows.
constexpr bool IsMediaFrameCode(uint16_t code) {
    return code == 2000 || code == 2010 || code == 2020 || code == 2030 || code == 2040 || code == 2201;
}
constexpr bool IsBoardCode(uint16_t code) {
    return code == 3000 || code == 3100;
}

// out[i] = in[i] ^ kWireMark for i below length; in and out may be the same buffer.
// Returns length; does nothing for length below 1.
int XorPayload(const uint8_t *in, int length, uint8_t *out);

// Bytes the protected payload of `code` takes for a plain payload of `length` bytes.
size_t ProtectedLength(Protection p, size_t length);

// Writes header and protected payload of one packet into out, which holds
// kHeaderSize + ProtectedLength(p, length) bytes. The plain payload is not changed.
// extra goes into the header as given. Returns the total length written.
size_t ProtectPacket(uint8_t *out, uint16_t code, uint16_t extra, Protection p, const uint8_t *plain,
                     size_t length, const uint32_t *roundKeys);

enum class UnprotectError : uint8_t { None, PadTooLarge, PadBeyondPayload, NotBlockMultiple };
const char *UnprotectErrorText(UnprotectError e);

struct Unprotected {
    UnprotectError error;
    const uint8_t *plain; // the plain payload: in the packet (mask only) or in the work buffer
    size_t length;
};

// Undoes the protection of one received packet. payload/payloadLength are the bytes behind the
// header (total - 10). Mask-only payloads are unmasked in place. Enciphered payloads are checked
// (whole blocks, pad 0..15 and not beyond the payload), deciphered into work (payloadLength
// bytes), unmasked there and their plain part copied back over the packet's payload.
Unprotected UnprotectPayload(Protection p, uint8_t padCount, uint8_t *payload, size_t payloadLength,
                             const uint32_t *roundKeys, uint8_t *work);

} // namespace wire
