// The stand-in server's lobby and the session's lobby handlers joined over a real loopback
// connection: after the login the page hears the user list in pages and the conference list
// with their ends, then a user logging in and a conference's count changing as they happen on
// the server; a refused login arrives with its reason in its own packet, and the answer to the
// "logged in elsewhere" question removes the other session.
#include "AskingSession.h"
#include "ConfServer.h"
#include "Lobby.h"
#include "NetFixture.h"
#include "SessionFixture.h"
#include "WebPageWindow.h"

#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"

#include <gtest/gtest.h>

#include <memory>

using testsupport::WebPageWindow;

namespace {

class LobbyLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        lobby.AddUser({11, u"ann", u"Ann", true});
        lobby.AddUser({12, u"bob", u"Bob", false});
        lobby.AddUser({13, u"cy", u"Cy", false});
        standin::LobbyConf conf;
        conf.roomIndex = 3;
        conf.code = u"C-3";
        conf.title = u"Weekly";
        lobby.AddConf(conf);
        lobby.SetPageSize(2);
        lobby.Install();
        ASSERT_TRUE(server.Start());
        // The session gets the lobby messages as the main dialog hands them on.
        notify.onMessage = [this](UINT msg, WPARAM code, LPARAM lParam) {
            if (msg == WM_LOBBY_MESSAGE)
                session.OnLobbyMessage(code, lParam);
        };
        conn = CVLInterface::Ptr(new CVLInterface(&host, notify.Hwnd(), &nettest::VoiceCallback));
        ASSERT_TRUE(conn->Connect(L"127.0.0.1", server.Port()));
        ASSERT_TRUE(nettest::PumpUntil(
            [&] { return notify.Find(WM_LOBBY_MESSAGE, wire::ACK_SEED_KEY) != nullptr; }, 5000));
        session.conn = conn.get();
        session.sessionStarted = 1;
        session.webWindows = {page.Handle()};
    }
    void TearDown() override {
        session.conn = nullptr;
        conn->Disconnect();
        conn.reset();
        server.Stop();
    }

    standin::ConfServer server;
    standin::Lobby lobby{server};
    nettest::NotifyWindow notify;
    nettest::FakeHost host;
    nettest::LogCapture log;
    CVLInterface::Ptr conn;
    AskingSession session;
    WebPageWindow page;
};

TEST_F(LobbyLoopback, ListsAfterTheLoginThenLiveChanges) {
    conn->SendLogin(L"me", L"Me", L"pw", 1, FALSE);
    ASSERT_TRUE(page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 242) == 1; }, 5000));
    EXPECT_EQ(notify.Count(WM_LOBBY_MESSAGE, wire::DAT_LOBY_USERLIST), 2u); // two pages
    EXPECT_EQ(page.CountRecords(231), 3u);
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 232), 1u);
    ASSERT_EQ(page.CountRecords(241), 1u);
    EXPECT_TRUE(session.userListComplete);
    EXPECT_TRUE(session.confListComplete);
    EXPECT_EQ(session.FindRoomIndexByCode(L"C-3"), 3);

    ASSERT_TRUE(lobby.UserLogsIn({14, u"dee", u"Dee", true}));
    ASSERT_TRUE(lobby.ConfUsersChange(3, 5));
    ASSERT_TRUE(lobby.UserLogsOut(12));
    ASSERT_TRUE(page.WaitFor([&] { return page.CountRecords(101) == 1; }, 5000));
    ASSERT_EQ(page.CountRecords(100), 1u);
    ASSERT_EQ(page.CountRecords(120), 1u);
    for (const auto &r : page.Records()) {
        if (r.code == 100) {
            EXPECT_EQ(r.text, L"dee\nDee\n1");
        } else if (r.code == 101) {
            EXPECT_EQ(r.text, L"bob\nBob");
        } else if (r.code == 120) {
            EXPECT_EQ(r.text.substr(0, 9), L"3\nWeekly\n");
        }
    }
    EXPECT_EQ(session.GetConfInfo(3).U16(S_CONFINFOEX::kCurUsers), 5);
    EXPECT_EQ(session.lobbyUsers.size(), 3u);

    // The page asks again: the lists are complete, so the answer comes from memory.
    page.Clear();
    server.ClearReceived();
    session.OnWebCommand(404, reinterpret_cast<LPARAM>(page.Handle()));
    page.Pump(50);
    EXPECT_EQ(page.CountRecords(241), 1u);
    EXPECT_EQ(server.CountOf(wire::CMD_LOBY_CONFLIST), 0u);
}

TEST_F(LobbyLoopback, RefusalCarriesItsReasonInItsOwnPacket) {
    lobby.SetRefusal(1003);
    conn->SendLogin(L"me", L"Me", L"pw", 1, FALSE);
    ASSERT_TRUE(nettest::PumpUntil(
        [&] { return notify.Find(WM_LOBBY_MESSAGE, wire::NAK_LOBY_LOGIN) != nullptr; }, 5000));
    EXPECT_EQ(notify.Find(WM_LOBBY_MESSAGE, wire::NAK_LOBY_LOGIN)->nExtra, 1003u);
    EXPECT_EQ(server.CountOf(wire::CMD_LOBY_LOGIN), 1u);
    EXPECT_EQ(notify.Count(WM_LOBBY_MESSAGE, wire::DAT_LOBY_USERLIST), 0u); // no lists for a refused login

    // A refusal followed at once by a packet with another extra word keeps its own reason.
    ASSERT_TRUE(server.Send(wire::NAK_LOBY_LOGIN, {}, 1005));
    ASSERT_TRUE(server.Send(wire::INFO_SERVER_CONGESTION, {}, 77));
    ASSERT_TRUE(nettest::PumpUntil(
        [&] { return notify.Count(WM_LOBBY_MESSAGE, wire::INFO_SERVER_CONGESTION) == 1; }, 5000));
    ASSERT_EQ(notify.Count(WM_LOBBY_MESSAGE, wire::NAK_LOBY_LOGIN), 2u);
    EXPECT_EQ(notify.Messages()[notify.Messages().size() - 2].nExtra, 1005u);
    EXPECT_EQ(session.loginRefusal, 1005u); // the session read it from that packet too
}

TEST_F(LobbyLoopback, LoggedInElsewhereRemovesTheOtherSessionWhenConfirmedOrAfterAReconnect) {
    session.localUser.id = L"me";
    lobby.SetRefusal(1000);
    conn->SendLogin(L"me", L"Me", L"pw", 1, FALSE);
    ASSERT_TRUE(nettest::PumpUntil([&] { return !session.asks.empty(); }, 5000));
    EXPECT_EQ(session.asks[0].buttons, 2);
    EXPECT_EQ(server.CountOf(wire::CMD_LOBY_BANISH), 0u); // the question waits for the user
    session.Answer(1);
    standin::ServerPacket banish;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_LOBY_BANISH, 5000, &banish));
    ASSERT_GE(banish.body.size(), 4u);
    EXPECT_EQ(banish.body[0], 'm');
    EXPECT_EQ(banish.body[2], 'e');

    // After a re-made connection the other session is removed without asking.
    server.ClearReceived();
    session.reconnected = 1;
    ASSERT_TRUE(server.Send(wire::NAK_LOBY_LOGIN, {}, 1000));
    ASSERT_TRUE(nettest::PumpUntil([&] { return server.CountOf(wire::CMD_LOBY_BANISH) == 1; }, 5000));
    EXPECT_EQ(session.asks.size(), 1u);
}

} // namespace
