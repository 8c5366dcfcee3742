// The connection's own copy of the state of the current room, kept for the conference record
// file: every control message updates it (live and played back) before it reaches the session.
// A recording opens with a snapshot of it (synthetic messages), and after a seek in playback it
// is replayed to the session so the room is rebuilt at the new position. The copy also keeps the
// chat records seen during playback, which the replay sends again.
// Portable: no windows.h. Bodies shorter than their code's layout change nothing.
#pragma once

#include "record/wire/RecordFile.h"
#include "session/wire/ConfRecords.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace wire::record {

constexpr uint16_t kStateChannels = 500;
constexpr uint16_t kNoChannel = 0xFFFF;

// What the update rules read of the world around the copy.
struct StateContext {
    bool playing = false;      // a record file is being played
    bool fromPlayback = false; // the message is a recorded one
    bool silent = false;       // the message reaches the session quietly (a seek's replay)
    bool notifyWindow = true;  // the session's window exists
    uint16_t connectionRoomIndex = kNoChannel;
    // The session's room-wide rights as they are now.
    bool talkForAll = false, drawForAll = false, desktopShareForAll = false, shareForAll = false,
         mediaShareForAll = false;
    bool documentRoom = false;
};

// What an update asks of its owner besides the copy.
struct StateEffects {
    bool handled = false; // the code is one of the copy's and its body was long enough
    bool clearClosedByServer = false;
    bool clearQueueCheck = false;
    bool purgeVoice = false;        // the own talk right was taken away
    bool setRoomWideRights = false; // 421 quietly: the session's room-wide draw and talk rights
    bool roomWideDraw = false, roomWideTalk = false;
};

// One synthetic message of a snapshot or a replay.
struct StateMessage {
    uint16_t code = 0;
    Bytes body;
};

// The session's values a snapshot is taken with.
struct SnapshotInput {
    std::u16string appName;
    std::array<uint8_t, 12> confState{}; // the session's conference state (533 body)
    uint32_t timeBase = 0;               // the session's conference time base
    uint32_t startTime = 0;              // the room clock's start (seconds)
    uint32_t secondStartTime = 0;        // the room clock's second start (seconds)
    uint32_t now = 0;                    // seconds since 1970
    Bytes board;                         // the room board's snapshot; empty for none
    S_MEDIASHAREINFO mediaShare;         // the session's media-share record
};

// The replay after a seek, in the groups its sender interleaves with the session's calls.
struct StateReplay {
    std::vector<StateMessage> head;               // 371, 382, 431, 565 (when a conference is current)
    uint16_t ownChannel = kNoChannel;             // becomes the session's own channel
    std::vector<StateMessage> channels;           // 323 per occupied channel
    std::optional<StateMessage> chief;            // 391
    bool drawEnable = false, drawGranted = false; // the draw right set after 391
    std::vector<StateMessage> cameras;            // 471 per camera word holding a channel
    std::optional<StateMessage> presenter;        // 555
    std::vector<StateMessage> chat;               // 461 per kept chat record
    StateMessage videoPopped;                     // 536 {u8 popped, u16 own channel}
};

class RoomStateModel {
public:
    RoomStateModel();

    // The update rules of one control message.
    StateEffects Apply(uint16_t code, const uint8_t *body, size_t length, const StateContext &ctx);
    // What the client itself sends about its room reaches the copy too, so a recording made by
    // a participant who joined (and never got the room's 301) still opens with the room.
    // The room joined (its 674-byte record) becomes the current conference.
    void SetJoinedConference(const uint8_t *record, size_t length);
    // The view mode sent: bits 12 to 14 of the word at +22 and bit 14 of the word at +14.
    void SetViewMode(uint32_t mode, bool flag);
    // A video stop sent for a channel: its record's word A bit 20 and word B bit 21; channels
    // outside the copy are ignored.
    void SetVideoStopped(uint16_t channel, bool stopped, bool secondStopped);
    // The media-share record sent (532 bytes), and the state word sent as its first word.
    void SetMediaShare(const uint8_t *record, size_t length);
    void SetMediaShareState(uint32_t state) { mediaShare.SetU32(0, state); }

    // Leaving a room (and 331): no conference, no user positions, every channel and camera empty.
    void ResetRoomState();
    // Before a backward seek: as ResetRoomState plus the kept chat records, the own record and
    // the popped video; user positions and the presenter stay.
    void ResetStateModel();

    // The synthetic records that open a recording, in the file's order. Also takes the
    // session's media-share record as the copy's.
    std::vector<StateMessage> Snapshot(const SnapshotInput &in);
    // The replay after a seek; `seekFlag` set keeps a hidden-head 431 out.
    StateReplay Replay(uint32_t seekFlag) const;

    // Chat records seen in playback: {u16 user index, u16 text bytes, u32 colour, text}. More
    // than 1000 drop the oldest 200 first. False for a record shorter than its own length.
    bool KeepChatRecord(const uint8_t *chat, size_t length);
    void ClearChat() { chat.clear(); }
    size_t ChatCount() const { return chat.size(); }
    uint32_t lastChatOffset = 0xFFFFFFFFu;

    bool HasConference() const { return hasConference; }
    const S_CONFINFOEX &Conference() const { return conference; }
    const S_CHANNELSTATE &Own() const { return own; }
    const S_CHANNELSTATE &Channel(uint16_t channel) const { return channels.at(channel); }
    bool Occupied(uint16_t channel) const {
        return channel < kStateChannels && channels[channel].U16(12) != kNoChannel;
    }
    uint32_t CameraWord(uint16_t channel) const { return cameras.at(channel); }
    const std::array<uint8_t, 12> &ConfState() const { return confState; }
    void SetConfState(const std::array<uint8_t, 12> &state) { confState = state; }
    const S_MEDIASHAREINFO &MediaShare() const { return mediaShare; }
    const std::array<uint8_t, 6> &Presenter() const { return presenter; }
    uint16_t UserPositionCount() const { return positionCount; }
    bool VideoPopped() const { return videoPopped; }

private:
    static void EmptyChannel(S_CHANNELSTATE &record, bool noUser);
    void EmptyChannels();
    void EmptyConference();
    void ApplyRoomRights(const uint8_t *body, const StateContext &ctx, StateEffects &fx);
    void SwapChannels(uint16_t a, uint16_t b, const StateContext &ctx);
    void ApplyCameraWord(uint32_t word);

    Bytes positions;
    uint16_t positionCount = 0, positionSize = 0;
    std::array<uint8_t, 6> presenter{};
    S_MEDIASHAREINFO mediaShare;
    S_CONFINFOEX conference;
    bool hasConference = false;
    std::array<uint8_t, 12> confState{};
    S_CHANNELSTATE own;
    std::vector<S_CHANNELSTATE> channels;
    std::vector<uint32_t> cameras;
    bool videoPopped = false;
    std::deque<Bytes> chat;
};

} // namespace wire::record
