/*
 * Runs the client program against a server and page window held in this process, and gathers both
 * sides' view of the lobby for comparison. Start works in a fixed order: program folder, registry,
 * lobby, server and then client, because the login text needs the server's port and the page's
 * handle. The burst has its own thread, which shares the lobby with the caller and leaves its
 * count in floodSent.
 */
#include "LobbyRig.h"

#include "classlib/Format.h"
#include "net/RegistryHelpers.h"

LobbyRig::LobbyRig(DWORD limit)
    : logoutGuard(HKEY_CURRENT_USER, ClientProcess::kCommonKey, L"Logout_State"),
      avGuard(HKEY_CURRENT_USER, ClientProcess::kCommonKey, L"AV_Setting"), inboundLimit(limit) {}

LobbyRig::~LobbyRig() {
    // A client that stopped reading would hold the burst in the server's send: ending the
    // client ends the connection and so the burst.
    client.Kill();
    // Joined before the server stops, since the burst still uses the lobby; destroying a joinable
    // std::thread would also end the test program.
    JoinFlood();
    server.Stop();
}

bool LobbyRig::Start(DWORD timeoutMs) {
    if (!ClientProcess::PrepareProgramFolder(program.Path()))
        return false;
    WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kCommonKey, L"Logout_State", 0);
    WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kCommonKey, L"AV_Setting", 1);
    // The test build's program takes the shrunk limit from its environment.
    if (inboundLimit)
        client.SetEnvironment(L"VELMORA_TEST_INBOUND_LIMIT_BYTES", std::to_wstring(inboundLimit));
    lobby.AddUser({11, u"ann", u"Ann Lee", true});
    lobby.AddUser({12, u"bob", u"Bob Marsh", false});
    lobby.Install();
    if (!server.Start())
        return false;
    const std::wstring login = classlib::Format(
        L"127.0.0.1,%u,demo,Demo User,secret,%llu,7,0,Dialex_Eng.dll", static_cast<unsigned>(server.Port()),
        static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(page.Handle())));
    if (!client.Start(program.Path(), login) ||
        !page.WaitFor([&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 242) == 1; },
                      timeoutMs))
        return false;
    mainWindow = client.WaitForWindow(L"Velmora", timeoutMs);
    return mainWindow != nullptr;
}

void LobbyRig::StartFlood(size_t changes) {
    // Call JoinFlood before starting another burst: assigning over a joinable std::thread
    // terminates the program.
    flood = std::thread([this, changes] { floodSent = lobby.FloodUserChanges(1000, changes, 200); });
}

size_t LobbyRig::JoinFlood() {
    // A second call skips the join and returns the same count.
    if (flood.joinable())
        flood.join();
    return floodSent;
}

size_t LobbyRig::PageChanges() const {
    return page.CountRecords(100) + page.CountRecords(101);
}

bool LobbyRig::PageUsers(std::set<std::wstring> &users) const {
    users.clear();
    for (const auto &r : page.Records()) {
        if (r.code != 231 && r.code != 100 && r.code != 101)
            continue;
        const std::wstring id = r.text.substr(0, r.text.find(L'\n'));
        // A repeated login makes insert fail and a repeated logout makes erase return 0; either
        // stops the replay, leaving users partly built.
        if (r.code == 101 ? users.erase(id) != 1 : !users.insert(id).second)
            return false;
    }
    return true;
}

std::string LobbyRig::ClientLog() const {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return testsupport::ReadFileBytes(
        program.File(classlib::Format(L"Log\\Velmora_%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay)));
}

std::set<std::wstring> LobbyRig::ServerUsers() const {
    std::set<std::wstring> users;
    for (const standin::LobbyUser &u : lobby.Users())
        users.insert(std::wstring(u.id.begin(), u.id.end()));
    return users;
}
