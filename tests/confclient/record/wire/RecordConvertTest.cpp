// Conversions of the bodies of old record files: the choice by version and code, conference and
// channel records, chat, camera words, board packets and the old conference state.
#include "net/wire/WireBytes.h"
#include "record/wire/RecordConvert.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace wire::record;

// No terminator is copied, so the text ends properly only because the test bodies start out
// zeroed. The caller must leave room for the text in the buffer.
void PutAnsi(Bytes &b, size_t at, const char *text) {
    std::memcpy(b.data() + at, text, strlen(text));
}

// Most rows stand in pairs on either side of a change, so a limit that is off by one fails.
// Versions 5427 to 5431 are an island: they have layouts of their own, and 5432 goes back to those
// of 5385. The old state ends with 5503, while board conversion goes on to 5599. Chat has a second
// form from 5600 to 5723 and needs no conversion from 5724.
TEST(RecordConvert, LayoutByVersion) {
    const struct {
        uint16_t version;
        ConfLayout conf;
        ChannelLayout channel;
        int chat;
        bool board, oldState;
    } rows[] = {
        {5203, ConfLayout::K1, ChannelLayout::Undefined, 1, true, true},
        {5381, ConfLayout::K1, ChannelLayout::Undefined, 1, true, true},
        {5382, ConfLayout::K1, ChannelLayout::H1a, 1, true, true},
        {5384, ConfLayout::K1, ChannelLayout::H1a, 1, true, true},
        {5385, ConfLayout::K2a, ChannelLayout::H1a, 1, true, true},
        {5427, ConfLayout::K2b, ChannelLayout::H1b, 1, true, true},
        {5431, ConfLayout::K2b, ChannelLayout::H1b, 1, true, true},
        {5432, ConfLayout::K2a, ChannelLayout::H1a, 1, true, true},
        {5445, ConfLayout::K3, ChannelLayout::H2, 1, true, true},
        {5503, ConfLayout::K3, ChannelLayout::H2, 1, true, true},
        {5504, ConfLayout::K3, ChannelLayout::H2, 1, true, false},
        {5599, ConfLayout::K3, ChannelLayout::H2, 1, true, false},
        {5600, ConfLayout::None, ChannelLayout::None, 2, false, false},
        {5723, ConfLayout::None, ChannelLayout::None, 2, false, false},
        {5724, ConfLayout::None, ChannelLayout::None, 0, false, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.version);
        EXPECT_EQ(ConfLayoutFor(r.version), r.conf);
        EXPECT_EQ(ChannelLayoutFor(r.version), r.channel);
        EXPECT_EQ(ChatLayoutFor(r.version), r.chat);
        EXPECT_EQ(NeedsBoardConversion(r.version), r.board);
        EXPECT_EQ(NeedsOldState(r.version), r.oldState);
    }
}

