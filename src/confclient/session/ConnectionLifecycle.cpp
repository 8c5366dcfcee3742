// The connection's life as the session sees it: connect and log in, keep alive, lose the
// connection and offer to make it again, and the session timers on the main window. Also the
// lobby answers of a login (keys 21, accepted 201, refused 202, alive 2, options 11), which the
// lobby dispatch hands to OnLoginMessage.
#include "ConfClientDlg.h"
#include "SessionTimers.h"

#include "classlib/Format.h"
#include "classlib/Thread.h"
#include "net/RegistryHelpers.h"
#include "media/SVideoDlg.h"
#include "net/VLControl.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/SplashDlg.h"
#include "shell/StartupHelpers.h"
#include "shell/WindowMessages.h"

#include <algorithm>
#include <utility>

namespace {
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr DWORD kPanelGraceMs = 3000;

// OnClientDisconnect asks for a text only after it has branched off reason 0 and the reconnect
// reason.
const wchar_t *DisconnectReasonKey(LPARAM reason) {
    switch (reason) {
    case 1009:
        return L"IDS_DESKTOP_16BIT";
    case 4044:
        return L"IDS_NOTCONNECTSVR";
    case 4045:
        return L"IDS_SOCK_CONNECTION_CLOSE";
    case 4046:
        return L"IDS_SOCK_NAK_LOBY_LOGIN";
    case 4047:
        return L"IDS_TIMER_CLOSEPINGTIMEOUT";
    case 4048:
        return L"IDS_SOCK_RECONNECTION";
    default:
        return L"";
    }
}

// Reason 1005 gets the default text once its retries are used up. Reason 0 does not get here,
// since OnLoginRefused returns before the lookup.
const wchar_t *RefusalKey(uint32_t reason) {
    switch (reason) {
    case 1000:
        return L"IDS_SOCK_NAK_LOBY_LOGIN_LATER";
    case 1001:
        return L"IDS_NOTCONNECTSVR";
    case 1002:
        return L"IDS_NAK_LOBY_MAXUSEROVERFLOW";
    case 1003:
        return L"IDS_NAK_LOBYLOGIN_NOTEXISTEDID";
    case 1007:
        return L"IDS_NAK_LOBYLOGIN_UNSUPPORTED_OBSERVER";
    case 1008:
        return L"IDS_NAK_LOBYLOGIN_UNSUPPORTED_GUEST";
    default:
        return L"IDS_NAK_LOBYLOGIN_NOTCONNECTDB";
    }
}
} // namespace

// TRUE means only that the connect succeeded. The login itself goes out later, when the lobby's
// message 21 reaches OnLoginMessage and it calls SendLoginNow.
BOOL IConfDlg::ConnectLobby() {
    sessionStarted = 1;
    if (!conn)
        conn = new CVLInterface(this, MainWindow(), &IConfDlg::VoiceCallback);
    GetServerEndpoint(commandLine);
    const HWND page = loginWebWindow;
    // Looks every 10 seconds for a vanished page if the login page window exists now, every second
    // if it does not. Setting the same timer id again replaces the running one, so a repeated call
    // adds no second timer.
    if (!webLaunched && MainWindow())
        ::SetTimer(MainWindow(), TIMER_WEB_WATCH, page && ::IsWindow(page) ? 10000 : 1000,
                   &IConfDlg::TimerProc);
    AddLog(LOG_INFO, L"[CMD_LOBY_LOGIN] IP:%s, Port:%d, ID:%s", localUser.serverAddress.c_str(),
           static_cast<int>(localUser.port), localUser.id.c_str());
    // A failure on this path tears the session down at once; the reconnect offer is only for a
    // connection lost later.
    if (!conn->Connect(localUser.serverAddress, localUser.port)) {
        PostToWebWindows(WM_WEB_NOTIFY, ToWeb_LoginFailed, 0, page);
        loginFailed = 1;
        Teardown(FALSE);
        if (panelServer && panelServer->PanelConnected())
            panelServer->SendNak(wire::PanelErrNotLoggedIn, "CONNECT");
        return FALSE;
    }
    LoadBoardNotifyLib();
    return TRUE;
}

