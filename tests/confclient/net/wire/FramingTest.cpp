// Cutting the received stream into packets: chunk boundaries, bad headers, every prefix.
#include "net/wire/Framing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// WriteHeader is given the body's length alone, while the packet's total includes the 10 header
// bytes: a 30-byte body makes a 40-byte packet.
std::vector<uint8_t> MakePacket(uint16_t code, size_t bodyLength, uint8_t fill) {
    std::vector<uint8_t> p(wire::kHeaderSize + bodyLength, fill);
    wire::WriteHeader(*wire::PacketHeader::At(p.data()), code, static_cast<uint32_t>(bodyLength), 0x1234);
    return p;
}

// A receive buffer fed chunk by chunk, as the receive thread does.
struct Receiver {
    explicit Receiver(size_t capacity = 256) : buffer(capacity, 0) {}
    // Nothing here checks for room: the caller keeps fill + n within the capacity. What CutFrames
    // reports as kept becomes the fill for the next chunk, so an unfinished packet must then stand
    // at the start of the buffer.
    wire::FrameError Feed(const uint8_t *data, size_t n) {
        std::memcpy(buffer.data() + fill, data, n);
        fill += n;
        auto cut = wire::CutFrames(buffer.data(), fill, buffer.size(), [&](wire::PacketHeader &h) {
            // Copied, since later chunks are written over the same buffer.
            packets.emplace_back(h.bytes, h.bytes + h.TotalLength());
            return true;
        });
        fill = cut.kept;
        return cut.error;
    }
    std::vector<uint8_t> buffer;
    size_t fill = 0;
    std::vector<std::vector<uint8_t>> packets;
};

TEST(Framing, PacketCutAcrossOneTwoAndThreeReceives) {
    const auto packet = MakePacket(460, 30, 0x5C);
    // Each row adds up to the packet's 40 bytes. {9, 1, 30} stops one byte short of the 10-byte
    // header and then exactly at its end; {3, 4, 33} splits the header twice.
    const std::vector<std::vector<size_t>> kCuts = {{40}, {1, 39}, {9, 1, 30}, {10, 20, 10}, {3, 4, 33}};
    for (const auto &cuts : kCuts) {
        SCOPED_TRACE(cuts.size());
        Receiver r;
        size_t at = 0;
        for (size_t i = 0; i < cuts.size(); ++i) {
            EXPECT_EQ(r.Feed(packet.data() + at, cuts[i]), wire::FrameError::None);
            at += cuts[i];
            // Nothing may be delivered before the last chunk, even when the header is already
            // complete.
            EXPECT_EQ(r.packets.size(), i + 1 == cuts.size() ? 1u : 0u);
        }
        ASSERT_EQ(r.packets.size(), 1u);
        EXPECT_EQ(r.packets[0], packet);
        EXPECT_EQ(r.fill, 0u);
    }
}

TEST(Framing, TwoPacketsAndAPartOfAThirdInOneReceive) {
    // The packets take 10, 15 and 30 bytes, the first being a header with no body. The stream
    // holds 10 + 15 + 12 = 37 bytes, so 12 stay buffered: the third header and two bytes of its
    // body.
    auto a = MakePacket(1, 0, 0), b = MakePacket(323, 5, 0x11), c = MakePacket(2010, 20, 0x22);
    std::vector<uint8_t> stream = a;
    stream.insert(stream.end(), b.begin(), b.end());
    stream.insert(stream.end(), c.begin(), c.begin() + 12);
    Receiver r;
    EXPECT_EQ(r.Feed(stream.data(), stream.size()), wire::FrameError::None);
    ASSERT_EQ(r.packets.size(), 2u);
    EXPECT_EQ(r.packets[0], a);
    EXPECT_EQ(r.packets[1], b);
    EXPECT_EQ(r.fill, 12u);
    EXPECT_EQ(r.Feed(c.data() + 12, c.size() - 12), wire::FrameError::None);
    ASSERT_EQ(r.packets.size(), 3u);
    EXPECT_EQ(r.packets[2], c);
}

