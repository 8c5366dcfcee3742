// The small questions every room window asks the session (room types, rights, names) and the
// media forwarders through which the connection's threads hand frames to the room windows.
#include "IConfDlg.h"

#include "RoomInfo.h"
#include "RoomTypeTable.h"
#include "classlib/Format.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "shell/ClientLog.h"

namespace {
// The allowed-room-type table of the options: 30 entries of {type, maximum users, reserved}.
constexpr size_t kRoomTypeTable = 62;
// The table spans bytes 62 to 241 of the options: 30 entries of 6 bytes, the last starting at 62 +
// 29 * 6 = 236.
constexpr size_t kRoomTypeEntries = 30;
constexpr size_t kRoomTypeEntryBytes = 6;

bool IsOneOf(WORD value, std::initializer_list<WORD> values) {
    for (WORD v : values)
        if (v == value)
            return true;
    return false;
}
} // namespace

// Zero is refused even where an unused entry holds 0, and it does not stand for the current room
// as it does in the other queries.
BOOL IConfDlg::IsRoomTypeAvailable(WORD type) const {
    for (size_t i = 0; i < kRoomTypeEntries; ++i)
        if (confOption.U16(kRoomTypeTable + i * kRoomTypeEntryBytes) == type && type != 0)
            return TRUE;
    return FALSE;
}

// Both 0 and 0xFFFF ask about the current room. A table entry wins over the built-in limits, even
// when its maximum is 0; type 12 gives 300 only when the table has no entry for it.
WORD IConfDlg::GetRoomTypeMaxUser(WORD type) const {
    if (type == 0 || type == 0xFFFF)
        type = roomType;
    // Also stops a session with room type 0 from matching an empty table entry.
    if (type < 3 || type > 50)
        return 0;
    for (size_t i = 0; i < kRoomTypeEntries; ++i) {
        const size_t at = kRoomTypeTable + i * kRoomTypeEntryBytes;
        if (confOption.U16(at) == type)
            return confOption.U16(at + 2);
    }
    if (IsOneOf(type, {3, 14, 15, 16, 24}))
        return 500;
    if (IsOneOf(type, {12, 50}))
        return 300;
    return 0;
}

int IConfDlg::GetVideoCount(WORD type) const {
    if (type == 0)
        type = roomType;
    // A code that is no room type has no panes, never 65535 of them.
    const uint16_t panes = VideoPaneCount(type);
    return panes == 65535 ? 0 : panes;
}

int IConfDlg::GetVisibleVideoCount() const {
    // Bits 3 to 6 of the first option word hold the count, so 0x28 gives 5. Zero means no choice
    // was made and the room type decides. A chosen count is returned as it is, up to 15; the cap
    // of 10 applies only to the fallback.
    const int visible = static_cast<int>((confOption.U32(0) >> 3) & 0xFu);
    if (visible != 0)
        return visible;
    const int count = GetVideoCount(0);
    return count < 10 ? count : 10;
}

BOOL IConfDlg::IsPipRoom(WORD type) const {
    return (type == 0 ? roomType : type) == 50;
}

BOOL IConfDlg::IsDocumentRoom() const {
    return roomType == 8;
}

BOOL IConfDlg::IsDocumentOrSeminarRoom(WORD type) const {
    const WORD t = type == 0 ? roomType : type;
    return t == 8 || t == 1;
}

// Here only 0xFFFF means the current room; 0 is taken literally and gives FALSE.
BOOL IConfDlg::IsWideRoomType(WORD type) const {
    const WORD t = type == 0xFFFF ? roomType : type;
    return t >= 20 && t <= 23;
}

BOOL IConfDlg::IsBigPane(WORD channel) const {
    if (IsOneOf(roomType, {7, 15, 18, 21, 26, 28}))
        return channel <= 1;
    if (IsOneOf(roomType, {14, 16, 23, 25, 27, 29, 31, 32, 33}))
        return channel == 0;
    // Type 50 has two big panes, channels 0 and 1, only in view mode 0 with fewer than three
    // users; otherwise channel 0 alone is big.
    if (roomType == 50)
        return viewMode == 0 && roomUserCount < 3 ? channel <= 1 : channel == 0;
    return FALSE;
}