// A 5427 conference record: bits 0 to 6 of +18 taken, ANSI texts become UTF-16 at their new
// places; the head bits move as the layouts say.
TEST(RecordConvert, ConferenceRecordOfVersion5427) {
    // 350 bytes is exactly what this layout needs; the last check of the test passes 349 and gets
    // nothing.
    Bytes old(350, 0);
    wire::StoreLE32(old.data(), 1234);
    wire::StoreLE16(old.data() + 4, 7);  // room index
    wire::StoreLE16(old.data() + 6, 16); // maximum users
    wire::StoreLE16(old.data() + 10, 3); // chief
    // Room type 12, bits 8..11 = 0xA, bit 12 (to +22 bit 12), bit 13 (to 14), bit 28 set, 29 clear.
    wire::StoreLE32(old.data() + 14, 12u | (0xAu << 8) | (1u << 12) | (1u << 13) | (1u << 28));
    // Every bit is set here, so a bit taken beyond the seven allowed would show in the result.
    wire::StoreLE32(old.data() + 18, 0xFFFFFFFFu);
    PutAnsi(old, 26, "opener");
    PutAnsi(old, 190, "C42");
    PutAnsi(old, 222, "Weekly");
    const auto c = ConvertConfRecord(old.data(), old.size(), ConfLayoutFor(5427), false, DecodeLatin1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->U32(0), 1234u);
    EXPECT_EQ(c->U16(4), 7);
    EXPECT_EQ(c->U16(6), 16);
    EXPECT_EQ(c->U16(10), 3);
    // Bit 13 arrives as bit 14, and bit 12 leaves this word for the one at +22. The result has bit
    // 31 set and bit 28 clear.
    EXPECT_EQ(c->U32(14), 12u | (0xAu << 8) | (1u << 14) | (1u << 31)); // type 12 kept
    // A newly made record supplies the bits that the old one has no say in, so the expected words
    // are its defaults with only the converted bits replaced.
    const S_CONFINFOEX fresh;
    EXPECT_EQ(c->U32(18), (fresh.U32(18) & ~0x7Fu) | 0x7F);
    // Bits 12 to 14 are written as a group: bit 12 is set from the old word, and 13 and 14 must
    // come out clear whatever the default holds.
    EXPECT_EQ(c->U32(22), (fresh.U32(22) & ~0x7000u) | 0x1000u);
    EXPECT_EQ(c->Text(S_CONFINFOEX::kOpenerId, 32), u"opener");
    EXPECT_EQ(c->Text(S_CONFINFOEX::kConfCode, 32), u"C42");
    EXPECT_EQ(c->Text(S_CONFINFOEX::kTitle, 128), u"Weekly");
    // One byte short of its layout: nothing.
    EXPECT_FALSE(ConvertConfRecord(old.data(), 349, ConfLayout::K2b, false, DecodeLatin1));
}

// In K1 the stored types 3 and 101 both become 2, so the old number can't be recovered from the
// new one. Type 10 has no new number and stays. The last two rows show that later layouts leave 12
// and 3 alone, which K1 would change.
TEST(RecordConvert, RoomTypesRenumberOnlyInTheOldestLayout) {
    const struct {
        ConfLayout layout;
        uint8_t stored, want;
    } rows[] = {
        {ConfLayout::K1, 12, 13},  {ConfLayout::K1, 3, 2},   {ConfLayout::K1, 101, 2},
        {ConfLayout::K1, 102, 14}, {ConfLayout::K1, 104, 4}, {ConfLayout::K1, 105, 27},
        {ConfLayout::K1, 10, 10},  {ConfLayout::K3, 12, 12}, {ConfLayout::K2a, 3, 3},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(int(r.stored));
        // With the head-only flag set, 30 bytes are enough, far fewer than a whole record.
        Bytes head(30, 0);
        head[14] = r.stored;
        const auto c = ConvertConfRecord(head.data(), head.size(), r.layout, true, DecodeLatin1);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->U8(14), r.want);
    }
    // K1 sets the +18 word by room type.
    Bytes head(18, 0);
    // This body ends at byte 18, so it has no word at +18 to copy. The low six bits must come from
    // the room type: 0x12 for type 10 and 0x11 for type 1.
    head[14] = 10;
    EXPECT_EQ(ConvertConfRecord(head.data(), 18, ConfLayout::K1, true, DecodeLatin1)->U32(18) & 0x3F, 0x12u);
    head[14] = 1;
    EXPECT_EQ(ConvertConfRecord(head.data(), 18, ConfLayout::K1, true, DecodeLatin1)->U32(18) & 0x3F, 0x11u);
}

