/*
 * Keeps the state of the room's video windows and senders: which pane shows which channel, how the
 * grid is displayed, and when a sender needs a key frame. CreatePanes makes the panes,
 * ShowUserVideo claims one for a channel and ResetPane frees it, with channel 0xFFFF marking a
 * free pane. Session data comes through g_pConfDlg, which is tested for null before use.
 */
#include "MediaWindows.h"

#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

void CRVideoDlg::PostRefit(WPARAM wParam) {
    // The refit runs later, after the layout that asked for it has settled.
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_APP + 1, wParam, 0);
    else
        RefitControl();
}

std::vector<std::wstring> CRoomVideoViewTopDlg::InitToolTips() const {
    std::vector<std::wstring> texts;
    // Without a session the list still has five entries, all empty, so each index keeps its
    // button.
    for (const wchar_t *key : {L"IDCT_BTN_PRESENTATION", L"IDCT_BTN_MINIMIZE", L"IDCT_BTN_MAXIMIZE",
                               L"IDCT_BTN_RESTORE", L"IDCT_BTN_ROOMCLOSE"})
        texts.push_back(g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring());
    return texts;
}

void CRoomVideoViewTopDlg::SetOwnerMaximized(BOOL maximized) {
    state = maximized ? 2 : 1;
}

CRoomVideoViewDlg::CRoomVideoViewDlg(classlib::CWnd *) : CDialog(kTemplate, nullptr) {}

// The pane list grows but does not shrink. Panes from count upward are kept and freed: with 16
// panes present, a count of 9 resets panes 9 to 15. Room type 8 is exempt from the minimum.
void CRoomVideoViewDlg::CreatePanes(uint16_t count) {
    const bool documentRoom = g_pConfDlg && g_pConfDlg->roomType == 8;
    const size_t wanted = documentRoom || count >= kMinimumPanes ? count : kMinimumPanes;
    while (panes.size() < wanted)
        panes.push_back(std::make_unique<CRVideoDlg>(this));
    for (size_t pane = count; pane < panes.size(); ++pane)
        ResetPane(TRUE, static_cast<uint16_t>(pane));
    visibleCount = count;
}

CRVideoDlg *CRoomVideoViewDlg::GetVideoWindow(uint16_t pane) const {
    return pane < panes.size() ? panes[pane].get() : nullptr;
}

void CRoomVideoViewDlg::ResetPane(BOOL forgetUser, uint16_t pane) {
    CRVideoDlg *window = GetVideoWindow(pane);
    if (!window)
        return;
    // With forgetUser FALSE the pane stays claimed by its channel and loses just its caption and
    // no-video mark.
    if (forgetUser)
        window->channel = 0xFFFF;
    window->caption.clear();
    window->noVideo = FALSE;
}

void CRoomVideoViewDlg::SetPaneNoVideo(uint16_t pane, BOOL noVideo) {
    if (CRVideoDlg *window = GetVideoWindow(pane))
        window->noVideo = noVideo;
}

void CRoomVideoViewDlg::SetFloating(BOOL on) {
    floating = on;
}

void CRoomVideoViewDlg::SetFullScreen(BOOL on) {
    fullScreen = on;
    layoutState = on ? 2 : 0;
}

void CRoomVideoViewDlg::SetPopup(BOOL on) {
    poppedOut = on;
}

void CRoomVideoViewDlg::SetVisibleVideoCount(uint16_t count) {
    if (!g_pConfDlg)
        return;
    const uint8_t first = g_pConfDlg->confOption.U8(0);
    // The count sits in bits 3 to 6 of option byte 0 and the other bits are kept: 0x81 with count
    // 5 becomes 0x81 | 0x28 = 0xA9. Only four bits fit, so 16 would be stored as 0.
    g_pConfDlg->confOption.SetU8(0, static_cast<uint8_t>((first & ~0x78u) | ((count & 0xFu) << 3)));
}

