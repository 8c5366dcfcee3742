// Desktop sharing through the sharing programs: the viewer program started for another
// participant's desktop, the events of both programs, the server's share notices 711, 712 and
// 722, and remote-control requests and answers. User-interface thread.
#include "DSDlg.h"
#include "DestroyOwned.h"
#include "IConfDlg.h"

#include "classlib/Format.h"
#include "classlib/Unique.h"
#include "media/RoomVideoViewTopDlg.h"
#include "media/SVideoDlg.h"
#include "board/FloatingBoardToolDlg.h"
#include "media/SettingDlg.h"
#include "net/VLControl.h"
#include "room/ManageToolDlg.h"
#include "room/MediaShareToolDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "net/VLInterface.h"
#include "net/wire/WireBytes.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "room/NoticeDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/LoginText.h"
#include "shell/ProcessIdentity.h"
#include "shell/WindowMessages.h"

#include <cwctype>

namespace {
// Means nobody in desktopSharer, remoteController, viewerStartedFor and pendingShareStart.
constexpr WORD kNoUser = 0xFFFF;
// Arrives in the user field of event 5026 in place of a participant when the viewer got no
// connection.
constexpr WORD kViewerUnreachable = 65534;

// A missing or non-numeric field reads as 0, so a short record names user 0 and not kNoUser.
int Field(const std::vector<std::wstring> &f, size_t i) {
    return i < f.size() ? _wtoi(f[i].c_str()) : 0;
}

// The text with its first "%s" replaced by the name; the text itself is never a format.
std::wstring WithName(const std::wstring &text, const std::wstring &name) {
    // A text without the placeholder is returned unchanged and the name is left out.
    const size_t at = text.find(L"%s");
    return at == std::wstring::npos ? text : text.substr(0, at) + name + text.substr(at + 2);
}
} // namespace

// Compares the full path of the program that owns the sending window with the one expected in the
// program folder, so a program of the same name elsewhere is turned away. Codes 6025 to 6028
// belong to the sharer; any other code is expected from the viewer.
BOOL IConfDlg::IsSharingProgramSender(ULONG_PTR code, HWND sender) const {
    const wchar_t *name = code >= 6025 && code <= 6028 ? L"Sharer.exe" : L"Viewer.exe";
    std::wstring expected = programFolder;
    if (!expected.empty() && expected.back() != L'\\')
        expected += L'\\';
    expected += name;
    // The sender names itself by its window: without one nothing shows which program spoke.
    if (sender && SamePath(ProcessImagePath(WindowProcessId(sender)), expected))
        return TRUE;
    ::AddLog(LOG_ERROR, L"[WM_COPYDATA] %lu from %s window not of %s: dropped", static_cast<unsigned long>(code),
             sender ? L"a" : L"no", expected.c_str());
    return FALSE;
}

// Does nothing when the window exists, so callers may ask for it at any time. On failure dsDlg
// stays null and the reason is logged, which is why users of dsDlg test it.
void IConfDlg::CreateDSDlg() {
    if (dsDlg)
        return;
    if (!roomFrame || !roomFrame->m_hWnd) {
        AddLog(LOG_ERROR, L"[CreateDSDlg] no room frame to hold the desktop-share window");
        return;
    }
    auto *window = new (std::nothrow) CDSDlg(roomFrame);
    if (!window || !window->Create(CDSDlg::kTemplate, roomFrame)) {
        AddLog(LOG_ERROR, L"[CreateDSDlg] the desktop-share window could not be created (%lu)",
               ::GetLastError());
        delete window;
        return;
    }
    // Stored after its window was created. Loading the placement comes last because it hides a
    // docked window, which needs the handle.
    dsDlg = window;
    dsDlg->LoadFloatingState();
}

void IConfDlg::DestroyDSDlg() {
    // The viewer is handed back before the destroy, since a parent window takes its children with
    // it. A second detach during the destroy finds nothing left to do.
    if (dsDlg)
        dsDlg->DetachViewerWindow();
    DestroyOwned(dsDlg);
}

