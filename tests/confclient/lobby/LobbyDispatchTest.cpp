// The server's lobby messages as the session handles them: what the page is told and what the
// lobby lists keep, the lists' pages and ends, and malformed bodies, which are logged and
// dropped while the session goes on.
#include "AskingSession.h"
#include "ConfServer.h"
#include "Lobby.h"
#include "NetFixture.h"
#include "SessionFixture.h"
#include "WebPageWindow.h"

#include "classlib/Format.h"
#include "net/NetMessages.h"
#include "shell/CopyDataCodes.h"
#include "session/SessionTimers.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

using standin::Lobby;
using standin::LobbyConf;
using standin::LobbyUser;
using testsupport::WebPageWindow;

namespace {

// Feeds hand-built server message bodies to a session inside the test process and compares what
// its page window receives with what the session keeps. Deliver wraps the bytes in an S_SERVERMSG,
// calls the handler directly and pumps the page; the checks then read text records, notices and
// the session's lists. State builds up within a test, so order matters: user pages (231) come
// before their end (232), conference records (241) before theirs (242). Tests that expect a
// WM_CLIENT_DISCONNECT peek for it before any pump. The refusal tests use AskingSession, whose
// boxes stay open until the test answers.
class LobbyDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own window is the session's one page, so what the session tells its page ends
        // up in page.Records() and page.Notices().
        session.webWindows = {page.Handle()};
        session.sessionStarted = 1;
    }
    // The body is taken by value because S_SERVERMSG gets a pointer into it, which stays valid for
    // the whole synchronous call. An empty body goes in as a null pointer with size 0, the form of
    // messages that carry nothing. The extra value is the first member, where a refusal carries
    // its reason.
    void Deliver(WPARAM code, std::vector<BYTE> body, uint32_t extra = 0) {
        S_SERVERMSG msg{extra, body.empty() ? nullptr : body.data(), static_cast<uint32_t>(body.size())};
        session.OnLobbyMessage(code, reinterpret_cast<LPARAM>(&msg));
        page.Pump(20);
    }
    // Keeps the order of arrival, so comparing the whole vector checks order and count as well as
    // text.
    std::vector<std::wstring> TextsOf(ULONG_PTR code) const {
        std::vector<std::wstring> texts;
        for (const auto &r : page.Records())
            if (r.code == code)
                texts.push_back(r.text);
        return texts;
    }

    // Members are destroyed in reverse order, so the log capture outlives both the page and the
    // session.
    nettest::LogCapture log;
    TestConfDlg session;
    WebPageWindow page;
};

LobbyUser User(uint16_t index, const char16_t *id, const char16_t *name, bool camera = false) {
    return LobbyUser{index, id, name, camera};
}

// Password and user counts keep the defaults of LobbyConf; tests that depend on them set them on
// the returned value.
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
    // The list is still open here, so this page is added to the first: 2 + 1 = 3 users once 232
    // ends it.
    Deliver(231, Lobby::UserListPage({User(3, u"cy", u"Cy")}));
    Deliver(232, {});
    EXPECT_EQ(TextsOf(231), (std::vector<std::wstring>{L"ann\nAnn Lee\n1", L"bob\nBob\n0", L"cy\nCy\n0"}));
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 232), 1u);
    EXPECT_EQ(session.lobbyUsers.size(), 3u);
    EXPECT_TRUE(session.userListComplete);

    page.Clear();
    // The earlier 232 marked the list complete, so this page begins a new one. The three old users
    // are first reported to the page as logouts (101), then the new one is added: 3 + 1 = 4
    // records.
    Deliver(231, Lobby::UserListPage({User(4, u"dee", u"Dee")}));
    ASSERT_EQ(page.Records().size(), 4u);
    EXPECT_EQ(TextsOf(101), (std::vector<std::wstring>{L"ann\nAnn Lee", L"bob\nBob", L"cy\nCy"}));
    EXPECT_EQ(page.Records().back().code, 231u); // the new user after every removal
    ASSERT_EQ(session.lobbyUsers.size(), 1u);
    EXPECT_EQ(session.lobbyUsers.front().Id(), u"dee");
}

