/*
 * These tests pin down the byte images that the protocol records take after construction or reset,
 * and the way the participant store looks up and bounds its entries. The byte record tests mostly
 * dirty a record, reset it and compare each byte by offset, so a default that moves or a byte that
 * is left over fails with its index. The participant tests work on named fields instead: they fill
 * a record, reset it or add it to a store, and read it back through the lookups. No test depends
 * on another.
 */
#include "people/RoomUserInfo.h"
#include "session/wire/ConfRecords.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {
// Every byte of the record: the named ones as given, every other byte 0.
template <size_t N> void ExpectImage(const ByteRecord<N> &record, const std::map<size_t, uint8_t> &named) {
    for (size_t i = 0; i < N; ++i) {
        // An offset missing from the map is expected to be 0, so a caller lists just the nonzero
        // bytes and stray values elsewhere still fail.
        const auto it = named.find(i);
        EXPECT_EQ(record.bytes[i], it == named.end() ? 0 : it->second) << "byte " << i;
    }
}
} // namespace

TEST(RecordDefaults, ConfOptionByteImage) {
    S_CONFOPTION option;
    // The fill makes the check meaningful: a reset that skipped a byte would leave 0xEE there
    // instead of 0.
    option.bytes.fill(0xEE);
    option.Reset();
    ExpectImage(option, {{0, 0x80},  {1, 0x08},  {4, 0x20},  {5, 0x04},  {8, 0x3D},  {9, 0x01},
                         {12, 0x01}, {13, 0x4F}, {20, 0x55}, {21, 0x04}, {22, 0x0C}, {23, 0x0C},
                         {25, 0x40}, {26, 0xC0}, {32, 0x8A}, {33, 0x13}, {34, 0xDB}, {35, 0x10},
                         {37, 0x02}, {39, 0x01}, {41, 0x03}, {43, 0x04}, {46, 0x07}, {60, 0x08}});
    // Multi-byte fields are little-endian: bytes 36 and 37 are 0 and 2, giving 0x0200 = 512. In
    // the same way 0x8A and 0x13 at 32 give 0x138A = 5002 in the low half of that word.
    EXPECT_EQ(option.U16(36), 512);
    EXPECT_EQ(option.U32(32) & 0xFFFF, 5002u);
}

TEST(RecordDefaults, ConferenceChannelAndMediaShareImages) {
    const std::map<size_t, uint8_t> head = {{17, 0x02}, {18, 0x90}, {22, 0x88}, {23, 0x06}};
    S_CONFINFO info;
    // This record is compared as constructed, with no fill first, because its own reset keeps some
    // of what it holds. The extended record below is filled with 0x55 and must come back with the
    // same head and zeros after it.
    ExpectImage(info, head);

    S_CONFINFOEX conf;
    conf.bytes.fill(0x55);
    conf.Reset();
    ExpectImage(conf, head);

    S_CHANNELSTATE channel;
    channel.bytes.fill(0x77);
    channel.Reset();
    ExpectImage(channel, {{5, 0x88}, {6, 0x01}});

    S_MEDIASHAREINFO share;
    share.bytes.fill(0x33);
    share.Reset();
    ExpectImage(share, {{4, 0xFF}, {5, 0xFF}, {528, 0x01}});
}

TEST(RecordDefaults, ConferenceHeadResetSetsItsBitsInPlace) {
    // The head's reset sets its named bits and leaves the counts and times it holds.
    S_CONFINFO info;
    info.Clear();
    info.SetU16(4, 42);
    // The low bit planted here shares its word with byte 17. Reset adds 0x02 to that byte, the
    // word's top one, so the result is 0x02000001 and not a plain 0x02000000.
    info.SetU32(14, 0x1);
    info.Reset();
    EXPECT_EQ(info.U16(4), 42);
    EXPECT_EQ(info.U32(14), 0x02000001u);
    EXPECT_EQ(info.U32(18), 0x90u);
    EXPECT_EQ(info.U32(22), 0x688u);
}

TEST(RecordDefaults, TextFieldsAreCutAndZeroFilled) {
    S_CONFINFOEX conf;
    conf.SetText(S_CONFINFOEX::kConfCode, 4, u"ABCDEFG");
    EXPECT_EQ(conf.Text(S_CONFINFOEX::kConfCode, 4), u"ABCD");
    conf.SetText(S_CONFINFOEX::kConfCode, 4, u"Z");
    EXPECT_EQ(conf.Text(S_CONFINFOEX::kConfCode, 4), u"Z");
    // The offset counts bytes while the length counts 16-bit units, so +2 and +6 are the second
    // and fourth units. Both held letters of the longer text and must be zero after the shorter
    // one is written.
    EXPECT_EQ(conf.U16(S_CONFINFOEX::kConfCode + 2), 0);
    EXPECT_EQ(conf.U16(S_CONFINFOEX::kConfCode + 6), 0);
}

