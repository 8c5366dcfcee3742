// The end of a session in order, the start of the player of recorded conferences, and the
// hiding of the mouse cursor in the full-screen room view.
#include "IConfDlg.h"
#include "DSDlg.h"
#include "DestroyOwned.h"
#include "SessionTimers.h"

#include "RoomInfo.h"
#include "board/BoardWindows.h"
#include "media/MediaWindows.h"
#include "media/PlayerDlg.h"
#include "net/VLInterface.h"
#include "people/PeopleWindows.h"
#include "people/RoomUserInfo.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/WindowMessages.h"

#include <utility>
#include <vector>

void IConfDlg::Teardown(BOOL) {
    ::InterlockedExchange(&printerPipeStop, 1);
    CloseSplash();
    PostToWebWindows(WM_WEB_NOTIFY, ToWeb_ClientLeft, static_cast<LPARAM>(loginRefusal));

    // The one-to-one message windows live on the desktop, not in the room: each saves its
    // position as it closes.
    for (CMessangeDlg *&messenger : messengers) {
        if (!messenger)
            continue;
        CMessangeDlg *window = messenger;
        messenger = nullptr;
        // A window made to delete itself does so as it is destroyed; any other object is ours.
        const bool deletesItself = window->deleteOnDestroy && window->m_hWnd;
        window->CloseOnShutdown();
        if (!deletesItself)
            delete window;
    }
    // An invitation of a finished session can no longer be joined: its notice goes too (each
    // notice removes its own entry as it closes).
    std::vector<HWND> notices;
    for (const S_INVITENOTICE_LIST &notice : invitations)
        notices.push_back(notice.window);
    for (HWND window : notices)
        if (window && ::IsWindow(window))
            ::DestroyWindow(window);
    invitations.clear();

    LeaveRoom(210);

    if (::FindWindowW(L"Sharer Tray Icon", nullptr)) {
        if (remoteController == connectedController) {
            sharerHold = 1; // the remote controller is still connected: the sharer needs us
        } else {
            sharerHold = 0;
            SendSharerCommand(2001, static_cast<WORD>(remoteController), 0xFFFF);
            SendSharerCommand(2010, 0xFFFF, 0xFFFF);
            closing = 1;
        }
    }
    // Cleared first: handlers that run while Release waits for the threads see no connection.
    CVLInterface::Release(std::exchange(conn, nullptr));
    // A disconnected connection reports no loss: without this the page would hear "logged in"
    // from the next connect, before any login is sent.
    loggedIn = 0;
    for (CRoomInfo *&info : roomInfo) {
        delete info;
        info = nullptr;
    }
    CloseMyVideo();
    DestroyOwned(uploadState);
    if (!sharerHold)
        DestroyOwned(shareDrawTool);
    if (printerPipeThread) {
        // The reader ends within its poll; messages it sends to this thread are let through.
        for (;;) {
            const DWORD r =
                ::MsgWaitForMultipleObjects(1, &printerPipeThread, FALSE, INFINITE, QS_SENDMESSAGE);
            if (r != WAIT_OBJECT_0 + 1)
                break;
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        ::CloseHandle(printerPipeThread);
        printerPipeThread = nullptr;
    }
    if (const HWND main = MainWindow()) {
        ::KillTimer(main, TIMER_TRAY_SEARCH);
        ::KillTimer(main, TIMER_ALIVE);
        // Its keep-alive is gone with the connection: no late congestion notice.
        ::KillTimer(main, TIMER_ALIVE_TIMEOUT);
    }
    confListComplete = 0;
    userListComplete = 0;
    userListStale = 0;
}

void IConfDlg::StartAVSettingOrPlay(const std::wstring &text) {
    if (!playerMode && (inRoom || agendaUploading || avSettingMode)) {
        const std::wstring message =
            LoadText(avSettingMode ? L"IDS_AVSETTING_PLAY" : L"IDS_CONF_CONFERENTING");
        AddLog(LOG_ERROR, L"%s", message.c_str());
        ShowMessageModal(message, 1, 0, 0);
        return;
    }
    playerMode = 1;
    // Playing a recording writes no log, whoever logs.
    if (g_pClientLog)
        g_pClientLog->SetQuiet(true);
    // The connection object plays record files; it never connects in player mode.
    if (!conn)
        conn = new CVLInterface(this, MainWindow(), &IConfDlg::VoiceCallback);
    LoadLayoutAndNotify();
    // The player's room is a document room; without it there is nothing to play a recording in.
    if (!EnterRoomUI(8, 1)) {
        AddLog(LOG_ERROR, L"[Player] no room to play in: %s not opened", text.c_str());
        return;
    }
    ShowRoomWindow(TRUE);
    // A path opens that recording; a player word only starts the player.
    if (text.find_first_of(L"/\\") != std::wstring::npos && playerDlg)
        playerDlg->OpenFile(text);
}

namespace {
HHOOK g_mouseHook = nullptr;
}

void IConfDlg::SetCursorVisible(BOOL show) {
    show = show ? TRUE : FALSE;
    if (static_cast<uint32_t>(show) == cursorShown)
        return;
    if (show) {
        if (mouseHook) {
            ::UnhookWindowsHookEx(mouseHook);
            mouseHook = nullptr;
            g_mouseHook = nullptr;
        }
    } else {
        if (!mouseHook) {
            mouseHook =
                ::SetWindowsHookExW(WH_MOUSE_LL, &IConfDlg::MouseHookProc, ::GetModuleHandleW(nullptr), 0);
            g_mouseHook = mouseHook;
        }
        // A board palette that is not shown has nothing to follow the cursor.
        if (floatingBoardTool && floatingBoardTool->m_hWnd && !::IsWindowVisible(floatingBoardTool->m_hWnd)) {
            ::ShowCursor(FALSE);
            cursorShown = 0;
            return;
        }
    }
    if (floatingBoardTool && floatingBoardTool->m_hWnd && floatingBoardTool->floating) {
        BOOL visible = show;
        if (show && roomFrame && roomUsers && myChannel >= 0) {
            const WORD own = static_cast<WORD>(myChannel);
            if (roomFrame->viewState == 1 || roomFrame->viewState == 6)
                visible = FALSE;
            const bool mayDraw = roomUsers->GetDrawRight(own) != 0 || HasControlRight(0xFFFF) ||
                                 presenter == localUser.userIndex;
            if (!mayDraw)
                visible = FALSE;
        }
        ::ShowWindow(floatingBoardTool->m_hWnd, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
        floatingBoardTool->cursorHidden = show ? 0 : 1;
    }
    ::ShowCursor(show);
    cursorShown = static_cast<uint32_t>(show);
}

LRESULT CALLBACK IConfDlg::MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
    IConfDlg *session = g_pConfDlg;
    if (code == HC_ACTION && session && (wParam == WM_LBUTTONDOWN || wParam == WM_MOUSEMOVE)) {
        const auto *info = reinterpret_cast<const MSLLHOOKSTRUCT *>(lParam);
        const DWORD now = ::GetTickCount();
        bool moved = false;
        if (session->fullScreen) {
            session->lastMoveTick = now;
            moved = true;
        }
        CRoomVideoViewDlg *view = session->videoView;
        if (view && view->fullScreen && view->topBar) {
            view->topBar->lastActivity = now;
            moved = true;
        }
        CDSDlg *share = session->dsDlg;
        if (share && share->maximized && share->titleStrip) {
            share->titleStrip->lastActivity = now;
            moved = true;
        }
        if (moved) {
            session->lastCursorPos = info->pt;
            session->SetCursorVisible(TRUE);
        }
    }
    return ::CallNextHookEx(g_mouseHook, code, wParam, lParam);
}
