/*
 * Keeps small pieces of state for the room's secondary windows and places them. Methods that
 * depend on the session read g_pConfDlg on each call and still have a defined result without one.
 * The media-share and second-video views share Place, and each is shown for one view mode, 2 or 4,
 * so no mode shows both.
 */
#include "RoomWindows.h"

#include "session/IConfDlg.h"

namespace {
// WM_SIZE is sent explicitly because SetWindowPos causes none when the size stays the same; the
// window's size handling thus runs on each placement. It gets cx and cy even if flags hold
// SWP_NOSIZE.
void Place(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!window)
        return;
    ::SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
    ::SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    ::UpdateWindow(window);
}

bool DocumentRoom() {
    return g_pConfDlg && g_pConfDlg->roomType == 8;
}
} // namespace

CManageToolDlg::CManageToolDlg(classlib::CWnd *roomFrame, classlib::CWnd *) : CDialog(kTemplate, roomFrame) {}

void CManageToolDlg::RearrangeRoom(BOOL) {
    ++rearrangements;
}

void CManageToolDlg::UpdateShowHideButton() {
    showHideShowsOpen = g_pConfDlg && g_pConfDlg->sidePaneShown;
}

// kOneStep moves the current volume by 10 within 0 to 100, so 95 up gives 100; another requested
// value goes on unclamped. With a player window its answer is returned, otherwise the computed
// value.
int CMediaShareToolDlg::SetVolume(UINT requested, BOOL up) {
    int value = static_cast<int>(requested);
    if (requested == kOneStep) {
        value = static_cast<int>(volume) + (up ? 10 : -10);
        value = value < 0 ? 0 : value > 100 ? 100 : value;
    }
    if (!mediaPlayer)
        return value;
    // The player's id fills the high word and the volume the low one: id 3 at volume 40 gives
    // 0x00030028.
    const LPARAM target =
        static_cast<LPARAM>(static_cast<uint32_t>(mediaPlayerId) << 16 | static_cast<uint16_t>(value));
    return static_cast<int>(::SendMessageW(mediaPlayer, kPlayerMessage, 6, target));
}

void CMediaShareToolDlg::UpdateControls() {}
void CMediaShareToolDlg::UpdateTimeDisplay() {}

void CPropertyDlg::UpdateConfOptionChecks() {
    optionChecks = g_pConfDlg ? g_pConfDlg->currentConf.U32(22) & 0xFu : 0;
}

// The argument only decides whether a rate is shown. The number comes from the session's setting,
// with 5 standing in for 0 or no session; a hidden rate is 0.
void CPropertyDlg::UpdateFrameRateControls(UINT value) {
    frameRateShown = value != 0 && !DocumentRoom();
    frameRateShownValue =
        frameRateShown ? (g_pConfDlg && g_pConfDlg->frameRateSetting ? g_pConfDlg->frameRateSetting : 5) : 0;
}

void CPropertyDlg::UpdateVideoSettingButton() {
    videoSettingEnabled = !DocumentRoom();
}

void CQuestionDlg::Navigate() {
    if (g_pConfDlg && g_pConfDlg->playerMode)
        return;
    ++navigations;
}

void CRoomMediaShareViewDlg::CreateChildren() {}

void CRoomMediaShareViewDlg::EnableSend(BOOL on) {
    sending = on;
}

int CRoomMediaShareViewDlg::GetToolBarHeight() const {
    RECT rect;
    if (!toolBar || !toolBar->m_hWnd || !::GetWindowRect(toolBar->m_hWnd, &rect))
        return 0;
    return rect.bottom - rect.top;
}

// IsWindowVisible also looks at the parents, so a shown tool bar in a hidden view counts as not
// visible.
BOOL CRoomMediaShareViewDlg::IsToolBarVisible() const {
    return toolBar && toolBar->m_hWnd && ::IsWindowVisible(toolBar->m_hWnd);
}

BOOL CRoomMediaShareViewDlg::MakeKeyFrame() {
    return sender != nullptr;
}

void CRoomMediaShareViewDlg::MovePane(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Place(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

void CRoomMediaShareViewDlg::SetSourceMode(int mode) {
    sourceMode = mode;
}

void CRoomMediaShareViewDlg::ShowForViewMode(int viewMode, int) {
    visible = viewMode == 2;
    if (m_hWnd)
        ::ShowWindow(m_hWnd, visible ? SW_SHOWNA : SW_HIDE);
}

void CRoomMediaShareViewDlg::ShowToolBar(BOOL show) {
    if (toolBar && toolBar->m_hWnd)
        ::SetWindowPos(toolBar->m_hWnd, HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CRoomSecondVideoDlg::MovePane(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Place(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

void CRoomSecondVideoDlg::ShowForViewMode(int viewMode, int) {
    visible = viewMode == 4;
    if (m_hWnd)
        ::ShowWindow(m_hWnd, visible ? SW_SHOWNA : SW_HIDE);
}

// 0xFFFF stands for no stopped user.
void CRoomSecondVideoDlg::SetReceiverState(uint16_t user, BOOL stopped) {
    stoppedUser = stopped ? user : 0xFFFF;
}
