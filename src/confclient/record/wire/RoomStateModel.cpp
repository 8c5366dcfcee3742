/*
 * Keeps a running copy of a conference room's state, fed one packet at a time, and turns that copy
 * back into packets. Apply checks a body's length, merges it into the held records and reports
 * through StateEffects what is left for the caller. Snapshot emits the state as a message list
 * with the join time recomputed, while Replay sorts it into groups and leaves out parts that hold
 * nothing. Participant records and camera words sit in two arrays indexed by channel number, and a
 * swap has to move both. No lock is taken here, so calls on one model must be serialised by its
 * owner.
 */
#include "record/wire/RoomStateModel.h"

#include "net/wire/WireBytes.h"

#include <algorithm>
#include <cstring>

namespace wire::record {

namespace {

constexpr size_t kConfSize = S_CONFINFOEX::kSize;
constexpr size_t kHeadSize = S_CONFINFO::kSize;
constexpr size_t kChannelSize = S_CHANNELSTATE::kSize;
constexpr size_t kMediaShareSize = S_MEDIASHAREINFO::kSize;
// Exclusive bound: Apply compares with >=, so at most 48 positions are accepted.
constexpr uint16_t kMaxUserPositions = 49;
// Checked before an append with >, so the list can reach 1001 records before the oldest 200 are
// dropped.
constexpr size_t kMaxChatRecords = 1000;
constexpr size_t kChatDropCount = 200;

uint32_t Bit(uint32_t word, int bit) {
    return (word >> bit) & 1u;
}
// Only the low bit of `value` counts, so a caller can pass a shifted word without masking it
// first.
uint32_t WithBit(uint32_t word, int bit, uint32_t value) {
    return (word & ~(1u << bit)) | ((value & 1u) << bit);
}
// Bits [from, from + count) of `dst` replaced by the bits [src, src + count) of `value`.
uint32_t WithBits(uint32_t dst, int from, int count, uint32_t value, int src) {
    // A shift by 32 is undefined in C++, hence the separate full mask. The final `& mask` drops
    // bits of `value` above the field, so an oversized value can't spill into its neighbours.
    const uint32_t mask = (count >= 32 ? 0xFFFFFFFFu : ((1u << count) - 1u)) << from;
    return (dst & ~mask) | (((value >> src) << from) & mask);
}
// Bits of `dst` named by `mask` taken from `src`.
uint32_t TakeBits(uint32_t dst, uint32_t src, uint32_t mask) {
    return (dst & ~mask) | (src & mask);
}
// Both ends are inclusive: Mask(12, 14) is 0x7FFF & ~0xFFF = 0x7000. The test for 31 avoids an
// undefined shift by 32.
uint32_t Mask(int from, int to) {
    return (to >= 31 ? 0xFFFFFFFFu : ((1u << (to + 1)) - 1u)) & ~((1u << from) - 1u);
}

// Copies the first `count` bytes, which must not exceed N. Replay and Snapshot use a smaller count
// to send just the head of the conference record.
template <size_t N> Bytes BytesOf(const ByteRecord<N> &r, size_t count = N) {
    return Bytes(r.bytes.begin(), r.bytes.begin() + static_cast<std::ptrdiff_t>(count));
}
Bytes U16Body(uint16_t v) {
    Bytes b(2);
    StoreLE16(b.data(), v);
    return b;
}

} // namespace

// Both arrays get their full size here and keep it, so a channel number below kStateChannels is a
// valid index into either.
RoomStateModel::RoomStateModel() : channels(kStateChannels), cameras(kStateChannels, kNoChannel) {
    EmptyChannel(own, false);
    EmptyChannels();
}

// The u16 at 12 is the record's channel and the one at 14 its user. With `noUser` false the user
// field stays as Reset leaves it.
void RoomStateModel::EmptyChannel(S_CHANNELSTATE &record, bool noUser) {
    record.Reset();
    record.SetU16(12, kNoChannel);
    if (noUser)
        record.SetU16(14, kNoChannel);
}

void RoomStateModel::EmptyChannels() {
    for (S_CHANNELSTATE &r : channels)
        EmptyChannel(r, true);
    // A camera word whose low half is kNoChannel marks an unused entry, which Replay skips.
    std::fill(cameras.begin(), cameras.end(), kNoChannel);
}

void RoomStateModel::EmptyConference() {
    conference.Reset();
    hasConference = false;
}

// Leaves the own record, chat and media share alone. Packet 322 clears the own record as well.
void RoomStateModel::ResetRoomState() {
    EmptyConference();
    positions.clear();
    positionCount = 0;
    EmptyChannels();
}

// Unlike ResetRoomState this drops the chat but keeps the user positions. The own record survives
// both.
void RoomStateModel::ResetStateModel() {
    EmptyConference();
    lastChatOffset = 0xFFFFFFFFu;
    chat.clear();
    EmptyChannels();
    videoPopped = false;
}

// Has the same effect as packet 301, for a record that arrives outside Apply. A null or short
// record changes nothing, and bytes past kConfSize are ignored.
void RoomStateModel::SetJoinedConference(const uint8_t *record, size_t length) {
    if (!record || length < kConfSize)
        return;
    std::memcpy(conference.bytes.data(), record, kConfSize);
    hasConference = true;
}

void RoomStateModel::SetViewMode(uint32_t mode, bool flag) {
    // The low three bits of the mode go to bits 12 to 14, so mode 5 is stored as 0x5000. Packets
    // 430 and 431 update these same bits, and bit 14 of the other word.
    conference.SetU32(S_CONFINFOEX::kWord22, WithBits(conference.U32(S_CONFINFOEX::kWord22), 12, 3, mode, 0));
    conference.SetU32(S_CONFINFOEX::kWord14,
                      WithBit(conference.U32(S_CONFINFOEX::kWord14), 14, flag ? 1u : 0u));
}

void RoomStateModel::SetVideoStopped(uint16_t channel, bool stopped, bool secondStopped) {
    if (channel >= kStateChannels)
        return;
    // These are the two bits ApplyCameraWord fills from bits 17 and 22 of a camera word.
    S_CHANNELSTATE &r = channels[channel];
    r.SetU32(0, WithBit(r.U32(0), 20, stopped ? 1u : 0u));
    r.SetU32(4, WithBit(r.U32(4), 21, secondStopped ? 1u : 0u));
}

void RoomStateModel::SetMediaShare(const uint8_t *record, size_t length) {
    if (record && length >= kMediaShareSize)
        std::memcpy(mediaShare.bytes.data(), record, kMediaShareSize);
}

// Unpacks a camera word, whose low half is the channel, into that participant's two flag words.
// For example 0x00060003 is channel 3 with bits 17 and 18 set: bit 18 lands in bit 16 of the first
// word and bit 17 in bit 20, while the other bits of both fields are cleared.
void RoomStateModel::ApplyCameraWord(uint32_t w) {
    const uint16_t c = static_cast<uint16_t>(w);
    if (c >= kStateChannels)
        return;
    // The whole word is kept too, because Replay sends it out again as packet 471.
    cameras[c] = w;
    S_CHANNELSTATE &r = channels[c];
    uint32_t a = r.U32(0), b = r.U32(4);
    a = WithBits(a, 16, 4, w, 18);
    a = WithBit(a, 20, Bit(w, 17));
    a = WithBit(a, 21, Bit(w, 16));
    b = WithBits(b, 17, 4, w, 23);
    b = WithBit(b, 21, Bit(w, 22));
    r.SetU32(0, a);
    r.SetU32(4, b);
}

// Merges a room's new rights into the participants and the conference record. The body is read
// without a length check, so the caller must have tested it against kHeadSize, as Apply does.
void RoomStateModel::ApplyRoomRights(const uint8_t *body, const StateContext &ctx, StateEffects &fx) {
    const uint32_t w14 = LoadLE32(body + 14), w18 = LoadLE32(body + 18), w22 = LoadLE32(body + 22);
    if (ctx.notifyWindow) {
        // Only a right the room changed reaches each participant; one set on a participant alone
        // stays as it is.
        const struct {
            // Each row pairs the new room-wide value with the one in force before, then gives the
            // byte offset of the flag word and the bit to set in a participant's record.
            uint32_t value;
            bool current;
            int word, bit;
        } rights[] = {
            {Bit(w14, 21), ctx.drawForAll, 0, 23},         {Bit(w14, 20), ctx.talkForAll, 0, 22},
            {Bit(w18, 31), ctx.desktopShareForAll, 0, 24}, {Bit(w22, 0), ctx.shareForAll, 4, 6},
            {Bit(w22, 2), ctx.mediaShareForAll, 4, 9},
        };
        for (S_CHANNELSTATE &r : channels) {
            if (r.U16(12) == kNoChannel)
                continue;
            // If talking was already allowed to the room and the packet says so again, no record
            // is touched, and a participant muted singly stays muted.
            for (const auto &right : rights)
                if ((right.value != 0) != right.current)
                    r.SetU32(static_cast<size_t>(right.word),
                             WithBit(r.U32(static_cast<size_t>(right.word)), right.bit, right.value));
        }
        if (ctx.silent) {
            fx.setRoomWideRights = true;
            fx.roomWideDraw = Bit(w14, 21) != 0;
            fx.roomWideTalk = Bit(w14, 20) != 0;
        }
    }
    // Only the masked bits are taken over. The rest, such as the view bit 14 that SetViewMode
    // writes, keep their held values.
    conference.SetU32(S_CONFINFOEX::kWord14,
                      TakeBits(conference.U32(S_CONFINFOEX::kWord14), w14, Mask(15, 28)));
    conference.SetU32(S_CONFINFOEX::kWord18, TakeBits(conference.U32(S_CONFINFOEX::kWord18), w18,
                                                      Mask(0, 5) | Mask(7, 10) | Mask(31, 31)));
    conference.SetU32(S_CONFINFOEX::kWord22, TakeBits(conference.U32(S_CONFINFOEX::kWord22), w22,
                                                      Mask(0, 0) | Mask(3, 7) | Mask(9, 9)));
    conference.SetU16(S_CONFINFOEX::kMaxUsers, LoadLE16(body + 6));
}

void RoomStateModel::SwapChannels(uint16_t a, uint16_t b, const StateContext &ctx) {
    // A swap with a channel outside the copy would lose the record moved there: ignored whole.
    if (a >= kStateChannels || b >= kStateChannels)
        return;
    // Copies the record under its new channel number, or yields nothing for an unoccupied channel.
    // Outside a document room the talk and draw bits (22 and 23) fall back to the room-wide
    // rights, so rights granted singly don't survive the move.
    auto take = [&](uint16_t from, uint16_t to) -> std::optional<S_CHANNELSTATE> {
        if (!Occupied(from))
            return std::nullopt;
        S_CHANNELSTATE copy = channels[from];
        copy.SetU16(12, to);
        if (!ctx.documentRoom) {
            uint32_t word = copy.U32(0);
            word = WithBit(word, 22, ctx.talkForAll ? 1u : 0u);
            word = WithBit(word, 23, ctx.drawForAll ? 1u : 0u);
            copy.SetU32(0, word);
        }
        return copy;
    };
    // Both records and both camera words are copied before either slot is written; otherwise the
    // first write would destroy the data the second needs.
    const std::optional<S_CHANNELSTATE> recordA = take(a, b), recordB = take(b, a);
    const uint32_t cameraA = cameras[a], cameraB = cameras[b];
    // A moved camera word keeps a channel only while it says its video is stopped.
    auto moved = [](uint32_t word, uint16_t to) {
        // 0x00020003 moved to channel 5 becomes 0x00020005, since bit 17 is set. 0x00000003 gets
        // kNoChannel in its low half, so Replay no longer sends it.
        return (word & 0xFFFF0000u) | (Bit(word, 17) ? to : kNoChannel);
    };
    if (recordA)
        channels[b] = *recordA;
    else
        EmptyChannel(channels[b], true);
    cameras[b] = moved(cameraA, b);
    if (recordB)
        channels[a] = *recordB;
    else
        EmptyChannel(channels[a], true);
    cameras[a] = moved(cameraB, a);
    // The own channel and the chief's channel are stored as numbers, so they must follow whoever
    // moved. Any other number is returned unchanged.
    auto follow = [&](uint16_t channel) -> uint16_t { return channel == a ? b : channel == b ? a : channel; };
    own.SetU16(12, follow(own.U16(12)));
    conference.SetU16(10, follow(conference.U16(10)));
}

// Leaving the switch by `break` reports the packet as handled, even when its content was ignored,
// as with a channel out of range. An early return for a short body or an unknown code leaves
// `handled` unset by this function.
StateEffects RoomStateModel::Apply(uint16_t code, const uint8_t *body, size_t length,
                                   const StateContext &ctx) {
    StateEffects fx;
    // A null body fails every check, whatever length comes with it.
    auto need = [&](size_t bytes) { return body != nullptr && length >= bytes; };
    // While a recording plays, a packet for this room counts only if it came from the playback, so
    // live packets can't overwrite the played state. A body under 6 bytes yields false without
    // being read.
    const bool sameRoom =
        need(6) && LoadLE16(body + 4) == ctx.connectionRoomIndex && (!ctx.playing || ctx.fromPlayback);
    switch (code) {
    case 120:
        if (!need(kHeadSize))
            return fx;
        // Replaces the head alone, and only for the room already held; the conference bytes behind
        // kHeadSize stay.
        if (LoadLE16(body + 4) == conference.U16(S_CONFINFOEX::kRoomIndex))
            std::memcpy(conference.bytes.data(), body, kHeadSize);
        break;
    case 201:
        if (!need(16))
            return fx;
        fx.clearClosedByServer = true;
        own.SetU16(14, LoadLE16(body + 14));
        break;
    case 202:
        own.Clear();
        break;
    // Same layout as 301, but accepted only for the connected room; 301 itself has no such test.
    case 371:
        if (!need(kConfSize) || !sameRoom)
            return fx;
        [[fallthrough]];
    case 301:
        if (!need(kConfSize))
            return fx;
        std::memcpy(conference.bytes.data(), body, kConfSize);
        hasConference = true;
        break;
    case 302:
        EmptyChannel(own, false);
        EmptyChannels();
        break;
    case 321:
        if (!need(kChannelSize))
            return fx;
        std::memcpy(own.bytes.data(), body, kChannelSize);
        fx.clearQueueCheck = true;
        break;
    case 322:
        EmptyConference();
        EmptyChannel(own, false);
        positions.clear();
        positionCount = 0;
        EmptyChannels();
        break;
    case 323: {
        // An empty body is valid here and changes nothing.
        if (length == 0)
            break;
        if (!need(kChannelSize))
            return fx;
        const uint16_t c = LoadLE16(body + 12);
        if (c < kStateChannels)
            std::memcpy(channels[c].bytes.data(), body, kChannelSize);
        break;
    }
    case 331:
        ResetRoomState();
        break;
    case 332: {
        if (!need(14))
            return fx;
        const uint16_t c = LoadLE16(body + 12);
        if (c < kStateChannels)
            EmptyChannel(channels[c], false);
        break;
    }
    case 360: {
        if (!need(4))
            return fx;
        const uint16_t count = LoadLE16(body), size = LoadLE16(body + 2);
        // While playing, the packet is ignored but still counts as handled.
        if (count >= kMaxUserPositions || ctx.playing)
            break;
        // At most 48 * 65535 = 3145680, so the product can't overflow. It is compared with the
        // bytes left before any field changes, so a short body leaves the old positions intact.
        const size_t bytes = static_cast<size_t>(count) * size;
        if (length - 4 < bytes)
            return fx;
        positionCount = count;
        positionSize = size;
        // Without a window only the count and size are updated; Snapshot therefore compares the
        // stored bytes with them before it writes positions.
        if (ctx.notifyWindow)
            positions.assign(body + 4, body + 4 + bytes);
        break;
    }
    case 382:
        if (!need(kHeadSize))
            return fx;
        if (sameRoom)
            conference.SetU8(14, body[14]);
        break;
    case 391:
        if (!need(2))
            return fx;
        conference.SetU16(10, LoadLE16(body));
        break;
    case 411: {
        if (!need(4))
            return fx;
        const uint32_t w = LoadLE32(body);
        const uint16_t c = static_cast<uint16_t>(w);
        if (c >= kStateChannels)
            break;
        uint32_t a = channels[c].U32(0);
        // Must run before the bits are rewritten: it detects the moment the own channel loses a
        // talk right it held.
        if (c == own.U16(12) && !Bit(w, 16) && Bit(a, 22))
            fx.purgeVoice = true;
        a = WithBit(a, 22, Bit(w, 16));
        a = WithBit(a, 23, Bit(w, 17));
        channels[c].SetU32(0, a);
        break;
    }
    case 421:
        if (!need(kHeadSize))
            return fx;
        ApplyRoomRights(body, ctx, fx);
        break;
    case 430:
    case 431: {
        if (!need(kHeadSize))
            return fx;
        // Takes over the view mode and view flag only; the remaining fields of the head are
        // ignored.
        conference.SetU32(S_CONFINFOEX::kWord22,
                          TakeBits(conference.U32(S_CONFINFOEX::kWord22), LoadLE32(body + 22), Mask(12, 14)));
        conference.SetU32(S_CONFINFOEX::kWord14,
                          TakeBits(conference.U32(S_CONFINFOEX::kWord14), LoadLE32(body + 14), Mask(14, 14)));
        break;
    }
    case 442:
        if (!need(4))
            return fx;
        SwapChannels(LoadLE16(body), LoadLE16(body + 2), ctx);
        break;
    case 470:
    case 471:
        if (!need(4))
            return fx;
        ApplyCameraWord(LoadLE32(body));
        break;
    case 533:
        if (!need(confState.size()))
            return fx;
        std::memcpy(confState.data(), body, confState.size());
        break;
    case 536:
        if (!need(3))
            return fx;
        // The flag applies to the own channel only; another participant's packet is handled
        // without effect.
        if (LoadLE16(body + 1) == own.U16(12))
            videoPopped = body[0] != 0;
        break;
    case 553:
    case 555:
        if (!need(presenter.size()))
            return fx;
        std::memcpy(presenter.data(), body, presenter.size());
        break;
    case 564:
    case 565:
        if (!need(kMediaShareSize))
            return fx;
        std::memcpy(mediaShare.bytes.data(), body, kMediaShareSize);
        break;
    case 566:
    case 567:
        if (!need(4))
            return fx;
        // Replaces the first word with bit 0 forced off and leaves the rest of the media share
        // record as it was.
        mediaShare.SetU32(0, LoadLE32(body) & ~1u);
        break;
    default:
        return fx;
    }
    fx.handled = true;
    return fx;
}

// Builds the messages that describe the present state, in a fixed order from the product name to
// the conference head. The conference state comes from the input, not from the copy kept by packet
// 533.
std::vector<StateMessage> RoomStateModel::Snapshot(const SnapshotInput &in) {
    std::vector<StateMessage> out;
    // Zero-filled to the full 64 bytes, the fixed name field of 32 UTF-16 units.
    Bytes name(kNameFieldBytes, 0);
    StoreUtf16Field(name.data(), kNameFieldBytes / 2, in.appName);
    out.push_back({REC_PRODUCT_NAME, std::move(name)});
    out.push_back({301, BytesOf(conference)});
    // Only positions whose records were kept (the session's window existed when they came).
    if (positionCount > 0 && positions.size() == static_cast<size_t>(positionCount) * positionSize) {
        Bytes p(4);
        StoreLE16(p.data(), positionCount);
        StoreLE16(p.data() + 2, positionSize);
        p.insert(p.end(), positions.begin(), positions.end());
        out.push_back({360, std::move(p)});
    }
    out.push_back({533, Bytes(in.confState.begin(), in.confState.end())});
    // The own join time as the played room's clock will count it.
    S_CHANNELSTATE self = own;
    const uint16_t state = LoadLE16(in.confState.data()), stateHigh = LoadLE16(in.confState.data() + 2);
    const uint32_t first = LoadLE32(in.confState.data() + 4), ownValue = own.U32(20);
    // With a time base of 100, a start at 400 and now at 1000 this gives 100 + 600 = 700. In the
    // special state below, an own value of 50 against a first of 30 adds the difference of 20,
    // giving 720. The arithmetic is unsigned and wraps.
    uint32_t joinTime = in.timeBase + (in.now - in.startTime);
    if (state == 1 && stateHigh != 0)
        joinTime = ownValue > first ? (ownValue - first) + in.timeBase + (in.now - in.startTime)
                                    : first - in.secondStartTime + in.now;
    // Only the copy gets the new time, so repeated snapshots start from the same own record.
    self.SetU32(20, joinTime);
    out.push_back({321, BytesOf(self)});
    if (!in.board.empty())
        out.push_back({3000, in.board});
    for (uint16_t c = 0; c < kStateChannels; ++c)
        if (Occupied(c))
            out.push_back({323, BytesOf(channels[c])});
    out.push_back({391, U16Body(conference.U16(10))});
    // The input replaces the held media share, so a snapshot changes the model and a later Replay
    // sends this version.
    mediaShare = in.mediaShare;
    out.push_back({565, BytesOf(mediaShare)});
    out.push_back({431, BytesOf(conference, kHeadSize)});
    return out;
}

// Leaves the model unchanged. Without a conference the head group stays empty and no chief is set,
// but channels, cameras, chat and the popped flag are still produced.
StateReplay RoomStateModel::Replay(uint32_t seekFlag) const {
    StateReplay r;
    const uint32_t w14 = conference.U32(S_CONFINFOEX::kWord14);
    if (hasConference) {
        r.head.push_back({371, BytesOf(conference)});
        // Carries just the room index, the user limit and the byte at 14, the one field Apply
        // takes from a 382.
        S_CONFINFO type;
        type.SetU8(14, conference.U8(14));
        type.SetU16(4, conference.U16(S_CONFINFOEX::kRoomIndex));
        type.SetU16(6, conference.U16(S_CONFINFOEX::kMaxUsers));
        r.head.push_back({382, BytesOf(type)});
        // A presenter-only view keeps its hidden head out of a seek's replay.
        if (!(seekFlag && Bit(w14, 14)))
            r.head.push_back({431, BytesOf(conference, kHeadSize)});
        r.head.push_back({565, BytesOf(mediaShare)});
    }
    r.ownChannel = own.U16(12);
    for (uint16_t c = 0; c < kStateChannels; ++c)
        if (Occupied(c))
            r.channels.push_back({323, BytesOf(channels[c])});
    if (hasConference) {
        const uint16_t chief = conference.U16(10);
        r.chief = StateMessage{391, U16Body(chief)};
        // The chief may draw whatever the room's rights say. For others bit 21 is the room-wide
        // draw right, the same bit ApplyRoomRights reads.
        if (chief == r.ownChannel) {
            r.drawEnable = r.drawGranted = true;
        } else {
            r.drawEnable = Bit(w14, 21) != 0;
            r.drawGranted = Bit(w14, 24) != 0;
        }
    }
    for (uint16_t c = 0; c < kStateChannels; ++c) {
        if (static_cast<uint16_t>(cameras[c]) == kNoChannel)
            continue;
        Bytes w(4);
        StoreLE32(w.data(), cameras[c]);
        r.cameras.push_back({471, std::move(w)});
    }
    // Sent only when bit 0 of the word at offset 2 is set and a channel is named.
    if ((LoadLE32(presenter.data() + 2) & 1u) && LoadLE16(presenter.data()) != kNoChannel)
        r.presenter = StateMessage{555, Bytes(presenter.begin(), presenter.end())};
    for (const Bytes &c : chat)
        r.chat.push_back({461, c});
    // Sent even when the flag is off. The body is laid out as Apply reads a 536: the flag byte,
    // then the own channel at offset 1.
    r.videoPopped.code = 536;
    r.videoPopped.body = {static_cast<uint8_t>(videoPopped ? 1 : 0), 0, 0};
    StoreLE16(r.videoPopped.body.data() + 1, r.ownChannel);
    return r;
}

bool RoomStateModel::KeepChatRecord(const uint8_t *record, size_t length) {
    if (!record || length < 8)
        return false;
    // The u16 at offset 2 counts the bytes behind the 8-byte header: a value of 20 needs 28 bytes.
    // Input beyond that is not kept.
    const size_t size = 8 + static_cast<size_t>(LoadLE16(record + 2));
    if (length < size)
        return false;
    // With 1001 records held, 200 go and the new one makes 802. Dropping them in blocks spares
    // moving the whole list at each append.
    if (chat.size() > kMaxChatRecords)
        chat.erase(chat.begin(), chat.begin() + kChatDropCount);
    // The extra byte stays zero, so text running to the record's end is still terminated.
    Bytes copy(size + 1, 0);
    std::memcpy(copy.data(), record, size);
    chat.push_back(std::move(copy));
    return true;
}

} // namespace wire::record
