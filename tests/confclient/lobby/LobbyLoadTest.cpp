// End to end under load: the real Velmora.exe logged in to the stand-in server, whose lobby
// floods the client with user logins and logouts in one burst, far more than the client may
// hold waiting (its inbound limit is shrunk through the program key's test value), while the
// page's window takes its records at once or only every 20 ms. Every change reaches the page
// in the server's order, so its final user list is the server's; a page command asked in the
// middle of the burst is answered before the burst is through; the client answers afterwards.
#include "ClientProcess.h"
#include "ConfServer.h"
#include "Lobby.h"
#include "TestSupport.h"
#include "WebPageWindow.h"

#include "classlib/Format.h"
#include "net/RegistryHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

using testsupport::RegistryValueGuard;
using testsupport::TempFolder;
using testsupport::WebPageWindow;

namespace {
constexpr const wchar_t *kCommonKey = ClientProcess::kCommonKey;
constexpr const wchar_t *kAppKey = ClientProcess::kAppKey;
constexpr DWORD kStartTimeout = 30000;
// About 200 lobby changes: the burst is many times what the client may hold unread.
constexpr DWORD kInboundLimitBytes = 32 * 1024;

struct LoadCase {
    const char *name;
    DWORD pagePeriodMs; // 0: the page takes every record as it comes
    size_t changes;
    DWORD timeoutMs;
};

class LobbyLoad : public ::testing::TestWithParam<LoadCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(ClientProcess::PrepareProgramFolder(program.Path()));
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 0);
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"AV_Setting", 1);
        WriteRegDword(HKEY_CURRENT_USER, kAppKey, L"TestInboundLimitBytes", kInboundLimitBytes);
        lobby.AddUser({11, u"ann", u"Ann Lee", true});
        lobby.AddUser({12, u"bob", u"Bob Marsh", false});
        lobby.Install();
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        // A client that stopped reading would hold the flood in its send: ending the client
        // ends the connection and so the flood.
        client.Kill();
        if (flood.joinable())
            flood.join();
        server.Stop();
    }
    std::wstring Login() const {
        return classlib::Format(L"127.0.0.1,%u,demo,Demo User,secret,%llu,7,0,Dialex_Eng.dll",
                                static_cast<unsigned>(server.Port()),
                                static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(page.Handle())));
    }
    size_t Changes() const { return page.CountRecords(100) + page.CountRecords(101); }
    // The page's user list as its records built it: list entries and logins add, logouts
    // remove. False when a record adds a user the page has or removes one it has not: a
    // change lost or out of order.
    bool PageUsers(std::set<std::wstring> &users) const {
        users.clear();
        for (const auto &r : page.Records()) {
            if (r.code != 231 && r.code != 100 && r.code != 101)
                continue;
            const std::wstring id = r.text.substr(0, r.text.find(L'\n'));
            if (r.code == 101 ? users.erase(id) != 1 : !users.insert(id).second)
                return false;
        }
        return true;
    }

    RegistryValueGuard logoutGuard{HKEY_CURRENT_USER, kCommonKey, L"Logout_State"};
    RegistryValueGuard avGuard{HKEY_CURRENT_USER, kCommonKey, L"AV_Setting"};
    RegistryValueGuard limitGuard{HKEY_CURRENT_USER, kAppKey, L"TestInboundLimitBytes"};
    TempFolder program;
    standin::ConfServer server;
    standin::Lobby lobby{server};
    WebPageWindow page;
    ClientProcess client;
    std::thread flood;
};

TEST_P(LobbyLoad, EveryChangeOfABurstReachesThePageWhileTheClientKeepsAnswering) {
    const LoadCase &c = GetParam();
    page.SetAnswerPeriod(c.pagePeriodMs);
    ASSERT_TRUE(client.Start(program.Path(), Login()));
    ASSERT_TRUE(
        page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 242) == 1; }, kStartTimeout));
    const HWND main = client.WaitForWindow(L"Velmora", kStartTimeout);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(Changes(), 0u);

    std::atomic<size_t> sent{0};
    flood = std::thread([&] { sent = lobby.FloodUserChanges(1000, c.changes, 200); });
    const ULONGLONG start = ::GetTickCount64();
    // A third into the burst the page asks for the conference list, which the client answers
    // from its own list: the answer comes while the rest of the burst is still on its way.
    ASSERT_TRUE(page.WaitFor([&] { return Changes() >= c.changes / 3; }, c.timeoutMs)) << Changes();
    ASSERT_TRUE(page.PostCommand(main, 404, reinterpret_cast<LPARAM>(page.Handle())));
    ASSERT_TRUE(
        page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 242) == 2; }, c.timeoutMs));
    EXPECT_LT(Changes(), c.changes) << "answered only after the burst";

    ASSERT_TRUE(page.WaitFor([&] { return Changes() >= c.changes; }, c.timeoutMs)) << Changes();
    std::printf("[ %s ] %zu lobby changes reached the page in %llu ms\n", c.name, Changes(),
                static_cast<unsigned long long>(::GetTickCount64() - start));
    flood.join();
    EXPECT_EQ(sent.load(), c.changes);
    std::set<std::wstring> pageUsers;
    ASSERT_TRUE(PageUsers(pageUsers)) << "a change lost or out of order";
    std::set<std::wstring> serverUsers;
    for (const standin::LobbyUser &u : lobby.Users())
        serverUsers.insert(std::wstring(u.id.begin(), u.id.end()));
    EXPECT_EQ(pageUsers.size(), 202u); // the two of the list and the last 200 of the burst
    EXPECT_EQ(pageUsers, serverUsers);

    // Afterwards the client still answers the page.
    ASSERT_TRUE(page.PostCommand(main, 404, reinterpret_cast<LPARAM>(page.Handle())));
    EXPECT_TRUE(page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 242) == 3; }, 10000));
    EXPECT_EQ(Changes(), c.changes);
}

// At 20 ms a record the slow page takes about 50 a second, so its burst is smaller.
INSTANTIATE_TEST_SUITE_P(Pages, LobbyLoad,
                         ::testing::Values(LoadCase{"fast page", 0, 20000, 120000},
                                           LoadCase{"slow page", 20, 1000, 120000}),
                         [](const ::testing::TestParamInfo<LoadCase> &info) {
                             return std::string(info.param.pagePeriodMs ? "SlowPage" : "FastPage");
                         });

} // namespace
