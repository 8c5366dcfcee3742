// Through the real program: who the client hears page commands from and whom it answers. A
// second program's window (ForeignWindowProcess) plays a stranger that never registered: the
// conference list with its passwords, the user list and the page commands stay away from it.
#include "ClientFixture.h"
#include "ForeignWindowProcess.h"
#include "Lobby.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr DWORD kTimeout = 20000;

size_t CountOf(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class PageChannelClient : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        standin::LobbyConf conf;
        conf.roomIndex = 3;
        conf.title = u"Board meeting";
        conf.password = u"s3cret-room";
        lobby.AddConf(conf);
        lobby.AddUser({5, u"ann", u"Ann Lee", false});
        lobby.Install();
    }
    std::string Log() const { return ClientProcess::ReadTodaysLog(program.Path()); }
    standin::Lobby lobby{server};
    testsupport::TempFolder folder;
};

TEST_F(PageChannelClient, ListsGoOnlyToRegisteredPagesAndStrangersAreNotHeard) {
    const HWND main = LogIn(kTimeout);
    ASSERT_NE(main, nullptr) << Log();
    testsupport::ForeignWindowProcess stranger{folder.File(L"stranger.journal")};
    ASSERT_NE(stranger.Window(), nullptr);
    const LPARAM strangerValue = reinterpret_cast<LPARAM>(stranger.Window());
    const std::wstring strangerText = std::to_wstring(reinterpret_cast<ULONG_PTR>(stranger.Window()));

    // The conference list (404) and the user list (407) naming the stranger: dropped.
    const size_t confsBefore = page.Records().size();
    ASSERT_TRUE(page.PostCommand(main, 404, strangerValue));
    page.SendCommand(main, 407, strangerText);
    ASSERT_TRUE(page.WaitFor([&] { return CountOf(Log(), "no registered page window: dropped") >= 2; }, kTimeout))
        << Log();
    // The page itself may ask: its answer arrives, so the stranger's would have by now.
    ASSERT_TRUE(page.PostCommand(main, 404, reinterpret_cast<LPARAM>(page.Handle())));
    ASSERT_TRUE(page.WaitFor(
        [&] {
            for (size_t i = confsBefore; i < page.Records().size(); ++i)
                if (page.Records()[i].code == 241)
                    return true;
            return false;
        },
        kTimeout));
    EXPECT_EQ(stranger.Journal().find("copydata 241"), std::string::npos) << stranger.Journal();
    EXPECT_EQ(stranger.Journal().find("copydata 231"), std::string::npos) << stranger.Journal();

    // Page commands named by the stranger, by no window, or the sharing programs' events without
    // their window: not heard. A join would answer 321 or 322 to every page.
    struct Case {
        const char *name;
        ULONG_PTR code;
        HWND sender;
        const wchar_t *text;
    };
    const Case cases[] = {
        {"join from the stranger", 401, stranger.Window(), L"3"},
        {"join from no window", 401, nullptr, L"3"},
        {"sharer event from no window", 6025, nullptr, L"ds,0,9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring text = c.text;
        EXPECT_EQ(ClientProcess::SendCopyData(main, c.sender, c.code, text.data(), text.size() * sizeof(wchar_t),
                                              kTimeout),
                  std::optional<LRESULT>(FALSE));
    }
    page.WaitFor([] { return false; }, 500);
    const std::string log = Log();
    EXPECT_EQ(CountOf(log, "page code 401 from window"), 2u) << log;
    EXPECT_NE(log.find("6025 from no window"), std::string::npos) << log;
    EXPECT_EQ(page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321), 0u);
    EXPECT_EQ(page.CountNotices(testsupport::WebPageWindow::kWebEvent, 322), 0u);
    EXPECT_EQ(server.CountOf(320), 0u) << "no join reached the server";
}

} // namespace
