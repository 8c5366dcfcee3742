/*
 * Turns the arguments of client commands into the packed little-endian bytes of their bodies. A
 * typical builder allocates its whole body zero-filled and then stores fields at fixed offsets, so
 * any byte it does not write goes out as zero. Several commands share a layout by calling another
 * command's builder, so a change to CamInfo, RecordState, PresiderChange or ConfDelete also
 * changes the commands that forward to it. Data flows the other way in ParseAgendaHead, whose
 * entries are later packed by ConfJoin. The functions keep no state between calls.
 */
#include "SenderBodies.h"

#include "PacketHeader.h"
#include "WireBytes.h"

#include <algorithm>
#include <cstring>

namespace wire::body {
namespace {

// Looks at the lowest bit of value alone: Bit(3, 4) is 16, but Bit(2, 4) is 0. Builders that test
// with ?: instead take any non-zero value as on.
uint32_t Bit(int value, unsigned bit) {
    return static_cast<uint32_t>(value & 1) << bit;
}

// The parentheses select the size-and-fill constructor; braces would mean a list of two elements.
Bytes Fixed(size_t size) {
    return Bytes(size, 0);
}

Bytes Code64(std::u16string_view code) {
    Bytes b = Fixed(64);
    StoreUtf16Field(b.data(), 32, code);
    return b;
}

// Appends a text without terminator, at most maxUnits units.
void AppendText(Bytes &b, std::u16string_view text, size_t maxUnits) {
    const size_t n = std::min(text.size(), maxUnits);
    // The old size is kept before the resize because the text starts there; data() is fetched
    // afterwards, since growing may move the buffer.
    const size_t at = b.size();
    b.resize(at + 2 * n);
    for (size_t i = 0; i < n; ++i)
        StoreLE16(b.data() + at + 2 * i, static_cast<uint16_t>(text[i]));
}

} // namespace

Bytes Alive(uint8_t value) {
    // Braces make one byte holding value; parentheses would make value zero bytes.
    return Bytes{value};
}

// The words go out little-endian, although the cipher reads its key and blocks as big-endian
// words.
Bytes SeedKey(const uint32_t roundKeys[32]) {
    Bytes b = Fixed(128);
    for (size_t i = 0; i < 32; ++i)
        StoreLE32(b.data() + 4 * i, roundKeys[i]);
    return b;
}

Bytes Login(std::u16string_view id, std::u16string_view name, std::u16string_view password,
            uint16_t groupCode) {
    Bytes b = Fixed(kLoginBodySize);
    // A groupCode of 0xFFFF leaves this word 0, yet the code itself is still stored at 18.
    StoreLE16(b.data(), groupCode != 0xFFFF ? 25 : 0);
    StoreLE32(b.data() + 4, kDefaultChannelStateB);
    StoreLE16(b.data() + 18, groupCode);
    // Three 64-byte fields follow one another at 24, 88 and 152 and end at 216; the rest of the
    // body stays zero.
    StoreUtf16Field(b.data() + 24, 32, id);
    StoreUtf16Field(b.data() + 88, 32, name);
    StoreUtf16Field(b.data() + 152, 32, password);
    return b;
}

Bytes LobbyBanish(std::u16string_view loginId) {
    return Code64(loginId);
}

Bytes ConfUserList(uint16_t roomIndex) {
    Bytes b = Fixed(2);
    StoreLE16(b.data(), roomIndex);
    return b;
}

Bytes AgendaLockCheck(std::u16string_view confCode) {
    return Code64(confCode);
}

Bytes UserRoomIndex(std::u16string_view userId) {
    Bytes b = Fixed(32);
    StoreUtf16Field(b.data(), 16, userId);
    return b;
}

std::optional<AgendaEntry> ParseAgendaHead(const uint8_t *head, size_t headLength, uint32_t fileSize,
                                           std::u16string_view confCode) {
    // Both sizes must reach 208: the first guards the reads from head, the second rejects a file
    // whose stated size is shorter than the head.
    if (headLength < kAgendaHeadBytes || fileSize < kAgendaHeadBytes)
        return std::nullopt;
    AgendaEntry e{};
    e.firstWord = LoadLE32(head);
    e.fileSize = fileSize;
    e.byte8 = head[8];
    e.byte9 = head[9];
    // The stored name runs from byte 18 to the end of the head; the number follows the code.
    const std::u16string name = LoadUtf16Field(head + 18, (kAgendaHeadBytes - 18) / 2);
    // The first occurrence of the code counts. With code "AB", a name "AB12.x" gives 12, and a
    // name without the code gives 0. An empty code matches at position 0, so leading digits would
    // be taken.
    size_t at = name.find(confCode);
    uint32_t number = 0;
    if (at != std::u16string::npos) {
        for (at += confCode.size(); at < name.size() && name[at] >= u'0' && name[at] <= u'9'; ++at)
            number = std::min<uint32_t>(number * 10 + static_cast<uint32_t>(name[at] - u'0'), 0xFFFF);
    }
    // The cast loses nothing, because the loop caps the number at 0xFFFF after each digit: "70000"
    // reaches 7000, then 65535. The cap also keeps the 32-bit multiplication from overflowing.
    e.number = static_cast<uint16_t>(number);
    return e;
}

// Besides what the header lists, this rejects control characters below 0x20, quotes, angle
// brackets and the pipe. Two dots in a row fail anywhere, so "a..b" is refused while "a.b" passes.
bool IsPlainFilePrefix(std::u16string_view confCode) {
    if (confCode.empty() || confCode.find(u"..") != std::u16string_view::npos)
        return false;
    for (char16_t c : confCode)
        if (c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|')
            return false;
    return true;
}

Bytes ConfJoin(uint16_t roomIndex, const std::vector<AgendaEntry> &entries) {
    // For a limit of 65535 bytes this gives 5461 entries, a body of 65534 bytes. The first entries
    // are kept, in order.
    const size_t count = std::min(entries.size(), (kMaxControlBody - 2) / 12);
    Bytes b = Fixed(2 + 12 * count);
    StoreLE16(b.data(), roomIndex);
    for (size_t i = 0; i < count; ++i) {
        uint8_t *p = b.data() + 2 + 12 * i;
        StoreLE32(p, entries[i].firstWord);
        StoreLE32(p + 4, entries[i].fileSize);
        p[8] = entries[i].byte8;
        p[9] = entries[i].byte9;
        StoreLE16(p + 10, entries[i].number);
    }
    return b;
}

Bytes ConfJoinByCode(std::u16string_view confCode) {
    return Code64(confCode);
}

Bytes ConfDelete(uint16_t roomIndex, uint16_t value) {
    Bytes b = Fixed(4);
    StoreLE16(b.data(), roomIndex);
    StoreLE16(b.data() + 2, value);
    return b;
}

Bytes ReservedConfDelete(std::u16string_view confCode) {
    return Code64(confCode);
}

Bytes ConfInfoChange(const uint8_t conference[kConfInfoExSize], std::u16string_view title,
                     std::u16string_view password) {
    // Starts from the caller's full record, which must have kConfInfoExSize readable bytes, so
    // fields not touched below are sent back unchanged.
    Bytes b(conference, conference + kConfInfoExSize);
    uint32_t w = LoadLE32(b.data() + kConfWord14);
    // Bit 11 tells whether a password is present and must agree with the password field written
    // below.
    w = password.empty() ? (w & ~(1u << 11)) : (w | (1u << 11));
    StoreLE32(b.data() + kConfWord14, w);
    StoreUtf16Field(b.data() + kConfPasswordOffset, kConfPasswordUnits - 1, password);
    // The body is a copy and not zero-filled, so the last unit is cleared explicitly; otherwise it
    // would keep whatever the caller's record held there.
    StoreLE16(b.data() + kConfPasswordOffset + 2 * (kConfPasswordUnits - 1), 0);
    StoreUtf16Field(b.data() + kConfTitleOffset, kConfTitleUnits, title);
    return b;
}

// Read with the layout of RoomRightsBody, these bits mean videoQuality, sidePane, captureSize and
// presenterPolicy at 1, and noticeLog, eraseAll and chatOn set.
Bytes DefaultConfHead() {
    Bytes b = Fixed(kConfInfoSize);
    StoreLE32(b.data() + kConfWord14, 1u << 25);
    StoreLE32(b.data() + kConfWord18, (1u << 4) | (1u << 7));
    StoreLE32(b.data() + kConfWord22, (1u << 3) | (1u << 7) | (1u << 9) | (1u << 10));
    return b;
}

Bytes ConfTypeChange(uint8_t roomType, uint16_t maxUsers) {
    Bytes b = DefaultConfHead();
    // Overwrites the low byte of word 14; the default bit 25 lies in its top byte and survives.
    b[kConfWord14] = roomType;
    StoreLE16(b.data() + kConfMaxUsersOffset, maxUsers);
    return b;
}

Bytes PresiderChange(uint16_t channel) {
    Bytes b = Fixed(2);
    StoreLE16(b.data(), channel);
    return b;
}

// The storage order is channel, user, room, unlike the parameter order. All three have the same
// type, so the compiler will not notice swapped arguments.
Bytes Banish(uint16_t userIndex, uint16_t channel, uint16_t roomIndex) {
    Bytes b = Fixed(kChannelStateSize);
    StoreLE32(b.data() + 4, kDefaultChannelStateB);
    StoreLE16(b.data() + 12, channel);
    StoreLE16(b.data() + 14, userIndex);
    StoreLE16(b.data() + 16, roomIndex);
    return b;
}

Bytes UserRights(int talk, int draw, int desktopShare, int share, int mediaShare, uint16_t channel) {
    Bytes b = Fixed(4);
    // The channel fills bits 0 to 15 and the rights follow: talk and share on channel 5 give
    // 0x00090005.
    const uint32_t w = channel | (talk ? 1u << 16 : 0) | (draw ? 1u << 17 : 0) |
                       (desktopShare ? 1u << 18 : 0) | (share ? 1u << 19 : 0) | (mediaShare ? 1u << 20 : 0);
    StoreLE32(b.data(), w);
    return b;
}

Bytes RoomRightsBody(const RoomRights &a, uint32_t sessionFlag) {
    // Starts from zeros and not from DefaultConfHead, because default bits would otherwise be ORed
    // into options that are off.
    Bytes b = Fixed(kConfInfoSize);
    StoreLE16(b.data() + kConfMaxUsersOffset, static_cast<uint16_t>(a.maxUsers));
    // Five bits: a rate above 31 is sent as 31, never wrapped to a small one.
    const uint32_t frameRate = static_cast<uint32_t>(std::clamp(a.frameRate, 0, 31));
    // The frame rate takes bits 15 to 19, right below talk at 20, so a larger value would spill
    // into the rights. The other multi-bit options are masked, not clamped: a videoQuality of 5 is
    // sent as 1.
    const uint32_t w14 = (frameRate << 15) | Bit(a.talk, 20) |
                         Bit(a.draw, 21) | Bit(a.record, 22) | ((sessionFlag & 1u) << 23) | Bit(a.print, 24) |
                         (static_cast<uint32_t>(a.videoQuality & 3) << 25) | Bit(a.chat, 27) |
                         Bit(a.closeWithHost, 28);
    const uint32_t w18 = static_cast<uint32_t>(a.visibleVideoCount & 0xF) |
                         (static_cast<uint32_t>(a.sidePane & 3) << 4) |
                         (static_cast<uint32_t>(a.captureSize & 7) << 7);
    const uint32_t w22 = Bit(a.share, 0) | Bit(a.mediaShare, 2) |
                         (static_cast<uint32_t>(a.presenterPolicy & 3) << 3) |
                         (static_cast<uint32_t>(a.presenterPosition & 3) << 5) | Bit(a.noticeLog, 7) |
                         Bit(a.eraseAll, 9) | Bit(a.chatOn, 10);
    StoreLE32(b.data() + kConfWord14, w14);
    StoreLE32(b.data() + kConfWord18, w18);
    StoreLE32(b.data() + kConfWord22, w22);
    return b;
}

Bytes ViewMode(uint16_t roomIndex, int mode, int flag) {
    Bytes b = DefaultConfHead();
    StoreLE16(b.data() + kConfRoomIndexOffset, roomIndex);
    uint32_t w22 = LoadLE32(b.data() + kConfWord22);
    // Clears the three mode bits before setting them and keeps the defaults: mode 3 turns 0x688
    // into 0x3688.
    w22 = (w22 & ~(7u << 12)) | (static_cast<uint32_t>(mode & 7) << 12);
    StoreLE32(b.data() + kConfWord22, w22);
    uint32_t w14 = LoadLE32(b.data() + kConfWord14);
    w14 = (w14 & ~(1u << 14)) | Bit(flag, 14);
    StoreLE32(b.data() + kConfWord14, w14);
    return b;
}

Bytes SwapChannels(uint16_t channelA, uint16_t channelB) {
    return ConfDelete(channelA, channelB);
}

Bytes ChatText(uint16_t userIndex, uint32_t colour, std::u16string_view text) {
    Bytes b = Fixed(8);
    AppendText(b, text, (kMaxControlBody - 8) / 2);
    // The header is filled after the text is appended, so the length comes from the text as cut.
    // It counts bytes: "Hi" stores 4.
    StoreLE16(b.data(), userIndex);
    StoreLE16(b.data() + 2, static_cast<uint16_t>(b.size() - 8));
    StoreLE32(b.data() + 4, colour);
    return b;
}

// Bit 16 stays clear here, while MicState uses it. For example, camType 2 with video stopped on
// channel 3 gives 0xA0003.
uint32_t CamInfoWord(int camType, int videoStopped, int secondCamType, int secondStopped, uint16_t channel) {
    return channel | Bit(videoStopped, 17) | (static_cast<uint32_t>(camType & 0xF) << 18) |
           Bit(secondStopped, 22) | (static_cast<uint32_t>(secondCamType & 0xF) << 23);
}

Bytes CamInfo(uint32_t word) {
    Bytes b = Fixed(4);
    StoreLE32(b.data(), word);
    return b;
}

Bytes MicState(uint16_t channel, int notTalking, int noMicrophone) {
    return CamInfo(channel | Bit(noMicrophone, 16) | Bit(notTalking, 17));
}

Bytes RecordState(int on, uint16_t channel) {
    Bytes b = Fixed(3);
    b[0] = on ? 1 : 0;
    StoreLE16(b.data() + 1, channel);
    return b;
}

Bytes ServerRecord(int start, int a2, int a3, int a4, uint32_t appVersion, std::u16string_view name) {
    Bytes b = Fixed(588);
    // The arguments are not in bit order: a4 takes bit 2 and a3 bit 3. Bit 4 stays clear, and the
    // low 16 bits of the version fill bits 5 to 20.
    const uint32_t w = Bit(start, 0) | Bit(a2, 1) | Bit(a4, 2) | Bit(a3, 3) | ((appVersion & 0xFFFFu) << 5);
    StoreLE32(b.data(), w);
    if (!name.empty())
        StoreUtf16Field(b.data() + 524, 32, name);
    return b;
}

// A null value leaves the second word 0, the same bytes as a pointer to 0.
Bytes ServerMp4Record(int start, const uint32_t *value) {
    Bytes b = Fixed(524);
    StoreLE32(b.data(), Bit(start, 0));
    if (value)
        StoreLE32(b.data() + 4, *value);
    return b;
}

Bytes CamControl(int mode, uint16_t channel, uint32_t a, uint32_t b32, uint16_t c, int d, uint8_t e) {
    Bytes b = Fixed(10);
    StoreLE16(b.data(), channel);
    // The two layouts share the bytes from 2 on, and mode itself is not stored. The body is 10
    // bytes either way; the second layout leaves the last four zero.
    if (mode == 2) {
        StoreLE32(b.data() + 2, a);
        StoreLE32(b.data() + 6, b32);
    } else {
        StoreLE16(b.data() + 2, c);
        b[4] = d != 0 ? 1 : 0;
        b[5] = e;
    }
    return b;
}

Bytes ConfState(uint16_t state, uint16_t value) {
    Bytes b = Fixed(12);
    StoreLE16(b.data(), state);
    StoreLE16(b.data() + 2, value);
    return b;
}

Bytes RemoteSetting(uint32_t a, uint32_t b32, uint32_t c, uint8_t d) {
    Bytes b = Fixed(13);
    StoreLE32(b.data(), a);
    StoreLE32(b.data() + 4, b32);
    StoreLE32(b.data() + 8, c);
    b[12] = d;
    return b;
}

Bytes VideoPopup(int popped, uint16_t channel) {
    return RecordState(popped, channel);
}

// Here the word comes before the flag byte, the reverse of RecordState, so the two cannot share a
// builder.
Bytes Maximize(uint16_t kind, int on) {
    Bytes b = Fixed(3);
    StoreLE16(b.data(), kind);
    b[2] = on ? 1 : 0;
    return b;
}

Bytes WindowState(uint16_t roomIndex, uint16_t userIndex, uint16_t channel, uint16_t kind, int state) {
    Bytes b = Fixed(9);
    StoreLE16(b.data(), roomIndex);
    StoreLE16(b.data() + 2, userIndex);
    StoreLE16(b.data() + 4, channel);
    StoreLE16(b.data() + 6, kind);
    b[8] = state ? 1 : 0;
    return b;
}

Bytes PresenterRequest(int flag, uint16_t channel) {
    Bytes b = Fixed(6);
    StoreLE16(b.data(), channel);
    StoreLE32(b.data() + 2, Bit(flag, 0));
    return b;
}

Bytes SetPresenter(uint16_t channel, int set) {
    // When set is 0 the channel argument is ignored and 0xFFFF is sent in its place.
    return PresenterRequest(set, set ? channel : 0xFFFF);
}

Bytes MediaShareState(uint32_t state) {
    return CamInfo(state);
}

Bytes PushFileOffer(uint16_t ownChannel, uint32_t size, std::u16string_view fileName) {
    Bytes b = Fixed(526);
    StoreLE16(b.data(), ownChannel);
    StoreLE32(b.data() + 2, size);
    StoreUtf16Field(b.data() + 6, 260, fileName);
    return b;
}

Bytes PushFileCancel(uint16_t ownChannel) {
    return PresiderChange(ownChannel);
}

Bytes PushFileData(uint16_t ownChannel, const uint8_t *data, size_t length) {
    // Bytes beyond the cap are dropped, so a caller must send longer data in steps: 3000 bytes
    // need chunks of 1372, 1372 and 256.
    const size_t n = std::min(length, kPushFileChunk);
    Bytes b = Fixed(2 + n);
    StoreLE16(b.data(), ownChannel);
    if (n)
        std::memcpy(b.data() + 2, data, n);
    return b;
}

Bytes Mp4RecordData(const uint8_t *data, size_t length) {
    const size_t n = std::min(length, kMp4Chunk);
    return Bytes(data, data + n);
}

Bytes MessengerText(uint16_t own, uint16_t peer, std::u16string_view text) {
    Bytes b = Fixed(8);
    AppendText(b, text, kMessengerTextUnits);
    // This length is 32 bits wide and comes first, unlike the 16-bit one in ChatText.
    StoreLE32(b.data(), static_cast<uint32_t>(b.size() - 8));
    StoreLE16(b.data() + 4, own);
    StoreLE16(b.data() + 6, peer);
    return b;
}

Bytes FileOffer(uint16_t own, uint16_t peer, std::u16string_view fileName, uint32_t size) {
    Bytes b = Fixed(528);
    StoreLE32(b.data(), size);
    StoreLE16(b.data() + 4, own);
    StoreLE16(b.data() + 6, peer);
    StoreUtf16Field(b.data() + 8, 260, fileName);
    return b;
}

Bytes FileAnswer(uint16_t own, uint16_t peer, int accept) {
    Bytes b = Fixed(528);
    // Same size and channel positions as FileOffer, but the first word carries the answer in bit
    // 16 and the name area stays zero.
    StoreLE32(b.data(), accept ? 1u << 16 : 0);
    StoreLE16(b.data() + 4, own);
    StoreLE16(b.data() + 6, peer);
    return b;
}

Bytes FileData(uint16_t own, uint16_t peer, const uint8_t *data, size_t length) {
    const size_t n = std::min(length, kMessengerFileChunk);
    Bytes b = Fixed(8 + n);
    // Stores the length after the cut, so it matches the bytes that follow.
    StoreLE32(b.data(), static_cast<uint32_t>(n));
    StoreLE16(b.data() + 4, own);
    StoreLE16(b.data() + 6, peer);
    if (n)
        std::memcpy(b.data() + 8, data, n);
    return b;
}

Bytes Invite(uint16_t own, uint16_t peer, uint16_t value) {
    Bytes b = Fixed(8);
    StoreLE16(b.data(), value);
    StoreLE16(b.data() + 4, own);
    StoreLE16(b.data() + 6, peer);
    return b;
}

Bytes InviteAnswer(uint16_t own, uint16_t peer, int accept) {
    Bytes b = Fixed(8);
    // Bit 16 falls in byte 2, which Invite leaves zero.
    StoreLE32(b.data(), accept ? 1u << 16 : 0);
    StoreLE16(b.data() + 4, own);
    StoreLE16(b.data() + 6, peer);
    return b;
}

Bytes ShareDesktopState(int on, uint16_t channel) {
    return RecordState(on, channel);
}

Bytes RemoteControl(uint16_t channel, int start, int result) {
    // Start is bit 0, result bits 1 to 4 and the channel bits 5 to 20: channel 3, start 1, result
    // 2 give 101.
    return CamInfo(Bit(start, 0) | (static_cast<uint32_t>(result & 0xF) << 1) |
                   (static_cast<uint32_t>(channel) << 5));
}

Bytes DrawToolCommand(uint16_t channel, uint32_t commandId) {
    Bytes b = Fixed(6);
    StoreLE16(b.data(), channel);
    StoreLE32(b.data() + 2, commandId);
    return b;
}

Bytes PhoneCall(std::u16string_view number, int flag, int video) {
    Bytes b = Fixed(132);
    StoreLE32(b.data(), (video ? 1u : 3u) | Bit(flag, 4));
    StoreUtf16Field(b.data() + 4, 64, number);
    return b;
}

Bytes PrivateLoad() {
    // The value 2 is also the first word that PrivateSave writes.
    return PresiderChange(2);
}

Bytes PrivateSave(std::u16string_view text) {
    // The byte length counts the terminator and must fit the u16 field and the body limit.
    const size_t units = std::min(text.size(), (kMaxControlBody - 4) / 2 - 1);
    // Empty text gets length 0 and no terminator, while "ab" gets 6. The terminator is never
    // written: it is the zero pair Fixed left behind the text.
    const size_t textBytes = units == 0 ? 0 : 2 * (units + 1);
    Bytes b = Fixed(4 + textBytes);
    StoreLE16(b.data(), 2);
    StoreLE16(b.data() + 2, static_cast<uint16_t>(textBytes));
    for (size_t i = 0; i < units; ++i)
        StoreLE16(b.data() + 4 + 2 * i, static_cast<uint16_t>(text[i]));
    return b;
}

} // namespace wire::body