// Command 1000 starts the viewer for remote control ("rc"); any other command shows a desktop
// ("ds") and gets a fresh share window. The call only launches the program: desktopSharer or
// remoteController is set when the viewer answers with event 5025.
void IConfDlg::StartViewer(UINT command, WORD sharer) {
    if (playerMode)
        return;
    const bool control = command == 1000;
    // Every text field is checked before anything changes: a refused start leaves the share as it is.
    if (!IsCommandLineField(dssAddress, false) || !IsCommandLineField(localUser.id, false) ||
        !IsCommandLineField(appName, true)) {
        AddLog(LOG_ERROR,
               L"[Viewer] server address, user id or application name unfit for a command line: refused");
        return;
    }
    if (!control) {
        // Remembers whose share is being opened until the viewer's first event. A stop notice that
        // comes in between finds the share here, as desktopSharer does not name it yet.
        viewerStartedFor = sharer;
        // Takes a running viewer out of the old share window before that window is destroyed. The
        // new one then reads its placement from the registry again.
        if (viewerWnd)
            ::SetParent(viewerWnd, nullptr);
        DestroyDSDlg();
        CreateDSDlg();
    }
    RECT ctrl = {};
    // Stays 0 without a control bar or when its rectangle cannot be read.
    const int ctrlHeight =
        roomCtrl && roomCtrl->m_hWnd && ::GetWindowRect(roomCtrl->m_hWnd, &ctrl) ? ctrl.bottom - ctrl.top : 0;
    // The order of the fields is fixed by what the viewer reads. Text fields are quoted so that
    // spaces do not split them, and an empty user id is written as [NULL]. The share window
    // travels as a decimal number; window handles have 32 significant bits, so the cast to int
    // loses nothing. With no share window the field is 0.
    const std::wstring line = classlib::Format(
        L"%s %s %d %d %d %d \"%s\" \"%s\" \"%s\" %d %d %d", control ? L"rc" : L"ds", dssAddress.c_str(),
        static_cast<int>(localUser.dssPort), static_cast<int>(sharer), 0, static_cast<int>(scaleBig),
        appName.c_str(), localUser.id.empty() ? L"[NULL]" : localUser.id.c_str(), appName.c_str(),
        dsDlg ? static_cast<int>(reinterpret_cast<INT_PTR>(dsDlg->m_hWnd)) : 0, ctrlHeight, 0);
    lastViewerCommandLine = line;
    AddLog(LOG_DEBUG, L"[Viewer] %s", line.c_str());
    RunSharingProgram(L"Viewer.exe", line);
}

// Counterpart of source mode 2, which is set while the own video pauses for a share. The own video
// goes to mode 1 when its channel is outside the visible ones, else to mode 0 when others are in
// the room. Alone in the room, the videos are set running if the record state is 1.
void IConfDlg::ChooseOwnSourceAfterShare() {
    if (!myVideo || IsDocumentRoom())
        return;
    // Channels count from 0: with four visible videos, channel 3 is shown and channel 4 is hidden.
    // Outside view mode 0, a set windowStateFlags[0] also makes the own video count as shown.
    const bool hidden = viewMode == 0 ? myChannel >= GetVideoCount(0)
                                      : myChannel >= GetVisibleVideoCount() && !windowStateFlags[0];
    if (hidden)
        myVideo->SetVideoSourceMode(1);
    else if (roomUserCount >= 2)
        myVideo->SetVideoSourceMode(0);
    else if (conn && conn->GetRecordState() == 1)
        SetAllVideoRunning(TRUE);
}

namespace {
// Shows a window at a rectangle of the screen, in its parent's coordinates when it is a child,
// or hides it; nothing changes when its visibility already matches.
void ShowOnScreen(HWND window, BOOL show, RECT screen) {
    // IsWindowVisible may return any nonzero value, so both sides are reduced to true or false
    // before they are compared. Skipping the matching case avoids needless repainting when viewer
    // events repeat.
    if (!window || (::IsWindowVisible(window) != FALSE) == (show != FALSE))
        return;
    if (!show) {
        ::ShowWindow(window, SW_HIDE);
        return;
    }
    // A RECT is mapped as two points. The rectangle was passed by value, so the caller's copy
    // keeps its screen coordinates.
    if (::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)
        ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT *>(&screen), 2);
    ::SetWindowPos(window, HWND_TOP, screen.left, screen.top, screen.right - screen.left,
                   screen.bottom - screen.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}
} // namespace

