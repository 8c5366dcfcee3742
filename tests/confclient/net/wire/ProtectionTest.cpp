// Code tables, masking, and the protect/unprotect steps of one packet.
#include "net/wire/Protection.h"
#include "net/wire/ProtocolCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using wire::Protection;
using wire::SendQueueClass;

// Checks two things: the per-code lookup tables, and the bytes of one packet as it is protected
// and opened again. The table tests need no setup and only compare lookups with listed values. The
// mask test works on bare buffers. The packet tests share a fixture that expands two different
// keys into round keys, builds a complete packet with its helper, and then reads the header and
// payload back. The padding count travels in the header, so opening a packet needs that count as
// well as the right round keys.
TEST(CodeTables, DirectionsQueuesAndHandlers) {
    const struct {
        uint16_t code;
        // The two directions are looked up separately because they can differ for one code: 20
        // goes out masked but comes in under the client keys, and 110 goes out under the client
        // keys but comes in under the server keys.
        Protection out, in;
        SendQueueClass queue;
        // Membership in the lobby does not follow from the other columns: 271 and 272 agree in all
        // of them, yet only 271 is a lobby code.
        bool lobby;
    } kRows[] = {
        {1, Protection::ClientKeys, Protection::ClientKeys, SendQueueClass::Default, true},
        {20, Protection::MaskOnly, Protection::ClientKeys, SendQueueClass::Default, true},
        {21, Protection::ClientKeys, Protection::ClientKeys, SendQueueClass::Default, true},
        {110, Protection::ClientKeys, Protection::ServerKeys, SendQueueClass::Default, false},
        {120, Protection::ClientKeys, Protection::ServerKeys, SendQueueClass::Default, true},
        {271, Protection::ClientKeys, Protection::ClientKeys, SendQueueClass::Default, true},
        {272, Protection::ClientKeys, Protection::ClientKeys, SendQueueClass::Default, false},
        {322, Protection::ClientKeys, Protection::ClientKeys, SendQueueClass::Default, false},
        {323, Protection::ClientKeys, Protection::ServerKeys, SendQueueClass::Default, false},
        {503, Protection::ClientKeys, Protection::ClientKeys, SendQueueClass::FileBoard, false},
        {506, Protection::ClientKeys, Protection::ClientKeys, SendQueueClass::FileBoard, false},
        {525, Protection::ClientKeys, Protection::ServerKeys, SendQueueClass::Default, false},
        {640, Protection::ClientKeys, Protection::ClientKeys, SendQueueClass::FileBoard, false},
        {712, Protection::ClientKeys, Protection::ServerKeys, SendQueueClass::Default, false},
        {1000, Protection::MaskOnly, Protection::MaskOnly, SendQueueClass::Default, false},
        {2000, Protection::MaskOnly, Protection::MaskOnly, SendQueueClass::Video, false},
        {2010, Protection::MaskOnly, Protection::MaskOnly, SendQueueClass::Video, false},
        {2020, Protection::MaskOnly, Protection::MaskOnly, SendQueueClass::SubStream, false},
        {2030, Protection::MaskOnly, Protection::MaskOnly, SendQueueClass::Video, false},
        {2040, Protection::MaskOnly, Protection::MaskOnly, SendQueueClass::SecondVideo, false},
        {2100, Protection::ClientKeys, Protection::ClientKeys, SendQueueClass::Default, false},
        {2201, Protection::MaskOnly, Protection::MaskOnly, SendQueueClass::MediaShare, false},
        {2202, Protection::MaskOnly, Protection::MaskOnly, SendQueueClass::MediaPosition, false},
        {3000, Protection::MaskOnly, Protection::MaskOnly, SendQueueClass::FileBoard, false},
        {3100, Protection::MaskOnly, Protection::MaskOnly, SendQueueClass::FileBoard, false},
    };
    for (const auto &r : kRows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(wire::OutboundProtection(r.code), r.out);
        EXPECT_EQ(wire::InboundProtection(r.code), r.in);
        EXPECT_EQ(wire::QueueOf(r.code), r.queue);
        EXPECT_EQ(wire::IsLobbyCode(r.code), r.lobby);
    }
}

