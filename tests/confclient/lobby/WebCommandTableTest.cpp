// The page's lobby commands against the stand-in server over loopback: each command that goes
// to the server arrives there with the body the protocol gives it; commands answered from the
// lobby lists reach only the asking page; a join while in a room changes nothing; a join or an
// opening is refused while the room cannot be built.
#include "ConfServer.h"
#include "NetFixture.h"
#include "SessionFixture.h"
#include "WebPageWindow.h"

#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/SenderBodies.h"
#include "session/ConfClientDlg.h"
#include "shell/CopyDataCodes.h"

#include <gtest/gtest.h>

#include <memory>

using testsupport::WebPageWindow;
namespace body = wire::body;

namespace {

class WebCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        conn = CVLInterface::Ptr(new CVLInterface(&host, notify.Hwnd(), &nettest::VoiceCallback));
        ASSERT_TRUE(conn->Connect(L"127.0.0.1", server.Port()));
        ASSERT_TRUE(nettest::PumpUntil(
            [&] { return notify.Find(WM_LOBBY_MESSAGE, wire::ACK_SEED_KEY) != nullptr; }, 5000));
        session.conn = conn.get();
        session.sessionStarted = 1;
        session.localUser.id = L"me";
        session.webWindows = {page.Handle(), other.Handle()};
        AddConf(7, L"ME", L"C-7");
        AddConf(8, L"someone", L"C-8");
        // A room whose flag word at 22 lets pages be turned but clears bits 7 and 10.
        AddConf(9, L"someone", L"C-9");
        session.confList.back().SetU32(S_CONFINFOEX::kWord22, 1u << 9);
        AddUser(5, L"bob");
    }
    void TearDown() override {
        session.conn = nullptr;
        conn->Disconnect();
        conn.reset();
        server.Stop();
    }
    void AddConf(uint16_t room, const wchar_t *opener, const wchar_t *code) {
        S_CONFINFOEX conf;
        conf.SetU16(S_CONFINFOEX::kRoomIndex, room);
        conf.SetU32(S_CONFINFOEX::kWord14, conf.U32(S_CONFINFOEX::kWord14) | 3u);
        const std::wstring o(opener), c(code);
        conf.SetText(S_CONFINFOEX::kOpenerId, 32, std::u16string(o.begin(), o.end()));
        conf.SetText(S_CONFINFOEX::kConfCode, 32, std::u16string(c.begin(), c.end()));
        session.confList.push_back(conf);
    }
    void AddUser(uint16_t index, const std::wstring &id) {
        S_ENTIRE_USER user;
        user.bytes[0] = static_cast<uint8_t>(index);
        for (size_t i = 0; i < id.size(); ++i)
            user.bytes[4 + 2 * i] = static_cast<uint8_t>(id[i]);
        session.lobbyUsers.push_back(user);
    }
    void Text(UINT code, const std::wstring &text) {
        CConfClientDlg::CopyDataText view{static_cast<uint32_t>(text.size() * 2), text.c_str()};
        session.OnWebCommand(code, reinterpret_cast<LPARAM>(&view));
    }

    standin::ConfServer server;
    nettest::NotifyWindow notify;
    nettest::FakeHost host;
    nettest::LogCapture log;
    CVLInterface::Ptr conn;
    TestConfDlg session;
    WebPageWindow page, other;
};

TEST_F(WebCommands, EachCommandSendsItsServerCommandWithItsBody) {
    const struct {
        const char *name;
        UINT code;
        const wchar_t *text; // null: a WM_WEB_EVENT value
        LPARAM value;
        uint16_t sent;
        std::vector<uint8_t> body;
    } rows[] = {
        {"400 open", 400, L"3\nC-100\nTitle\npw", 0, wire::CMD_LOBY_AGENDALOCK,
         body::AgendaLockCheck(u"C-100")},
        {"402 delete own conference", 402, nullptr, 7, wire::CMD_CONF_DELETE, body::ConfDelete(7, 21)},
        {"402 delete another's", 402, nullptr, 8, wire::CMD_CONF_DELETE, body::ConfDelete(8, 20)},
        {"403 participants", 403, nullptr, 8, wire::CMD_LOBY_CONFUSERLIST, body::ConfUserList(8)},
        {"404 conference list", 404, nullptr, 0, wire::CMD_LOBY_CONFLIST, {}},
        {"405 join by code", 405, L"C-200\nx", 0, wire::CMD_CONF_JOIN_CONFCODE,
         body::ConfJoinByCode(u"C-200")},
        {"406 reserved delete", 406, L"C-300", 0, wire::CMD_CONF_RSVDELETE,
         body::ReservedConfDelete(u"C-300")},
        {"407 user list", 407, L"0", 0, wire::CMD_LOBY_USERLIST, {}},
        {"423 room of a user", 423, L"bob\nBob", 0, wire::CMD_LOBY_USERROOMINDEX,
         body::UserRoomIndex(u"bob")},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        server.ClearReceived();
        if (r.text)
            Text(r.code, r.text);
        else
            session.OnWebCommand(r.code, r.value);
        standin::ServerPacket p;
        ASSERT_TRUE(server.WaitForPacket(r.sent, 3000, &p));
        EXPECT_EQ(p.body, r.body);
    }
    EXPECT_EQ(session.pendingOpenText, L"3\nC-100\nTitle\npw");
    EXPECT_EQ(session.pendingConfCode, L"C-100");
    EXPECT_EQ(session.FindRoomIndexByCode(L"C-7"), 7);
}

