// The control panel's requests carried out on the main window, and the session's answers to
// the panel when the conference server has replied. User-interface thread.
#include "ConfClientDlg.h"
#include "PanelSessionHost.h"
#include "DestroyOwned.h"
#include "RoomTypeTable.h"

#include "board/WhiteBoardDlg.h"
#include "media/BLVideo_Send.h"
#include "media/DesktopVideoSender.h"
#include "media/SVideoDlg.h"
#include "net/RegistryHelpers.h"
#include "net/VLControl.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"

namespace {
constexpr UINT kVideoViewButton = 1137;
constexpr UINT kBoardViewButton = 1138;
constexpr UINT kCameraButton = 1025;
constexpr LPARAM kViewBoard = 200;
constexpr LPARAM kViewDesktop = 202;

// Windows+D shows the desktop. The test build can leave the keyboard alone and only say so.
void ShowWindowsDesktop() {
#ifdef VELMORA_TEST_SEAMS
    // Without a buffer the call returns the size the value would need, terminator included, so an
    // existing variable passes the test even when its value is empty.
    if (::GetEnvironmentVariableW(L"VELMORA_TEST_NO_DESKTOP_KEYS", nullptr, 0) > 0) {
        AddLog(LOG_INFO, L"[Test] desktop keys requested");
        return;
    }
#endif
    ::keybd_event(VK_LWIN, 0, 0, 0);
    ::keybd_event('D', 0, 0, 0);
    ::keybd_event(VK_LWIN, 0, KEYEVENTF_KEYUP, 0);
    ::keybd_event('D', 0, KEYEVENTF_KEYUP, 0);
}
} // namespace