// Applies the current view mode again instead of choosing one. SetFloating and both ends of a
// viewed share call it, since each changes what the share covers.
void IConfDlg::ShowViewsAfterShare() {
    if (roomFrame && roomFrame->m_hWnd)
        roomFrame->ShowViewsForMode(static_cast<int>(viewMode));
    if (roomCtrl)
        roomCtrl->UpdateParent();
}

// Driven by the three flags of viewer event 5030 while the share is docked in the full-screen
// room. Each control is handled on its own, so a missing one does not hold up the others.
void IConfDlg::ShowFullScreenShareControls(BOOL title, BOOL pane, BOOL toolBar) {
    if (!roomFrame || !roomFrame->m_hWnd)
        return;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetMonitorInfoW(::MonitorFromWindow(roomFrame->m_hWnd, MONITOR_DEFAULTTONEAREST), &info))
        return;
    if (roomCtrl && roomCtrl->m_hWnd) {
        // Comes before ShowOnScreen, which looks at the bar's parent and child style to choose the
        // coordinates.
        roomCtrl->UpdateParent();
        const RECT &work = info.rcWork;
        ShowOnScreen(roomCtrl->m_hWnd, title, {work.left, work.top, work.right, work.top + layoutValues[7]});
    }
    // With the side pane hidden, a sliver 5 pixels wide stands in at the left edge of the monitor.
    // It reaches one pixel past the top and bottom: on a 1920 by 1080 primary screen it runs from
    // 0, -1 to 5, 1081.
    if (!sidePaneShown && manageTool && manageTool->m_hWnd) {
        const RECT &screen = info.rcMonitor;
        ShowOnScreen(manageTool->m_hWnd, pane,
                     {screen.left, screen.top - 1, screen.left + 5, screen.bottom + 1});
    }
    if (viewMode == 2 && mediaShareView && mediaShareView->toolBar && mediaShareView->toolBar->m_hWnd) {
        const HWND bar = mediaShareView->toolBar->m_hWnd;
        // SW_SHOWNA shows the bar without activating it, so the keyboard focus is not taken from
        // the shared desktop.
        if ((::IsWindowVisible(bar) != FALSE) != (toolBar != FALSE))
            ::ShowWindow(bar, toolBar ? SW_SHOWNA : SW_HIDE);
    }
}

void IConfDlg::ReportShareToPanel(BOOL on) {
    if (panelServer && panelServer->PanelConnected())
        panelServer->SendAckByte(on ? 1 : 0, "SHARE");
}

