#include "RoomSecondVideoDlg.h"

#include "media/MediaWindows.h"
#include "net/RegistryHelpers.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"

#include <algorithm>

namespace {
void Place(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!window)
        return;
    ::SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
    ::SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    ::UpdateWindow(window);
}

bool IsObserver(const IConfDlg &s) {
    return (s.localUser.userLevel & 0xFF) % 10 == 4;
}

// The own user holds the room's second video: he is the presenter, else the chief.
bool HoldsSecondVideo(const IConfDlg &s) {
    if (s.myChannel == -1)
        return false;
    const uint16_t own = static_cast<uint16_t>(s.myChannel);
    return s.presenter != 0xFFFF ? s.presenter == own : s.chiefChannel == s.myChannel;
}
} // namespace

namespace secondvideo {

uint32_t ChooseCamera(uint32_t stored, uint32_t mainCamera, size_t devices) {
    if (stored == 0xFFFFFFFFu || stored == mainCamera) {
        if (devices == 1)
            return 65535;
        return mainCamera != 0 ? 0 : 1;
    }
    if (stored == 65535 && devices >= 2)
        return mainCamera == 0 ? 1 : 0;
    return stored;
}

RECT FitPicture(int cx, int cy, bool wide) {
    const int across = wide ? 16 : 4, down = wide ? 9 : 3;
    int w = cx, h = cx * down / across;
    if (h > cy) {
        h = cy;
        w = cy * across / down;
    }
    int x = (cx - w) / 2;
    if (x == 0)
        x = -1;
    const int y = std::max((cy - h) / 2, 0);
    return {x, y, x + w, y + h};
}

} // namespace secondvideo

CRoomSecondVideoDlg::CRoomSecondVideoDlg(classlib::CWnd *roomFrame) : CVLConfDialog(kTemplate, roomFrame) {}

CRoomSecondVideoDlg::~CRoomSecondVideoDlg() {
    delete sender;
}

BOOL CRoomSecondVideoDlg::Create() {
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CRoomSecondVideoDlg] the view could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

void CRoomSecondVideoDlg::ApplySendProfile(int width, int height, int fps, int kbps) {
    sendWidth = width;
    sendHeight = height;
    sendFps = fps;
    sendKbps = kbps;
    LogNotAvailable(
        L"CRoomSecondVideoDlg::ApplySendProfile",
        classlib::Format(L"the second camera's send profile %dx%d %d fps %d kbps is not built yet", width,
                         height, fps, kbps));
}

void CRoomSecondVideoDlg::CreateSender(BOOL sizeOnly) {
    const IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode || IsObserver(*s) || sender || (s->confOption.U32(0) >> 12 & 1u))
        return;
    // The second camera is opened by the media part; here the sender object is kept.
    sender = new CSVideoDlg(2, nullptr);
    if (sizeOnly)
        return;
    constexpr wchar_t kCommon[] = L"Software\\BrenloSoft\\Common\\";
    const uint32_t mainCamera = ReadRegDword(HKEY_CURRENT_USER, kCommon, L"DeviceCamIndex", 0);
    const uint32_t stored = ReadRegDword(HKEY_CURRENT_USER, kCommon, L"DeviceSecondCamIndex", 0xFFFFFFFFu);
    secondCamera = secondvideo::ChooseCamera(stored, mainCamera, s->videoDevices.size());
    if (!WriteRegDword(HKEY_CURRENT_USER, kCommon, L"DeviceSecondCamIndex", secondCamera))
        AddLog(LOG_ERROR, L"[CRoomSecondVideoDlg] the second camera's choice could not be stored");
}

void CRoomSecondVideoDlg::DestroySender() {
    const IConfDlg *s = g_pConfDlg;
    if (s && (s->playerMode || IsObserver(*s)))
        return;
    delete sender;
    sender = nullptr;
    sending = FALSE;
}

void CRoomSecondVideoDlg::EnableSend(BOOL on) {
    sending = on;
    if (sender)
        sender->EnableSending(on);
}

BOOL CRoomSecondVideoDlg::MakeKeyFrame() {
    return sender ? sender->ForceKeyFrame() : FALSE;
}

void CRoomSecondVideoDlg::MovePane(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Place(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

int CRoomSecondVideoDlg::OnReceiverFrameSize(WORD, const BYTE *data, UINT length) {
    if (!data || length == 0)
        return 0;
    ::InterlockedIncrement(&receivedFrames);
    return 0;
}

BOOL CRoomSecondVideoDlg::OnMediaFrame(WORD, WORD channel, const BYTE *data, UINT length) {
    return OnReceiverFrameSize(channel, data, length) ? TRUE : FALSE;
}

void CRoomSecondVideoDlg::SetReceiverState(uint16_t user, BOOL stopped) {
    stoppedUser = stopped ? user : 0xFFFF;
}

void CRoomSecondVideoDlg::SetSourceMode(int mode) {
    sourceMode = mode;
    if (sender)
        sender->SetVideoSourceMode(mode);
}

void CRoomSecondVideoDlg::ShowForViewMode(int viewMode, int) {
    const IConfDlg *s = g_pConfDlg;
    const bool desktopCovers = s && s->desktopSharer != 0xFFFF && s->desktopSharer != s->localUser.userIndex;
    visible = viewMode == 4 && !desktopCovers;
    if (m_hWnd)
        ::ShowWindow(m_hWnd, visible ? SW_SHOWNA : SW_HIDE);
}

void CRoomSecondVideoDlg::ShowSenderOrReceiver(BOOL showSender) {
    const IConfDlg *s = g_pConfDlg;
    senderShown = showSender && sender != nullptr;
    if (senderShown || !s) {
        receiverChannel = 0xFFFF;
        return;
    }
    receiverChannel = s->presenter != 0xFFFF ? s->presenter : static_cast<uint16_t>(s->chiefChannel);
}

void CRoomSecondVideoDlg::UpdateSendState(BOOL, uint16_t) {
    const IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode || !HoldsSecondVideo(*s))
        return;
    EnableSend(s->roomUserCount >= 2 && s->viewMode == 4 ? TRUE : FALSE);
}
