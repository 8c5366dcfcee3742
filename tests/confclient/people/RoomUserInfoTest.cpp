// The participant store: what every lookup answers when nothing matches, in an empty store and
// in a filled one, the 500-record bound, and the room-wide right writer.
#include "people/RoomUserInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Fills participant stores with known records and checks what the lookups and the room-wide writer
// answer. The helper below gives a record rights of 1 and codecs 3 and 4, values that differ from
// the not-found answers for those fields, so a lookup that returned a wrong record would show. A
// table pairs each lookup with its not-found value and is run on an empty and on a filled store.
// The remaining tests depend on the order of adding, which the store keeps.
S_ROOMUSERINFO User(uint16_t channel, uint16_t userIndex, const std::wstring &name, uint16_t userClass = 20) {
    S_ROOMUSERINFO user;
    user.channel = channel;
    user.userIndex = userIndex;
    user.userClass = userClass;
    user.name = name;
    user.id = L"id" + name;
    user.videoCodec = 3;
    user.secondVideoCodec = 4;
    user.drawRight = user.talkRight = user.desktopShareRight = user.shareRight = user.mediaShareRight = 1;
    user.terminalType = 0;
    user.videoHidden = 1;
    return user;
}

// Each lookup with a key no record holds, and the value it must answer.
struct NotFoundCase {
    const char *name;
    // Takes the store by reference so that one entry can be run on several stores. Results of
    // different types are widened to one unsigned type, and texts are compared by their length.
    std::function<uint32_t(CRoomUserInfo &)> lookup;
    uint32_t want;
};

// The key 77 is neither a channel nor a user index of the filled store below, which holds channels
// 3 and 9 with indices 30 and 90. Indices, channels and classes answer 0xFFFF, codecs answer 1,
// and rights, flags and text lengths answer 0. A caller cannot tell a missing participant from one
// without the right by that 0 alone.
const NotFoundCase kNotFound[] = {
    {"GetUserIndex", [](CRoomUserInfo &s) { return s.GetUserIndex(77); }, 0xFFFF},
    {"GetChannel", [](CRoomUserInfo &s) { return s.GetChannel(77); }, 0xFFFF},
    {"GetUserClass", [](CRoomUserInfo &s) { return s.GetUserClass(77); }, 0xFFFF},
    {"GetUserIndexByName", [](CRoomUserInfo &s) { return s.GetUserIndexByName(L"nobody"); }, 0xFFFF},
    {"GetUserClassByName", [](CRoomUserInfo &s) { return s.GetUserClassByName(L"nobody"); }, 0xFFFF},
    {"GetVideoCodec", [](CRoomUserInfo &s) { return s.GetVideoCodec(77); }, 1},
    {"GetSecondVideoCodec", [](CRoomUserInfo &s) { return s.GetSecondVideoCodec(77); }, 1},
    {"GetDrawRight", [](CRoomUserInfo &s) { return static_cast<uint32_t>(s.GetDrawRight(77)); }, 0},
    {"GetTalkRight", [](CRoomUserInfo &s) { return static_cast<uint32_t>(s.GetTalkRight(77)); }, 0},
    {"GetDesktopShareRight",
     [](CRoomUserInfo &s) { return static_cast<uint32_t>(s.GetDesktopShareRight(77)); }, 0},
    {"GetShareRight", [](CRoomUserInfo &s) { return static_cast<uint32_t>(s.GetShareRight(77)); }, 0},
    {"GetMediaShareRight", [](CRoomUserInfo &s) { return static_cast<uint32_t>(s.GetMediaShareRight(77)); },
     0},
    {"GetTerminalType", [](CRoomUserInfo &s) { return s.GetTerminalType(77); }, 0},
    {"GetVideoHidden", [](CRoomUserInfo &s) { return static_cast<uint32_t>(s.GetVideoHidden(77)); }, 0},
    {"GetName", [](CRoomUserInfo &s) { return static_cast<uint32_t>(s.GetName(77).size()); }, 0},
    {"GetNameByUserIndex",
     [](CRoomUserInfo &s) { return static_cast<uint32_t>(s.GetNameByUserIndex(77).size()); }, 0},
    {"GetId", [](CRoomUserInfo &s) { return static_cast<uint32_t>(s.GetId(77).size()); }, 0},
    {"HasChannelBounded", [](CRoomUserInfo &s) { return s.HasChannelBounded(77); }, 0},
    {"HasId", [](CRoomUserInfo &s) { return s.HasId(L"idnobody") ? 1u : 0u; }, 0},
    {"IsLowestChannel", [](CRoomUserInfo &s) { return s.IsLowestChannel(77) ? 1u : 0u; }, 0},
};

