// The participants of the room: S_ROOMUSERINFO records in a list, looked up by channel or user
// index. Created on room entry, deleted on leave. User-interface thread.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

// One participant of the room as the session keeps it.
struct S_ROOMUSERINFO {
    S_ROOMUSERINFO() { Reset(); }
    // Everything to the values of a participant not yet heard of; the other three state flags
    // and the video-hidden flag keep what they had.
    void Reset();

    uint16_t channel = 0xFFFF;
    uint16_t userIndex = 0xFFFF;
    uint16_t userClass = 0xFFFF; // low byte % 10: 0 administrator, 1 operator, 4 observer
    uint32_t chiefFlag = 0;
    uint32_t drawRight = 0;
    uint32_t talkRight = 0;
    uint32_t desktopShareRight = 0;
    uint32_t shareRight = 0;
    uint32_t mediaShareRight = 0;
    uint32_t hasVideoPane = 0;
    uint32_t stateFlags[4] = {}; // window states 1 to 4
    uint16_t cameraType = 0;
    uint16_t secondCameraType = 0;
    uint16_t videoCodec = 0;
    uint16_t secondVideoCodec = 0;
    uint16_t terminalType = 0;
    uint16_t isTerminal = 0;
    uint32_t micMuted = 1;
    uint32_t voiceError = 1;
    uint32_t videoHidden = 0;
    std::wstring id;
    std::wstring name;
};

class CRoomUserInfo {
public:
    CRoomUserInfo() = default;
    virtual ~CRoomUserInfo() = default;

    // Ids and names longer than their 32-unit protocol fields (31 units and the terminator) are
    // cut. A record for a channel the store already holds is refused (false): channels are
    // unique in a room, and a second record would shadow the first in every lookup.
    bool Add(const S_ROOMUSERINFO &user);
    static constexpr size_t kTextUnits = 31;
    S_ROOMUSERINFO *FindByChannel(uint16_t channel);
    S_ROOMUSERINFO *FindByUserIndex(uint16_t userIndex);
    bool HasChannel(uint16_t channel) { return FindByChannel(channel) != nullptr; }
    bool HasUserIndex(uint16_t userIndex) { return FindByUserIndex(userIndex) != nullptr; }
    bool HasId(const std::wstring &id) const;
    // 1 when a record holds the channel, 0 when none does; 0xFFFF for any channel once the store
    // holds kChannelSlots records, as the server's channel table has no room beyond that.
    uint16_t HasChannelBounded(uint16_t channel) const;
    static constexpr size_t kChannelSlots = 500;
    // The first record whose name equals the name exactly; 0xFFFF when none.
    uint16_t GetUserIndexByName(const std::wstring &name) const;
    uint16_t GetUserClassByName(const std::wstring &name) const;
    // TRUE when the channel is the smallest of the store; an empty store's smallest is 0xFFFF.
    bool IsLowestChannel(uint16_t channel) const;
    uint16_t GetChannel(uint16_t userIndex);
    uint16_t GetUserIndex(uint16_t channel);
    uint16_t GetUserClass(uint16_t channel);
    // Not found: 0, a client program.
    uint16_t GetTerminalType(uint16_t channel);
    // The camera's codec code; not found: 1, the plain camera's.
    uint16_t GetVideoCodec(uint16_t channel);
    uint16_t GetSecondVideoCodec(uint16_t channel);
    int GetDrawRight(uint16_t channel);
    int GetTalkRight(uint16_t channel);
    int GetDesktopShareRight(uint16_t channel);
    int GetShareRight(uint16_t channel);
    int GetMediaShareRight(uint16_t channel);
    int GetVideoHidden(uint16_t channel);
    std::wstring GetId(uint16_t channel);
    std::wstring GetName(uint16_t channel);
    std::wstring GetNameByUserIndex(uint16_t userIndex);
    // The smallest channel among PC participants whose main video codec is not 0; 0xFFFF none.
    uint16_t GetLowestVideoChannel();
    bool HasTerminal();
    bool HasTerminalType1or2();
    bool HasTerminalType3to5();
    bool HasTerminalType6or7();
    size_t Count() const { return users.size(); }
    // The channel of every record, in the list's order.
    std::vector<uint16_t> Channels() const;
    // TRUE when a participant other than that channel has window state n (1 to 4) on.
    bool OtherHasState(int n, uint16_t ownChannel) const;
    bool OtherHasState1(uint16_t own) const { return OtherHasState(1, own); }
    bool OtherHasState2(uint16_t own) const { return OtherHasState(2, own); }
    bool OtherHasState3(uint16_t own) const { return OtherHasState(3, own); }
    bool OtherHasState4(uint16_t own) const { return OtherHasState(4, own); }
    int CountState3() const;
    void RemoveByChannel(uint16_t channel);
    void SetVideoHidden(uint16_t channel, uint32_t hidden);
    // right: 0 talk, 1 draw, 2 desktop share, 3 share, 4 media share.
    void SetRightForAll(int right, uint32_t value);
    // state: low 16 bits the channel, bit 16 voice error, bit 17 muted.
    void SetVoiceState(const uint32_t *state);

private:
    bool AnyTerminal(uint16_t low, uint16_t high);
    std::list<S_ROOMUSERINFO> users;
};