TEST_F(LobbyDispatch, UsersComingAndGoingReachThePageAndTheList) {
    Deliver(231, Lobby::UserListPage({User(1, u"ann", u"Ann")}));
    S_MESSAGEINFO peer;
    peer.id = L"bob";
    // The peer is matched by its id, "bob"; its userIndex is not set here, so the 9 checked below
    // can only come from the login record.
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
    // The password field starts at byte 154 with two bytes a unit, so this is byte 352, the low
    // byte of the unit that would hold the terminator. A reader that trusted the terminator would
    // run on into the next field.
    record[154 + 2 * 99] = 'y'; // the 100th unit: no terminator inside the field
    Deliver(241, Lobby::ConfRecord(Conf(3, u"C-3", u"Weekly")));
    Deliver(241, record);
    Deliver(242, {});
    ASSERT_EQ(TextsOf(241).size(), 2u);
    EXPECT_EQ(TextsOf(241)[0].substr(0, 9), L"3\nWeekly\n");
    // The line break directly after the 99th x shows that the extra unit was cut off and nothing
    // behind the field was read.
    EXPECT_NE(TextsOf(241)[1].find(L"\n1\n" + std::wstring(99, L'x') + L"\n"), std::wstring::npos);
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 242), 1u);

    // After the end the list is complete: a stray record changes nothing.
    Deliver(241, Lobby::ConfRecord(Conf(5, u"C-5", u"Late")));
    EXPECT_EQ(session.confList.size(), 2u);
    EXPECT_EQ(session.FindRoomIndexByCode(L"C-4"), 4);
    // Codes are compared with case, and a code that is not found gives 0xFFFF rather than 0, which
    // could be taken for a room index.
    EXPECT_EQ(session.FindRoomIndexByCode(L"c-4"), 0xFFFF);

    // A change of counts updates the entry and reaches the page as record 120.
    LobbyConf changed = Conf(3, u"C-3", u"Weekly");
    changed.curUsers = 6;
    changed.maxUsers = 12;
    std::vector<BYTE> head = Lobby::ConfRecord(changed);
    // An update carries just the first 26 bytes of a conference record, and both counts lie within
    // them. One byte less is refused, as the malformed cases check.
    head.resize(26);
    Deliver(120, head);
    ASSERT_EQ(TextsOf(120).size(), 1u);
    EXPECT_EQ(session.GetConfInfo(3).U16(S_CONFINFOEX::kCurUsers), 6);
    EXPECT_EQ(session.GetConfInfo(3).U16(S_CONFINFOEX::kMaxUsers), 12);
    // An unknown room yields an entry whose room index is 0xFFFF, so callers must test that before
    // using the other fields.
    EXPECT_EQ(session.GetConfInfo(77).U16(S_CONFINFOEX::kRoomIndex), 0xFFFF);
}

TEST_F(LobbyDispatch, SmallAnswersGoToThePage) {
    // The vector starts zeroed, so each single byte written below is the low byte of a
    // little-endian value or character, and the zeros after the letters end the strings. The id
    // runs from byte 24 to 88 and the name from 88 to 152, the exact size the handler needs.
    std::vector<BYTE> participant(152);
    participant[12] = 7; // channel
    participant[16] = 3; // room index
    participant[24] = 'a';
    participant[88] = 'A';
    Deliver(251, participant);
    EXPECT_EQ(TextsOf(251), std::vector<std::wstring>{L"3\n7\na\nA"});
    // The four bytes are a little-endian number: 0x2A is 42, which reaches the page as the value
    // of a notice, not as a text record.
    Deliver(271, {0x2A, 0, 0, 0});
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 271), 1u);
    EXPECT_EQ(page.Notices().back().value, 42);
    // The requester is the same window that is registered as the page, so the count of one also
    // shows that it is not told twice.
    session.agendaRequester = page.Handle();
    Deliver(262, {});
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 262), 1u);
    Deliver(3, {});
    Deliver(40, {1, 2});
    // The one record is still that of 251: codes 3 and 40 add none.
    EXPECT_EQ(page.Records().size(), 1u);
}

