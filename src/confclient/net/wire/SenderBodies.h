// The bodies of every command the client sends, as functions from the sender's arguments to
// bytes: little-endian, packed, UTF-16 texts in fixed fields cut to their width and zero-filled
// behind (texts without a width go without terminator). The connection's sender methods add
// the gates, the header and the protection. Bodies that would not fit their 16-bit length
// field are cut at a whole unit, never wrapped. Portable: no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wire {

using Bytes = std::vector<uint8_t>;

constexpr size_t kConfInfoExSize = 674;     // S_CONFINFOEX
constexpr size_t kConfInfoSize = 26;        // S_CONFINFO, the head of S_CONFINFOEX
constexpr size_t kChannelStateSize = 152;   // S_CHANNELSTATE
constexpr size_t kMediaShareInfoSize = 532; // S_MEDIASHAREINFO
constexpr size_t kLoginBodySize = 552;
// Word B of S_CHANNELSTATE in its default state: bits 11, 15 and 16.
constexpr uint32_t kDefaultChannelStateB = (1u << 11) | (1u << 15) | (1u << 16);
// Data caps of the chunked senders.
constexpr size_t kPushFileChunk = 1372;
constexpr size_t kMp4Chunk = 1372;
constexpr size_t kMessengerFileChunk = 1366;
constexpr size_t kMessengerTextUnits = 1000;

// Offsets inside S_CONFINFOEX that the senders touch.
constexpr size_t kConfRoomIndexOffset = 4;
constexpr size_t kConfMaxUsersOffset = 6;
constexpr size_t kConfWord14 = 14, kConfWord18 = 18, kConfWord22 = 22;
constexpr size_t kConfPasswordOffset = 154, kConfPasswordUnits = 100;
constexpr size_t kConfCodeOffset = 354, kConfCodeUnits = 32;
constexpr size_t kConfTitleOffset = 418, kConfTitleUnits = 128;

namespace body {

Bytes Alive(uint8_t value);
Bytes SeedKey(const uint32_t roundKeys[32]);
Bytes Login(std::u16string_view id, std::u16string_view name, std::u16string_view password,
            uint16_t groupCode);
Bytes LobbyBanish(std::u16string_view loginId);
Bytes ConfUserList(uint16_t roomIndex);
Bytes AgendaLockCheck(std::u16string_view confCode);
Bytes UserRoomIndex(std::u16string_view userId);

// One cached agenda document listed in a join.
struct AgendaEntry {
    uint32_t firstWord;
    uint32_t fileSize;
    uint8_t byte8, byte9;
    uint16_t number;
};
constexpr size_t kAgendaHeadBytes = 208;
// The entry of one cached agenda file from its first 208 bytes, or nothing when the file is
// too short (the caller deletes it). The number is the decimal that follows the conference
// code in the UTF-16 name stored from byte 18 on (0 when none).
std::optional<AgendaEntry> ParseAgendaHead(const uint8_t *head, size_t headLength, uint32_t fileSize,
                                           std::u16string_view confCode);
// True when the code is safe to use as a plain file-name prefix in the agenda folder: not
// empty, no path separators, no drive colon, no wildcards, no "..".
bool IsPlainFilePrefix(std::u16string_view confCode);
// 2 + 12 x entries; entries beyond the 16-bit body limit are left out.
Bytes ConfJoin(uint16_t roomIndex, const std::vector<AgendaEntry> &entries);

Bytes ConfJoinByCode(std::u16string_view confCode);
Bytes ConfDelete(uint16_t roomIndex, uint16_t value);
Bytes ReservedConfDelete(std::u16string_view confCode);
Bytes ConfInfoChange(const uint8_t conference[kConfInfoExSize], std::u16string_view title,
                     std::u16string_view password);
// The S_CONFINFO head in its default state.
Bytes DefaultConfHead();
Bytes ConfTypeChange(uint8_t roomType, uint16_t maxUsers);
Bytes PresiderChange(uint16_t channel);
Bytes Banish(uint16_t userIndex, uint16_t channel, uint16_t roomIndex);
Bytes UserRights(int talk, int draw, int desktopShare, int share, int mediaShare, uint16_t channel);

// The arguments of the room option set, in the order the callers pass them.
struct RoomRights {
    int draw, talk, chat, record, print, frameRate, videoQuality, closeWithHost, noticeLog, visibleVideoCount,
        sidePane, maxUsers, captureSize, share, mediaShare, presenterPolicy, presenterPosition, eraseAll,
        chatOn;
};
// sessionFlag is the session's own rights flag (bit 0 is used).
Bytes RoomRightsBody(const RoomRights &a, uint32_t sessionFlag);
Bytes ViewMode(uint16_t roomIndex, int mode, int flag);
Bytes SwapChannels(uint16_t channelA, uint16_t channelB);
// Text cut so the body stays within 65535 bytes.
Bytes ChatText(uint16_t userIndex, uint32_t colour, std::u16string_view text);
uint32_t CamInfoWord(int camType, int videoStopped, int secondCamType, int secondStopped, uint16_t channel);
Bytes CamInfo(uint32_t word);
Bytes MicState(uint16_t channel, int notTalking, int noMicrophone);
Bytes RecordState(int on, uint16_t channel);
Bytes ServerRecord(int start, int a2, int a3, int a4, uint32_t appVersion, std::u16string_view name);
Bytes ServerMp4Record(int start, const uint32_t *value);
Bytes CamControl(int mode, uint16_t channel, uint32_t a, uint32_t b, uint16_t c, int d, uint8_t e);
Bytes ConfState(uint16_t state, uint16_t value);
Bytes RemoteSetting(uint32_t a, uint32_t b, uint32_t c, uint8_t d);
Bytes VideoPopup(int popped, uint16_t channel);
Bytes Maximize(uint16_t kind, int on);
Bytes WindowState(uint16_t roomIndex, uint16_t userIndex, uint16_t channel, uint16_t kind, int state);
Bytes PresenterRequest(int flag, uint16_t channel);
Bytes SetPresenter(uint16_t channel, int set);
Bytes MediaShareState(uint32_t state);
Bytes PushFileOffer(uint16_t ownChannel, uint32_t size, std::u16string_view fileName);
Bytes PushFileCancel(uint16_t ownChannel);
Bytes PushFileData(uint16_t ownChannel, const uint8_t *data, size_t length);
Bytes Mp4RecordData(const uint8_t *data, size_t length);
Bytes MessengerText(uint16_t own, uint16_t peer, std::u16string_view text);
Bytes FileOffer(uint16_t own, uint16_t peer, std::u16string_view fileName, uint32_t size);
Bytes FileAnswer(uint16_t own, uint16_t peer, int accept);
Bytes FileData(uint16_t own, uint16_t peer, const uint8_t *data, size_t length);
Bytes Invite(uint16_t own, uint16_t peer, uint16_t value);
Bytes InviteAnswer(uint16_t own, uint16_t peer, int accept);
Bytes ShareDesktopState(int on, uint16_t channel);
Bytes RemoteControl(uint16_t channel, int start, int result);
Bytes DrawToolCommand(uint16_t channel, uint32_t commandId);
Bytes PhoneCall(std::u16string_view number, int flag, int video);
Bytes PrivateLoad();
// Text cut so the body stays within 65535 bytes.
Bytes PrivateSave(std::u16string_view text);

} // namespace body
} // namespace wire
