#include "RoomVideoViewDlg.h"

#include "SVideoDlg.h"
#include "session/IConfDlg.h"

CRoomVideoViewDlg::CRoomVideoViewDlg(classlib::CWnd *) : CDialog(kTemplate, nullptr) {}

void CRoomVideoViewDlg::CreatePanes(uint16_t count) {
    const bool documentRoom = g_pConfDlg && g_pConfDlg->roomType == 8;
    const size_t wanted = documentRoom || count >= kMinimumPanes ? count : kMinimumPanes;
    while (panes.size() < wanted)
        panes.push_back(std::make_unique<CRVideoDlg>(this));
    for (size_t pane = count; pane < panes.size(); ++pane)
        ResetPane(TRUE, static_cast<uint16_t>(pane));
    visibleCount = count;
    UpdateVideoCountButton();
}

CRVideoDlg *CRoomVideoViewDlg::GetVideoWindow(uint16_t pane) const {
    return pane < panes.size() ? panes[pane].get() : nullptr;
}

void CRoomVideoViewDlg::ResetPane(BOOL forgetUser, uint16_t pane) {
    CRVideoDlg *window = GetVideoWindow(pane);
    if (!window)
        return;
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
    g_pConfDlg->confOption.SetU8(0, static_cast<uint8_t>((first & ~0x78u) | ((count & 0xFu) << 3)));
}

void CRoomVideoViewDlg::LoadFloatingVideoPos() {
    // The default floating box: 924 x 638, centred on the virtual screen.
    const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN) + (::GetSystemMetrics(SM_CXVIRTUALSCREEN) - 924) / 2;
    const int y = ::GetSystemMetrics(SM_YVIRTUALSCREEN) + (::GetSystemMetrics(SM_CYVIRTUALSCREEN) - 638) / 2;
    floatingRect = {x, y, x + 924, y + 638};
}

void CRoomVideoViewDlg::ShowUserVideo(uint16_t channel, const std::wstring &name, uint32_t) {
    for (auto &pane : panes)
        if (pane->channel == channel || pane->channel == 0xFFFF) {
            pane->channel = channel;
            pane->caption = name;
            return;
        }
}

void CRoomVideoViewDlg::AttachOwnVideo(uint16_t pane) {
    CRVideoDlg *receiver = GetVideoWindow(pane);
    if (!receiver)
        return;
    ownPane = pane;
    CSVideoDlg *own = g_pConfDlg ? g_pConfDlg->myVideo : nullptr;
    if (!own || !own->m_hWnd)
        return;
    RECT rect = {};
    if (receiver->m_hWnd) {
        ::GetWindowRect(receiver->m_hWnd, &rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&rect), 2);
        ::ShowWindow(receiver->m_hWnd, SW_HIDE);
        ::SetWindowPos(own->m_hWnd, HWND_TOP, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
        ::ShowWindow(own->m_hWnd, SW_SHOWNA);
    }
}

void CRoomVideoViewDlg::DetachOwnVideo() {
    ownPane = kNoPane;
    CSVideoDlg *own = g_pConfDlg ? g_pConfDlg->myVideo : nullptr;
    if (own && own->m_hWnd)
        ::ShowWindow(own->m_hWnd, SW_HIDE);
}

void CRoomVideoViewDlg::ReleaseOwnVideo(uint16_t pane) {
    if (CRVideoDlg *receiver = GetVideoWindow(pane); receiver && receiver->m_hWnd)
        ::ShowWindow(receiver->m_hWnd, SW_SHOWNA);
    if (pane == ownPane)
        DetachOwnVideo();
}

void CRoomVideoViewDlg::MoveView(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

BOOL CRoomVideoViewDlg::OnVideoData(uint16_t pane, const BYTE *data, UINT length) {
    CRVideoDlg *receiver = GetVideoWindow(pane);
    return receiver ? receiver->OnVideoData(data, length) : FALSE;
}

void CRoomVideoViewDlg::PlaceTitleControls(int, int) {
    UpdateTitleControls();
}

void CRoomVideoViewDlg::SetPaneLabel(const S_USERPOSITION *position) {
    if (!position)
        return;
    if (CRVideoDlg *receiver = GetVideoWindow(position->pane))
        receiver->caption = position->name;
}

void CRoomVideoViewDlg::SetPipMainPane(uint16_t pane) {
    if (pane < panes.size())
        pipMainPane = pane;
}

void CRoomVideoViewDlg::SetWindowPosTop(classlib::CWnd *insertAfter, int x, int y, int cx, int cy,
                                        UINT flags) {
    if (!m_hWnd)
        return;
    const HWND after = floating || poppedOut ? HWND_TOPMOST : insertAfter ? insertAfter->m_hWnd : nullptr;
    ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

void CRoomVideoViewDlg::ShowTitleControls(BOOL show, int) {
    titleControlsShown = show ? TRUE : FALSE;
    UpdateTitleControls();
}

void CRoomVideoViewDlg::UpdateTitleControls() {
    if (topBar && topBar->m_hWnd)
        ::ShowWindow(topBar->m_hWnd, titleControlsShown && (floating || poppedOut) ? SW_SHOWNA : SW_HIDE);
    UpdateVideoCountButton();
}

void CRoomVideoViewDlg::UpdateVideoCountButton() {
    videoCountButtonShown = titleControlsShown;
}

void CRoomVideoViewDlg::SetVoiceLevel(uint16_t channel, short level) {
    voiceLevels[channel] = level;
}

void CRoomVideoViewDlg::ClearVoiceLevels() {
    for (auto &entry : voiceLevels)
        entry.second = 0;
}

short CRoomVideoViewDlg::VoiceLevel(uint16_t channel) const {
    const auto found = voiceLevels.find(channel);
    return found == voiceLevels.end() ? 0 : found->second;
}