// A room that cannot be built here (no camera window in this test program, no layout for the
// type): a join the page asks for copies the room's flags (bits 7 and 9 of the word at 22) as any
// join does, then is refused before anything goes to the server, the half-built room is left, and
// every page hears the refusal with reason 1009. An opening is refused the same way once the
// server has locked the pending conference's agenda.
TEST_F(WebCommands, AJoinOrAnOpenIsRefusedWhenTheRoomCannotBeBuilt) {
    const wire::record::RoomStateModel before = conn->RoomState();
    auto refusals = [](const WebPageWindow &w, WPARAM code) {
        size_t n = 0;
        for (const auto &notice : w.Notices())
            n += notice.message == WebPageWindow::kWebEvent && notice.code == code && notice.value == 1009;
        return n;
    };
    const struct {
        const char *name;
        const wchar_t *text;
        uint32_t bit7, pageMove;
    } joins[] = {
        {"a room with bit 7 clear", L"9", 0, 1},
        {"a room with its flags set", L" 7\nignored", 1, 1},
    };
    server.ClearReceived();
    for (const auto &j : joins) {
        SCOPED_TRACE(j.name);
        page.Clear();
        other.Clear();
        Text(401, j.text);
        EXPECT_EQ(session.rightFlag12, j.bit7);
        EXPECT_EQ(session.pageMoveAllowed, j.pageMove);
        // Leaving the half-built room puts the lobby state back.
        EXPECT_EQ(session.inRoom, 0u);
        EXPECT_EQ(session.roomFrame, nullptr);
        EXPECT_TRUE(session.pendingConfCode.empty());
        EXPECT_TRUE(page.WaitFor([&] { return refusals(page, 322) == 1; }, 3000));
        EXPECT_TRUE(other.WaitFor([&] { return refusals(other, 322) == 1; }, 3000));
    }
    EXPECT_TRUE(log.WaitFor("[NAK_CONF_JOIN]", 3000));

    // The open: the lock of another conference's agenda is not this opening's.
    Text(400, L"3\nC-100\nTitle\npw");
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_LOBY_AGENDALOCK, 3000));
    auto locked = [&](const std::u16string &code) {
        std::vector<uint8_t> bytes;
        for (char16_t c : code) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        bytes.resize(64);
        S_SERVERMSG msg{0, bytes.data(), static_cast<uint32_t>(bytes.size())};
        session.OnLobbyMessage(261, reinterpret_cast<LPARAM>(&msg));
    };
    page.Clear();
    locked(u"C-999");
    EXPECT_TRUE(log.WaitFor("C-999 is not the pending conference C-100: ignored", 3000));
    EXPECT_EQ(refusals(page, 302), 0u);
    locked(u"C-100");
    EXPECT_TRUE(page.WaitFor([&] { return refusals(page, 302) == 1; }, 3000));
    EXPECT_TRUE(log.WaitFor("[NAK_CONF_OPEN]", 3000));

    // The marker: everything before it would have arrived first.
    Text(406, L"END");
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_RSVDELETE, 3000));
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_JOIN), 0u);
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_OPEN), 0u);
    // No conference record handed to the connection.
    EXPECT_EQ(conn->RoomState().HasConference(), before.HasConference());
    EXPECT_EQ(conn->RoomState().Conference().bytes, before.Conference().bytes);
}