// reconnectCount steers the cases. A first loss raises it from 0 to 1 and posts an offer; if that
// connect fails, it goes to 2 and another offer is posted; a success sets it back to 0 and marks
// the session as reconnected.
void IConfDlg::OnSocketEvent(WPARAM event, LPARAM closedByNotice) {
    switch (event) {
    case SOCKEVT_CONNECTED:
        // The flag must last until the login answer: OnLoginAccepted then resends the status to
        // the page, and OnLoginRefused treats reason 1000 differently.
        if (reconnectCount > 0)
            reconnected = 1;
        reconnectCount = 0;
        PostToWebWindows(WM_WEB_NOTIFY, ToWeb_LoggedIn, 0);
        // SOCKEVT_CLOSED clears loggedIn, so this is for a connection that is still logged in and
        // announces itself again: the page gets its 201 without waiting for a new login answer.
        if (loggedIn)
            PostToWebWindows(WM_WEB_EVENT, 201, 0);
        break;
    case SOCKEVT_CONNECT_FAILED:
        // A failure of the first connect is reported by ConnectLobby itself.
        if (reconnectCount > 0) {
            OnDisconnected();
            ::PostMessageW(MainWindow(), WM_CLIENT_DISCONNECT, 0, kReasonReconnect);
        }
        break;
    case SOCKEVT_CLOSED:
        loggedIn = 0;
        // The send and the receive thread may both report the end of one connection. Once a
        // loss is handled the connection is replaced and reconnectCount is above 0 until a
        // connect succeeds: a further report of that same loss starts no second countdown.
        if (reconnectCount > 0) {
            AddLog(LOG_DEBUG, L"[SOCKET_MESSAGE_CLOSE] the loss of this connection is already handled");
            break;
        }
        // In these three cases only loggedIn has changed: OnDisconnected does not run and no
        // reconnect is offered.
        if (closedByServer || sharerHold || closedByNotice != 0)
            break;
        // loginRefusal still holds the reason of the last refused login. After 1001 the user gets
        // a message and the session ends, with no countdown.
        if (loginRefusal == 1001) {
            ::PostMessageW(MainWindow(), WM_CLIENT_DISCONNECT, 0, kReasonNotConnected);
            break;
        }
        AddLog(LOG_ERROR, L"[SOCKET_MESSAGE_CLOSE] Socket Close");
        // The clean-up runs first, so the count is already raised when the offer computes its
        // countdown. The message is posted so that this handler returns before the modal box
        // opens.
        OnDisconnected();
        ::PostMessageW(MainWindow(), WM_CLIENT_DISCONNECT, 0, kReasonReconnect);
        break;
    default:
        AddLog(LOG_ERROR, L"[OnSocketEvent] unknown event %u dropped", static_cast<unsigned>(event));
        break;
    }
}

// Brings the session back to a state from which it can connect again, without ending the program.
// The order matters: the conference code is read before the room is left, the pages hear of each
// conference before the list is emptied, and the connection is replaced after both.
void IConfDlg::OnDisconnected() {
    if (const HWND main = MainWindow()) {
        ::KillTimer(main, TIMER_ALIVE);
        ::KillTimer(main, TIMER_WEB_CLOSED);
        ::KillTimer(main, TIMER_WEB_WATCH);
    }
    userListComplete = 0;
    userListStale = 0;
    confListComplete = 0;
    if (roomCtrl)
        roomCtrl->OnPushConnectionLost();
    if (inRoom && roomCtrl) {
        if (!playerMode) {
            // Saved before LeaveRoom, while the current conference record still describes the
            // room. Player mode skips this and leaves the earlier value in place.
            const std::u16string code = CurrentConfRecord().Text(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits);
            reconnectConfCode = Wide(code);
        }
        // The room control window stops talking and has the room left through the main dialog.
        roomCtrl->LeaveRoom();
    }
    // Each page entry is withdrawn by its room index, sent as decimal text; after confList.clear()
    // the indexes would be gone.
    for (const S_CONFINFOEX &conf : confList)
        SendCopyDataToWeb(110, classlib::Format(L"%d", static_cast<int>(conf.U16(S_CONFINFOEX::kRoomIndex))));
    confList.clear();
    confListStale = 0;
    if (conn) {
        // Cleared first: handlers that run while Release waits for the threads see no connection.
        CVLInterface::Release(std::exchange(conn, nullptr));
        // Tested again because a handler that ran during Release may have made a connection, as
        // ConnectLobby does when it finds none. A second object would then overwrite and lose that
        // one.
        if (!conn)
            conn = new CVLInterface(this, MainWindow(), &IConfDlg::VoiceCallback);
    }
    // This also makes OnSocketEvent ignore a second report of the same loss.
    ++reconnectCount;
}