// The two lists pin the edges of the accepted ranges with neighbouring codes: 299 is refused and
// 300 accepted, 391 accepted and 392 refused, 532 refused and 533 accepted. Anyone who moves a
// range edge must update both lists.
TEST(CodeTables, RecordFilter) {
    for (uint16_t code : {300, 320,  332,  360,  370,  391,  410,  460,  506,  533,  540, 550,
                          581, 1000, 2010, 2020, 2040, 2201, 2202, 3000, 3010, 3012, 3100}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(wire::IsRecordableCode(code));
    }
    for (uint16_t code :
         {1, 200, 240, 299, 331, 340, 345, 392, 409, 507, 532, 541, 582, 610, 2000, 2030, 3013}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(wire::IsRecordableCode(code));
    }
}

TEST(Mask, TwiceIsIdentityAndInPlaceWorks) {
    // An odd length that is no multiple of a word or a cipher block, so the last few bytes are
    // covered too.
    std::vector<uint8_t> data(37);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13);
    std::vector<uint8_t> masked(data.size());
    EXPECT_EQ(wire::XorPayload(data.data(), static_cast<int>(data.size()), masked.data()), 37);
    for (size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(masked[i], data[i] ^ wire::kWireMark) << i;
    // Source and destination are the same buffer here; the second pass must undo the first without
    // reading bytes it has already replaced.
    wire::XorPayload(masked.data(), static_cast<int>(masked.size()), masked.data());
    EXPECT_EQ(masked, data);
    uint8_t untouched = 0x11;
    // Length zero must return 0 and leave the byte at the pointer alone.
    EXPECT_EQ(wire::XorPayload(&untouched, 0, &untouched), 0);
    EXPECT_EQ(untouched, 0x11);
}

class Protect : public ::testing::Test {
protected:
    // Runs before each test of the fixture, on a new object; until then the round key arrays hold
    // no defined values.
    void SetUp() override {
        // Bytes after the listed ones are zero. The two keys differ from the first byte on, which
        // the wrong-key test relies on.
        const uint8_t clientKey[16] = {1, 2, 3};
        const uint8_t serverKey[16] = {9, 8, 7};
        wire::SeedRoundKey(clientKeys, clientKey);
        wire::SeedRoundKey(serverKeys, serverKey);
    }
    std::vector<uint8_t> Packet(uint16_t code, const std::vector<uint8_t> &plain, const uint32_t *keys,
                                Protection p) {
        // The buffer gets exactly the header plus the protected length, so the check below also
        // proves that the length calculation and the packet writer agree.
        std::vector<uint8_t> out(wire::kHeaderSize + wire::ProtectedLength(p, plain.size()));
        EXPECT_EQ(wire::ProtectPacket(out.data(), code, 0, p, plain.data(), plain.size(), keys), out.size());
        return out;
    }
    uint32_t clientKeys[32], serverKeys[32];
};