// The low two bits of the policy act as switches: bit 0 admits levels 0 and 1, bit 1 admits level
// 4, and with neither set nobody passes. Callers reduce the user class to its last decimal digit
// first, so a class of 14 arrives as level 4.
BOOL IConfDlg::LevelHasControlRight(uint32_t policy, uint32_t level) {
    switch (policy & 3u) {
    case 1:
        return level == 0 || level == 1;
    case 2:
        return level == 4;
    case 3:
        return level == 0 || level == 1 || level == 4;
    default:
        return FALSE;
    }
}

// 0xFFFF asks about the local user, whose level comes from the login data and so needs no
// participant list.
BOOL IConfDlg::HasControlRight(WORD channel) const {
    uint32_t level = 0;
    WORD who = channel;
    if (channel == 0xFFFF) {
        who = static_cast<WORD>(myChannel);
        level = (localUser.userLevel & 0xFFu) % 10;
    } else {
        // Levels of others are unknown without the participant list, so only the chief can be
        // confirmed.
        if (!roomUsers)
            return channel == static_cast<WORD>(chiefChannel);
        level = (roomUsers->GetUserClass(channel) & 0xFFu) % 10;
    }
    // With no chief, -1 becomes 0xFFFF as a WORD, and so does an own channel of -1. Without the
    // second test, a user with no channel would pass as chief.
    if (who == static_cast<WORD>(chiefChannel) && chiefChannel != -1)
        return TRUE;
    return LevelHasControlRight(ControlRightPolicy(), level);
}

// Unlike HasControlRight, this does not turn 0xFFFF into the own channel. The chief has the right
// without the flag in the participant list.
BOOL IConfDlg::HasMediaShareRight(WORD channel) const {
    if (!roomUsers)
        return FALSE;
    return roomUsers->GetMediaShareRight(channel) != 0 ||
           (chiefChannel != -1 && channel == static_cast<WORD>(chiefChannel));
}

BOOL IConfDlg::CanSendSecondVideo() const {
    if (!(confOption.U8(306) & 1u) || !secondVideoAvailable)
        return FALSE;
    // A presenter excludes everyone else, even users with the control right; that right counts
    // only while no presenter is set.
    if (presenter != 0xFFFF)
        return presenter == localUser.userIndex;
    return HasControlRight(0xFFFF);
}

std::wstring IConfDlg::FormatUserName(const std::wstring &name, WORD level) const {
    uint32_t l = level;
    if (level == 0xFFFF) {
        l = 0xFFFF;
        // A level of 0xFFFF is looked up by the name among the participants.
        if (roomUsers)
            for (uint16_t ch = 0; ch < 500; ++ch)
                if (roomUsers->HasChannel(ch) && roomUsers->GetName(ch) == name) {
                    // The lowest channel wins when several participants share a name.
                    l = roomUsers->GetUserClass(ch);
                    break;
                }
        if (l == 0xFFFF)
            return name;
    }
    if (LevelHasControlRight(ControlRightPolicy(), (l & 0xFFu) % 10))
        return classlib::Format(L"%s (%s)", name.c_str(), LoadText(L"IDMS_POSITION_ADMIN").c_str());
    return name;
}

// ---------------------------------------------------------------------------------------------
// Media forwarders

namespace {
// Keeps a receiver usable for the length of one call. The pointer is read and the busy count
// raised under one lock, so SetMediaReceiver cannot clear the slot between the two. The lock is
// free again while the frame is handled, so a slow window does not hold up the other slots.
struct ReceiverUse {
    IConfDlg &session;
    size_t slot;
    IMediaReceiver *receiver;
    ReceiverUse(IConfDlg &s, MediaTarget target) : session(s), slot(static_cast<size_t>(target)) {
        classlib::ScopedLock g(session.mediaLock);
        receiver = session.mediaReceivers[slot];
        if (receiver)
            ++session.mediaBusy[slot];
    }
    ~ReceiverUse() {
        // Nothing was counted for an empty slot, so nothing may be taken off.
        if (!receiver)
            return;
        classlib::ScopedLock g(session.mediaLock);
        --session.mediaBusy[slot];
    }
    // A copy would lower the count twice for one raise.
    ReceiverUse(const ReceiverUse &) = delete;
    ReceiverUse &operator=(const ReceiverUse &) = delete;
};
} // namespace

