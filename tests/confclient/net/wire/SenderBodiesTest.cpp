// Golden bytes of every sender body: one table of (call -> body), cuts and caps included.
#include "net/wire/PacketHeader.h"
#include "net/wire/SenderBodies.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using wire::Bytes;
namespace body = wire::body;

// A body of `size` zero bytes with the listed patches written over it.
struct Patch {
    // Counted in bytes from the start of the body, also for text fields.
    size_t offset;
    Bytes bytes;
};
// Bytes that no patch covers are expected to be zero, so a row also proves that gaps and unused
// field tails are cleared. Patches are written in list order, and a later one would win where two
// overlap.
Bytes Expect(size_t size, std::initializer_list<Patch> patches) {
    Bytes b(size, 0);
    for (const Patch &p : patches) {
        // A patch has to end within the body; this catches a mistyped offset or size in the table
        // itself.
        EXPECT_LE(p.offset + p.bytes.size(), size);
        std::copy(p.bytes.begin(), p.bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(p.offset));
    }
    return b;
}
// Writes each unit low byte first and adds no terminator, so u"id" becomes 69 00 64 00. Rows that
// expect a terminator add it themselves with W(0).
Bytes U16(std::u16string_view text) {
    Bytes b;
    for (char16_t c : text) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    return b;
}
// Low byte first whatever the host order: 0x0102 gives 02 01.
Bytes W(uint16_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
// The same order for four bytes: 0x01020304 gives 04 03 02 01.
Bytes D(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
// Used for bodies without gaps, where each part starts right after the one before it; fixed
// layouts with gaps use Expect instead.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes &p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}
std::u16string Repeat(char16_t c, size_t n) {
    return std::u16string(n, c);
}

// Fills the block with its own offsets modulo 256, so a byte that is copied from the wrong place
// or wrongly overwritten shows up in the comparison.
Bytes Conference() {
    Bytes c(wire::kConfInfoExSize, 0);
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = static_cast<uint8_t>(i);
    return c;
}

struct Row {
    const char *name;
    // Both sides are computed while the table is being built, so every sender call has finished
    // before the first comparison runs.
    Bytes actual, expected;
};

TEST(SenderBodies, GoldenBytes) {
    // Only the first and last words are set. They must land at offsets 0 and 124 of the 128-byte
    // body, low byte first.
    const uint32_t keys[32] = {0x01020304, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0,          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAABBCCDD};
    // Passed by address, because the sender tells "no value" from a value by a null pointer; the
    // null row expects all 524 bytes to be zero.
    const uint32_t mp4Value = 0x11223344;
    // Longer than one chunk, so the data rows show the cap: the messenger row expects a byte count
    // of 1366, not 1400. The bytes after the first three are zero.
    const uint8_t data[1400] = {7, 8, 9};
    const Bytes conf = Conference();
    // The frame rate gets five bits, from bit 15 of the word at offset 14, and is limited rather
    // than masked. So 0x3F is sent as 31, and 40 is also sent as 31, where a mask would give 8; -3
    // is sent as 0.
    body::RoomRights rr{};
    rr.draw = 1, rr.talk = 1, rr.chat = 1, rr.record = 0, rr.print = 1, rr.frameRate = 0x3F,
    rr.videoQuality = 2, rr.closeWithHost = 1, rr.noticeLog = 1, rr.visibleVideoCount = 0x1F, rr.sidePane = 2,
    rr.maxUsers = 300, rr.captureSize = 5, rr.share = 1, rr.mediaShare = 1, rr.presenterPolicy = 3,
    rr.presenterPosition = 1, rr.eraseAll = 1, rr.chatOn = 1;

    // Expected result for a 150-unit password. Everything outside the flag word, the password and
    // the title must come through from the input block unchanged.
    Bytes confChange = conf;
    // Bit 11 of the word at offset 14 goes with a password that is not empty.
    wire::StoreLE32(confChange.data() + 14, wire::LoadLE32(conf.data() + 14) | (1u << 11));
    // The field has 100 units, but the text is cut to 99.
    wire::StoreUtf16Field(confChange.data() + 154, 100, Repeat(u'p', 99));
    wire::StoreUtf16Field(confChange.data() + 418, 128, u"Title");
    Bytes confClear = conf;
    // An empty password clears the bit. The pattern bytes 0E 0F 10 11 read as 0x11100F0E, and the
    // expected word is 0x1110070E.
    wire::StoreLE32(confClear.data() + 14, wire::LoadLE32(conf.data() + 14) & ~(1u << 11));
    wire::StoreUtf16Field(confClear.data() + 154, 100, u"");
    // Unlike the password, the title may fill its whole field: 140 units are cut to 128, which
    // leaves no room for a terminator.
    wire::StoreUtf16Field(confClear.data() + 418, 128, Repeat(u't', 128));

    // Text is cut at the end of its field. In the login body a 40-unit id keeps 32 units, which
    // are 64 bytes from offset 24, ending at 88 where the next field starts. Length fields count
    // bytes, not units: chat "hi" carries 4, and 1000 messenger units carry 2000. Private save
    // also counts the terminator, so "ab" gives 6, while an empty text gives 0 and has no
    // terminator.
    const Row kRows[] = {
        {"1 alive", body::Alive(1), {1}},
        {"20 seed key", body::SeedKey(keys),
         Expect(128, {{0, {4, 3, 2, 1}}, {124, {0xDD, 0xCC, 0xBB, 0xAA}}})},
        {"200 login, no group", body::Login(u"id", u"nm", u"pw", 0xFFFF),
         Expect(552,
                {{4, D(0x18800)}, {18, W(0xFFFF)}, {24, U16(u"id")}, {88, U16(u"nm")}, {152, U16(u"pw")}})},
        {"200 login, group 7, id cut to 32", body::Login(Repeat(u'i', 40), u"nm", u"", 7),
         Expect(552,
                {{0, W(25)}, {4, D(0x18800)}, {18, W(7)}, {24, U16(Repeat(u'i', 32))}, {88, U16(u"nm")}})},
        {"220 lobby banish", body::LobbyBanish(u"who"), Expect(64, {{0, U16(u"who")}})},
        {"250 conf user list", body::ConfUserList(0x0102), {2, 1}},
        {"260 agenda lock", body::AgendaLockCheck(Repeat(u'c', 33)),
         Expect(64, {{0, U16(Repeat(u'c', 32))}})},
        {"270 user room index, cut to 16", body::UserRoomIndex(Repeat(u'u', 20)),
         Expect(32, {{0, U16(Repeat(u'u', 16))}})},
        {"320 join, two entries",
         body::ConfJoin(5, {{0x01020304, 300, 8, 9, 12}, {0xA0B0C0D0, 208, 1, 2, 0xFFFF}}),
         Cat({W(5), D(0x01020304), D(300), {8, 9}, W(12), D(0xA0B0C0D0), D(208), {1, 2}, W(0xFFFF)})},
        {"325 join by code", body::ConfJoinByCode(u"C1"), Expect(64, {{0, U16(u"C1")}})},
        {"340 delete", body::ConfDelete(3, 0xBEEF), Cat({W(3), W(0xBEEF)})},
        {"345 reserved delete", body::ReservedConfDelete(u"R"), Expect(64, {{0, U16(u"R")}})},
        {"370 info change, long password", body::ConfInfoChange(conf.data(), u"Title", Repeat(u'p', 150)),
         confChange},
        {"370 info change, empty password, full title",
         body::ConfInfoChange(conf.data(), Repeat(u't', 140), u""), confClear},
        {"380 conf type", body::ConfTypeChange(9, 0x0140),
         Expect(26, {{6, W(0x140)}, {14, D(0x02000009)}, {18, D(0x90)}, {22, D(0x688)}})},
        {"390 presider", body::PresiderChange(0x0A0B), {0x0B, 0x0A}},
        {"400 banish", body::Banish(0x22, 0x11, 0x33),
         Expect(152, {{4, D(0x18800)}, {12, W(0x11)}, {14, W(0x22)}, {16, W(0x33)}})},
        {"410 user rights", body::UserRights(1, 0, 5, 0, 2, 7), D(7 | (1u << 16) | (1u << 18) | (1u << 20))},
        {"420 room rights", body::RoomRightsBody(rr, 3),
         Expect(26, {{6, W(300)},
                     {14, D((0x1Fu << 15) | (1u << 20) | (1u << 21) | (1u << 23) | (1u << 24) | (2u << 25) |
                            (1u << 27) | (1u << 28))},
                     {18, D(0xF | (2u << 4) | (5u << 7))},
                     {22, D(1 | 4 | (3u << 3) | (1u << 5) | (1u << 7) | (1u << 9) | (1u << 10))}})},
        {"420 room rights, frame rate 40 sent as 31",
         body::RoomRightsBody({0, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0),
         Expect(26, {{14, D(0x1Fu << 15)}})},
        {"420 room rights, negative frame rate sent as 0",
         body::RoomRightsBody({0, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0), Expect(26, {})},
        {"430 view mode", body::ViewMode(0x44, 5, 1),
         Expect(26, {{4, W(0x44)}, {14, D(0x02004000)}, {18, D(0x90)}, {22, D(0x688 | (5u << 12))}})},
        {"440 swap", body::SwapChannels(1, 2), Cat({W(1), W(2)})},
        {"460 chat", body::ChatText(0x12, 0x00FF8040, u"hi"),
         Cat({W(0x12), W(4), D(0x00FF8040), U16(u"hi")})},
        {"470 cam info", body::CamInfo(body::CamInfoWord(3, 1, 0, 0, 5)), D(5 + (1u << 17) + (3u << 18))},
        {"470 cam info, second camera", body::CamInfo(body::CamInfoWord(0x1F, 0, 2, 1, 0xFFFF)),
         D(0xFFFF | (0xFu << 18) | (1u << 22) | (2u << 23))},
        {"480 mic state", body::MicState(4, 3, 1), D(4 | (1u << 16) | (1u << 17))},
        {"490 record state", body::RecordState(7, 0x0102), {1, 2, 1}},
        {"500 server record", body::ServerRecord(1, 0, 1, 1, 0x1A2B, u"rec"),
         Expect(588, {{0, D(1 | 4 | 8 | (0x1A2Bu << 5))}, {524, U16(u"rec")}})},
        {"503 server mp4, value", body::ServerMp4Record(1, &mp4Value),
         Expect(524, {{0, D(1)}, {4, D(0x11223344)}})},
        {"503 server mp4, no value", body::ServerMp4Record(0, nullptr), Bytes(524, 0)},
        {"510 cam control, mode 2", body::CamControl(2, 3, 0x01020304, 0x05060708, 9, 1, 2),
         Cat({W(3), D(0x01020304), D(0x05060708)})},
        {"510 cam control, other mode", body::CamControl(1, 3, 0x01020304, 0x05060708, 0x0A0B, 5, 0xEE),
         Expect(10, {{0, W(3)}, {2, W(0x0A0B)}, {4, {1, 0xEE}}})},
        {"532 conf state", body::ConfState(100, 45), Expect(12, {{0, W(100)}, {2, W(45)}})},
        {"534 remote setting",
         body::RemoteSetting(0x04030201, 0x08070605, 0x0C0B0A09, 0x0D),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"536 video popup", body::VideoPopup(1, 0x0203), {1, 3, 2}},
        {"538 maximize", body::Maximize(1, 9), {1, 0, 1}},
        {"546 window state", body::WindowState(1, 2, 3, 4, 1), Cat({W(1), W(2), W(3), W(4), {1}})},
        {"550 presenter request", body::PresenterRequest(1, 6), Cat({W(6), D(1)})},
        {"553 set presenter", body::SetPresenter(6, 1), Cat({W(6), D(1)})},
        {"553 take presenter back", body::SetPresenter(6, 0), Cat({W(0xFFFF), D(0)})},
        {"566 media share state", body::MediaShareState(0x0C), D(0x0C)},
        {"520 push offer", body::PushFileOffer(4, 0x10000, u"a.txt"),
         Expect(526, {{0, W(4)}, {2, D(0x10000)}, {6, U16(u"a.txt")}})},
        {"522 push cancel", body::PushFileCancel(4), W(4)},
        {"524 push data, capped", body::PushFileData(4, data, 1400),
         Cat({W(4), Bytes(data, data + wire::kPushFileChunk)})},
        {"506 mp4 data, capped", body::Mp4RecordData(data, 1400), Bytes(data, data + wire::kMp4Chunk)},
        {"610 messenger text, cut to 1000", body::MessengerText(1, 2, Repeat(u'm', 1500)),
         Cat({D(2000), W(1), W(2), U16(Repeat(u'm', 1000))})},
        {"620 file offer", body::FileOffer(1, 2, u"f.bin", 99),
         Expect(528, {{0, D(99)}, {4, W(1)}, {6, W(2)}, {8, U16(u"f.bin")}})},
        {"630 file answer", body::FileAnswer(1, 2, 1), Expect(528, {{0, D(1u << 16)}, {4, W(1)}, {6, W(2)}})},
        {"640 file data, capped", body::FileData(1, 2, data, 1400),
         Cat({D(1366), W(1), W(2), Bytes(data, data + wire::kMessengerFileChunk)})},
        {"650 invite", body::Invite(1, 2, 0x33), Cat({W(0x33), W(0), W(1), W(2)})},
        {"660 invite answer", body::InviteAnswer(1, 2, 0), Cat({D(0), W(1), W(2)})},
        {"710 share desktop", body::ShareDesktopState(1, 9), {1, 9, 0}},
        {"720 remote control", body::RemoteControl(0x0102, 1, 0x1F), D(1 | (0xFu << 1) | (0x0102u << 5))},
        {"730 draw tool", body::DrawToolCommand(3, 0xCAFE), Cat({W(3), D(0xCAFE)})},
        {"800 phone call, video", body::PhoneCall(Repeat(u'5', 70), 1, 1),
         Expect(132, {{0, D(1 | (1u << 4))}, {4, U16(Repeat(u'5', 64))}})},
        {"800 phone call, terminal", body::PhoneCall(u"10.0.0.1", 0, 0),
         Expect(132, {{0, D(3)}, {4, U16(u"10.0.0.1")}})},
        {"900 private load", body::PrivateLoad(), W(2)},
        {"910 private save", body::PrivateSave(u"ab"), Cat({W(2), W(6), U16(u"ab"), W(0)})},
        {"910 private save, empty", body::PrivateSave(u""), Cat({W(2), W(0)})},
    };
    for (const Row &row : kRows) {
        // The row name is the only clue to the failing sender, since the comparison itself prints
        // bare bytes.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual, row.expected);
    }
}

TEST(SenderBodies, LengthFieldsNeverWrap) {
    // Texts long enough to overflow a 16-bit length are cut at a whole unit.
    const auto chat = body::ChatText(1, 0, Repeat(u'x', 40000));
    EXPECT_LE(chat.size(), wire::kMaxControlBody);
    // The text starts after 8 bytes: two 16-bit words and one 32-bit word. The length must
    // describe what was really written after the cut.
    EXPECT_EQ(wire::LoadLE16(chat.data() + 2), chat.size() - 8);
    const auto save = body::PrivateSave(Repeat(u'y', 40000));
    EXPECT_LE(save.size(), wire::kMaxControlBody);
    // The head is 4 bytes here, and the count covers the terminator along with the text.
    EXPECT_EQ(wire::LoadLE16(save.data() + 2), save.size() - 4);
    EXPECT_EQ(wire::LoadLE16(save.data() + save.size() - 2), 0); // terminator kept
    // An entry takes 12 bytes on the wire (4 + 4 + 1 + 1 + 2), so 6000 of them with the leading
    // word would need 72002 bytes, more than 16 bits can count.
    std::vector<body::AgendaEntry> many(6000, body::AgendaEntry{1, 2, 3, 4, 5});
    EXPECT_LE(body::ConfJoin(1, many).size(), wire::kMaxControlBody);
}

TEST(SenderBodies, AgendaHeadAndPrefixChecks) {
    // 208 bytes is exactly what the parser needs: the name field starts at 18 and holds 95 units,
    // and 18 + 190 = 208.
    Bytes head(208, 0);
    wire::StoreLE32(head.data(), 0xAABBCCDD);
    head[8] = 0x18;
    head[9] = 0x19;
    wire::StoreUtf16Field(head.data() + 18, 95, u"CONF7_0042.pdf");
    // The file size comes from the caller and is handed through to the entry; it is not read from
    // the head.
    auto e = body::ParseAgendaHead(head.data(), head.size(), 5000, u"CONF7_");
    // The lines below dereference the result, so an empty one must end the test.
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->firstWord, 0xAABBCCDDu);
    EXPECT_EQ(e->fileSize, 5000u);
    EXPECT_EQ(e->byte8, 0x18);
    EXPECT_EQ(e->byte9, 0x19);
    // The number is read from the digits after the prefix: "0042" gives 42, with the leading zeros
    // dropped and the extension ignored.
    EXPECT_EQ(e->number, 42);
    // One byte short of the full head, which is refused even though the name itself would still
    // match.
    EXPECT_FALSE(body::ParseAgendaHead(head.data(), 207, 5000, u"CONF7_").has_value());
    // The head is complete here, but the stated file size of 100 is smaller than the head, so the
    // two contradict each other.
    EXPECT_FALSE(body::ParseAgendaHead(head.data(), 208, 100, u"CONF7_").has_value());

    // A prefix must not be empty or able to name another directory, a drive or a wildcard pattern.
    // A double dot is refused in the middle of the text as well, as "x..y" shows.
    for (auto bad : {u"", u"..", u"a\\b", u"a/b", u"c:x", u"*", u"a?", u"x..y"}) {
        // Narrows each unit to a char for the message, which loses nothing because the samples are
        // plain ASCII.
        SCOPED_TRACE(std::string(bad, bad + std::char_traits<char16_t>::length(bad)));
        EXPECT_FALSE(body::IsPlainFilePrefix(bad));
    }
    // Guards against a check that refuses everything: letters, digits and the underscore have to
    // pass.
    EXPECT_TRUE(body::IsPlainFilePrefix(u"CONF7_"));
}

} // namespace