// Turns the viewer's comma-separated records into session state. Event 5025 opens a desktop view
// or a remote control and 5026 ends it; the others adjust the layout, focus or controls of the
// current share.
void IConfDlg::OnViewerEvent(UINT code, const std::wstring &text) {
    // Any event proves that the viewer is running, so the start no longer counts as pending,
    // whatever the code.
    viewerStartedFor = kNoUser;
    const std::vector<std::wstring> f = SplitFields(text, L',');
    switch (code) {
    case 5025: {
        const std::wstring mode = f.empty() ? std::wstring() : f[0];
        const WORD user = static_cast<WORD>(Field(f, 2));
        if (mode == L"ds" && dsDlg) {
            // Set before the attach, which looks up the sharer's name for the title, and before
            // IsVideoPausedForShare, which answers FALSE while nobody shares.
            desktopSharer = user;
            // Applies the stored mode again rather than changing it. This creates the title strip
            // and shows the window, so that the attach below finds a strip to write the title to.
            dsDlg->SetFloating(dsDlg->floating ? TRUE : FALSE);
            dsDlg->AttachViewerWindow();
            // On a second monitor setup the full-screen room leaves the primary screen to the
            // shared desktop.
            if (dualMonitorFullScreen && fullScreen && ::GetSystemMetrics(SM_CMONITORS) > 1)
                dsDlg->MaximizeOnPrimary();
            const std::wstring notice = LoadText(L"IDMS_SHARE_STARTNOTICE");
            AddChatNotice(0, notice);
            AddLog(LOG_INFO, L"[Viewer] %s", notice.c_str());
            // Has to follow the attach: the record goes to viewerWnd, which is set there. Without
            // the desktop-share right nothing is sent.
            if (roomUsers && myChannel >= 0 &&
                roomUsers->GetDesktopShareRight(static_cast<uint16_t>(myChannel)))
                SendCopyDataToViewer(5125, L"1");
            if (myVideo && IsVideoPausedForShare())
                myVideo->SetVideoSourceMode(2);
            ShowViewsAfterShare();
        }
        // A remote control records who is on the other end and leaves desktopSharer and the share
        // window alone.
        if (mode == L"rc")
            remoteController = user;
        if (boardNotifyLib)
            OpenDrawTool(0, 0);
        break;
    }
    case 5026: {
        const WORD user = static_cast<WORD>(Field(f, 0));
        // The end of a share that is no longer the current one leaves the windows alone. The steps
        // after this block run for any user, as a remote control ends through the same event.
        if (user == desktopSharer) {
            desktopSharer = kNoUser;
            if (dsDlg)
                dsDlg->DetachViewerWindow();
            viewerWnd = nullptr;
            viewerChild = nullptr;
            if (roomCtrl)
                roomCtrl->UpdateShareButtons(FALSE);
            // The window is hidden and kept for another share. Only a floating one has its
            // placement saved; docked, its rectangle is the frame's layout and not the user's
            // choice.
            if (dsDlg) {
                if (dsDlg->floating)
                    dsDlg->SaveFloatingState();
                ::ShowWindow(dsDlg->m_hWnd, SW_HIDE);
            }
            const std::wstring notice = LoadText(L"IDMS_SHARE_ENDNOTICE");
            AddChatNotice(0, notice);
            AddLog(LOG_INFO, L"[Viewer] %s", notice.c_str());
            FocusChatInput();
            ChooseOwnSourceAfterShare();
            ShowViewsAfterShare();
        }
        if (user == kViewerUnreachable) {
            const std::wstring notice = LoadText(L"IDS_NOTCONNECTDSS");
            AddLog(LOG_ERROR, L"[Viewer] %s", notice.c_str());
            ShowMessageModeless(1, notice, 1, roomFrame ? roomFrame->m_hWnd : nullptr, 0, 0xFFFF);
        }
        if (remoteController == user)
            remoteController = kNoUser;
        // An own share that was waiting for this viewer to end is announced now, and the mark is
        // cleared so that it goes out once.
        if (pendingShareStart != kNoUser && pendingShareStart == localUser.userIndex) {
            SendShareDesktopStart(static_cast<WORD>(pendingShareStart));
            pendingShareStart = kNoUser;
        }
        if (boardNotifyLib)
            CloseDrawTool(FALSE);
        break;
    }
    case 5027:
        if (Field(f, 0) == static_cast<int>(desktopSharer) && dsDlg && dsDlg->m_hWnd) {
            RECT client = {};
            ::GetClientRect(dsDlg->m_hWnd, &client);
            // One pixel narrower, then one wider: the viewer's window lays itself out again.
            for (int delta : {-1, 1})
                ::SendMessageW(dsDlg->m_hWnd, WM_SIZE, SIZE_RESTORED,
                               MAKELPARAM(client.right + delta, client.bottom));
        }
        break;
    case 5028:
        // A floating window is not given the focus, so it does not pull the user out of the room.
        if (Field(f, 0) == static_cast<int>(desktopSharer) && dsDlg && dsDlg->m_hWnd && !dsDlg->floating)
            ::SetFocus(dsDlg->m_hWnd);
        break;
    case 5030:
        // The sharer is the fourth field here, after the three flags; an event from an earlier
        // share is dropped.
        if (Field(f, 3) != static_cast<int>(desktopSharer) || !dsDlg || !dsDlg->m_hWnd)
            break;
        // Maximised by the strip, the share has just that strip to show or hide, so the first flag
        // alone counts. Docked in the full-screen room all three flags are used, and in other
        // layouts the event changes nothing.
        if (dsDlg->floating && dsDlg->maximized && dsDlg->titleStrip && dsDlg->titleStrip->m_hWnd) {
            const BOOL show = Field(f, 0) == 1;
            if ((::IsWindowVisible(dsDlg->titleStrip->m_hWnd) != FALSE) != (show != FALSE))
                ::ShowWindow(dsDlg->titleStrip->m_hWnd, show ? SW_SHOW : SW_HIDE);
        } else if (!dsDlg->floating && fullScreen) {
            ShowFullScreenShareControls(Field(f, 0) == 1, Field(f, 1) == 1, Field(f, 2) == 1);
        }
        break;
    default:
        break; // 5029 and the rest change nothing
    }
}

