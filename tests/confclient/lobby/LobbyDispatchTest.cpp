// The server's lobby messages as the session handles them: what the page is told and what the
// lobby lists keep, the lists' pages and ends, and malformed bodies, which are logged and
// dropped while the session goes on.
#include "Lobby.h"
#include "NetFixture.h"
#include "SessionFixture.h"
#include "WebPageWindow.h"

#include "net/NetMessages.h"
#include "shell/CopyDataCodes.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

using standin::Lobby;
using standin::LobbyConf;
using standin::LobbyUser;
using testsupport::WebPageWindow;

namespace {

class LobbyDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        session.webWindows = {page.Handle()};
        session.sessionStarted = 1;
    }
    void Deliver(WPARAM code, std::vector<BYTE> body, uint32_t extra = 0) {
        S_SERVERMSG msg{extra, body.empty() ? nullptr : body.data(), static_cast<uint32_t>(body.size())};
        session.OnLobbyMessage(code, reinterpret_cast<LPARAM>(&msg));
        page.Pump(20);
    }
    std::vector<std::wstring> TextsOf(ULONG_PTR code) const {
        std::vector<std::wstring> texts;
        for (const auto &r : page.Records())
            if (r.code == code)
                texts.push_back(r.text);
        return texts;
    }

    nettest::LogCapture log;
    TestConfDlg session;
    WebPageWindow page;
};

LobbyUser User(uint16_t index, const char16_t *id, const char16_t *name, bool camera = false) {
    return LobbyUser{index, id, name, camera};
}

LobbyConf Conf(uint16_t room, const char16_t *code, const char16_t *title) {
    LobbyConf c;
    c.roomIndex = room;
    c.code = code;
    c.title = title;
    c.openerId = u"ann";
    c.openerName = u"Ann";
    return c;
}

TEST_F(LobbyDispatch, UserListPagesThenASecondListForgetsTheOldUsersFirst) {
    Deliver(231, Lobby::UserListPage({User(1, u"ann", u"Ann Lee", true), User(2, u"bob", u"Bob")}));
    Deliver(231, Lobby::UserListPage({User(3, u"cy", u"Cy")}));
    Deliver(232, {});
    EXPECT_EQ(TextsOf(231), (std::vector<std::wstring>{L"ann\nAnn Lee\n1", L"bob\nBob\n0", L"cy\nCy\n0"}));
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 232), 1u);
    EXPECT_EQ(session.lobbyUsers.size(), 3u);
    EXPECT_TRUE(session.userListComplete);

    page.Clear();
    Deliver(231, Lobby::UserListPage({User(4, u"dee", u"Dee")}));
    ASSERT_EQ(page.Records().size(), 4u);
    EXPECT_EQ(TextsOf(101), (std::vector<std::wstring>{L"ann\nAnn Lee", L"bob\nBob", L"cy\nCy"}));
    EXPECT_EQ(page.Records().back().code, 231u); // the new user after every removal
    ASSERT_EQ(session.lobbyUsers.size(), 1u);
    EXPECT_EQ(session.lobbyUsers.front().Id(), L"dee");
}

TEST_F(LobbyDispatch, UsersComingAndGoingReachThePageAndTheList) {
    Deliver(231, Lobby::UserListPage({User(1, u"ann", u"Ann")}));
    S_MESSAGEINFO peer;
    peer.id = L"bob";
    peer.slot = 0;
    session.messengerPeers.push_back(peer);
    Deliver(100, Lobby::UserRecord(User(9, u"bob", u"Bob", true)));
    EXPECT_EQ(TextsOf(100), std::vector<std::wstring>{L"bob\nBob\n1"});
    EXPECT_EQ(session.messengerPeers.front().userIndex, 9); // the open conversation follows him
    Deliver(101, Lobby::UserRecord(User(1, u"ann", u"Ann")));
    EXPECT_EQ(TextsOf(101), std::vector<std::wstring>{L"ann\nAnn"});
    ASSERT_EQ(session.lobbyUsers.size(), 1u);
    EXPECT_EQ(session.lobbyUsers.front().UserIndex(), 9);
}