TEST(RoomUserInfo, LookupsAnswerTheirNotFoundValuesInEmptyAndFilledStores) {
    CRoomUserInfo empty;
    CRoomUserInfo filled;
    ASSERT_TRUE(filled.Add(User(3, 30, L"Ann")));
    ASSERT_TRUE(filled.Add(User(9, 90, L"Bo")));
    for (const NotFoundCase &c : kNotFound) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lookup(empty), c.want) << "empty store";
        EXPECT_EQ(c.lookup(filled), c.want) << "filled store";
    }
    // The filled store finds what it holds, so the table above did not pass by missing everything.
    EXPECT_EQ(filled.GetUserIndexByName(L"Bo"), 90);
    // These values differ from the not-found answers: class 20 against 0xFFFF, codec 3 against 1,
    // and a presence of 1 against 0.
    EXPECT_EQ(filled.GetUserClassByName(L"Ann"), 20);
    EXPECT_EQ(filled.GetVideoCodec(3), 3);
    EXPECT_EQ(filled.HasChannelBounded(9), 1);
}

TEST(RoomUserInfo, LowestChannelOfAnEmptyStoreIsTheNoChannelValue) {
    CRoomUserInfo store;
    // With no record the lowest channel is 0xFFFF itself, so asking for that value is answered
    // with true. The first added record ends this.
    EXPECT_TRUE(store.IsLowestChannel(0xFFFF));
    EXPECT_EQ(store.GetLowestVideoChannel(), 0xFFFF);
    ASSERT_TRUE(store.Add(User(12, 1, L"a")));
    ASSERT_TRUE(store.Add(User(5, 2, L"b")));
    EXPECT_FALSE(store.IsLowestChannel(0xFFFF));
    EXPECT_FALSE(store.IsLowestChannel(12));
    EXPECT_TRUE(store.IsLowestChannel(5));
    // The lowest channel follows removals: of 12 and 5 it is 5, and once 5 is gone it is 12.
    store.RemoveByChannel(5);
    EXPECT_TRUE(store.IsLowestChannel(12));
}

TEST(RoomUserInfo, SameNameFindsTheParticipantWhoJoinedFirst) {
    CRoomUserInfo store;
    ASSERT_TRUE(store.Add(User(8, 80, L"Kim", 21)));
    // The second Kim has the lower channel and the lower index, so a search ordered by either
    // would answer 20 and class 24. The search goes by order of adding and answers 80 and 21.
    ASSERT_TRUE(store.Add(User(2, 20, L"Kim", 24)));
    EXPECT_EQ(store.GetUserIndexByName(L"Kim"), 80);
    EXPECT_EQ(store.GetUserClassByName(L"Kim"), 21);
    EXPECT_EQ(store.GetUserIndexByName(L"kim"), 0xFFFF) << "names compare exactly";
}

TEST(RoomUserInfo, BoundedChannelTestAnswersFullBeforeComparingAnyChannel) {
    CRoomUserInfo store;
    // Channels 0 to 498 make 499 records, one short of the bound.
    for (uint16_t channel = 0; channel < 499; ++channel)
        ASSERT_TRUE(store.Add(User(channel, channel, L"u")));
    EXPECT_EQ(store.HasChannelBounded(10), 1) << "499 records: still looked up";
    EXPECT_EQ(store.HasChannelBounded(600), 0);
    ASSERT_TRUE(store.Add(User(499, 499, L"u")));
    // The method has three answers: 1 for present, 0 for absent and 0xFFFF for a full store. A
    // caller that tests only for non-zero takes every channel of a full store as occupied.
    EXPECT_EQ(store.HasChannelBounded(10), 0xFFFF) << "500 records: full, even for a present channel";
    EXPECT_EQ(store.HasChannelBounded(600), 0xFFFF);
}

TEST(RoomUserInfo, RightForAllWritesOneRightOfEveryRecordAndIgnoresUnknownCodes) {
    CRoomUserInfo store;
    ASSERT_TRUE(store.Add(User(4, 40, L"a")));
    ASSERT_TRUE(store.Add(User(1, 10, L"b")));
    // Code 1 is the drawing right. Both records started with all five rights at 1, so the loop
    // below can show that the other four and the hidden-video flag were left alone.
    store.SetRightForAll(1, 0);
    EXPECT_EQ(store.Channels(), (std::vector<uint16_t>{4, 1})) << "order kept";
    for (uint16_t channel : {4, 1}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(store.GetDrawRight(channel), 0);
        EXPECT_EQ(store.GetTalkRight(channel), 1);
        EXPECT_EQ(store.GetDesktopShareRight(channel), 1);
        EXPECT_EQ(store.GetShareRight(channel), 1);
        EXPECT_EQ(store.GetMediaShareRight(channel), 1);
        EXPECT_EQ(store.GetVideoHidden(channel), 1);
    }
    // Code 5 names no right: the four rights still at 1 must not fall to 0, and the drawing right
    // keeps the 0 from the first call.
    store.SetRightForAll(5, 0);
    for (uint16_t channel : {4, 1}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(store.GetTalkRight(channel), 1);
        EXPECT_EQ(store.GetDesktopShareRight(channel), 1);
        EXPECT_EQ(store.GetShareRight(channel), 1);
        EXPECT_EQ(store.GetMediaShareRight(channel), 1);
        EXPECT_EQ(store.GetDrawRight(channel), 0);
    }
}

} // namespace