TEST_F(LobbyDispatch, ServerRemovingTheSessionEndsIt) {
    session.OnLobbyMessage(223, 0); // 223 comes without a body; no pump before the check
    EXPECT_TRUE(session.closedByServer);
    MSG msg;
    // The end is posted to the session's window rather than carried out inside the handler, so it
    // has to be looked for in the queue.
    ASSERT_TRUE(
        ::PeekMessageW(&msg, session.window.Get(), WM_CLIENT_DISCONNECT, WM_CLIENT_DISCONNECT, PM_REMOVE));
    EXPECT_EQ(msg.lParam, 4046);
}

TEST_F(LobbyDispatch, AConferenceOpeningJoinsTheListAndReachesThePage) {
    // Deliver cannot be used here because 303 goes through OnConfMessage, not OnLobbyMessage.
    auto open = [&](std::vector<BYTE> body) {
        S_SERVERMSG msg{0, body.data(), static_cast<uint32_t>(body.size())};
        session.OnConfMessage(303, reinterpret_cast<LPARAM>(&msg));
        page.Pump(20);
    };
    LobbyConf conf = Conf(6, u"C-6", u"Standup");
    conf.password = std::u16string(120, u'p');
    std::vector<BYTE> record = Lobby::ConfRecord(conf);
    // A full record is 674 bytes; with 673 it must be refused whole, leaving neither a page record
    // nor a list entry.
    open(std::vector<BYTE>(record.begin(), record.end() - 1)); // one byte short
    EXPECT_TRUE(log.WaitFor("[INFO_CONF_OPEN] 673 bytes", 2000));
    EXPECT_TRUE(page.Records().empty());
    EXPECT_TRUE(session.confList.empty());

    open(record);
    ASSERT_EQ(session.confList.size(), 1u);
    EXPECT_EQ(session.FindRoomIndexByCode(L"C-6"), 6);
    const std::vector<std::wstring> texts = TextsOf(303);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].substr(0, 10), L"6\nStandup\n");
    // Of the 120 characters set above, 99 reach the page, the same limit as for records of the
    // conference list.
    EXPECT_NE(texts[0].find(L"\n1\n" + std::wstring(99, L'p') + L"\n"), std::wstring::npos);
}