TEST_F(LobbyDispatch, ConferenceListEndsOnceAndCutsLongPasswords) {
    LobbyConf secret = Conf(4, u"C-4", u"Board");
    secret.password = std::u16string(99, u'x');
    std::vector<BYTE> record = Lobby::ConfRecord(secret);
    record[154 + 2 * 99] = 'y'; // the 100th unit: no terminator inside the field
    Deliver(241, Lobby::ConfRecord(Conf(3, u"C-3", u"Weekly")));
    Deliver(241, record);
    Deliver(242, {});
    ASSERT_EQ(TextsOf(241).size(), 2u);
    EXPECT_EQ(TextsOf(241)[0].substr(0, 9), L"3\nWeekly\n");
    EXPECT_NE(TextsOf(241)[1].find(L"\n1\n" + std::wstring(99, L'x') + L"\n"), std::wstring::npos);
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 242), 1u);

    // After the end the list is complete: a stray record changes nothing.
    Deliver(241, Lobby::ConfRecord(Conf(5, u"C-5", u"Late")));
    EXPECT_EQ(session.confList.size(), 2u);
    EXPECT_EQ(session.FindRoomIndexByCode(L"C-4"), 4);
    EXPECT_EQ(session.FindRoomIndexByCode(L"c-4"), 0xFFFF);

    // A change of counts updates the entry and reaches the page as record 120.
    LobbyConf changed = Conf(3, u"C-3", u"Weekly");
    changed.curUsers = 6;
    changed.maxUsers = 12;
    std::vector<BYTE> head = Lobby::ConfRecord(changed);
    head.resize(26);
    Deliver(120, head);
    ASSERT_EQ(TextsOf(120).size(), 1u);
    EXPECT_EQ(session.GetConfInfo(3).U16(S_CONFINFOEX::kCurUsers), 6);
    EXPECT_EQ(session.GetConfInfo(3).U16(S_CONFINFOEX::kMaxUsers), 12);
    EXPECT_EQ(session.GetConfInfo(77).U16(S_CONFINFOEX::kRoomIndex), 0xFFFF);
}

TEST_F(LobbyDispatch, SmallAnswersGoToThePage) {
    std::vector<BYTE> participant(152);
    participant[12] = 7; // channel
    participant[16] = 3; // room index
    participant[24] = 'a';
    participant[88] = 'A';
    Deliver(251, participant);
    EXPECT_EQ(TextsOf(251), std::vector<std::wstring>{L"3\n7\na\nA"});
    Deliver(271, {0x2A, 0, 0, 0});
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 271), 1u);
    EXPECT_EQ(page.Notices().back().value, 42);
    session.agendaRequester = page.Handle();
    Deliver(262, {});
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 262), 1u);
    Deliver(3, {});
    Deliver(40, {1, 2});
    EXPECT_EQ(page.Records().size(), 1u);
}

TEST_F(LobbyDispatch, ServerRemovingTheSessionEndsIt) {
    session.OnLobbyMessage(223, 0); // 223 comes without a body; no pump before the check
    EXPECT_TRUE(session.closedByServer);
    MSG msg;
    ASSERT_TRUE(
        ::PeekMessageW(&msg, session.window.Get(), WM_CLIENT_DISCONNECT, WM_CLIENT_DISCONNECT, PM_REMOVE));
    EXPECT_EQ(msg.lParam, 4046);
}

TEST_F(LobbyDispatch, MalformedBodiesAreLoggedAndDropped) {
    Deliver(231, Lobby::UserListPage({User(1, u"ann", u"Ann")}));
    Deliver(241, Lobby::ConfRecord(Conf(3, u"C-3", u"Weekly")));
    page.Clear();

    std::vector<BYTE> user = Lobby::UserRecord(User(5, u"eve", u"Eve"));
    std::vector<BYTE> unterminated = user;
    for (size_t i = 0; i < 32; ++i)
        unterminated[4 + 2 * i] = 'z';
    std::vector<BYTE> overCount = Lobby::UserListPage({User(6, u"fay", u"Fay"), User(7, u"gus", u"Gus")});
    overCount[0] = 3;
    std::vector<BYTE> badSecond = Lobby::UserListPage({User(6, u"fay", u"Fay"), User(7, u"gus", u"Gus")});
    for (size_t i = 0; i < 32; ++i)
        badSecond[2 + 132 + 68 + 2 * i] = 'q';
    std::vector<BYTE> conf = Lobby::ConfRecord(Conf(9, u"C-9", u"Nine"));
    conf.pop_back();
    const struct {
        const char *name;
        WPARAM code;
        std::vector<BYTE> body;
    } cases[] = {
        {"login of a user one byte short", 100, std::vector<BYTE>(user.begin(), user.end() - 1)},
        {"login with an unterminated id", 100, unterminated},
        {"logout without a body", 101, {}},
        {"user page with a count beyond the payload", 231, overCount},
        {"user page with an unterminated second name", 231, badSecond},
        {"user page of one byte", 231, {1}},
        {"conference one byte short", 241, conf},
        {"update shorter than the head", 120, std::vector<BYTE>(25)},
        {"participant cut short", 251, std::vector<BYTE>(151)},
        {"room index answer cut short", 271, {1, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Deliver(c.code, c.body);
        EXPECT_TRUE(page.Records().empty());
        EXPECT_TRUE(page.Notices().empty());
        EXPECT_EQ(session.lobbyUsers.size(), 1u);
        EXPECT_EQ(session.confList.size(), 1u);
    }
    EXPECT_TRUE(log.WaitFor("dropped", 2000));
    // The session is still there and takes the next good message.
    Deliver(100, user);
    EXPECT_EQ(TextsOf(100), std::vector<std::wstring>{L"eve\nEve\n0"});
}

} // namespace
