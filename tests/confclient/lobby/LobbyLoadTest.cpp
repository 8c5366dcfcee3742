// End to end under load: the real Velmora.exe logged in to the stand-in server, whose lobby
// floods the client with user logins and logouts in one burst, far more than the client may
// hold waiting (its inbound limit is shrunk through the program key's test value), while the
// page's window takes its records at once or only every 20 ms. Every change reaches the page
// in the server's order, so its final user list is the server's; a page command asked in the
// middle of the burst is answered before the burst is through; the client answers afterwards.
#include "LobbyRig.h"

#include <gtest/gtest.h>

#include <cstdio>

using testsupport::WebPageWindow;

namespace {
constexpr DWORD kStartTimeout = 30000;
// About 200 lobby changes: the burst is many times what the client may hold unread.
constexpr DWORD kInboundLimitBytes = 32 * 1024;

struct LoadCase {
    const char *name;
    DWORD pagePeriodMs; // 0: the page takes every record as it comes
    size_t changes;
    DWORD timeoutMs;
};

class LobbyLoad : public ::testing::TestWithParam<LoadCase> {};

std::string LogTail(const std::string &log) {
    return log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
}

TEST_P(LobbyLoad, EveryChangeOfABurstReachesThePageWhileTheClientKeepsAnswering) {
    const LoadCase &c = GetParam();
    LobbyRig rig(kInboundLimitBytes);
    WebPageWindow &page = rig.page;
    page.SetAnswerPeriod(c.pagePeriodMs);
    ASSERT_TRUE(rig.Start(kStartTimeout));
    ASSERT_EQ(rig.PageChanges(), 0u);
    const HWND main = rig.MainWindow();

    rig.StartFlood(c.changes);
    const ULONGLONG start = ::GetTickCount64();
    // A third into the burst the page asks for the conference list, which the client answers
    // from its own list: the answer comes while the rest of the burst is still on its way.
    ASSERT_TRUE(page.WaitFor([&] { return rig.PageChanges() >= c.changes / 3; }, c.timeoutMs))
        << rig.PageChanges();
    ASSERT_TRUE(page.PostCommand(main, 404, reinterpret_cast<LPARAM>(page.Handle())));
    ASSERT_TRUE(
        page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 242) == 2; }, c.timeoutMs));
    EXPECT_LT(rig.PageChanges(), c.changes) << "answered only after the burst";

    ASSERT_TRUE(page.WaitFor([&] { return rig.PageChanges() >= c.changes; }, c.timeoutMs))
        << rig.PageChanges() << " changes; the client's log ends:\n"
        << LogTail(rig.ClientLog());
    std::printf("[ %s ] %zu lobby changes reached the page in %llu ms\n", c.name, rig.PageChanges(),
                static_cast<unsigned long long>(::GetTickCount64() - start));
    EXPECT_EQ(rig.JoinFlood(), c.changes);
    std::set<std::wstring> pageUsers;
    ASSERT_TRUE(rig.PageUsers(pageUsers)) << "a change lost or out of order";
    EXPECT_EQ(pageUsers.size(), 202u); // the two of the list and the last 200 of the burst
    EXPECT_EQ(pageUsers, rig.ServerUsers());

    // Afterwards the client still answers the page.
    ASSERT_TRUE(page.PostCommand(main, 404, reinterpret_cast<LPARAM>(page.Handle())));
    EXPECT_TRUE(page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 242) == 3; }, 10000));
    EXPECT_EQ(rig.PageChanges(), c.changes);
}

// At 20 ms a record the slow page takes about 50 a second, so its burst is smaller.
INSTANTIATE_TEST_SUITE_P(Pages, LobbyLoad,
                         ::testing::Values(LoadCase{"fast page", 0, 20000, 120000},
                                           LoadCase{"slow page", 20, 1000, 120000}),
                         [](const ::testing::TestParamInfo<LoadCase> &info) {
                             return std::string(info.param.pagePeriodMs ? "SlowPage" : "FastPage");
                         });

// A page whose thread looks at no message for six seconds in the middle of a burst. Disabled:
// the records are sent with SMTO_ABORTIFHUNG and a 5 s bound, so once the page counts as hung
// every record of the backlog fails at once ("not delivered", error 1460) and the page misses
// them; under Wine 8 about 2,500 of 3,000 changes are lost this way. Kept as the reproduction
// for the page outbox that will let a stalled page catch up.
TEST(LobbyLoadStall, DISABLED_APageThatStallsSixSecondsStillGetsEveryChange) {
    LobbyRig rig(kInboundLimitBytes);
    WebPageWindow &page = rig.page;
    ASSERT_TRUE(rig.Start(kStartTimeout));
    rig.StartFlood(3000);
    ASSERT_TRUE(page.WaitFor([&] { return rig.PageChanges() >= 500; }, 60000));
    ::Sleep(6500);
    EXPECT_TRUE(page.WaitFor([&] { return rig.PageChanges() >= 3000; }, 60000)) << rig.PageChanges();
    std::set<std::wstring> users;
    EXPECT_TRUE(rig.PageUsers(users) && users == rig.ServerUsers());
}

} // namespace