// Each ANSI text of 32 bytes becomes 64 bytes of UTF-16. In H2 the texts start at 24 and 56; in
// the new record the first stays at 24 and the second moves to 24 + 64 = 88, which makes the whole
// 152 bytes long.
TEST(RecordConvert, ChannelRecords) {
    // H2: word A bits 16 to 25, word B bits 0-3 and 6-8, fields and ANSI texts moved.
    Bytes h2(88, 0);
    // Both words start with every bit set, so the results show exactly which bits get through.
    wire::StoreLE32(h2.data(), 0xFFFFFFFFu);
    wire::StoreLE32(h2.data() + 4, 0xFFFFFFFFu);
    wire::StoreLE16(h2.data() + 12, 5);
    wire::StoreLE16(h2.data() + 14, 77);
    wire::StoreLE32(h2.data() + 20, 999);
    PutAnsi(h2, 24, "kim");
    PutAnsi(h2, 56, "Kim Lee");
    auto r = ChannelRecordFromBody(5500, h2.data(), h2.size(), DecodeLatin1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->U32(0), 0x3FFu << 16);
    // 0x1CF is bits 0 to 3 and 6 to 8. 0x18800 is put in by the conversion: the H1a record below
    // gets it too, though none of its source bits lead there.
    EXPECT_EQ(r->U32(4), 0x18800u | 0x1CFu);
    EXPECT_EQ(r->U16(12), 5);
    EXPECT_EQ(r->U16(14), 77);
    EXPECT_EQ(r->U32(20), 999u);
    EXPECT_EQ(r->Text(24, 32), u"kim");
    EXPECT_EQ(r->Text(88, 32), u"Kim Lee");
    // H1a: bits 16, 17 kept, 18..23 -> 20..25, 24..27 -> word B 0..3.
    Bytes h1(80, 0);
    // Bits 16 to 27 are set in three groups, because H1a sends each group to a different place.
    wire::StoreLE32(h1.data(), (3u << 16) | (0x3Fu << 18) | (0xFu << 24));
    wire::StoreLE16(h1.data() + 4, 9);
    PutAnsi(h1, 48, "Ann");
    r = ChannelRecordFromBody(5400, h1.data(), h1.size(), DecodeLatin1);
    ASSERT_TRUE(r);
    // The two lowest bits stay, and the six above them move up by two, which leaves bits 18 and 19
    // clear.
    EXPECT_EQ(r->U32(0), (3u << 16) | (0x3Fu << 20));
    EXPECT_EQ(r->U32(4), 0x18800u | 0xFu);
    // H1 has this field at +4, where H2 has its second flag word; in the new record it is at +12
    // for both.
    EXPECT_EQ(r->U16(12), 9);
    EXPECT_EQ(r->Text(88, 32), u"Ann");
    // H1b keeps bits 16 to 25 as they are.
    r = ChannelRecordFromBody(5430, h1.data(), h1.size(), DecodeLatin1);
    // The same body read as H1b: bits 18 and 19 now stay where they were, and bits 26 and 27 are
    // dropped from the first word.
    EXPECT_EQ(r->U32(0), ((3u << 16) | (0x3Fu << 18) | (0xFu << 24)) & (0x3FFu << 16));
    // Short, undefined and current layouts.
    EXPECT_FALSE(ChannelRecordFromBody(5400, h1.data(), 79, DecodeLatin1));
    // 5300 is older than the first version with a known channel layout, so even a body of full
    // length gives nothing.
    EXPECT_FALSE(ChannelRecordFromBody(5300, h1.data(), h1.size(), DecodeLatin1));
    Bytes now(152, 0x11);
    // A current body needs no conversion and may be short: 40 bytes are copied and the rest is
    // zero. The old layouts refuse a body that is one byte short.
    r = ChannelRecordFromBody(5786, now.data(), 40, DecodeLatin1); // a short current body
    EXPECT_EQ(r->U8(39), 0x11);
    EXPECT_EQ(r->U8(40), 0);
}

// K1 leaves the word as it is, K2a and K3 clear bits 16, 20 and 21, and K2b clears only bit 16.
// The low value 5 passes through each of them. The word is changed in place.
TEST(RecordConvert, CameraWords) {
    const uint32_t all = (1u << 16) | (1u << 20) | (1u << 21) | 5;
    const struct {
        ConfLayout layout;
        uint32_t want;
    } rows[] = {{ConfLayout::K1, all},
                {ConfLayout::K2a, 5},
                {ConfLayout::K3, 5},
                {ConfLayout::K2b, (1u << 20) | (1u << 21) | 5}};
    for (const auto &r : rows) {
        uint8_t w[4];
        wire::StoreLE32(w, all);
        ConvertCameraWord(w, 4, r.layout);
        EXPECT_EQ(wire::LoadLE32(w), r.want);
    }
}

