// A session object without the main dialog around it: the lobby board refresh is counted and
// the main window is a plain hidden window the test owns. The test's page windows live in this
// process, so they may register.
#pragma once

#include "session/IConfDlg.h"
#include "session/PageWindowRules.h"

#include "classlib/Unique.h"

class TestConfDlg : public IConfDlg {
public:
    TestConfDlg() {
        window.Reset(::CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr));
        host.m_hWnd = window.Get();
        mainDlg = &host;
        AllowOwnProcessPageWindows(true);
    }
    ~TestConfDlg() override { host.m_hWnd = nullptr; }
    void InitLobbyBoard() override { ++lobbyBoardRefreshes; }

    int lobbyBoardRefreshes = 0;
    classlib::UniqueWindow window;
    classlib::CDialog host{0};
};