TEST(Framing, BadHeadersDiscardEverythingBufferedAndTheStreamResumes) {
    auto good = MakePacket(120, 6, 0x33);
    auto shortTotal = MakePacket(120, 0, 0);
    // 9 is one below the bare header; the 257 set below is one above the receiver's 256-byte
    // buffer.
    wire::PacketHeader::At(shortTotal.data())->SetTotalLength(9);
    auto tooLong = MakePacket(120, 0, 0);
    wire::PacketHeader::At(tooLong.data())->SetTotalLength(257);
    auto badMarker = good;
    badMarker[0] ^= 0xFF;
    const struct {
        const char *name;
        std::vector<uint8_t> bad;
        wire::FrameError want;
    } kRows[] = {
        {"bad marker", badMarker, wire::FrameError::BadMarker},
        {"total below 10", shortTotal, wire::FrameError::ShortTotal},
        {"total above the buffer", tooLong, wire::FrameError::TooLong},
    };
    for (const auto &row : kRows) {
        SCOPED_TRACE(row.name);
        Receiver r;
        // A partial good packet buffered first, then the bad header and a complete good packet
        // behind it in the same chunk: all of it goes.
        EXPECT_EQ(r.Feed(good.data(), 4), wire::FrameError::None);
        // Four bytes are already buffered, so these 12 complete the first 16-byte packet ahead of
        // the bad header.
        std::vector<uint8_t> chunk(good.begin() + 4, good.end());
        chunk.insert(chunk.end(), row.bad.begin(), row.bad.end());
        chunk.insert(chunk.end(), good.begin(), good.end());
        EXPECT_EQ(r.Feed(chunk.data(), chunk.size()), row.want);
        EXPECT_EQ(r.packets.size(), 1u); // only the packet in front of the bad header
        EXPECT_EQ(r.fill, 0u);
        // A later chunk that begins with the marker is framed again.
        EXPECT_EQ(r.Feed(good.data(), good.size()), wire::FrameError::None);
        EXPECT_EQ(r.packets.size(), 2u);
    }
}

TEST(Framing, EveryPrefixOfAValidPacketWaitsQuietly) {
    const auto packet = MakePacket(640, 25, 0x44);
    // Runs from no bytes at all to 34 of 35, which covers an unfinished header as well as an
    // unfinished body.
    for (size_t n = 0; n < packet.size(); ++n) {
        SCOPED_TRACE(n);
        // Exactly n bytes in a buffer of exactly n bytes' room behind them: nothing is read
        // beyond what was received.
        std::vector<uint8_t> buffer(packet.begin(), packet.begin() + n);
        // The 35-byte packet fits the 256 bytes given as capacity, so waiting is the only right
        // answer, not TooLong.
        buffer.resize(256);
        int delivered = 0;
        auto cut = wire::CutFrames(buffer.data(), n, buffer.size(), [&](wire::PacketHeader &) {
            ++delivered;
            return true;
        });
        EXPECT_EQ(cut.error, wire::FrameError::None);
        EXPECT_EQ(cut.kept, n);
        EXPECT_EQ(delivered, 0);
    }
}

TEST(Framing, HandlerCanStopTheScan) {
    auto a = MakePacket(1, 2, 0), b = MakePacket(2, 2, 0);
    std::vector<uint8_t> buffer = a;
    buffer.insert(buffer.end(), b.begin(), b.end());
    int seen = 0;
    // The second packet is complete in the buffer too, so seen staying at 1 shows that the
    // handler's false ended the scan.
    auto cut = wire::CutFrames(buffer.data(), buffer.size(), 256, [&](wire::PacketHeader &) {
        ++seen;
        return false;
    });
    EXPECT_EQ(cut.error, wire::FrameError::Stopped);
    EXPECT_EQ(seen, 1);
}

} // namespace
