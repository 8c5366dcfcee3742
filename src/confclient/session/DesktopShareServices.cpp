// The session's part in a desktop share besides the sharing programs themselves: the desktop
// sent as video to terminal participants, the switch of the room view as a share starts and
// ends, whether the own video pauses for a share, and the copy-data records to the viewer
// program. User-interface thread.
#include "IConfDlg.h"

#include "media/DesktopVideoSender.h"
#include "media/RoomVideoViewDlg.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"

namespace {
// Option word 32, bit 27: starting a desktop share switches the room view.
constexpr uint32_t kViewSwitchBit = 1u << 27;
constexpr UINT kCmdVideoViewFloat = 1389;
constexpr UINT kCmdMinimize = 1006;
// A viewer that does not take a record within this time is given up on.
constexpr UINT kViewerSendTimeoutMs = 5000;
} // namespace

BOOL IConfDlg::IsRemoteSharing() const {
    return !playerMode && desktopSharer != 0xFFFF && desktopSharer != localUser.userIndex ? TRUE : FALSE;
}

void IConfDlg::SendCopyDataToViewer(WORD code, const wchar_t *text) {
    if (!viewerWnd)
        return;
    const std::wstring body = text ? text : L"";
    COPYDATASTRUCT data{};
    data.dwData = code;
    data.cbData = static_cast<DWORD>(body.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t *>(body.c_str());
    DWORD_PTR result = 0;
    // The viewer is another program: a hung one must not hold this thread.
    if (!::SendMessageTimeoutW(viewerWnd, WM_COPYDATA, reinterpret_cast<WPARAM>(MainWindow()),
                               reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kViewerSendTimeoutMs,
                               &result))
        AddLog(LOG_ERROR, L"[SendCopyDataToViewer] %u not taken by the viewer (%lu)", code, ::GetLastError());
}

BOOL IConfDlg::StartDesktopVideo(BOOL start) {
    if (!start) {
        if (desktopVideo) {
            desktopVideo->Stop();
            delete desktopVideo;
            desktopVideo = nullptr;
            AddLog(LOG_INFO, L"[DesktopVideo] stopped");
        }
        return TRUE;
    }
    // Only phones and hardware terminals take the desktop as video.
    if (!roomFrame || !roomUsers || !(roomUsers->HasTerminalType3to5() || roomUsers->HasTerminalType6or7()))
        return FALSE;
    const int preset = static_cast<int>((confOption.U32(32) >> 28) & 7u);
    if (!desktopVideo)
        desktopVideo = new DesktopVideoSender(mainDlg);
    if (!desktopVideo->Start(preset))
        return FALSE;
    AddLog(LOG_INFO, L"[DesktopVideo] started with preset %d", preset);
    // Terminals of types 3 to 5 take the encoder's compatible variant as well.
    if (roomUsers->HasTerminalType3to5())
        desktopVideo->OpenEncoder(preset, TRUE);
    return TRUE;
}

void IConfDlg::OnShareViewSwitch(BOOL start) {
    if (!(confOption.U32(32) & kViewSwitchBit))
        return;
    if (!start) {
        if (roomFrame && roomFrame->m_hWnd)
            ::ShowWindow(roomFrame->m_hWnd, SW_SHOW);
        return;
    }
    if (viewMode == 0)
        return;
    if (videoView) {
        if (videoView->floating)
            videoView->SetFloating(FALSE);
        if (!videoView->poppedOut && videoView->m_hWnd)
            ::SendMessageW(videoView->m_hWnd, WM_COMMAND, kCmdVideoViewFloat, 0);
    }
    if (roomCtrl && roomCtrl->m_hWnd)
        ::SendMessageW(roomCtrl->m_hWnd, WM_COMMAND, kCmdMinimize, 0);
}

void IConfDlg::SendShareDesktopStart(WORD sharer) {
    // The board view shows the share; the video view would hide it.
    if ((confOption.U32(32) & kViewSwitchBit) && viewMode == 0 && roomFrame)
        roomFrame->RequestViewMode(1, fullScreen ? 1 : 0);
    if (conn)
        conn->SendShareDesktopState(TRUE, sharer);
}

BOOL IConfDlg::IsVideoPausedForShare() const {
    if (desktopSharer == 0xFFFF || viewMode == 0)
        return FALSE;
    const bool listed =
        roomIndex >= 0 && GetConfInfo(static_cast<WORD>(roomIndex)).U16(S_CONFINFOEX::kRoomIndex) != 0xFFFF;
    if (!listed)
        return TRUE;
    // windowStateFlags keeps kind 3 first and kind 1 last.
    const bool othersShowVideo = windowStateFlags[0] || windowStateFlags[3];
    return myChannel >= GetVisibleVideoCount() && !othersShowVideo ? TRUE : FALSE;
}