// A nonzero override wins. Otherwise the count decides: OnDisconnected has raised it before the
// offer, so offers 1 to 3 wait 10 and the fourth and later ones wait 300, until a connect succeeds
// and resets it.
UINT IConfDlg::ReconnectCountdown() const {
    if (reconnectCountdownOverride != 0)
        return reconnectCountdownOverride;
    return reconnectCount > 3 ? 300 : 10;
}

// TRUE means that the user did not decline, not that the connection stands. When the new connect
// fails, OnSocketEvent hears of it with reconnectCount above 0 and posts the next offer. FALSE
// means the session is already torn down.
BOOL IConfDlg::OfferReconnect() {
    const UINT countdown = ReconnectCountdown();
    const std::wstring text = FillText(LoadText(L"IDS_SOCK_RECONNECTION"), {std::to_wstring(countdown)});
    AddLog(LOG_ERROR, L"%s", text.c_str());
    // Mode 4 counts down and ends itself with OK when the time is up.
    const int answer = ShowMessageModal(text, 2, static_cast<WORD>(countdown), 4);
    if (answer == 1) {
        if (conn && !conn->Connect(localUser.serverAddress, localUser.port))
            loginFailed = 1;
        return TRUE;
    }
    Teardown(FALSE);
    AddLog(LOG_INFO, L"[LOGOUT] Error");
    return FALSE;
}

// A nonzero cleanup also deletes the board's temporary folder. Apart from an accepted reconnect,
// each path goes on to the end and destroys the window unless sharerHold is set; a declined offer
// needs no Teardown here because OfferReconnect has done it.
void CConfClientDlg::OnClientDisconnect(WPARAM cleanup, LPARAM reason) {
    if (reason == kReasonReconnect) {
        if (OfferReconnect())
            return; // the program goes on with the connection made again
    } else if (reason == 0) {
        Teardown(FALSE);
    } else {
        const std::wstring text = LoadText(DisconnectReasonKey(reason));
        AddLog(LOG_ERROR, L"%s", text.c_str());
        if (ShowMessageModal(text, 1, 0, 0) == 1) {
            if (reason == kReasonSessionEnded || reason == kReasonNotConnected)
                PostToWebWindows(WM_WEB_NOTIFY, ToWeb_ClientLeft, reason);
            Teardown(FALSE);
            AddLog(LOG_INFO, L"[LOGOUT] Error");
        }
    }
    if (cleanup) {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
        // GetTempPathW returns 0 on failure and the needed size when the buffer is too small.
        // Without the test an empty temp would leave the relative name BLBoard, and a folder in
        // the current directory would be deleted. The path ends in a backslash, so the name is
        // appended directly.
        if (n > 0 && n <= MAX_PATH)
            DeleteDirectoryTree(classlib::Format(L"%sBLBoard", temp).c_str());
        AddLog(LOG_INFO, L"[LOGOUT] Success");
    }
    if (!sharerHold)
        DestroyWindow();
}

void IConfDlg::Relogin() {
    // The page windows stay registered: the same page logs in again.
    LoadLayoutAndNotify();
    if (!Initialize()) {
        // The connect has failed and the session is torn down; the program ends, so a second
        // attempt would only tell the page of a second failure.
        AddLog(LOG_INFO, L"[LOGOUT] Error");
        ::PostMessageW(MainWindow(), WM_CLIENT_EXIT, 0, 0);
        sharerHold = 0;
        return;
    }
    // An open connection only announces itself again: the page hears 1365 once more.
    ConnectLobby();
    // Cleared last: while it is set, a closed socket brings no reconnect offer and
    // OnClientDisconnect keeps the window.
    sharerHold = 0;
}

