// The connection's copy of the room state: the update rules by code, the channel swap, the
// resets, the snapshot a recording opens with and the replay after a seek.
#include "net/wire/WireBytes.h"
#include "record/wire/RoomStateModel.h"

#include <gtest/gtest.h>

namespace {

using wire::record::Bytes;
using wire::record::RoomStateModel;
using wire::record::StateContext;

Bytes ChannelRecord(uint16_t channel, uint32_t wordA = 0, uint16_t userIndex = 7) {
    S_CHANNELSTATE r;
    r.SetU32(0, wordA);
    r.SetU16(12, channel);
    r.SetU16(14, userIndex);
    return Bytes(r.bytes.begin(), r.bytes.end());
}
Bytes Conference(uint16_t roomIndex, uint16_t chief, uint8_t roomType = 5) {
    S_CONFINFOEX c;
    c.SetU16(S_CONFINFOEX::kRoomIndex, roomIndex);
    c.SetU16(S_CONFINFOEX::kMaxUsers, 16);
    c.SetU16(10, chief);
    c.SetU8(14, roomType);
    return Bytes(c.bytes.begin(), c.bytes.end());
}
Bytes Word(uint32_t w) {
    Bytes b(4);
    wire::StoreLE32(b.data(), w);
    return b;
}
Bytes Pair(uint16_t a, uint16_t b) {
    Bytes p(4);
    wire::StoreLE16(p.data(), a);
    wire::StoreLE16(p.data() + 2, b);
    return p;
}

struct Model : ::testing::Test {
    RoomStateModel model;
    StateContext live;
    void Apply(uint16_t code, const Bytes &body, const StateContext &ctx) {
        model.Apply(code, body.data(), body.size(), ctx);
    }
    void Apply(uint16_t code, const Bytes &body) { Apply(code, body, live); }
    // A room with the own user on channel 1 (chief) and participants on 2 and 4.
    void Room() {
        live.connectionRoomIndex = 3;
        Apply(301, Conference(3, 1));
        Apply(321, ChannelRecord(1, 0, 11));
        for (uint16_t c : {1, 2, 4})
            Apply(323, ChannelRecord(c, 0, static_cast<uint16_t>(10 + c)));
    }
};

TEST_F(Model, ChannelRecordsFollowJoinLeaveAndRights) {
    Room();
    EXPECT_TRUE(model.Occupied(2));
    Apply(323, ChannelRecord(2, 0, 99)); // a second join on the channel replaces the record
    EXPECT_EQ(model.Channel(2).U16(14), 99);
    Apply(470, Word(2 | 1u << 17 | 3u << 18));
    Apply(332, ChannelRecord(2));
    EXPECT_FALSE(model.Occupied(2));
    EXPECT_EQ(model.CameraWord(2) & 0xFFFF, 2u) << "a leave keeps the camera word";
    // Channels of 500 and above are outside the copy.
    Apply(323, ChannelRecord(500));
    Apply(470, Word(600));
    EXPECT_FALSE(model.Occupied(0));
    EXPECT_EQ(model.CameraWord(100), 0xFFFFu);

    // 411: talk and draw from bits 16 and 17; taking the own talk right purges queued voice.
    Apply(411, Word(1 | 1u << 16 | 1u << 17));
    EXPECT_EQ(model.Channel(1).U32(0) >> 22 & 3u, 3u);
    auto fx = model.Apply(411, Word(1).data(), 4, live);
    EXPECT_TRUE(fx.purgeVoice);
    EXPECT_EQ(model.Channel(1).U32(0) >> 22 & 3u, 0u);
    fx = model.Apply(411, Word(4).data(), 4, live);
    EXPECT_FALSE(fx.purgeVoice) << "only the own channel's voice queue";

    // 470/471: camera type, stopped flags and the second camera into words A and B.
    Apply(471, Word(4 | 1u << 16 | 1u << 17 | 0xFu << 18 | 1u << 22 | 0x5u << 23));
    const S_CHANNELSTATE &r = model.Channel(4);
    EXPECT_EQ(r.U32(0) >> 16 & 0x3F, 0x3Fu);
    EXPECT_EQ(r.U32(4) >> 17 & 0x1F, 0x15u);
}

TEST_F(Model, SwapMovesRecordsCamerasOwnAndChiefChannels) {
    Room();
    Apply(470, Word(1 | 1u << 17)); // own video stopped: the word moves with its channel
    Apply(470, Word(4));            // running video: the moved word names no channel
    live.talkForAll = true;
    Apply(442, Pair(1, 3)); // occupied with empty
    EXPECT_FALSE(model.Occupied(1));
    ASSERT_TRUE(model.Occupied(3));
    EXPECT_EQ(model.Channel(3).U16(14), 11);
    EXPECT_EQ(model.Channel(3).U32(0) >> 22 & 3u, 1u) << "room-wide talk, no draw";
    EXPECT_EQ(model.Own().U16(12), 3);
    EXPECT_EQ(model.Conference().U16(10), 3);
    EXPECT_EQ(model.CameraWord(3) & 0xFFFF, 3u);
    EXPECT_EQ(model.CameraWord(1) & 0xFFFF, 0xFFFFu);
    Apply(442, Pair(4, 2)); // two occupied
    EXPECT_EQ(model.Channel(2).U16(14), 14);
    EXPECT_EQ(model.Channel(4).U16(14), 12);
    EXPECT_EQ(model.CameraWord(2) & 0xFFFF, 0xFFFFu);
    live.documentRoom = true;
    Apply(411, Word(2 | 1u << 17));
    Apply(442, Pair(2, 5));
    EXPECT_EQ(model.Channel(5).U32(0) >> 22 & 3u, 2u) << "a document room keeps the record's rights";
    Apply(442, Pair(5, 700)); // beyond the copy: the record stays
    EXPECT_TRUE(model.Occupied(5));
}

TEST_F(Model, ConferenceRulesAndResets) {
    Room();
    // 371 and 382 from another room, or live while a file plays, change nothing.
    StateContext playing = live;
    playing.playing = true;
    Apply(371, Conference(3, 9), playing);
    EXPECT_EQ(model.Conference().U16(10), 1);
    Apply(371, Conference(8, 9));
    EXPECT_EQ(model.Conference().U16(10), 1);
    StateContext played = playing;
    played.fromPlayback = true;
    Apply(382, Conference(3, 0, 12), played);
    EXPECT_EQ(model.Conference().U8(14), 12);
    Apply(391, Bytes{4, 0});
    EXPECT_EQ(model.Conference().U16(10), 4);
    // 360: kept below 49 records, not while a file plays.
    Bytes positions{2, 0, 3, 0, 1, 2, 3, 4, 5, 6};
    Apply(360, positions, playing);
    EXPECT_EQ(model.UserPositionCount(), 0);
    Apply(360, positions);
    EXPECT_EQ(model.UserPositionCount(), 2);
    Bytes many(4 + 49 * 2, 0);
    many[0] = 49;
    many[2] = 2;
    Apply(360, many);
    EXPECT_EQ(model.UserPositionCount(), 2);
    // 536 only for the own channel; 566 clears bit 0 of the state word.
    Apply(536, Bytes{1, 4, 0});
    EXPECT_FALSE(model.VideoPopped());
    Apply(536, Bytes{1, 1, 0});
    EXPECT_TRUE(model.VideoPopped());
    Apply(566, Word(7));
    EXPECT_EQ(model.MediaShare().U32(0), 6u);
    // Short bodies change nothing.
    EXPECT_FALSE(model.Apply(301, positions.data(), positions.size(), live).handled);

    model.ResetStateModel();
    EXPECT_FALSE(model.HasConference());
    EXPECT_FALSE(model.Occupied(1));
    EXPECT_EQ(model.Channel(1).U16(14), 0xFFFF);
    EXPECT_FALSE(model.VideoPopped());
    Room();
    Apply(331, {});
    EXPECT_FALSE(model.Occupied(4));
    EXPECT_EQ(model.UserPositionCount(), 0);
}

TEST_F(Model, RoomRightsReachEveryParticipantOnlyWhenTheRoomChangedThem) {
    Room();
    Apply(411, Word(2 | 1u << 17)); // channel 2 may draw on its own
    S_CONFINFOEX rights;
    rights.SetU32(14, 1u << 20);        // talk for all, no draw for all
    rights.SetU32(18, 1u << 31 | 0x3F); // desktop share for all
    rights.SetU32(22, 1u << 2);         // media share for all
    rights.SetU16(6, 30);
    StateContext ctx = live;
    ctx.drawForAll = false; // unchanged: each record keeps its own draw right
    ctx.talkForAll = false;
    ctx.silent = true;
    const Bytes body(rights.bytes.begin(), rights.bytes.begin() + 26);
    const auto fx = model.Apply(421, body.data(), body.size(), ctx);
    const S_CHANNELSTATE &r = model.Channel(2);
    EXPECT_EQ(r.U32(0) >> 22 & 7u, 0x7u) << "talk and desktop given, draw kept";
    EXPECT_EQ(r.U32(4) >> 9 & 1u, 1u);
    EXPECT_EQ(model.Channel(4).U32(0) >> 22 & 7u, 0x5u);
    EXPECT_TRUE(fx.setRoomWideRights);
    EXPECT_TRUE(fx.roomWideTalk);
    EXPECT_FALSE(fx.roomWideDraw);
    EXPECT_EQ(model.Conference().U16(S_CONFINFOEX::kMaxUsers), 30);
    EXPECT_EQ(model.Conference().U32(18) & 0x8000003Fu, 0x8000003Fu);
}

TEST_F(Model, SnapshotOfThreeParticipantsInTheFileOrder) {
    Room();
    // User positions that came while the session had no window are counted but not kept: the
    // snapshot writes none rather than a count without its records.
    StateContext noWindow = live;
    noWindow.notifyWindow = false;
    Apply(360, Bytes{1, 0, 2, 0, 7, 7}, noWindow);
    wire::record::SnapshotInput bare;
    for (const auto &m : model.Snapshot(bare))
        EXPECT_NE(m.code, 360);
    Apply(360, Bytes{1, 0, 2, 0, 7, 7});
    wire::record::SnapshotInput in;
    in.appName = u"Velmora";
    in.board = {1, 2, 3};
    in.now = 1000;
    in.startTime = 900;
    in.timeBase = 5;
    const auto records = model.Snapshot(in);
    std::vector<uint16_t> codes;
    for (const auto &m : records)
        codes.push_back(m.code);
    EXPECT_EQ(codes, (std::vector<uint16_t>{3012, 301, 360, 533, 321, 3000, 323, 323, 323, 391, 565, 431}));
    EXPECT_EQ(records[0].body.size(), 64u);
    EXPECT_EQ(records[0].body[0], 'V');
    EXPECT_EQ(records[2].body, (Bytes{1, 0, 2, 0, 7, 7}));
    EXPECT_EQ(wire::LoadLE32(records[4].body.data() + 20), 105u) << "base + (now - start)";
    EXPECT_EQ(records.back().body.size(), 26u);
    // A running lecture counts the join time from the lecture's start.
    Bytes state(12, 0);
    wire::StoreLE16(state.data(), 1);
    wire::StoreLE16(state.data() + 2, 1);
    wire::StoreLE32(state.data() + 4, 400);
    std::copy(state.begin(), state.end(), in.confState.begin());
    in.secondStartTime = 300;
    EXPECT_EQ(wire::LoadLE32(model.Snapshot(in)[4].body.data() + 20), 400u - 300u + 1000u);
}

TEST_F(Model, ReplayRebuildsTheRoomInOrder) {
    Room();
    Apply(470, Word(4 | 1u << 17));
    Bytes presenter{4, 0, 1, 0, 0, 0};
    Apply(555, presenter);
    Bytes chat{11, 0, 2, 0, 0xFF, 0, 0, 0, 'h', 0};
    EXPECT_TRUE(model.KeepChatRecord(chat.data(), chat.size()));
    EXPECT_FALSE(model.KeepChatRecord(chat.data(), 9)) << "shorter than its own length";
    auto r = model.Replay(0);
    ASSERT_EQ(r.head.size(), 4u);
    EXPECT_EQ(r.head[1].code, 382);
    EXPECT_EQ(r.head[1].body[14], 5);
    EXPECT_EQ(r.ownChannel, 1);
    EXPECT_EQ(r.channels.size(), 3u);
    ASSERT_TRUE(r.chief);
    EXPECT_TRUE(r.drawEnable && r.drawGranted) << "the own user is the chief";
    ASSERT_EQ(r.cameras.size(), 1u);
    ASSERT_TRUE(r.presenter);
    ASSERT_EQ(r.chat.size(), 1u);
    EXPECT_EQ(r.chat[0].body.size(), 11u);
    // A seek in presentation view leaves out a 431 whose head hides the view.
    S_CONFINFOEX head;
    head.SetU32(14, 1u << 14);
    Apply(431, Bytes(head.bytes.begin(), head.bytes.begin() + 26));
    EXPECT_EQ(model.Replay(1).head.size(), 3u);
    EXPECT_EQ(model.Replay(0).head.size(), 4u);
    // More than 1000 chat records drop the oldest 200.
    for (int i = 0; i < 1001; ++i)
        model.KeepChatRecord(chat.data(), chat.size());
    EXPECT_EQ(model.ChatCount(), 802u);
    model.ResetStateModel();
    r = model.Replay(0);
    EXPECT_TRUE(r.head.empty());
    EXPECT_TRUE(r.chat.empty());
    EXPECT_FALSE(r.chief);
}

} // namespace
