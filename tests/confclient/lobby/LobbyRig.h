// The real Velmora.exe logged in to the stand-in server's lobby, started with the login text
// that names a page window of this thread (as the web control starts it), and a burst of lobby
// changes that the server sends from a thread of its own. The rig of the lobby load test and of
// the lobby benchmark. The page window answers on this thread: pump it (page.WaitFor) while
// waiting. Registry values the client reads at start are set for the run and put back after;
// the shrunk inbound limit reaches the test build's program through its environment.
#pragma once

#include "ClientProcess.h"
#include "ConfServer.h"
#include "Lobby.h"
#include "TestSupport.h"
#include "WebPageWindow.h"

#include <atomic>
#include <set>
#include <string>
#include <thread>

class LobbyRig {
public:
    // A non-zero limit shrinks the bytes of received packets the client may hold unread.
    explicit LobbyRig(DWORD inboundLimitBytes = 0);
    ~LobbyRig();
    LobbyRig(const LobbyRig &) = delete;
    LobbyRig &operator=(const LobbyRig &) = delete;

    // Starts the server with two users in its lobby and the client, and waits until the page
    // has heard the end of the conference list. False on any failure or timeout.
    bool Start(DWORD timeoutMs);
    HWND MainWindow() const { return mainWindow; }

    // The server's burst (Lobby::FloodUserChanges from index 1000, 200 online at most).
    void StartFlood(size_t changes);
    // Waits for the burst's thread; the changes it sent.
    size_t JoinFlood();

    // User logins and logouts the page has received.
    size_t PageChanges() const;
    // The page's user list as its records built it: list entries and logins add, logouts
    // remove. False when a record adds a user the page has or removes one it has not: a
    // change lost or out of order.
    bool PageUsers(std::set<std::wstring> &users) const;
    std::set<std::wstring> ServerUsers() const;
    // The client's log of today, as far as it is written.
    std::string ClientLog() const;

    testsupport::WebPageWindow page;

private:
    testsupport::RegistryValueGuard logoutGuard;
    testsupport::RegistryValueGuard avGuard;
    DWORD inboundLimit;
    testsupport::TempFolder program;
    standin::ConfServer server;
    standin::Lobby lobby{server};
    ClientProcess client;
    HWND mainWindow = nullptr;
    std::thread flood;
    std::atomic<size_t> floodSent{0};
};