// A 5650 chat record whose text is FF0000 and a five-letter greeting: text length 10, red,
// only the letters.
TEST(RecordConvert, ChatOfTheUnicodeForm) {
    const std::u16string text = u"FF0000Hello";
    // The text starts at 68, behind two 16-bit words and 64 bytes that stay zero here.
    Bytes old(4 + 64 + 2 * text.size(), 0);
    wire::StoreLE16(old.data(), 4); // channel
    wire::StoreLE16(old.data() + 2, static_cast<uint16_t>(2 * text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        wire::StoreLE16(old.data() + 68 + 2 * i, text[i]);
    // The old record names a channel and the new one a user, so the conversion asks this callback:
    // channel 4 gives 104.
    auto userOf = [](uint16_t channel) { return static_cast<uint16_t>(channel + 100); };
    const auto c = ConvertChatRecord(old.data(), old.size(), ChatLayoutFor(5650), userOf, DecodeLatin1);
    ASSERT_TRUE(c);
    // Eleven characters take 22 bytes; the six colour digits account for 12 of them, which leaves
    // 10 behind the new head of 8.
    ASSERT_EQ(c->size(), 8u + 10u);
    EXPECT_EQ(wire::LoadLE16(c->data()), 104);
    EXPECT_EQ(wire::LoadLE16(c->data() + 2), 10);
    // The first pair of digits goes to the lowest byte, so FF0000 is stored as 0x0000FF.
    EXPECT_EQ(wire::LoadLE32(c->data() + 4), 0x0000FFu);
    EXPECT_EQ(wire::LoadUtf16Field(c->data() + 8, 5), u"Hello");
    // A length field beyond the body, and a text too short for a colour: nothing.
    wire::StoreLE16(old.data() + 2, 200);
    // 200 bytes from offset 68 would run far past the end of this 90-byte body.
    EXPECT_FALSE(ConvertChatRecord(old.data(), old.size(), 2, userOf, DecodeLatin1));
    wire::StoreLE16(old.data() + 2, 8);
    // 8 bytes hold four characters, and a colour needs six.
    EXPECT_FALSE(ConvertChatRecord(old.data(), old.size(), 2, userOf, DecodeLatin1));
}

// The ANSI form has 32 bytes where the other has 64, so its text starts at 36. Twelve characters
// come before the message, six colour digits and six more that are dropped; the 8 letters left
// make 16 bytes of UTF-16. A null user callback is accepted.
TEST(RecordConvert, ChatOfTheAnsiForm) {
    const char *text = "00FF00xxxxxxHi there";
    Bytes old(4 + 32 + strlen(text), 0);
    wire::StoreLE16(old.data() + 2, static_cast<uint16_t>(strlen(text)));
    PutAnsi(old, 36, text);
    const auto c = ConvertChatRecord(old.data(), old.size(), 1, nullptr, DecodeLatin1);
    ASSERT_TRUE(c);
    EXPECT_EQ(wire::LoadLE32(c->data() + 4), 0x00FF00u);
    EXPECT_EQ(wire::LoadLE16(c->data() + 2), 16);
    EXPECT_EQ(wire::LoadUtf16Field(c->data() + 8, 8), u"Hi there");
}

// The old head is 40 bytes: 8 of fields and a 32-byte text. The new text takes 64 bytes, so the
// head grows to 72 and the data moves up by 32.
TEST(RecordConvert, BoardPackets) {
    // A plain type keeps its data behind the longer head; its ANSI head text becomes UTF-16.
    Bytes old(40 + 5, 0);
    // This 40 is the packet's type; that the old head is 40 bytes long too is a coincidence.
    old[0] = 40;
    old[1] = 2;
    wire::StoreLE16(old.data() + 2, 0x1234);
    wire::StoreLE32(old.data() + 4, 5);
    PutAnsi(old, 8, "page1.png");
    for (int i = 0; i < 5; ++i)
        old[40 + i] = static_cast<uint8_t>(0xB0 + i);
    auto c = ConvertOldBoardPacket(old.data(), old.size(), DecodeLatin1);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->size(), old.size() + 32);
    EXPECT_EQ((*c)[0], 40);
    EXPECT_EQ((*c)[1], 2);
    EXPECT_EQ(wire::LoadLE16(c->data() + 2), 0x1234);
    EXPECT_EQ(wire::LoadLE32(c->data() + 4), 5u);
    EXPECT_EQ(wire::LoadUtf16Field(c->data() + 8, 32), u"page1.png");
    EXPECT_EQ((*c)[72], 0xB0);
    // The fifth data byte, at 72 + 4, is the last of the 77.
    EXPECT_EQ((*c)[76], 0xB4);
    // Type 30 grows by 96: three texts become UTF-16.
    Bytes t30(40 + 112, 0);
    t30[0] = 30;
    // The word at +4 is the data length without the head. It has to grow with the texts, from 112
    // to 208, or a reader would stop short.
    wire::StoreLE32(t30.data() + 4, 112);
    PutAnsi(t30, 40 + 16, "a");
    PutAnsi(t30, 40 + 48, "bb");
    PutAnsi(t30, 40 + 80, "ccc");
    c = ConvertOldBoardPacket(t30.data(), t30.size(), DecodeLatin1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), t30.size() + 32 + 96);
    EXPECT_EQ(wire::LoadLE32(c->data() + 4), 208u);
    // The 16 bytes before the texts keep their size. The texts were 32 bytes apart and are now 64
    // apart, so 16, 48 and 80 become 16, 80 and 144.
    EXPECT_EQ(wire::LoadUtf16Field(c->data() + 72 + 16, 32), u"a");
    EXPECT_EQ(wire::LoadUtf16Field(c->data() + 72 + 80, 32), u"bb");
    EXPECT_EQ(wire::LoadUtf16Field(c->data() + 72 + 144, 32), u"ccc");
    // Not converted: type 0, above 91, shorter than the old head; a hostile growth word.
    for (uint8_t type : {0, 92, 255}) {
        old[0] = type;
        EXPECT_FALSE(ConvertOldBoardPacket(old.data(), old.size(), DecodeLatin1)) << int(type);
    }
    // The type is made valid again, so only the length of 39 can be the cause of the refusal.
    old[0] = 40;
    EXPECT_FALSE(ConvertOldBoardPacket(old.data(), 39, DecodeLatin1));
    Bytes text(40 + 8, 0);
    text[0] = 60;
    // The sub-type byte at +42 lies inside the word at +40.
    wire::StoreLE32(text.data() + 40, 0x7FA8FFFFu);
    // The word is stored low byte first as FF FF A8 7F, which puts 0xA8, or 168, at +42. The
    // growth it claims is about two thousand million, with 8 bytes of data behind the head.
    ASSERT_EQ(text[42], 168);
    EXPECT_FALSE(ConvertOldBoardPacket(text.data(), text.size(), DecodeLatin1));
}