TEST_F(LobbyDispatch, MalformedBodiesAreLoggedAndDropped) {
    Deliver(231, Lobby::UserListPage({User(1, u"ann", u"Ann")}));
    Deliver(241, Lobby::ConfRecord(Conf(3, u"C-3", u"Weekly")));
    page.Clear();

    std::vector<BYTE> user = Lobby::UserRecord(User(5, u"eve", u"Eve"));
    // Copied before it is spoiled, because the intact record is needed again at the end.
    std::vector<BYTE> unterminated = user;
    // The id field holds 32 units from byte 4, and all are filled, so no terminator is left before
    // the name begins at byte 68.
    for (size_t i = 0; i < 32; ++i)
        unterminated[4 + 2 * i] = 'z';
    std::vector<BYTE> overCount = Lobby::UserListPage({User(6, u"fay", u"Fay"), User(7, u"gus", u"Gus")});
    // The leading count claims three users while the bytes hold two, so reading by the count alone
    // would pass the end.
    overCount[0] = 3;
    std::vector<BYTE> badSecond = Lobby::UserListPage({User(6, u"fay", u"Fay"), User(7, u"gus", u"Gus")});
    // Byte 202 is the second user's name: 2 for the count, 132 for the first record, 68 into the
    // second. The first user is valid, yet the page is dropped as a whole, so the list must not
    // gain that one either.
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
    // The cases share one session, so the single user and single conference from the start must
    // survive each of them in turn.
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

// The login refusal by reason: a retry, the page told, or a box whose answer decides. The box
// does not hold the handler: it returns at once and the answer comes later.
TEST(LoginRefusal, EachReasonTakesItsPathAndTheBoxAnswersLater) {
    struct Case {
        const char *name;
        uint32_t reason;
        uint32_t retriesBefore;
        const wchar_t *boxText; // null: no box
        WORD buttons;
        int mode;
        int answer;
        bool disconnects, retries, pageHears202;
    };
    // A box with one button ends the session whatever the answer: 1 for the unknown id, 2 for the
    // full user list. With two buttons the answer decides: 2 disconnects, 1 does not. Reason 1005
    // depends on the retries already made: with 0 it is retried silently, with 5 it gets a box.
    const Case cases[] = {
        {"1005 is retried", 1005, 0, nullptr, 0, 0, 0, false, true, false},
        {"1005 after five retries is shown", 1005, 5, L"IDS_NAK_LOBYLOGIN_NOTCONNECTDB", 1, 1, 1, true, false,
         false},
        {"no reason goes to the page", 0, 0, nullptr, 0, 0, 0, false, false, true},
        {"unknown id", 1003, 0, L"IDS_NAK_LOBYLOGIN_NOTEXISTEDID", 1, 1, 1, true, false, false},
        {"user list full", 1002, 0, L"IDS_NAK_LOBY_MAXUSEROVERFLOW", 1, 1, 2, true, false, false},
        {"guest refused", 1008, 0, L"IDS_NAK_LOBYLOGIN_UNSUPPORTED_GUEST", 1, 1, 1, true, false, false},
        {"an unlisted reason", 4321, 0, L"IDS_NAK_LOBYLOGIN_NOTCONNECTDB", 1, 1, 1, true, false, false},
        {"logged in elsewhere, declined", 1000, 0, L"IDS_SOCK_NAK_LOBY_LOGIN_LATER", 2, 2, 2, true, false,
         false},
        // Confirmed: the other session is removed (sent when a connection exists), no logout.
        {"logged in elsewhere, confirmed", 1000, 0, L"IDS_SOCK_NAK_LOBY_LOGIN_LATER", 2, 2, 1, false, false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AskingSession session;
        WebPageWindow page;
        nettest::LogCapture log;
        // Each text key maps to itself, so the box text shows which key the session chose.
        for (const wchar_t *key : {L"IDS_NAK_LOBYLOGIN_NOTCONNECTDB", L"IDS_NAK_LOBYLOGIN_NOTEXISTEDID",
                                   L"IDS_NAK_LOBY_MAXUSEROVERFLOW", L"IDS_NAK_LOBYLOGIN_UNSUPPORTED_GUEST",
                                   L"IDS_SOCK_NAK_LOBY_LOGIN_LATER"})
            session.textTable[key] = key;
        session.webWindows = {page.Handle()};
        session.sessionStarted = 1;
        session.reloginCount = c.retriesBefore;
        const HWND main = session.window.Get();
        // Takes the message out of the queue, so a later call sees only what was posted since. The
        // reason is written only when a message was found.
        auto takeDisconnect = [main](LPARAM *reason) {
            MSG msg;
            if (!::PeekMessageW(&msg, main, WM_CLIENT_DISCONNECT, WM_CLIENT_DISCONNECT, PM_REMOVE))
                return false;
            *reason = msg.lParam;
            return msg.wParam == 0;
        };

        S_SERVERMSG msg{c.reason, nullptr, 0};
        session.OnLobbyMessage(202, reinterpret_cast<LPARAM>(&msg));
        EXPECT_EQ(session.loginRefusal, c.reason);
        // KillTimer succeeds only if the timer was set, so this both detects the scheduled retry
        // and cancels it.
        EXPECT_EQ(::KillTimer(main, TIMER_RELOGIN) != 0, c.retries);
        LPARAM reason = -1;
        EXPECT_FALSE(takeDisconnect(&reason)) << "nothing ends before the user answers";
        if (c.boxText) {
            ASSERT_EQ(session.asks.size(), 1u);
            EXPECT_EQ(session.asks[0].text, c.boxText);
            EXPECT_EQ(session.asks[0].buttons, c.buttons);
            EXPECT_EQ(session.asks[0].mode, c.mode);
            EXPECT_EQ(session.loginRefusalBox, session.asks[0].box);
            const std::wstring line = classlib::Format(L"[NAK_LOBY_LOGIN] %s (%u)", c.boxText, c.reason);
            EXPECT_TRUE(log.WaitFor(std::string(line.begin(), line.end()), 2000));
            // The handler runs inside this call, so its effects can be checked at once: the
            // session has let go of the box and any disconnect is already queued.
            session.Answer(c.answer);
            EXPECT_EQ(session.loginRefusalBox, nullptr);
            EXPECT_EQ(takeDisconnect(&reason), c.disconnects);
            if (c.disconnects) {
                EXPECT_EQ(reason, 0);
            }
        } else {
            EXPECT_TRUE(session.asks.empty());
        }
        page.Pump(20);
        EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 202), c.pageHears202 ? 1u : 0u);
    }
}

