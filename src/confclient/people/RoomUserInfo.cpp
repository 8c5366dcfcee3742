/*
 * Keeps the participants' records in one list and answers lookups by walking it from the front, so
 * a lookup takes longer as the room fills and the first match wins. The getters for a channel or
 * user index go through the two Find methods and turn a missing record into a default that depends
 * on the field. Add refuses a channel that is already held, and the setters change stored records
 * in place. A pointer from a Find method leads into the list itself: it survives other additions
 * and removals, but not the removal of its own record.
 */
#include "RoomUserInfo.h"

// The constructor calls this after the member initialisers have run, so in a new record the fields
// not assigned here start from those initialisers.
void S_ROOMUSERINFO::Reset() {
    channel = userIndex = userClass = 0xFFFF;
    chiefFlag = 0;
    drawRight = talkRight = desktopShareRight = shareRight = mediaShareRight = 0;
    hasVideoPane = 0;
    stateFlags[0] = 0;
    videoCodec = secondVideoCodec = 0;
    terminalType = isTerminal = 0;
    // Muted and in error is the starting state until SetVoiceState brings the real one, so a new
    // participant isn't shown as able to speak.
    micMuted = 1;
    voiceError = 1;
    id.clear();
    name.clear();
}

// The record is copied first and the copy is cut, so the caller's texts stay whole. An id of 40
// units is kept as its first 31, and a later HasId with all 40 doesn't match it.
bool CRoomUserInfo::Add(const S_ROOMUSERINFO &user) {
    if (FindByChannel(user.channel))
        return false;
    users.push_back(user);
    if (users.back().id.size() > kTextUnits)
        users.back().id.resize(kTextUnits);
    if (users.back().name.size() > kTextUnits)
        users.back().name.resize(kTextUnits);
    return true;
}

bool CRoomUserInfo::HasId(const std::wstring &id) const {
    for (const S_ROOMUSERINFO &user : users)
        if (user.id == id)
            return true;
    return false;
}

// The size is tested before the search, so with 500 records even a channel that is held gives
// 0xFFFF. Callers looking for a free channel must therefore test for 0.
uint16_t CRoomUserInfo::HasChannelBounded(uint16_t channel) const {
    if (users.size() >= kChannelSlots)
        return 0xFFFF;
    for (const S_ROOMUSERINFO &user : users)
        if (user.channel == channel)
            return 1;
    return 0;
}

// The comparison respects case and uses the stored name, which Add may have cut to 31 units.
uint16_t CRoomUserInfo::GetUserIndexByName(const std::wstring &name) const {
    for (const S_ROOMUSERINFO &user : users)
        if (user.name == name)
            return user.userIndex;
    return 0xFFFF;
}

uint16_t CRoomUserInfo::GetUserClassByName(const std::wstring &name) const {
    for (const S_ROOMUSERINFO &user : users)
        if (user.name == name)
            return user.userClass;
    return 0xFFFF;
}

// With channels 3 and 7, just 3 gives true. In an empty store 0xFFFF itself gives true, as the
// search starts from that value.
bool CRoomUserInfo::IsLowestChannel(uint16_t channel) const {
    uint16_t lowest = 0xFFFF;
    for (const S_ROOMUSERINFO &user : users)
        if (user.channel < lowest)
            lowest = user.channel;
    return channel == lowest;
}

S_ROOMUSERINFO *CRoomUserInfo::FindByChannel(uint16_t channel) {
    for (S_ROOMUSERINFO &user : users)
        if (user.channel == channel)
            return &user;
    return nullptr;
}

// The value 0xFFFF gets no special treatment: it finds a record whose user index is still at its
// Reset value.
S_ROOMUSERINFO *CRoomUserInfo::FindByUserIndex(uint16_t userIndex) {
    for (S_ROOMUSERINFO &user : users)
        if (user.userIndex == userIndex)
            return &user;
    return nullptr;
}

// 0xFFFF comes back when there is no record, and also when the record's own channel is still
// unset.
uint16_t CRoomUserInfo::GetChannel(uint16_t userIndex) {
    const S_ROOMUSERINFO *user = FindByUserIndex(userIndex);
    return user ? user->channel : 0xFFFF;
}

uint16_t CRoomUserInfo::GetUserIndex(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? user->userIndex : 0xFFFF;
}

uint16_t CRoomUserInfo::GetUserClass(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? user->userClass : 0xFFFF;
}

uint16_t CRoomUserInfo::GetTerminalType(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? user->terminalType : 0;
}

// A missing record gives 1, while a record without a video codec gives 0. A result of 1 is
// therefore no proof that the participant exists.
uint16_t CRoomUserInfo::GetVideoCodec(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? user->videoCodec : 1;
}

uint16_t CRoomUserInfo::GetSecondVideoCodec(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? user->secondVideoCodec : 1;
}

// A missing participant counts as having no right, so callers needn't check for the record first.
// The other right getters follow the same rule.
int CRoomUserInfo::GetDrawRight(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? static_cast<int>(user->drawRight) : 0;
}