// Closing the splash also stops the server timeout, so that timer's own case in OnSessionTimer
// ends its repetition through this call. Without a splash the timer is left alone, and a second
// call does nothing.
void IConfDlg::CloseSplash() {
    if (!introImage)
        return;
    if (const HWND main = MainWindow())
        ::KillTimer(main, TIMER_SERVER_TIMEOUT);
    delete introImage;
    introImage = nullptr;
}

// A timer callback gets no object, so it goes through the globals. A tick that arrives after
// either dialog is gone stops its timer.
void CALLBACK IConfDlg::TimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
    if (!g_pMainDlg || !g_pConfDlg) {
        ::KillTimer(window, id);
        return;
    }
    g_pConfDlg->OnSessionTimer(id);
}

// Window timers repeat until killed. Cases meant to act once kill their id before acting; the
// others run on until a condition or OnDisconnected stops them.
void IConfDlg::OnSessionTimer(UINT_PTR id) {
    const HWND main = MainWindow();
    switch (id) {
    case TIMER_SERVER_TIMEOUT:
        CloseSplash();
        ::PostMessageW(main, WM_CLIENT_DISCONNECT, 0, kReasonPingTimeout);
        break;
    case TIMER_WEB_CLOSED:
        // The timer is left running here, so the program ends on the first tick after the room,
        // the settings mode or the reconnect is over. The message posted then has reason 0, which
        // closes without a box, and asks for the clean-up.
        if (inRoom || avSettingMode || reconnectCount != 0)
            break;
        ::KillTimer(main, id);
        PostToWebWindows(WM_WEB_NOTIFY, ToWeb_ForgetWindow, 0);
        ::PostMessageW(main, WM_CLIENT_DISCONNECT, 1, 0);
        break;
    case TIMER_ALIVE:
        if (playerMode)
            break;
        ::SetTimer(main, TIMER_ALIVE_TIMEOUT, aliveTimeoutMs, &IConfDlg::TimerProc);
        // Taken before sending, so the round trip in OnAliveAnswer includes the send. The answer
        // stops the timeout timer set just above; if none comes in time, that timer reports the
        // bad network state.
        aliveSentTick = ::GetTickCount();
        if (conn)
            conn->SendAlive(1);
        break;
    case TIMER_RELOGIN:
        ::KillTimer(main, id);
        // OnLoginRefused compares this count with its limit of five retries.
        ++reloginCount;
        SendLoginNow();
        break;
    case TIMER_WEB_WATCH: {
        const bool anyLive =
            std::any_of(webWindows.begin(), webWindows.end(), [](HWND w) { return w && ::IsWindow(w); });
        // A panel stands for the page: no page window ever registers in panel mode. The grace
        // lets a panel waiting in the listen queue take over from one that just left.
        if (anyLive || (panelServer && panelServer->PanelPresent(kPanelGraceMs)))
            break;
        ::KillTimer(main, id);
        OnWebWindowsGone();
        break;
    }
    case TIMER_TRAY_SEARCH:
        OnTrayTimer();
        break;
    case TIMER_CAM_REPEAT:
        // The first tick with neither camera held resets the record and stops the repetition.
        if (!camRepeat.ownHeld && !camRepeat.remoteHeld) {
            camRepeat.action = 0;
            camRepeat.target = 0xFFFF;
            camRepeat.count = 3;
            ::KillTimer(main, id);
            break;
        }
        ++camRepeat.count;
        // The command is repeated only for cameras of type 4, here and in the remote case below; a
        // held camera of another type keeps the timer running but gets nothing.
        if (camRepeat.ownHeld && myVideo && camState.ownType == 4)
            myVideo->DriveCamera(0, camRepeat.action);
        if (camRepeat.remoteHeld && roomUsers && conn &&
            roomUsers->GetVideoCodec(roomUsers->GetChannel(camRepeat.target)) == 4)
            conn->SendCamControl(4, camRepeat.target, 0, 0, camRepeat.action, FALSE, 0);
        break;
    case TIMER_ALIVE_TIMEOUT:
        ::KillTimer(main, id);
        // A late answer only reports state 2 to the room control window; the connection stays
        // open.
        if (aliveSentTick != 0 && roomCtrl && roomCtrl->m_hWnd)
            ::PostMessageW(roomCtrl->m_hWnd, WM_NETWORK_STATE, 2, 0);
        break;
    case TIMER_CURSOR_HIDE: {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        RECT frame{};
        const DWORD now = ::GetTickCount();
        if (!roomFrame || !roomFrame->m_hWnd || !::GetWindowRect(roomFrame->m_hWnd, &frame) ||
            cursor.x < frame.left || cursor.x > frame.right || cursor.y < frame.top ||
            cursor.y > frame.bottom) {
            // Outside the room window, or without one, the idle time starts afresh, so the cursor
            // has to rest inside for over two seconds before it is hidden.
            lastMoveTick = now;
            break;
        }
        // The unsigned difference stays right when the tick count wraps. Once more than 2000 ms
        // have passed, each tick compares with the position the previous one stored: a tick that
        // finds the cursor moved only records it, and the next one hides it if it has not moved
        // since, provided the view is full screen.
        if (now - lastMoveTick > 2000) {
            if (cursor.x == lastCursorPos.x && cursor.y == lastCursorPos.y)
                SetCursorVisible(fullScreen ? FALSE : TRUE);
            lastCursorPos = cursor;
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The lobby answers of a login

void IConfDlg::SendLoginNow() {
    // Serves both the first attempt and the timed retries. A retry may fire after the connection
    // is gone, hence the test.
    if (conn)
        conn->SendLogin(localUser.id, localUser.name, localUser.password, static_cast<WORD>(loginGroupCode),
                        panelLogin ? TRUE : FALSE);
}

// lParam may be null: the option and accept handlers check for it, and a refusal without a message
// counts as reason 0.
void IConfDlg::OnLoginMessage(WPARAM code, LPARAM lParam) {
    const auto *message = reinterpret_cast<const S_SERVERMSG *>(lParam);
    switch (code) {
    case 2:
        OnAliveAnswer();
        break;
    case 11:
        OnSystemOption(message);
        break;
    case 21:
        AddLog(LOG_DEBUG, L"[ACK_SEED_KEY]");
        SendLoginNow();
        break;
    case 201:
        OnLoginAccepted(message);
        break;
    case 202:
        // The reason travels in this packet's own extra word.
        OnLoginRefused(message ? message->nExtra : 0);
        break;
    default:
        break;
    }
}

void IConfDlg::OnAliveAnswer() {
    if (!roomCtrl)
        return;
    if (const HWND main = MainWindow())
        ::KillTimer(main, TIMER_ALIVE_TIMEOUT);
    const uint32_t roundTrip = ::GetTickCount() - aliveSentTick;
    aliveSentTick = 0xFFFFFFFF;
    if (voiceLogOpen)
        roomCtrl->AddVoiceLogRtt(roundTrip);
    const HWND ctrl = roomCtrl->m_hWnd;
    // Whole seconds with a gap between the limits, so the state does not flicker. An answer after
    // 6500 ms reports state 2 and stores 6500; one after 4000 ms changes nothing; one after 2400
    // ms reports state 1 if state 2 was the last, and clears the stored time.
    if (roundTrip / 1000 >= 6) {
        if (ctrl)
            ::PostMessageW(ctrl, WM_NETWORK_STATE, 2, 0);
        if (congestedAliveMs == 0 || congestedAliveMs > roundTrip)
            congestedAliveMs = roundTrip;
    } else if (roomCtrl->lastNetworkState == 2 && roundTrip / 1000 <= 2 && roundTrip < congestedAliveMs) {
        if (ctrl)
            ::PostMessageW(ctrl, WM_NETWORK_STATE, 1, 0);
        congestedAliveMs = 0;
    }
}

void IConfDlg::OnSystemOption(const S_SERVERMSG *message) {
    if (!message || !message->pData)
        return;
    const auto options = wire::ReadSystemOptions(message->pData, message->nLength);
    if (!options) {
        AddLog(LOG_ERROR, L"[INFO_SYSTEM_OPTION] %u bytes, below the %u of the options record: dropped",
               message->nLength, static_cast<unsigned>(S_CONFOPTION::kSize));
        return;
    }
    confOption = options.value;
    // Copied before the bit below is changed, so this record keeps what the server sent.
    confOptionSaved = confOption;
    // Bit 12 of the first word (0x1000) forces bit 0 of byte 306 off, and also turns off the
    // colour depth check that follows.
    if (confOption.U32(0) & (1u << 12))
        confOption.SetU8(306, static_cast<uint8_t>(confOption.U8(306) & ~1u));
    // A desktop below 32 bits per pixel ends the session with a message, before the options are
    // applied or passed to the pages. If no screen DC can be had, the depth counts as 32 and the
    // check passes.
    if ((confOption.U8(52) & 1u) && IsVistaOrLater() && !(confOption.U32(0) & (1u << 12))) {
        const HDC screen = ::GetDC(nullptr);
        const int depth = screen ? ::GetDeviceCaps(screen, BITSPIXEL) : 32;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        if (depth < 32) {
            ::PostMessageW(MainWindow(), WM_CLIENT_DISCONNECT, 1, kReasonDesktopDepth);
            return;
        }
    }
    // The low byte is the first part of the dotted address, so a low byte of 0x0A gives a leading
    // 10. Zero means the login server's address or, if that is empty, the address used to connect.
    const uint32_t dss = confOption.U32(28);
    dssAddress = dss == 0 ? loginServerAddress.empty() ? localUser.serverAddress : loginServerAddress
                          : classlib::Format(L"%u.%u.%u.%u", dss & 0xFF, (dss >> 8) & 0xFF,
                                             (dss >> 16) & 0xFF, (dss >> 24) & 0xFF);
    ApplySystemOptions();
    AddLog(LOG_INFO, L"[INFO_SYSTEM_OPTION] DSSIp:%s, DSSPort:%d, UseRemoteControl:%d, UseDesktop:%d",
           dssAddress.c_str(), static_cast<int>(localUser.dssPort), (confOption.U32(32) >> 16) & 1,
           (confOption.U32(32) >> 17) & 1);
    // Runs over a copy, so a page window added or removed during a send cannot invalidate the
    // loop.
    for (HWND window : std::vector<HWND>(webWindows))
        if (window)
            SendWebSystemOptions(window);
}

void IConfDlg::OnLoginAccepted(const S_SERVERMSG *message) {
    if (!message || !message->pData)
        return;
    // Checked before any session state changes, so a short packet leaves the session as it was.
    const auto ack = wire::ReadLoginAck(message->pData, message->nLength);
    if (!ack) {
        AddLog(LOG_ERROR, L"[ACK_LOBY_LOGIN] %u bytes, below the %u of the user record: dropped",
               message->nLength, static_cast<unsigned>(wire::kLoginAckBytes));
        return;
    }
    loginFailed = 0;
    loggedIn = 1;
    ::InterlockedExchange(&printerPipeStop, 0);
    if (reconnected)
        SendStatusToWeb();
    reconnected = 0;
    // A later run of 1005 refusals gets its full number of retries again.
    reloginCount = 0;

    localUser.userIndex = ack.value.userIndex;
    localUser.userLevel = ack.value.userLevel;
    localUser.groupCode = ack.value.groupCode;
    localUser.name = Wide(ack.value.name);
    AddLog(LOG_INFO, L"[ACK_LOBY_LOGIN] ID:%s, Name:%s, UserIndex:%d, UserLevel:%d, Groupcode:%d",
           localUser.id.c_str(), localUser.name.c_str(), static_cast<int>(localUser.userIndex),
           static_cast<int>(localUser.userLevel), static_cast<int>(localUser.groupCode));
    // Posted after localUser is filled, so a page that reacts to it finds the new user data.
    PostToWebWindows(WM_WEB_EVENT, 201, 0);

    // One reader for the whole session, also when a re-made connection logs in again.
    if (!printerPipeThread) {
        classlib::UniqueHandle thread = classlib::StartThread(&IConfDlg::PrinterPipeThread, this);
        // Release hands the handle over to the member; otherwise the wrapper would close it at the
        // end of this block.
        printerPipeThread = thread.Release();
    }

    const std::wstring key = AppRegistryKey();
    camState.ownVideoStop = ReadRegDword(HKEY_CURRENT_USER, key.c_str(), L"VideoStop", 0);
    camState2.ownVideoStop = ReadRegDword(HKEY_CURRENT_USER, key.c_str(), L"VideoStopSecondVideo", 0);
    // The stored stop setting is overridden for the first camera only. The test takes the last
    // decimal digit of the level's low byte: 0x17 is 23, and 23 % 10 is 3.
    if (editionCode % 10 != 0 && (localUser.userLevel & 0xFF) % 10 == 3)
        camState.ownVideoStop = 0;
    // Keep-alive starts only with an accepted login; OnDisconnected stops it, and the next login
    // starts it again.
    if (const HWND main = MainWindow())
        ::SetTimer(main, TIMER_ALIVE, aliveIntervalMs, &IConfDlg::TimerProc);
    if (panelServer && panelLogin)
        panelServer->SendAckByte(1, "CONNECT");
}

void IConfDlg::OnLoginRefused(uint32_t reason) {
    loginRefusal = reason & 0xFFFF;
    // Reason 1005 is retried every 500 ms. The timer raises the count before it sends, so the
    // fifth refusal still finds 4 and retries, while the sixth finds 5 and goes on to the message
    // box.
    if (loginRefusal == 1005 && reloginCount < 5) {
        AddLog(LOG_ERROR, L"[NAK_LOBY_LOGIN] DB Connect Failed. Try ReLogin.");
        if (const HWND main = MainWindow())
            ::SetTimer(main, TIMER_RELOGIN, 500, &IConfDlg::TimerProc);
        return;
    }
    if (loginRefusal == 0) {
        AddLog(LOG_ERROR, L"[NAK_LOBY_LOGIN] UnKnown Error");
        PostToWebWindows(WM_WEB_EVENT, 202, 0);
        return;
    }
    const std::wstring text = LoadText(RefusalKey(loginRefusal));
    AddLog(LOG_ERROR, L"[NAK_LOBY_LOGIN] %s (%d)", text.c_str(), static_cast<int>(loginRefusal));
    // On a reconnected session the request goes out without a question; it is the same one a yes
    // in the box would send.
    if (loginRefusal == 1000 && reconnected && conn) {
        conn->SendLobbyBanish(localUser.id);
        return;
    }
    // The box is modeless: the server's messages keep flowing while it waits for the user.
    // A newer refusal replaces an older box whose question no longer stands.
    if (loginRefusalBox && ::IsWindow(loginRefusalBox))
        ::DestroyWindow(loginRefusalBox);
    loginRefusalBox = nullptr;
    // Captured by value, because another refusal may change loginRefusal before the box is
    // answered.
    const uint32_t refused = loginRefusal;
    const bool asks = refused == 1000;
    loginRefusalBox =
        ShowMessageAsking(asks ? 2 : 1, text, asks ? 2 : 1, MainWindow(),
                          [this, refused](int answer) { OnLoginRefusalAnswer(refused, answer); });
    if (!loginRefusalBox)
        OnLoginRefusalAnswer(refused, 2); // no box to ask with: as if the user declined
}

// Only a yes to reason 1000 keeps the session going. All other outcomes post reason 0, which
// closes without a second message because the user has already seen the text.
void IConfDlg::OnLoginRefusalAnswer(uint32_t reason, int answer) {
    loginRefusalBox = nullptr;
    if (answer == 1 && reason == 1000) {
        if (conn)
            conn->SendLobbyBanish(localUser.id);
        return;
    }
    ::PostMessageW(MainWindow(), WM_CLIENT_DISCONNECT, 0, 0);
}
