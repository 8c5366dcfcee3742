// The session's side of the local video recordings: the capture area and quality the room's
// options ask for, the server MP4 recording's state, the voice delivery, and the start of the
// connection's MP4 writer for the server's recording. User-interface thread.
#include "IConfDlg.h"

#include "media/PlayerDlg.h"
#include "net/VLInterface.h"
#include "record/Convert.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"

namespace {
// Option word 24: bits 14..17 the quality, bits 18..21 the capture area.
constexpr size_t kRecordOptions = 24;
} // namespace

BOOL IConfDlg::GetVideoRecordSetup(Setup &out) {
    if (!roomFrame || !roomFrame->m_hWnd)
        return FALSE;
    const uint32_t options = confOption.U32(kRecordOptions);
    out.captureWindow = roomFrame->m_hWnd;
    // The main window is the only handler of WM_RECORD_EVENT, so a recorder's 4033 goes there.
    out.eventWindow = MainWindow();
    out.quality = static_cast<int>((options >> 14) & 0xFu);
    out.area = static_cast<WORD>((options >> 18) & 0xFu);
    switch (out.area) {
    case 1:
        out.x = out.y = 0;
        out.width = ::GetSystemMetrics(SM_CXSCREEN);
        out.height = ::GetSystemMetrics(SM_CYSCREEN);
        break;
    case 2: {
        const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
        out.x = left ? left : ::GetSystemMetrics(SM_CXSCREEN);
        out.y = 0;
        out.width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN) - ::GetSystemMetrics(SM_CXSCREEN);
        out.height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
        break;
    }
    default: {
        // The frame's own rectangle, in full screen too: the windowed room rectangle placed at
        // (0, 0) would crop a frame that fills the screen.
        RECT rect{};
        ::GetWindowRect(roomFrame->m_hWnd, &rect);
        out.area = 0;
        out.x = rect.left;
        out.y = rect.top;
        out.width = rect.right - rect.left;
        out.height = rect.bottom - rect.top;
        break;
    }
    }
    return TRUE;
}

BOOL IConfDlg::IsServerMp4Recording() {
    return mp4Recording || mp4RecordRequested ? TRUE : FALSE;
}

void IConfDlg::SetVoiceRecordFlag(BOOL on) {
    if (roomCtrl)
        roomCtrl->SetVoiceRecordFlag(on);
}

void IConfDlg::OnPlaybackEnded() {
    if (playerDlg && playerDlg->convert)
        playerDlg->convert->OnPlaybackEnded();
}

void IConfDlg::StartServerMp4Writer() {
    if (!conn || mp4FilePath.empty())
        return;
    // A local video recording gives way; a record file of the connection keeps running.
    if (conn->IsVideoRecording())
        conn->StopVideoRecording();
    if (!conn->StartVideoRecording(mp4FilePath.c_str(), 2)) {
        AddLog(LOG_ERROR, L"[INFO_CONF_SERVERRECORD_MP4] the MP4 writer did not start for %s",
               mp4FilePath.c_str());
        mp4Writing = 0;
        return;
    }
    AddLog(LOG_INFO, L"[INFO_CONF_SERVERRECORD_MP4] writing %s", mp4FilePath.c_str());
}