void CRoomVideoViewDlg::LoadFloatingVideoPos() {
    // The default floating box: 924 x 638, centred on the virtual screen.
    const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN) + (::GetSystemMetrics(SM_CXVIRTUALSCREEN) - 924) / 2;
    // The origin is added because it is negative when a monitor lies above the primary one: top
    // -1080 and height 2160 give -1080 + 761 = -319.
    const int y = ::GetSystemMetrics(SM_YVIRTUALSCREEN) + (::GetSystemMetrics(SM_CYVIRTUALSCREEN) - 638) / 2;
    floatingRect = {x, y, x + 924, y + 638};
}

void CRoomVideoViewDlg::ShowUserVideo(uint16_t channel, const std::wstring &name, uint32_t) {
    // When every pane holds some other channel, the call changes nothing.
    for (auto &pane : panes)
        if (pane->channel == channel || pane->channel == 0xFFFF) {
            pane->channel = channel;
            pane->caption = name;
            return;
        }
}

CSVideoDlg::CSVideoDlg(int k, int) : CDialog(kTemplate, nullptr), kind(k) {}

// The old value of sending is tested before it is overwritten, so a repeated TRUE asks for no
// second key frame.
void CSVideoDlg::EnableSending(BOOL on) {
    // A media-share sender that starts sending again begins with a key frame.
    if (on && !sending && kind != 0)
        ForceKeyFrame();
    sending = on;
}

void CSVideoDlg::EnableSubStream(BOOL on, BOOL) {
    subStream = on;
}

// Gives 0 without a device or for a cameraType other than 1. Otherwise the result is 3 when a
// serial port is set and connected, and 1 in the remaining cases.
int CSVideoDlg::GetCameraControlKind() const {
    if (device == kNoDevice || cameraType != 1)
        return 0;
    if (!g_pConfDlg || g_pConfDlg->sonyCameraComPort == 0)
        return 1;
    return serialConnected ? 3 : 1;
}

void CSVideoDlg::SetVideoSourceMode(int mode) {
    // Only a change back to mode 0 asks for a key frame; setting 0 again does not.
    if (mode == 0 && sourceMode != 0)
        ForceKeyFrame();
    sourceMode = mode;
}

BOOL CSVideoDlg::StartCamera(int which, BOOL) {
    // Stored even for kNoDevice, which makes GetCameraControlKind return 0 from then on.
    device = which;
    if (which == kNoDevice)
        return FALSE;
    sizeChangePending = TRUE;
    return TRUE;
}

void CAVSettingDlg::OnOK() {
    if (g_pConfDlg)
        g_pConfDlg->CloseAVSetting();
}

void CAVSettingDlg::OnCancel() {
    if (g_pConfDlg)
        g_pConfDlg->CloseAVSetting();
}

void CSettingDlg::UpdateShareAreaEnable() {
    // Disabled only while the local user is the one sharing the desktop; with no session it is
    // enabled.
    shareAreaEnabled = !(g_pConfDlg && (g_pConfDlg->desktopSharer == g_pConfDlg->localUser.userIndex));
}

BOOL DesktopVideoSender::Start(int quality, BOOL) {
    preset = quality;
    running = TRUE;
    return TRUE;
}

BOOL DesktopVideoSender::ForceKeyFrame() {
    // Start sets running but not encoderOpen, so a request made before OpenEncoder fails here.
    if (!encoderOpen) {
        AddLog(LOG_ERROR, L"[DesktopVideoSender] key frame asked with no encoder open");
        return FALSE;
    }
    return TRUE;
}

BOOL DesktopVideoSender::OpenEncoder(int quality, BOOL) {
    preset = quality;
    encoderOpen = TRUE;
    return TRUE;
}

BOOL CScreenRecorder::Start(const wchar_t *path, HWND, HWND, int, int, int, int, int, int, int) {
    recording = path && *path;
    return recording;
}
