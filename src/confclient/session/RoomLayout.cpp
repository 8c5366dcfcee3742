// Room-type groups of the picker, the video slots of the room, the presenter-only view and the
// senders' switch for a local recording. User-interface thread.
#include "IConfDlg.h"
#include "RoomTypeTable.h"

#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomSecondVideoDlg.h"

#include <array>

namespace {
// Option word 0 bit 2: the video view shows only the presenter.
constexpr uint32_t kPresenterOnlyView = 1u << 2;
constexpr uint32_t kObserverLevel = 4;
constexpr WORD kSeminarRoom = 1;
constexpr WORD kDocumentRoom = 8;

template <size_t N> int CountAllowed(const IConfDlg &s, const std::array<uint16_t, N> &types) {
    int count = 0;
    for (WORD type : types)
        count += s.IsRoomTypeAvailable(type) ? 1 : 0;
    return count;
}
} // namespace

int IConfDlg::CountGridRoomTypes() const {
    return CountAllowed(*this, kGridRoomTypes);
}

int IConfDlg::CountVgaRoomTypes() const {
    return CountAllowed(*this, kVgaRoomTypes);
}

int IConfDlg::CountWideRoomTypes() const {
    return CountAllowed(*this, kWideRoomTypes);
}

// Type 0 stands for the room's current type. In view mode 0, a room of any type but the seminar
// gets its full count. Otherwise a floating video view still gets the full count, while one that
// is not floating is held to the visible count.
int IConfDlg::GetVideoSlotCount(WORD type) const {
    if (!videoView)
        return 1;
    const WORD resolved = type == 0 ? roomType : type;
    if (viewMode == 0 && resolved != kSeminarRoom)
        return GetVideoCount(type);
    return videoView->floating ? GetVideoCount(type) : GetVisibleVideoCount();
}

BOOL IConfDlg::IsVgaOrWideRoomType(WORD type) const {
    const WORD t = type == 0 ? roomType : type;
    for (WORD vga : kVgaRoomTypes)
        if (vga == t)
            return TRUE;
    return IsWideRoomType(t);
}

BOOL IConfDlg::IsPresenterOnlyView() const {
    if (!(confOption.U32(0) & kPresenterOnlyView))
        return FALSE;
    if (HasControlRight(0xFFFF))
        return FALSE;
    // The role is the last decimal digit of the level's low byte, so a level of 14 counts as an
    // observer just as 4 does. Observers keep the full view even when the option is set.
    return (localUser.userLevel & 0xFFu) % 10 == kObserverLevel ? FALSE : TRUE;
}

// TRUE turns sending off and selects source 0, for a picture that is recorded here but not sent;
// FALSE turns sending on and selects source 1. Senders that do not exist are passed over.
void IConfDlg::SetAllVideoRunning(BOOL captureOnly) {
    const BOOL send = captureOnly ? FALSE : TRUE;
    const int source = captureOnly ? 0 : 1;
    if (mediaShareView) {
        mediaShareView->EnableSend(send);
        mediaShareView->SetSourceMode(source);
    }
    if (secondVideo) {
        secondVideo->EnableSend(send);
        secondVideo->SetSourceMode(source);
    }
    // The document room sends no camera picture.
    if (myVideo && roomType != kDocumentRoom) {
        myVideo->EnableSending(send);
        myVideo->SetVideoSourceMode(source);
    }
}

BOOL IConfDlg::IsRecordFileWritten() const {
    return conn && conn->GetRecordState() == 1 ? TRUE : FALSE;
}

void IConfDlg::ApplyOwnCameraSource(BOOL runAlone) {
    if (myVideo)
        ApplyCompanySource([this](int mode) { myVideo->SetVideoSourceMode(mode); }, runAlone, -1);
}

void IConfDlg::ApplySecondVideoSource(BOOL runAlone, int aloneSource) {
    if (secondVideo)
        ApplyCompanySource([this](int mode) { secondVideo->SetSourceMode(mode); }, runAlone, aloneSource);
}

// Company in the room decides first: from two users on, the sender gets source 0. Alone, runAlone
// hands over to SetAllVideoRunning, which switches the other senders too and not just the one
// behind setSource. Alone without runAlone, a negative aloneSource leaves the source as it is.
void IConfDlg::ApplyCompanySource(const std::function<void(int)> &setSource, BOOL runAlone, int aloneSource) {
    if (roomUserCount >= 2)
        setSource(0);
    else if (runAlone)
        SetAllVideoRunning(TRUE);
    else if (aloneSource >= 0)
        setSource(aloneSource);
}

void IConfDlg::ShowChannelInPane(WORD pane, WORD channel) {
    if (videoView)
        videoView->ShowUserVideo(channel, roomUsers ? roomUsers->GetName(channel) : std::wstring(), pane);
}