BOOL IConfDlg::OnVideoData(WORD code, MediaPacketView *view) {
    if (!view || roomType == 8)
        return FALSE;
    ReceiverUse use(*this, MediaTarget::Video);
    return use.receiver
               ? use.receiver->OnMediaFrame(code, static_cast<WORD>(view->source), view->data, view->length)
               : FALSE;
}

BOOL IConfDlg::OnSecondVideoData(MediaPacketView *view) {
    if (!view)
        return FALSE;
    ReceiverUse use(*this, MediaTarget::SecondVideo);
    return use.receiver
               ? use.receiver->OnMediaFrame(2040, static_cast<WORD>(view->source), view->data, view->length)
               : FALSE;
}

BOOL IConfDlg::OnMediaShareData(MediaPacketView *view) {
    if (!view)
        return FALSE;
    ReceiverUse use(*this, MediaTarget::MediaShare);
    return use.receiver
               ? use.receiver->OnMediaFrame(2201, static_cast<WORD>(view->source), view->data, view->length)
               : FALSE;
}

void IConfDlg::OnVoiceData(WORD code, MediaPacketView *view) {
    if (!view || !roomReady || !inRoom || !roomUsers)
        return;
    ReceiverUse use(*this, MediaTarget::Voice);
    if (use.receiver)
        use.receiver->OnMediaFrame(code, static_cast<WORD>(view->source), view->data, view->length);
    // The position is no frame: the view only shows it again, at most once a second.
    if (code == 2202 && !(mediaShare.U32(528) & 1u)) {
        // The voice slot is still counted here, so clearing the voice receiver also waits for this
        // call to end.
        ReceiverUse share(*this, MediaTarget::MediaShare);
        if (share.receiver)
            share.receiver->OnMediaPosition();
    }
}

void IConfDlg::VoiceCallback(WORD code, MediaPacketView *view) {
    // The callback carries no object, so the session comes from the global pointer; data arriving
    // without a session is dropped.
    if (IConfDlg *session = g_pConfDlg)
        session->OnVoiceData(code, view);
}

// After a call with null returns, no forwarder is still inside the old receiver, and its owner may
// destroy it. Setting another receiver does not wait. Never clear a slot from within that
// receiver's own frame handler: its count could not fall and the loop would not end.
void IConfDlg::SetMediaReceiver(MediaTarget target, IMediaReceiver *receiver) {
    const size_t slot = static_cast<size_t>(target);
    {
        classlib::ScopedLock g(mediaLock);
        mediaReceivers[slot] = receiver;
    }
    if (receiver)
        return;
    // A forwarder that read the old window before it was cleared may still be inside it: wait
    // for it, letting messages that a connection thread sends to this thread through.
    for (;;) {
        {
            // Taken afresh each round and released before the sleep, because a finishing forwarder
            // needs the same lock to lower the count.
            classlib::ScopedLock g(mediaLock);
            if (mediaBusy[slot] == 0)
                return;
        }
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        ::Sleep(0);
    }
}

DWORD IConfDlg::GetChatColor() {
    return RGB(chatColour[0], chatColour[1], chatColour[2]);
}

DWORD IConfDlg::GetAppVersion() {
    std::wstring digits;
    if (!GetAppVersion(FALSE, digits))
        return 0;
    return static_cast<DWORD>(std::wcstoul(digits.c_str(), nullptr, 10));
}

HWND IConfDlg::GetRoomCtrlWindow() {
    CRoomCtrlDlg *const window = roomCtrl;
    return window ? window->m_hWnd : nullptr;
}

BOOL IConfDlg::IsNetworkCongested() {
    CRoomCtrlDlg *const window = roomCtrl;
    return window && window->lastNetworkState == 2 ? TRUE : FALSE;
}