// Handles what the local sharer program reports. The same program serves an own desktop share and
// a remote control of this computer, so the user in the record decides which state changes.
void IConfDlg::OnSharerEvent(UINT code, const std::wstring &text) {
    const std::vector<std::wstring> f = SplitFields(text, L',');
    switch (code) {
    case 6025: {
        const WORD user = static_cast<WORD>(Field(f, 0));
        ShowShareNotice(1);
        // Requires both the share window and the local user as desktopSharer; when the program
        // came up for a remote control this part is skipped.
        if (user == desktopSharer && dsDlg && dsDlg->IsLocalSharer()) {
            StartDesktopVideo(TRUE);
            if (roomCtrl) {
                roomCtrl->UpdateShareButtons(TRUE);
                roomCtrl->shareBusy = 0;
            }
            // Set by start notice 712 and used up here, so the chat gets the notice once, when the
            // program is really running.
            if (shareStartNoticePending) {
                const std::wstring notice = LoadText(L"IDMS_SHARE_STARTNOTICE");
                AddChatNotice(0, notice);
                AddLog(LOG_INFO, L"[Sharer] %s", notice.c_str());
                shareStartNoticePending = 0;
            }
            if (myVideo && IsVideoPausedForShare())
                myVideo->SetVideoSourceMode(2);
            OnShareViewSwitch(TRUE);
        }
        if (user == remoteController)
            connectedController = user;
        OpenDrawTool(0, 5);
        ReportShareToPanel(TRUE);
        if (roomCtrl && roomCtrl->settingDlg)
            roomCtrl->settingDlg->UpdateShareAreaEnable();
        break;
    }
    case 6026: {
        const int result = Field(f, 0);
        const WORD user = static_cast<WORD>(Field(f, 1));
        // Result 0 means no connection and ends the share whoever is named; any other result ends
        // it only for the current sharer. With sharer 5, the record "0,9" runs this block, while
        // "1,9" skips it and just clears the remote control of user 9 below.
        if (!(result != 0 && user != desktopSharer)) {
            // The server is not told of the end while a new own share is pending and the bar is
            // busy. Otherwise the stop names the current sharer for result 0, as the user in the
            // record may be someone else.
            if (!(pendingShareStart != kNoUser && roomCtrl && roomCtrl->shareBusy) && conn)
                conn->SendShareDesktopState(FALSE, result == 0 ? static_cast<WORD>(desktopSharer) : user);
            // Cleared after the stop was sent, which still needed the value, and before the bar
            // and views are updated.
            desktopSharer = kNoUser;
            if (roomCtrl) {
                roomCtrl->shareBusy = 0;
                roomCtrl->shareStop = 0;
                roomCtrl->UpdateShareButtons(FALSE);
            }
            if (result != 0) {
                const std::wstring notice = LoadText(L"IDMS_SHARE_ENDNOTICE");
                AddChatNotice(0, notice);
                AddLog(LOG_INFO, L"[Sharer] %s", notice.c_str());
            } else {
                const std::wstring notice = LoadText(L"IDS_NOTCONNECTDSS");
                AddLog(LOG_ERROR, L"[Sharer] %s", notice.c_str());
                ShowMessageModeless(1, notice, 1, roomFrame ? roomFrame->m_hWnd : nullptr, 0, 0xFFFF);
            }
            // Ends the video for terminals before the own camera is chosen again.
            StartDesktopVideo(FALSE);
            ChooseOwnSourceAfterShare();
            ReportShareToPanel(FALSE);
            if (floatingBoardTool)
                floatingBoardTool->ArrangeButtons(FALSE);
            OnShareViewSwitch(FALSE);
        }
        // From here on the steps apply to a share and a remote control alike, because either one
        // had the notice bar and the drawing tools open.
        DestroyOwned(noticeDlg);
        if (remoteController == user)
            remoteController = kNoUser;
        connectedController = 0;
        CloseDrawTool(FALSE);
        if (roomCtrl && roomCtrl->settingDlg)
            roomCtrl->settingDlg->UpdateShareAreaEnable();
        // Posted rather than sent, so the follow-up runs after this event has been dealt with and
        // the state above is settled.
        if (sharerHold)
            ::PostMessageW(MainWindow(), WM_USER + 3002, 1, 0);
        break;
    }
    case 6027:
        // Only a zero clears the shared area; any other value leaves it as it is.
        if (Field(f, 0) == 0)
            shareArea = 0;
        break;
    case 6028:
        // The user pressed stop in the sharer program. The bar is marked busy first, so the stop
        // notice 712 coming back from the server does not start a second stop. StopDesktopShare
        // does nothing unless the share is the local user's own.
        if (desktopSharer != kNoUser && dsDlg) {
            if (roomCtrl)
                roomCtrl->shareBusy = 1;
            dsDlg->StopDesktopShare();
            if (remoteController != kNoUser)
                SendSharerCommand(2001, static_cast<WORD>(remoteController), 0);
        }
        break;
    default:
        break;
    }
}