// Two kinds of traffic arrive here: hand-over numbers sent synchronously by OnSessionThread, which
// reads the 1 as proof that the work ran, and requests queued by PostRequest, whose result nobody
// reads.
LRESULT CConfClientDlg::OnControlAgent(WPARAM request, LPARAM value) {
    if (request == CPanelSessionHost::kRunOnSessionThread)
        return panelHost && panelHost->RunHandOver(value) ? 1 : 0;
    // A new request code has to lie between these two bounds, or the bounds must move with it;
    // otherwise it is dropped before the switch.
    if (request < PanelReqCreate || request > PanelReqJoin)
        return 0;
    AddLog(LOG_DEBUG, L"[OnControlAgent] %u %d", static_cast<unsigned>(request), static_cast<int>(value));
    switch (request) {
    case PanelReqCreate:
        // The code is passed as a copy, so a change to pendingConfCode during the call cannot
        // alter the argument.
        CompleteOpenJoin(std::wstring(pendingConfCode));
        break;
    case PanelReqConnect:
        // A failed connect tore the session down, the room layout with it; the panel may try
        // again, so the layout is loaded anew as a relogin does.
        if (loginFailed)
            LoadLayoutAndNotify();
        ConnectLobby();
        if (GetMonitorCount() > 1) {
            dualMonitorFullScreen = 1;
            WriteRegDword(HKEY_CURRENT_USER, AppRegistryKey().c_str(), L"DuerMoniterFullScreen", 1);
        }
        break;
    case PanelReqView:
        OnPanelView(value);
        break;
    case PanelReqCameraInput:
        OnPanelCameraInput();
        break;
    case PanelReqWhiteBoard:
        // Asked again while it shows, the one white screen stays as it is.
        if (value != 0 && panelWhiteBoard && panelWhiteBoard->m_hWnd) {
            ::SetWindowPos(panelWhiteBoard->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        } else {
            // Reached for value 0, and also when the dialog object exists but its window is gone.
            // The creation test below relies on the pointer being null afterwards.
            DestroyOwned(panelWhiteBoard);
        }
        if (value != 0 && !panelWhiteBoard) {
            panelWhiteBoard = new CWhiteBoardDlg(roomFrame);
            // A failed creation leaves the object without a window; the next request finds m_hWnd
            // null, destroys the object and starts over.
            if (!panelWhiteBoard->Create(CWhiteBoardDlg::kTemplate, roomFrame))
                AddLog(LOG_ERROR, L"[Panel] the white board window could not be made (%d)",
                       static_cast<int>(::GetLastError()));
        }
        if (panelServer)
            panelServer->SendAckByte(static_cast<BYTE>(value), "WHITEBOARD");
        break;
    case PanelReqShare:
        if (roomCtrl) {
            if (value == 1) {
                roomCtrl->ShowShareTargetMenu(FALSE, FALSE);
                roomCtrl->StartShare(1234); // the whole desktop
            } else {
                roomCtrl->StopDesktopShare();
            }
        }
        break;
    case PanelReqDrawTool:
        OpenDrawTool(FALSE, value == 0 ? 0 : 5);
        break;
    case PanelReqQuit:
        if (value == 0 && inRoom) {
            const bool maximized = roomFrame && roomFrame->m_hWnd && ::IsZoomed(roomFrame->m_hWnd);
            // FALSE is passed in full screen or with a maximized room frame, TRUE otherwise; the
            // conditional operator binds looser than the || before it.
            PostQuitRoom(fullScreen || maximized ? FALSE : TRUE);
        }
        break;
    case PanelReqMic:
        if (roomCtrl)
            roomCtrl->SetTalk(value ? TRUE : FALSE, TRUE);
        break;
    case PanelReqMicVolume:
        if (roomCtrl)
            roomCtrl->SetMicVolume(static_cast<WORD>(value));
        break;
    case PanelReqSpeaker:
        if (roomCtrl)
            roomCtrl->SetSpeakerOn(value ? TRUE : FALSE);
        break;
    case PanelReqSpeakerVolume:
        if (roomCtrl)
            roomCtrl->SetSpeakerVolume(static_cast<WORD>(value));
        break;
    case PanelReqCamera:
        // The value is a stop flag: nonzero stops the own video, 0 lets it run. Nothing happens
        // without a camera, without the camera button, or when the flag already equals
        // ownVideoStop, so a repeated request does not reach ApplyVideoStop.
        if (roomCtrl && camState.ownType != 0 && camState.ownVideoStop != static_cast<uint32_t>(value) &&
            roomCtrl->m_hWnd && ::IsWindow(::GetDlgItem(roomCtrl->m_hWnd, kCameraButton)))
            ApplyVideoStop(static_cast<WORD>(myChannel), value ? TRUE : FALSE);
        break;
    case PanelReqJoin:
        RequestJoinConference(static_cast<WORD>(value));
        break;
    default:
        break;
    }
    return 0;
}

void CConfClientDlg::OnPanelView(LPARAM view) {
    const HWND ctrl = roomCtrl ? roomCtrl->m_hWnd : nullptr;
    if (view == kViewBoard && ctrl) {
        ::PostMessageW(ctrl, WM_COMMAND, kBoardViewButton, 0);
        if (panelServer)
            panelServer->SendAckWord(static_cast<WORD>(view), "VIEW");
        return;
    }
    // A board request without a room control window ends here too, and is answered as DESKTOP
    // rather than VIEW.
    if (view == kViewBoard || view == kViewDesktop) {
        ShowWindowsDesktop();
        if (panelServer)
            panelServer->SendAckByte(0, "DESKTOP");
        return;
    }
    if (!ctrl)
        return; // no room control window to switch: no answer
    // A room type switches the layout by its menu command; any other value is the command.
    const RoomTypeRow *row = FindRoomType(static_cast<uint16_t>(view));
    // Both the table lookup and the fallback use the low 16 bits: a view of 0x11234 is looked up
    // as 0x1234 and, without a row, sent as command 0x1234.
    const UINT command = row ? row->menuCommand : static_cast<UINT>(view & 0xFFFF);
    if (viewMode != 0)
        ::PostMessageW(ctrl, WM_COMMAND, kVideoViewButton, 0);
    ::SendMessageW(ctrl, WM_COMMAND, command, 0);
    if (panelServer)
        panelServer->SendAckWord(static_cast<WORD>(view), "VIEW");
}

// Switches the own video to crossBarInputPin, the pin SetCrossbarPin stores; the request itself
// carries none. The panel gets the pin back as an ack, or PanelErrCrossbar when there is no own
// video or the switch fails.
void CConfClientDlg::OnPanelCameraInput() {
    if (!panelServer)
        return;
    if (!myVideo) {
        panelServer->SendNak(wire::PanelErrCrossbar, "CAM-S");
        return;
    }
    if (myVideo->SendControl().SelectCrossbarInput(static_cast<long>(crossBarInputPin)))
        panelServer->SendAckByte(static_cast<BYTE>(crossBarInputPin), "CAM-S");
    else
        panelServer->SendNak(wire::PanelErrCrossbar, "CAM-S");
    // The others see the new input at once.
    myVideo->ForceKeyFrame();
    if (desktopVideo)
        desktopVideo->ForceKeyFrame();
}

// Fills the fields in the fixed order room type, code, title, password and adjusts confOption for
// a room opened from the panel. On false neither the fields nor the options have been touched, so
// the caller's own values stand.
bool IConfDlg::ApplyPanelOpening(const std::wstring &confCode, std::array<std::wstring, 4> &fields) {
    if (!panelServer || !panelServer->PanelConnected() || panelServer->NewConfRoomType() == 0)
        return false;
    fields[0] = std::to_wstring(panelServer->NewConfRoomType());
    fields[1] = confCode;
    fields[2] = panelServer->NewConfTitle();
    fields[3] = panelServer->NewConfPassword();
    // Bits 16 and 17 are the ones ReadSession tests for phoneAllowed, so setting both makes the
    // panel see phone calls as allowed.
    confOption.SetU32(58, confOption.U32(58) | 3u << 16);
    // Bit 9 is cleared and bit 10 set in one write: 0x200 becomes 0x400, and the other bits keep
    // their values.
    confOption.SetU32(0, (confOption.U32(0) & ~(1u << 9)) | 1u << 10);
    confOption.SetU32(46, confOption.U32(46) | 1u << 2);
    return true;
}

void IConfDlg::MarkPanelRoom(S_CONFINFOEX &record) {
    record.SetU32(S_CONFINFOEX::kWord18, record.U32(S_CONFINFOEX::kWord18) | 1u << 31);
    record.SetU32(S_CONFINFOEX::kWord22, record.U32(S_CONFINFOEX::kWord22) | 1u);
}

// The opener of the conference gets its room index under CREATE, a participant who joined gets a 1
// under JOIN; without a connected panel nothing is sent.
void IConfDlg::AnswerPanelEntry() {
    if (!panelServer || !panelServer->PanelConnected())
        return;
    if (panelServer->ConferenceOpened())
        panelServer->SendAckWord(static_cast<WORD>(roomIndex), "CREATE");
    else
        panelServer->SendAckByte(1, "JOIN");
}
