// The 10-byte header in front of every packet, in both directions:
//   +0 u8 marker (kWireMark), +1 u8 pad count, +2 u16 code, +4 u32 total length, +8 u16 extra.
// A packet is one contiguous buffer: header, then payload. PacketHeader is the header's bytes,
// read and written field by field in little-endian order, so a pointer to it may point into any
// received buffer (alignment 1, no packed-struct tricks). Portable: no windows.h.
#pragma once

#include "WireBytes.h"

#include <cstddef>
#include <cstdint>

namespace wire {

// The header marker and the payload mask are one byte value, shared with the server peer.
constexpr uint8_t kWireMark = 0xA5;

constexpr size_t kHeaderSize = 10;
// Size of the receive buffer, of the decipher buffer and of the senders' work buffer.
constexpr size_t kWireBufferSize = 0x80000;
// Bodies of the control senders carry a 16-bit length.
constexpr size_t kMaxControlBody = 0xFFFF;

struct PacketHeader {
    uint8_t bytes[kHeaderSize];

    uint8_t Marker() const { return bytes[0]; }
    uint8_t PadCount() const { return bytes[1]; }
    uint16_t Code() const { return LoadLE16(bytes + 2); }
    uint32_t TotalLength() const { return LoadLE32(bytes + 4); }
    uint16_t Extra() const { return LoadLE16(bytes + 8); }

    void SetMarker(uint8_t v) { bytes[0] = v; }
    void SetPadCount(uint8_t v) { bytes[1] = v; }
    void SetCode(uint16_t v) { StoreLE16(bytes + 2, v); }
    void SetTotalLength(uint32_t v) { StoreLE32(bytes + 4, v); }
    void SetExtra(uint16_t v) { StoreLE16(bytes + 8, v); }

    // The payload follows the header in the same buffer.
    uint8_t *Payload() { return bytes + kHeaderSize; }
    const uint8_t *Payload() const { return bytes + kHeaderSize; }

    static PacketHeader *At(uint8_t *p) { return reinterpret_cast<PacketHeader *>(p); }
    static const PacketHeader *At(const uint8_t *p) { return reinterpret_cast<const PacketHeader *>(p); }
};
static_assert(sizeof(PacketHeader) == kHeaderSize, "the header is 10 bytes on the wire");
static_assert(alignof(PacketHeader) == 1, "a header may start at any byte of a buffer");

// Writes a header: marker, pad 0, code, total = body + 10, extra.
inline void WriteHeader(PacketHeader &h, uint16_t code, uint32_t bodyLength, uint16_t extra) {
    h.SetMarker(kWireMark);
    h.SetPadCount(0);
    h.SetCode(code);
    h.SetTotalLength(bodyLength + static_cast<uint32_t>(kHeaderSize));
    h.SetExtra(extra);
}

} // namespace wire
