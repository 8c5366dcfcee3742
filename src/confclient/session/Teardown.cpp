// The end of a session in order, the start of the player of recorded conferences, and the
// hiding of the mouse cursor in the full-screen room view.
#include "IConfDlg.h"
#include "SessionTimers.h"

#include "RoomInfo.h"
#include "net/VLInterface.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/WindowMessages.h"

void IConfDlg::Teardown(BOOL) {
    ::InterlockedExchange(&printerPipeStop, 1);
    CloseSplash();
    PostToWebWindows(WM_WEB_NOTIFY, ToWeb_ClientLeft, static_cast<LPARAM>(loginRefusal));
    // The message windows close themselves with the room windows; none outlives its room.
    LeaveRoom(210);

    if (::FindWindowW(L"Sharer Tray Icon", nullptr)) {
        if (remoteController == connectedController) {
            sharerHold = 1; // the sharing program still needs this client
        } else {
            sharerHold = 0;
            closing = 1;
        }
    }
    if (conn) {
        conn->Disconnect();
        delete conn;
        conn = nullptr;
    }
    for (CRoomInfo *&info : roomInfo) {
        delete info;
        info = nullptr;
    }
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
    // The connection object plays record files; it never connects in player mode.
    if (!conn)
        conn = new CVLInterface(this, MainWindow(), &IConfDlg::VoiceCallback);
    LoadLayoutAndNotify();
    AddLog(LOG_INFO, L"[StartAVSettingOrPlay] %s", text.c_str());
}

namespace {
HHOOK g_mouseHook = nullptr;
}

void IConfDlg::SetCursorVisible(BOOL show) {
    if ((show ? 1u : 0u) == cursorShown)
        return;
    if (show) {
        if (mouseHook) {
            ::UnhookWindowsHookEx(mouseHook);
            mouseHook = nullptr;
            g_mouseHook = nullptr;
        }
    } else if (!mouseHook) {
        mouseHook =
            ::SetWindowsHookExW(WH_MOUSE_LL, &IConfDlg::MouseHookProc, ::GetModuleHandleW(nullptr), 0);
        g_mouseHook = mouseHook;
    }
    ::ShowCursor(show);
    cursorShown = show ? 1 : 0;
}

LRESULT CALLBACK IConfDlg::MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
    IConfDlg *session = g_pConfDlg;
    if (code == HC_ACTION && session && (wParam == WM_LBUTTONDOWN || wParam == WM_MOUSEMOVE) &&
        session->fullScreen) {
        const auto *info = reinterpret_cast<const MSLLHOOKSTRUCT *>(lParam);
        session->lastCursorPos = info->pt;
        session->lastMoveTick = ::GetTickCount();
        session->SetCursorVisible(TRUE);
    }
    return ::CallNextHookEx(g_mouseHook, code, wParam, lParam);
}