TEST(RecordDefaults, RoomUserResetKeepsTheLaterStateFlags) {
    S_ROOMUSERINFO user;
    EXPECT_EQ(user.channel, 0xFFFF);
    EXPECT_EQ(user.userIndex, 0xFFFF);
    EXPECT_EQ(user.userClass, 0xFFFF);
    EXPECT_EQ(user.micMuted, 1u);
    EXPECT_EQ(user.voiceError, 1u);
    EXPECT_EQ(user.videoHidden, 0u);

    user.channel = 3;
    user.drawRight = user.talkRight = user.mediaShareRight = 1;
    user.stateFlags[0] = user.stateFlags[1] = user.stateFlags[3] = 1;
    user.videoHidden = 1;
    user.terminalType = 4;
    user.micMuted = 0;
    user.name = L"Ann";
    user.Reset();
    EXPECT_EQ(user.channel, 0xFFFF);
    EXPECT_EQ(user.drawRight + user.talkRight + user.mediaShareRight, 0u);
    // Slot 0 is cleared while slots 1 and 3 survive, as does videoHidden, so Reset cannot be
    // replaced by assigning a fresh record.
    EXPECT_EQ(user.stateFlags[0], 0u);
    EXPECT_EQ(user.stateFlags[1], 1u);
    EXPECT_EQ(user.stateFlags[3], 1u);
    EXPECT_EQ(user.videoHidden, 1u);
    EXPECT_EQ(user.terminalType, 0);
    EXPECT_EQ(user.micMuted, 1u);
    EXPECT_TRUE(user.name.empty());
}

TEST(RecordDefaults, ParticipantStoreLooksUpByChannelAndIndex) {
    CRoomUserInfo store;
    S_ROOMUSERINFO a;
    a.channel = 2;
    a.userIndex = 20;
    a.drawRight = 1;
    a.videoCodec = 5;
    a.name = L"Ann";
    S_ROOMUSERINFO b;
    b.channel = 1;
    b.userIndex = 10;
    b.terminalType = 3;
    b.videoCodec = 7;
    // The higher channel goes in first, so the lookups cannot pass by taking the first or the last
    // entry for the answer.
    store.Add(a);
    store.Add(b);
    EXPECT_EQ(store.GetDrawRight(2), 1);
    EXPECT_EQ(store.GetDrawRight(9), 0);
    EXPECT_EQ(store.GetChannel(10), 1);
    EXPECT_EQ(store.GetChannel(99), 0xFFFF);
    EXPECT_EQ(store.GetNameByUserIndex(20), L"Ann");
    EXPECT_EQ(store.GetTerminalType(7), 0); // not found: a client program
    EXPECT_EQ(store.GetVideoCodec(7), 1);   // not found: the plain camera's codec
    // Channel 1 is a terminal: the lowest PC channel with video is 2.
    EXPECT_EQ(store.GetLowestVideoChannel(), 2);
    EXPECT_TRUE(store.HasTerminalType3to5());
    EXPECT_FALSE(store.HasTerminalType1or2());
}

// Ids and names are kept within their 32-unit protocol fields; a second record for a channel
// already held is refused and the first stays; the not-found answers of the lookups.
TEST(RecordDefaults, ParticipantStoreBoundsTextsAndRefusesAHeldChannel) {
    CRoomUserInfo store;
    S_ROOMUSERINFO a;
    a.channel = 4;
    a.id = std::wstring(40, L'i');
    a.name = std::wstring(31, L'n');
    ASSERT_TRUE(store.Add(a));
    // A 32-unit field leaves 31 units beside its terminator: the 40-unit id is cut to 31, and the
    // 31-unit name fits whole.
    EXPECT_EQ(store.GetId(4), std::wstring(31, L'i'));
    EXPECT_EQ(store.GetName(4), std::wstring(31, L'n'));
    S_ROOMUSERINFO b;
    b.channel = 4;
    b.name = L"Second";
    EXPECT_FALSE(store.Add(b));
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_EQ(store.GetName(4), std::wstring(31, L'n'));
    EXPECT_TRUE(store.HasId(std::wstring(31, L'i')));
    // An id matches as a whole and not by its beginning, and the cut form is the one that is held.
    EXPECT_FALSE(store.HasId(L"i"));

    CRoomUserInfo empty;
    EXPECT_EQ(empty.GetUserIndex(1), 0xFFFF);
    EXPECT_EQ(empty.GetChannel(1), 0xFFFF);
    EXPECT_EQ(empty.GetUserClass(1), 0xFFFF);
    EXPECT_EQ(empty.GetLowestVideoChannel(), 0xFFFF);
    EXPECT_EQ(empty.GetVideoCodec(1), 1);
    EXPECT_EQ(empty.GetSecondVideoCodec(1), 1);
    EXPECT_EQ(empty.GetTerminalType(1), 0);
    EXPECT_EQ(empty.GetDrawRight(1) + empty.GetVideoHidden(1), 0);
    EXPECT_TRUE(empty.GetName(1).empty());
}