void IConfDlg::RequestRemoteControl(WORD user) {
    // Without this level bit the request is dropped silently, with no message to the user.
    if (!(localUser.userLevel & 0x100))
        return;
    // One share or remote control at a time: while either is running the user is told so and no
    // request goes out.
    if (remoteController == kNoUser && desktopSharer == kNoUser) {
        if (conn)
            conn->SendRemoteControl(user, TRUE, 0);
        return;
    }
    ShowMessageModeless(1, LoadText(L"IDMS_SHARE_USING"), 1, roomFrame ? roomFrame->m_hWnd : nullptr, 0,
                        0xFFFF);
}

void IConfDlg::ReplyRemoteControl(WORD user, int result) {
    if (conn)
        conn->SendRemoteControl(user, FALSE, result);
    // Result 0 accepts and starts the local sharer program for the remote control, after the
    // answer was sent. Nonzero results only inform the other side.
    if (result == 0) {
        SendSharerCommand(1000, static_cast<WORD>(localUser.userIndex), 0);
        ShowShareNotice(0); // the bar of a remote control
    }
}

// The bodies come from the network, so their length is checked before a field is read; a short one
// is logged and dropped.
void IConfDlg::OnShareDesktopMessage(WORD code, const BYTE *body, uint32_t length, uint32_t extra) {
    switch (code) {
    case 711:
        // The server refused, so the busy and stop marks are cleared whatever the reason; left
        // set, they would keep later stop notices from being acted on.
        if (roomCtrl) {
            roomCtrl->shareBusy = 0;
            roomCtrl->shareStop = 0;
            roomCtrl->UpdateShareButtons(FALSE);
        }
        // Reason 1207 is shown to the user, 1208 is just logged, and other reasons pass without
        // either.
        if (extra == 1207) {
            const std::wstring text = LoadText(L"IDMS_SHARE_NOTSTART");
            AddLog(LOG_ERROR, L"[NAK_SHARE_DESKTOP] %s", text.c_str());
            ShowMessageModeless(1, text, 1, roomFrame ? roomFrame->m_hWnd : nullptr, 0, 0xFFFF);
        } else if (extra == 1208) {
            AddLog(LOG_ERROR, L"[NAK_SHARE_DESKTOP] %d", static_cast<int>(extra));
        }
        break;
    case 712: {
        if (!inRoom || playerMode)
            return;
        // One flag byte and a 16-bit user index, low byte first: 01 05 00 is a start by user 5.
        if (!body || length < 3) {
            AddLog(LOG_ERROR, L"[INFO_SHARE_DESKTOP] %u bytes are short of the notice; dropped", length);
            return;
        }
        const bool start = body[0] != 0;
        const WORD user = wire::LoadLE16(body + 1);
        std::wstring name;
        if (roomUsers)
            name = roomUsers->GetName(roomUsers->GetChannel(user));
        AddLog(LOG_DEBUG, L"[INFO_SHARE_DESKTOP] bStart:%d, unIndex:%d, Name:%s", start ? 1 : 0,
               static_cast<int>(user), name.c_str());
        // The notice reaches the sharer as well. The own start launches the sharer program,
        // another participant's start launches the viewer.
        if (start && user == localUser.userIndex) {
            shareStartNoticePending = 1;
            // The local share is stopped through the share window, so it exists from now on.
            CreateDSDlg();
            // The number of people besides the local user. The test for an empty list keeps 0 - 1
            // from wrapping to a huge count.
            const WORD others =
                roomUsers && roomUsers->Count() > 0 ? static_cast<WORD>(roomUsers->Count() - 1) : 0;
            SendSharerCommand(2000, user, others);
        } else if (start) {
            StartViewer(2000, user);
        } else {
            // Takes effect for an own share only, as StopDesktopShare checks. The two marks show
            // that a stop or restart is already under way.
            if ((user == desktopSharer || user == viewerStartedFor) && dsDlg && roomCtrl &&
                !roomCtrl->shareBusy && !roomCtrl->shareStop)
                dsDlg->StopDesktopShare();
            // The share ended before its viewer had reported anything, so no event 5026 for a
            // current share will tidy up and the window goes here. A share already being viewed is
            // left to that event.
            if (dsDlg && !dsDlg->IsLocalSharer() && user != desktopSharer && viewerStartedFor != kNoUser)
                DestroyDSDlg();
            MakeKeyFrames();
        }
        break;
    }
    case 722: {
        if (!body || length < 4) {
            AddLog(LOG_ERROR, L"[INFO_SHARE_REMOTECTRL] %u bytes are short of the notice; dropped", length);
            return;
        }
        // Bit 0 marks a request, bits 1 to 4 hold the result and bits 5 to 20 the other user. The
        // word 228 is no request, result 2, user 7: 7 * 32 + 2 * 2.
        const uint32_t word = wire::LoadLE32(body);
        const bool request = word & 1u;
        const int result = static_cast<int>((word >> 1) & 0xFu);
        const WORD other = static_cast<WORD>((word >> 5) & 0xFFFFu);
        const S_ENTIRE_USER *peer = FindLobbyUserByIndex(other);
        const std::u16string peerName = peer ? peer->Name() : std::u16string();
        // Both types hold 16-bit units on Windows, so copying unit by unit keeps the name intact.
        // An unknown user gives an empty name.
        const std::wstring name(peerName.begin(), peerName.end());
        const HWND parent = roomFrame ? roomFrame->m_hWnd : nullptr;
        if (request) {
            // A busy computer answers by itself, 3 for a running remote control and 2 for a share,
            // without asking the user. Otherwise the prompt carries the other user's index so that
            // the reply can be addressed.
            if (remoteController != kNoUser)
                ReplyRemoteControl(other, 3);
            else if (desktopSharer != kNoUser)
                ReplyRemoteControl(other, 2);
            else
                ShowMessageModeless(3, WithName(LoadText(L"IDMS_SHARE_REQ_REMOTECTRL"), name), 2, parent, 0,
                                    other);
        } else if (result == 0) {
            // Checked again on acceptance, because a share or another control may have begun since
            // the request was sent; the acceptance is then ignored.
            if (remoteController == kNoUser && desktopSharer == kNoUser)
                StartViewer(1000, other);
        } else if (result == 1) {
            ShowMessageModeless(1, WithName(LoadText(L"IDMS_SHARE_REFUSE_REMOTECTRL"), name), 1, parent, 0,
                                0xFFFF);
        } else if (result == 2 || result == 3) {
            // Both busy answers show the same text; the difference between share and remote
            // control is not told to the user.
            ShowMessageModeless(1, WithName(LoadText(L"IDMS_SHARE_REFUSE_USING"), name), 1, parent, 0,
                                0xFFFF);
        }
        break;
    }
    default:
        break;
    }
}
