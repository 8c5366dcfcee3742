// Session services about the room's type and its video panes: the type's name, the cropped
// panes of the 5 and 7 video rooms, key frames of every local encoder, the channel swaps of the
// picture-in-picture room, a channel that moved, the windows that follow a change of room type,
// and the media-share right. User-interface thread.
#include "IConfDlg.h"
#include "RoomTypeTable.h"

#include "media/DesktopVideoSender.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "media/SettingDlg.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/MediaShareToolDlg.h"
#include "room/PropertyDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomSecondVideoDlg.h"

namespace {
constexpr uint16_t kChannels = 500;
// The room frame keeps this much of its height and width from the video view.
constexpr int kFrameRightMargin = 12;
constexpr int kFrameBottomMargin = 63;
// The side column's width while it is shown.
constexpr int kSidePaneWidth = 207;
// Media-share command of the view: stop the share.
constexpr UINT kMediaShareStop = 20016;
// State bits 2..3 of the media-share record: 8 while playing.
constexpr uint32_t kMediaSharePlaying = 8;
} // namespace

void IConfDlg::GetRoomTypeName(std::wstring &out, int type) const {
    const WORD t = static_cast<WORD>(type < 0 ? roomType : type);
    const RoomTypeRow *row = FindRoomType(t);
    out = row ? LoadText(row->textKey) : std::wstring();
}

BOOL IConfDlg::IsSideCroppedPane(WORD channel) const {
    const bool cropped = (roomType == 31 && channel >= 1) || (roomType == 30 && channel >= 2);
    if (!cropped)
        return FALSE;
    return viewMode == 0 || (videoView && videoView->floating) ? TRUE : FALSE;
}

void IConfDlg::MakeKeyFrames() {
    if (!playerMode && myVideo && !IsDocumentRoom())
        myVideo->ForceKeyFrame();
    if (desktopVideo)
        desktopVideo->ForceKeyFrame();
    if (playerMode)
        return;
    if (viewMode == 2 && mediaShareView)
        mediaShareView->MakeKeyFrame();
    if (viewMode == 4 && secondVideo)
        secondVideo->MakeKeyFrame();
}

void IConfDlg::AutoSwapChannels() {
    if (!IsPipRoom(0) || roomUserCount > 2 || myChannel < 0)
        return;
    const WORD own = static_cast<WORD>(myChannel);
    if (own == 0 && videoView)
        videoView->SetPipMainPane(roomUserCount >= 2 ? 1 : 0);
    if (roomUserCount <= 1) {
        // Alone: the own video takes the large pane.
        if (own != 0 && conn)
            conn->SendSwapChannels(0, own);
        return;
    }
    if (!roomUsers)
        return;
    WORD occupied[2] = {0xFFFF, 0xFFFF};
    size_t found = 0;
    for (uint16_t ch = 0; ch < kChannels && found < 2; ++ch)
        if (roomUsers->HasChannel(ch))
            occupied[found++] = ch;
    if (found < 2)
        return;
    if (occupied[0] == own && conn) {
        // Each of the two that lies outside channels 0 and 1 moves into the one still free.
        bool taken[2] = {occupied[0] == 0 || occupied[1] == 0, occupied[0] == 1 || occupied[1] == 1};
        for (WORD ch : occupied) {
            if (ch <= 1)
                continue;
            const WORD free = taken[0] ? 1 : 0;
            conn->SendSwapChannels(free, ch);
            taken[free] = true;
        }
    }
    UpdateVideoSendSize(0xFFFF);
}

void IConfDlg::RenumberChannel(WORD oldChannel, WORD newChannel) {
    if (!inRoom)
        return;
    if (userList && roomUsers && !roomUsers->HasChannel(newChannel))
        userList->RenumberRow(oldChannel, newChannel);
    if (!videoView)
        return;
    if (!playerMode && myChannel >= 0 && oldChannel == static_cast<WORD>(myChannel))
        videoView->ReleaseOwnVideo(oldChannel);
    else
        videoView->ResetPane(TRUE, oldChannel);
}

void IConfDlg::OnRoomTypeChanged(WORD oldType) {
    const BOOL nowDocOrSeminar = IsDocumentOrSeminarRoom(0);
    if (roomCtrl) {
        // The layout is still the old one's while the button changes: nothing may re-lay it out.
        const bool hold = IsDocumentOrSeminarRoom(oldType) && !nowDocOrSeminar;
        if (hold)
            layoutBusy = 1;
        roomCtrl->UpdateVideoModeButton();
        if (hold)
            layoutBusy = 0;
    }
    if (nowDocOrSeminar || oldType == 8) {
        if (roomFrame && roomFrame->m_hWnd)
            ::RedrawWindow(roomFrame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
        if (roomFrame && HasControlRight(0xFFFF) && viewMode != 2)
            roomFrame->RequestViewMode(nowDocOrSeminar ? 1 : 0, fullScreen ? 1 : 0);
    }
    if (oldType == 1) {
        if (viewMode != 2)
            viewMode = 1;
        if (roomCtrl) {
            roomCtrl->SetViewModeChecks(static_cast<int>(viewMode));
            roomCtrl->UpdateViewModeButtons();
        }
    } else if (videoView && roomFrame && roomFrame->m_hWnd && !IsDocumentRoom() &&
               (viewMode == 0 || videoView->floating)) {
        const int m = sidePaneShown ? kSidePaneWidth : 0;
        int x = 0, y = 0, cx = 0, cy = 0;
        if (fullScreen) {
            MONITORINFO monitor{};
            monitor.cbSize = sizeof(monitor);
            ::GetMonitorInfoW(::MonitorFromWindow(roomFrame->m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
            x = m;
            cx = monitor.rcMonitor.right - monitor.rcMonitor.left - m;
            cy = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
        } else {
            RECT frame{};
            ::GetClientRect(roomFrame->m_hWnd, &frame);
            x = layoutValues[12] + m;
            y = layoutValues[13];
            cx = frame.right - m - kFrameRightMargin;
            cy = frame.bottom - kFrameBottomMargin;
        }
        if (!videoView->floating)
            videoView->MoveView(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        if (videoView->m_hWnd) {
            RECT now{};
            ::GetClientRect(videoView->m_hWnd, &now);
            ::SendMessageW(videoView->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(now.right, now.bottom));
        }
    }
    if ((IsDocumentRoom() || oldType == 8) && roomCtrl) {
        if (roomCtrl->settingDlg)
            roomCtrl->settingDlg->EnableFrameRateControls(
                !IsDocumentRoom() && framerateChangeAllowed ? TRUE : FALSE);
        if (roomCtrl->propertyDlg) {
            roomCtrl->propertyDlg->UpdateFrameRateControls(roomFramerate);
            roomCtrl->propertyDlg->UpdateVideoSettingButton();
        }
    }
}

void IConfDlg::RefreshMediaShareRight() {
    const BOOL right = myChannel >= 0 && HasMediaShareRight(static_cast<WORD>(myChannel));
    if (mediaShareView && mediaShareView->toolBar)
        mediaShareView->toolBar->UpdateControls();
    if (roomCtrl) {
        roomCtrl->UpdateMediaShareMenu();
        roomCtrl->UpdateOpenButton(right);
    }
    // A sharer who lost the right stops his playing share.
    const bool ownShare = mediaShare.U16(4) == localUser.userIndex;
    if (!right && ownShare && !playerMode && (mediaShare.U32(0) & 0xCu) == kMediaSharePlaying &&
        mediaShareView && mediaShareView->m_hWnd)
        ::SendMessageW(mediaShareView->m_hWnd, WM_COMMAND, kMediaShareStop, 0);
}
