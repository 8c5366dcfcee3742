#include "MediaShareToolDlg.h"

#include "room/RoomCtrlDlg.h"
#include "session/IConfDlg.h"
#include "room/RoomControls.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"

#include <commctrl.h>

namespace {
// Bits of the media-share record's first word: 8 playing, 4 paused.
constexpr uint32_t kPlaying = 8;
constexpr uint32_t kPaused = 4;

bool OwnShare(const IConfDlg &s) {
    // The record's sharer (user index, u16 at 4) is the local user.
    return s.mediaShare.U16(4) != 0xFFFF && s.mediaShare.U16(4) == s.localUser.userIndex;
}
} // namespace

CMediaShareToolDlg::CMediaShareToolDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}

BOOL CMediaShareToolDlg::Create() {
    if (m_hWnd)
        return TRUE;
    EnsureRoomControlClasses();
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CMediaShareToolDlg] the tool bar could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CMediaShareToolDlg::OnInitDialog() {
    ::SendDlgItemMessageW(m_hWnd, IDC_MS_VOLUME, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    ::SendDlgItemMessageW(m_hWnd, IDC_MS_VOLUME, TBM_SETPOS, TRUE, static_cast<LPARAM>(volume));
    UpdateControls();
    UpdateTimeDisplay();
    return FALSE;
}

int CMediaShareToolDlg::SetVolume(UINT requested, BOOL up) {
    int value = static_cast<int>(requested);
    if (requested == kOneStep) {
        value = static_cast<int>(volume) + (up ? kVolumeStep : -kVolumeStep);
        value = value < 0 ? 0 : value > 100 ? 100 : value;
    }
    if (!mediaPlayer || !::IsWindow(mediaPlayer))
        return value;
    const LPARAM target =
        static_cast<LPARAM>(static_cast<uint32_t>(mediaPlayerId) << 16 | static_cast<uint16_t>(value));
    return static_cast<int>(::SendMessageW(mediaPlayer, kPlayerMessage, 6, target));
}

void CMediaShareToolDlg::UpdateControls() {
    const IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    const uint32_t state = s->mediaShare.U32(0);
    const bool own = OwnShare(*s);
    const bool someoneShares = s->mediaShare.U16(4) != 0xFFFF && (state & (kPlaying | kPaused)) != 0;
    otherSharer = someoneShares && !own;
    if (!m_hWnd)
        return;
    const bool player = s->playerMode != 0;
    const bool mayDrive = own || !someoneShares;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MS_PLAY), mayDrive && !(state & kPlaying) && !player);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MS_PAUSE), own && (state & kPlaying) && !player);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MS_STOP), own && (state & (kPlaying | kPaused)) && !player);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MS_OPEN), mayDrive && !player);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MS_POSITION), own);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MS_VOLUME), TRUE);
}

void CMediaShareToolDlg::UpdateTimeDisplay() {
    timeText = CRoomCtrlDlg::FormatClock(static_cast<int>(positionSeconds)) + L" / " +
               CRoomCtrlDlg::FormatClock(static_cast<int>(durationSeconds));
    if (!m_hWnd)
        return;
    ::SetDlgItemTextW(m_hWnd, IDC_MS_TITLE, mediaTitle.c_str());
    ::SetDlgItemTextW(m_hWnd, IDC_MS_TIME, timeText.c_str());
}

bool CMediaShareToolDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const UINT id = LOWORD(wParam);
        if (id == IDM_RC_MEDIA_MUTE) {
            muted = !muted;
            AddLog(LOG_INFO, L"[CMediaShareToolDlg] mute %d", muted);
            result = 0;
            return true;
        }
        if (id >= IDM_RC_MEDIA_OPEN && id <= IDM_RC_MEDIA_NEXT) {
            // Playing belongs to the media player of the own sender; without one there is
            // nothing to drive.
            if (!mediaPlayer)
                AddLog(LOG_INFO, L"[CMediaShareToolDlg] command %u without a media player", id);
            result = 0;
            return true;
        }
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}