// A login accepted again (after a re-made connection) keeps the one printer-pipe reader.
TEST_F(LobbyDispatch, ASecondAcceptanceStartsNoSecondPrinterPipeReader) {
    Deliver(201, standin::ConfServer::LoginAckBody(7, 1, 2, u"Me"));
    // The first acceptance starts the reader; the second must leave this same handle in place,
    // although it does update the user index from 7 to 8 and tells the page again.
    const HANDLE reader = session.printerPipeThread;
    ASSERT_NE(reader, nullptr);
    session.reconnected = 1;
    Deliver(201, standin::ConfServer::LoginAckBody(8, 1, 2, u"Me"));
    EXPECT_EQ(session.printerPipeThread, reader);
    EXPECT_EQ(session.localUser.userIndex, 8);
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 201), 2u);
    ::KillTimer(session.window.Get(), TIMER_ALIVE);
    ::InterlockedExchange(&session.printerPipeStop, 1);
    // The stop flag is set before the wait, and the handle is closed only after the thread has
    // really ended.
    EXPECT_EQ(::WaitForSingleObject(reader, 5000), WAIT_OBJECT_0);
    ::CloseHandle(reader);
    session.printerPipeThread = nullptr;
}

TEST(LoginRefusal, ANewerRefusalReplacesTheOpenBox) {
    AskingSession session;
    S_SERVERMSG first{1003, nullptr, 0}, second{1002, nullptr, 0};
    session.OnLobbyMessage(202, reinterpret_cast<LPARAM>(&first));
    session.OnLobbyMessage(202, reinterpret_cast<LPARAM>(&second));
    ASSERT_EQ(session.asks.size(), 2u);
    EXPECT_FALSE(::IsWindow(session.asks[0].box)); // closed without an answer
    EXPECT_EQ(session.loginRefusalBox, session.asks[1].box);
    EXPECT_EQ(session.loginRefusal, 1002u);
    // Answers the newest box, the one for 1002; the handler of the replaced box is never called.
    session.Answer(1);
    MSG msg;
    EXPECT_TRUE(
        ::PeekMessageW(&msg, session.window.Get(), WM_CLIENT_DISCONNECT, WM_CLIENT_DISCONNECT, PM_REMOVE));
    // The first peek removed the message, so this one shows that two refusals lead to a single
    // disconnect.
    EXPECT_FALSE(
        ::PeekMessageW(&msg, session.window.Get(), WM_CLIENT_DISCONNECT, WM_CLIENT_DISCONNECT, PM_REMOVE));
}

} // namespace