TEST(RecordConvert, OldConferenceState) {
    OldConfState s;
    // A value left from before, to show that the opening record clears it.
    s.words[1] = 9;
    Bytes open(354, 0);
    wire::StoreLE16(open.data() + 12, 3);
    EXPECT_TRUE(ApplyOldStateRecord(301, open.data(), open.size(), s));
    // The word at +12 of the opening record goes to the upper half of the first state word, and
    // the lower half starts at 0.
    EXPECT_EQ(s.words[0], 3u << 16);
    EXPECT_EQ(s.words[1], 0u);
    const uint8_t one[4] = {1, 0, 0, 0}, two[4] = {2, 0, 0, 0};
    // Code 533 brings its 1 into the lower half, and 532 takes it back to 0; the 3 in the upper
    // half survives both.
    EXPECT_TRUE(ApplyOldStateRecord(533, one, 4, s));
    EXPECT_EQ(s.words[0], (3u << 16) | 1);
    EXPECT_TRUE(ApplyOldStateRecord(532, two, 4, s));
    EXPECT_EQ(s.words[0], 3u << 16);
    // The value needs 4 bytes, so 3 are refused. A code that carries no state returns false as
    // well.
    EXPECT_FALSE(ApplyOldStateRecord(533, one, 3, s));
    EXPECT_FALSE(ApplyOldStateRecord(321, one, 4, s));
}

} // namespace
