// Cutting the received byte stream into packets. The receive side keeps one buffer; after each
// receive the bytes buffered so far are scanned from the start: every complete packet is handed
// on in order, a partial one is moved to the start of the buffer to wait for more bytes.
// A stream that has lost step cannot be resynchronised from inside (the header has no length
// check of its own), so any bad header discards everything buffered; the stream is picked up
// again when a later receive happens to begin with the marker. Portable: no windows.h.
#pragma once

#include "PacketHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wire {

enum class FrameError : uint8_t {
    None,
    BadMarker,  // the first unparsed byte is not the marker
    ShortTotal, // a total length below the header's 10 bytes
    TooLong,    // a total length that can never fit the buffer
    BufferFull, // the buffer is full without a complete packet at its start
    Stopped,    // the packet handler asked to stop (the connection is going away)
};
const char *FrameErrorText(FrameError e);

struct FrameCut {
    FrameError error;
    size_t kept; // bytes left at the start of the buffer (0 after any error)
};

// Scans buffer[0, fill) of a buffer of `capacity` bytes. onPacket(PacketHeader &packet) is
// called for each complete packet, with the packet still inside the buffer; it returns false to
// stop at once. On success the partial rest is moved to the buffer's start.
template <typename OnPacket>
FrameCut CutFrames(uint8_t *buffer, size_t fill, size_t capacity, OnPacket &&onPacket) {
    size_t pos = 0;
    while (fill - pos >= kHeaderSize) {
        PacketHeader &h = *PacketHeader::At(buffer + pos);
        if (h.Marker() != kWireMark)
            return {FrameError::BadMarker, 0};
        const uint32_t total = h.TotalLength();
        if (total < kHeaderSize)
            return {FrameError::ShortTotal, 0};
        if (total > capacity)
            return {FrameError::TooLong, 0};
        if (fill - pos < total)
            break;
        if (!onPacket(h))
            return {FrameError::Stopped, 0};
        pos += total;
    }
    const size_t rest = fill - pos;
    if (rest == capacity)
        return {FrameError::BufferFull, 0};
    if (pos > 0 && rest > 0)
        std::memmove(buffer, buffer + pos, rest);
    return {FrameError::None, rest};
}

inline const char *FrameErrorText(FrameError e) {
    switch (e) {
    case FrameError::None:
        return "none";
    case FrameError::BadMarker:
        return "bad marker";
    case FrameError::ShortTotal:
        return "total length below 10";
    case FrameError::TooLong:
        return "total length above the receive buffer";
    case FrameError::BufferFull:
        return "receive buffer full without a complete packet";
    case FrameError::Stopped:
        return "stopped";
    }
    return "unknown";
}

} // namespace wire