TEST_F(Protect, PaddingCasesAndRoundTrip) {
    // The wire length is the plain length rounded up to 16, and the pad is the difference: 17
    // gives 32 with pad 15. A length of 16 gains no extra block, and an empty body stays empty.
    const struct {
        size_t length, wire;
        uint8_t pad;
    } kRows[] = {{17, 32, 15}, {16, 16, 0}, {0, 0, 0}, {1, 16, 15}, {31, 32, 1}};
    for (const auto &r : kRows) {
        SCOPED_TRACE(r.length);
        std::vector<uint8_t> plain(r.length);
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<uint8_t>(0x30 + i);
        auto packet = Packet(wire::CMD_CONF_CHAT, plain, clientKeys, Protection::ClientKeys);
        const auto &h = *wire::PacketHeader::At(packet.data());
        EXPECT_EQ(h.Marker(), wire::kWireMark);
        EXPECT_EQ(h.Code(), wire::CMD_CONF_CHAT);
        EXPECT_EQ(h.TotalLength(), r.wire + 10);
        EXPECT_EQ(h.PadCount(), r.pad);
        // One spare byte keeps the vector from being empty in the zero-length row, so the call
        // gets a real pointer.
        std::vector<uint8_t> work(r.wire + 1);
        auto u = wire::UnprotectPayload(Protection::ClientKeys, h.PadCount(), packet.data() + 10, r.wire,
                                        clientKeys, work.data());
        // Must stop here on an error, since the next line reads through the returned pointer.
        ASSERT_EQ(u.error, wire::UnprotectError::None);
        EXPECT_EQ(std::vector<uint8_t>(u.plain, u.plain + u.length), plain);
        // After the call the packet's own payload holds the plain text too, so a caller must not
        // count on the enciphered bytes still being there.
        EXPECT_EQ(std::vector<uint8_t>(packet.begin() + 10, packet.begin() + 10 + r.length), plain);
    }
}

TEST_F(Protect, MaskOnlyCarriesTheMaskedBytes) {
    const std::vector<uint8_t> plain = {1, 2, 3, 0xA5, 0};
    auto packet = Packet(wire::DAT_VOICE, plain, clientKeys, Protection::MaskOnly);
    // Ten header bytes plus five payload bytes: masking adds no padding. The loop below indexes
    // the packet, so a wrong size has to end the test.
    ASSERT_EQ(packet.size(), 15u);
    // The second header byte is the pad count, passed on as such in the next test.
    EXPECT_EQ(packet[1], 0);
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(packet[10 + i], plain[i] ^ wire::kWireMark);
}

TEST_F(Protect, WrongKeySetDoesNotGiveThePlainText) {
    const std::vector<uint8_t> plain(20, 0x42);
    auto packet = Packet(wire::INFO_CONF_JOIN, plain, serverKeys, Protection::ServerKeys);
    std::vector<uint8_t> work(32);
    auto u = wire::UnprotectPayload(Protection::ClientKeys, packet[1], packet.data() + 10, 32, clientKeys,
                                    work.data());
    // The result None only says that pad and length fit together. It does not show that the key
    // was the right one; the bytes simply come out different.
    ASSERT_EQ(u.error, wire::UnprotectError::None);
    EXPECT_NE(std::vector<uint8_t>(u.plain, u.plain + u.length), plain);
}

TEST_F(Protect, MalformedEncipheredPayloadsAreRefused) {
    // Some rows break two rules at once and so fix the order of the checks. Pad 255 exceeds both
    // 15 and the payload of 32, and is reported as too large. Pad 9 on 8 bytes is reported as
    // beyond the payload, although 8 is no block multiple either.
    const struct {
        const char *name;
        uint8_t pad;
        size_t length;
        wire::UnprotectError want;
    } kRows[] = {
        {"pad above 15", 16, 32, wire::UnprotectError::PadTooLarge},
        {"pad 255", 255, 32, wire::UnprotectError::PadTooLarge},
        {"pad above payload", 15, 0, wire::UnprotectError::PadBeyondPayload},
        {"pad above short payload", 9, 8, wire::UnprotectError::PadBeyondPayload},
        {"not a block multiple", 0, 17, wire::UnprotectError::NotBlockMultiple},
        {"short of a block", 3, 15, wire::UnprotectError::NotBlockMultiple},
    };
    for (const auto &r : kRows) {
        SCOPED_TRACE(r.name);
        std::vector<uint8_t> payload(r.length, 0x77), work(r.length + 1, 0);
        auto u = wire::UnprotectPayload(Protection::ClientKeys, r.pad, payload.data(), payload.size(),
                                        clientKeys, work.data());
        EXPECT_EQ(u.error, r.want);
        EXPECT_EQ(payload, std::vector<uint8_t>(r.length, 0x77)); // untouched
    }
}

} // namespace