TEST_F(WebCommands, CompleteListsAreAnsweredFromMemoryToTheAskingPageOnly) {
    session.confListComplete = 1;
    session.userListComplete = 1;
    server.ClearReceived();
    session.OnWebCommand(404, reinterpret_cast<LPARAM>(page.Handle()));
    Text(407, std::to_wstring(reinterpret_cast<ULONG_PTR>(page.Handle())));
    page.Pump(50);
    other.Pump(20);
    EXPECT_EQ(page.CountRecords(241), 3u);
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 242), 1u);
    EXPECT_EQ(page.CountRecords(231), 1u);
    EXPECT_TRUE(other.Records().empty());
    EXPECT_TRUE(other.Notices().empty());

    // A join by code makes the next conference list request go to the server again.
    Text(405, L"C-9");
    session.OnWebCommand(404, reinterpret_cast<LPARAM>(page.Handle()));
    EXPECT_TRUE(server.WaitForPacket(wire::CMD_LOBY_CONFLIST, 3000));
    EXPECT_EQ(server.CountOf(wire::CMD_LOBY_USERLIST), 0u);
}

TEST_F(WebCommands, CommandsThatSendNothing) {
    server.ClearReceived();
    session.inRoom = 1;
    session.roomIndex = 8;
    session.pendingConfCode = L"C-8";
    const S_CONFOPTION before = session.confOption;
    Text(401, L"7"); // already in a room: refused whole
    EXPECT_EQ(session.pendingConfCode, L"C-8");
    EXPECT_EQ(session.confOption.bytes, before.bytes);
    session.inRoom = 0;
    session.roomIndex = -1;
    Text(401, L"99");     // not in the lobby list
    Text(423, L"");       // no user id
    Text(408, L"nobody"); // not online
    Text(410, L"bob");    // not in a room
    Text(412, L"nobody");
    session.OnWebCommand(413, 0);
    session.OnWebCommand(415, 0);
    session.OnWebCommand(418, 0);
    session.OnWebCommand(425, 0);
    // 408 for an online user opens a conversation slot without a server command.
    Text(408, L"bob\nBob");
    ASSERT_EQ(session.messengerPeers.size(), 1u);
    EXPECT_EQ(session.messengerPeers.front().userIndex, 5);
    EXPECT_EQ(session.messengerPeers.front().slot, 0);
    // The marker: everything before it would have arrived first.
    Text(406, L"END");
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_RSVDELETE, 3000));
    for (const auto &p : server.Received())
        EXPECT_EQ(p.code, wire::CMD_CONF_RSVDELETE) << "unexpected command " << p.code;
    EXPECT_TRUE(log.WaitFor("is refused", 2000));
    page.Pump(20);
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 322), 1u);
}

// The lobby board's packets go to the server as lobby board data, as the board gave them; a
// packet without bytes, with a length that is not one, or too long for a packet is dropped with
// an error, and so is every packet while there is no connection.
TEST_F(WebCommands, LobbyBoardPacketsReachTheServer) {
    std::vector<uint8_t> packet(34);
    for (size_t i = 0; i < packet.size(); ++i)
        packet[i] = static_cast<uint8_t>(0xA0 + i);
    const std::vector<uint8_t> tooLong(0x10000, 1);
    server.ClearReceived();
    session.SendLobbyBoardData(0, packet.data());
    session.SendLobbyBoardData(-34, packet.data());
    session.SendLobbyBoardData(34, nullptr);
    session.SendLobbyBoardData(static_cast<long>(tooLong.size()), tooLong.data());
    session.conn = nullptr;
    session.SendLobbyBoardData(34, packet.data());
    session.conn = conn.get();
    session.SendLobbyBoardData(34, packet.data());
    standin::ServerPacket sent;
    ASSERT_TRUE(server.WaitForPacket(wire::DAT_BOARD_LOBBY, 3000, &sent));
    EXPECT_EQ(sent.body, packet);
    Text(406, L"END");
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_RSVDELETE, 3000));
    EXPECT_EQ(server.CountOf(wire::DAT_BOARD_LOBBY), 1u);
    EXPECT_TRUE(log.WaitFor("[Lobby Board] a packet of 65536 bytes cannot be sent: dropped", 3000));
    EXPECT_TRUE(log.WaitFor("[Lobby Board] 34 bytes to send and no connection: dropped", 3000));
}

TEST_F(WebCommands, BanishAnswerSendsTheLoginAgain) {
    session.localUser.name = L"Me Myself";
    session.localUser.password = L"pw";
    session.loginGroupCode = 12;
    server.ClearReceived();
    S_SERVERMSG msg{0, nullptr, 0};
    session.OnLobbyMessage(221, reinterpret_cast<LPARAM>(&msg));
    standin::ServerPacket p;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_LOBY_LOGIN, 3000, &p));
    EXPECT_EQ(p.body, body::Login(u"me", u"Me Myself", u"pw", 12));
}

} // namespace