int CRoomUserInfo::GetTalkRight(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? static_cast<int>(user->talkRight) : 0;
}

int CRoomUserInfo::GetDesktopShareRight(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? static_cast<int>(user->desktopShareRight) : 0;
}

int CRoomUserInfo::GetShareRight(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? static_cast<int>(user->shareRight) : 0;
}

int CRoomUserInfo::GetMediaShareRight(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? static_cast<int>(user->mediaShareRight) : 0;
}

int CRoomUserInfo::GetVideoHidden(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? static_cast<int>(user->videoHidden) : 0;
}

std::wstring CRoomUserInfo::GetId(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? user->id : std::wstring();
}

std::wstring CRoomUserInfo::GetName(uint16_t channel) {
    const S_ROOMUSERINFO *user = FindByChannel(channel);
    return user ? user->name : std::wstring();
}

std::wstring CRoomUserInfo::GetNameByUserIndex(uint16_t userIndex) {
    const S_ROOMUSERINFO *user = FindByUserIndex(userIndex);
    return user ? user->name : std::wstring();
}

// With channel 2 on codec 0 and channels 5 and 9 on codec 1, the result is 5. A terminal is passed
// over even if its channel is lower.
uint16_t CRoomUserInfo::GetLowestVideoChannel() {
    uint16_t lowest = 0xFFFF;
    for (const S_ROOMUSERINFO &user : users)
        if (user.terminalType == 0 && user.videoCodec != 0 && user.channel < lowest)
            lowest = user.channel;
    return lowest;
}

// Both ends of the range are included. The callers start at 1 or above, so a client program, type
// 0, isn't counted as a terminal.
bool CRoomUserInfo::AnyTerminal(uint16_t low, uint16_t high) {
    for (const S_ROOMUSERINFO &user : users)
        if (user.terminalType >= low && user.terminalType <= high)
            return true;
    return false;
}

bool CRoomUserInfo::HasTerminal() {
    return AnyTerminal(1, 7);
}
bool CRoomUserInfo::HasTerminalType1or2() {
    return AnyTerminal(1, 2);
}
bool CRoomUserInfo::HasTerminalType3to5() {
    return AnyTerminal(3, 5);
}
bool CRoomUserInfo::HasTerminalType6or7() {
    return AnyTerminal(6, 7);
}

// The check on n also protects the array access, since state n is stored at index n - 1.
bool CRoomUserInfo::OtherHasState(int n, uint16_t ownChannel) const {
    if (n < 1 || n > 4)
        return false;
    for (const S_ROOMUSERINFO &user : users)
        if (user.channel != ownChannel && user.stateFlags[n - 1])
            return true;
    return false;
}

// State 3 is stored at index 2. A nonzero flag adds one whatever its value, and the local
// participant is counted too.
int CRoomUserInfo::CountState3() const {
    int count = 0;
    for (const S_ROOMUSERINFO &user : users)
        count += user.stateFlags[2] ? 1 : 0;
    return count;
}

std::vector<uint16_t> CRoomUserInfo::Channels() const {
    std::vector<uint16_t> channels;
    for (const S_ROOMUSERINFO &user : users)
        channels.push_back(user.channel);
    return channels;
}

// Erasing makes the iterator unusable, so the loop must end there; one removal is enough because
// channels are unique. An unknown channel changes nothing.
void CRoomUserInfo::RemoveByChannel(uint16_t channel) {
    for (auto it = users.begin(); it != users.end(); ++it)
        if (it->channel == channel) {
            users.erase(it);
            return;
        }
}

// Any nonzero value is stored as 1, so GetVideoHidden gives 0 or 1 for a value set here.
void CRoomUserInfo::SetVideoHidden(uint16_t channel, uint32_t hidden) {
    for (S_ROOMUSERINFO &user : users)
        if (user.channel == channel)
            user.videoHidden = hidden ? 1 : 0;
}

// The value is stored as given, without reducing it to 0 or 1. An unknown right number returns at
// the first record, before anything is changed.
void CRoomUserInfo::SetRightForAll(int right, uint32_t value) {
    for (S_ROOMUSERINFO &user : users) {
        switch (right) {
        case 0:
            user.talkRight = value;
            break;
        case 1:
            user.drawRight = value;
            break;
        case 2:
            user.desktopShareRight = value;
            break;
        case 3:
            user.shareRight = value;
            break;
        case 4:
            user.mediaShareRight = value;
            break;
        default:
            return;
        }
    }
}

// For 0x00020005 the channel is 5, the voice error bit is 0 and the muted bit is 1. A null pointer
// or an unknown channel is ignored.
void CRoomUserInfo::SetVoiceState(const uint32_t *state) {
    if (!state)
        return;
    S_ROOMUSERINFO *user = FindByChannel(static_cast<uint16_t>(*state & 0xFFFFu));
    if (!user)
        return;
    user->voiceError = (*state >> 16) & 1u;
    user->micMuted = (*state >> 17) & 1u;
}
