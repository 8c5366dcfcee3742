#include "RoomSecondVideoDlg.h"

#include "media/MediaWindows.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"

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

void CRoomSecondVideoDlg::CreateSender(BOOL) {
    const IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode || IsObserver(*s) || sender)
        return;
    // The second camera is opened by the media part; here the sender object is kept.
    sender = new CSVideoDlg(2, nullptr);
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
