// End to end: the real Velmora.exe started in panel mode on a free loopback port, driven by a
// test panel against the stand-in server's lobby and rooms. The test build's seams keep the
// machine on and the keyboard alone; the log says when they were asked for.
#include "ClientFixture.h"
#include "ClientProcess.h"
#include "ConfServer.h"
#include "Lobby.h"
#include "PanelClient.h"
#include "Rooms.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::PanelAnswer;
using testsupport::PanelClient;

namespace {
constexpr DWORD kTimeout = 30000;
constexpr unsigned kAnswer = 15000;

struct CountWindows {
    DWORD process;
    int count = 0;
};

// The client's top-level dialog windows, shown or not.
int ClientDialogs(DWORD process) {
    CountWindows c{process};
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto *c = reinterpret_cast<CountWindows *>(p);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(w, &owner);
            wchar_t name[16] = {};
            ::GetClassNameW(w, name, 16);
            if (owner == c->process && std::wstring(name) == L"#32770")
                ++c->count;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&c));
    return c.count;
}

class PanelDriven : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        lobby.Install();
        rooms.Install();
        lobby.AddConf({1, 4, 10, 0, 0, u"c1", u"A", u"kim", u"Kim", u""});
        lobby.AddUser({12, u"lee", u"Lee"});
        // An operator (level 1) under the policy that gives operators the control right.
        lobby.SetOwnUser(5, 1);
        std::vector<uint8_t> options(standin::ConfServer::kOptionsRecordSize, 0);
        options[5] = 1u << 2; // bits 10 and 11 of the word at 4: policy 1
        server.SetOptionsRecord(options);
        client.SetEnvironment(L"VELMORA_TEST_NO_POWER_OFF", L"1");
        client.SetEnvironment(L"VELMORA_TEST_NO_DESKTOP_KEYS", L"1");
        port = testsupport::FreeLoopbackPort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(client.Start(program.Path(), L"VelmoraPort " + std::to_wstring(port)));
    }
    // The client listens once its session has started.
    bool ConnectPanel(PanelClient &p) {
        return page.WaitFor([&] { return p.Connect(port); }, kTimeout);
    }
    std::optional<PanelAnswer> Ask(PanelClient &p, const std::string &word,
                                   const std::vector<uint8_t> &args = {}, char type = 'C') {
        std::optional<PanelAnswer> a;
        // The page thread is pumped while the answer is awaited, in slices.
        page.WaitFor(
            [&] {
                if (!a && !asked) {
                    asked = p.Send(type, word, args);
                    if (!asked)
                        return true;
                }
                a = p.ReceiveWord(word, 50);
                return a.has_value();
            },
            kAnswer);
        asked = false;
        return a;
    }

    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    uint16_t port = 0;
    bool asked = false;
};
} // namespace

TEST_F(PanelDriven, APanelLogsInConnectsCreatesSwitchesTheLayoutAndLeaves) {
    PanelClient panel;
    ASSERT_TRUE(ConnectPanel(panel));

    // The LOGIN query: 11 bytes out with a big-endian length, 12 bytes back little-endian.
    ASSERT_TRUE(panel.SendRaw({0x40, 'Q', 0x00, 0x0B, 'L', 'O', 'G', 'I', 'N', ' ', 0x0D}));
    ASSERT_TRUE(panel.Receive(kAnswer));
    EXPECT_EQ(panel.raw.back(),
              (std::vector<uint8_t>{0x40, 'A', 0x0C, 0x00, 'L', 'O', 'G', 'I', 'N', ' ', 0, 0x0D}));

    // A command before LOGIN.
    auto early = Ask(panel, "CONNECT", PanelClient::Fields({"127.0.0.1", "1"}));
    ASSERT_TRUE(early);
    EXPECT_EQ(early->type, 'N');
    EXPECT_EQ(early->Value(), 1600);

    auto login = Ask(panel, "LOGIN", PanelClient::Fields({"demo", "secret"}));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Value(), 1);

    // CONNECT to a port where nothing listens: the panel hears 1601 and may try again.
    const uint16_t closed = testsupport::FreeLoopbackPort();
    auto failed = Ask(panel, "CONNECT", PanelClient::Fields({"127.0.0.1", std::to_string(closed)}));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->type, 'N');
    EXPECT_EQ(failed->Value(), 1601);

    // CONNECT: the client logs in with the panel's values and the panel flag (203).
    auto connect = Ask(panel, "CONNECT", PanelClient::Fields({"127.0.0.1", std::to_string(server.Port())}));
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->type, 'A');
    EXPECT_EQ(connect->Value(), 1);
    standin::ServerPacket serverLogin;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_LOBY_LOGIN_UNENCRYPTED, 0, &serverLogin));
    EXPECT_EQ(standin::TextField(serverLogin.body, 24, 32), u"demo");
    EXPECT_EQ(standin::TextField(serverLogin.body, 152, 32), u"secret");
    EXPECT_EQ(server.CountOf(wire::CMD_LOBY_LOGIN), 0u);
    auto connected = Ask(panel, "CONNECT", {}, 'Q');
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->Value(), 1);

    // The lobby as the panel reads it; the own user is left out of USER.
    // The lists follow the acceptance: asked until they have arrived.
    std::optional<PanelAnswer> conf, users;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            conf = Ask(panel, "CONF");
            users = Ask(panel, "USER");
            return conf && users && !conf->data.empty() && !users->data.empty();
        },
        kTimeout));
    EXPECT_EQ(conf->data, (std::vector<uint8_t>{1, 0, 'A', 0, 0}));
    EXPECT_EQ(users->data, (std::vector<uint8_t>{12, 0, 'L', 'e', 'e', 0, 0}));

    // CREATE type 4: 300 at the server with the made code, then 'A' CREATE with the room index.
    std::vector<uint8_t> create = {0, 4};
    const auto fields = PanelClient::Fields({"Panel room"});
    create.insert(create.end(), fields.begin(), fields.end());
    auto created = Ask(panel, "CREATE", create);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->type, 'A');
    standin::ServerPacket open;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_OPEN, 0, &open));
    const auto snapshot = rooms.Snapshot();
    ASSERT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(created->Value(), snapshot[0].roomIndex);
    EXPECT_EQ(snapshot[0].Title(), u"Panel room");
    const std::u16string code = snapshot[0].Code();
    EXPECT_EQ(code.size(), 22u);
    EXPECT_EQ(code.find_first_not_of(u"0123456789"), std::u16string::npos);
    auto joined = Ask(panel, "JOIN", {}, 'Q');
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->Value(), snapshot[0].roomIndex);

    // A second CREATE while the room is entered is refused by the session.
    auto again = Ask(panel, "CREATE", create);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->type, 'N');
    EXPECT_EQ(again->Value(), 1206);
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_OPEN), 1u);

    // The layout: VIEW 12 reaches the room control window as its menu command 32849 (the log
    // says so below); a value that is no room type goes as the command itself. Each is answered
    // with its value.
    for (const uint16_t value : {12, 5}) {
        auto view = Ask(panel, "VIEW", {0, static_cast<uint8_t>(value)});
        ASSERT_TRUE(view);
        EXPECT_EQ(view->type, 'A');
        EXPECT_EQ(view->Value(), value);
    }

    // The white board window: asked for twice, there is one; closed, there is none.
    const int before = ClientDialogs(client.Id());
    for (int i = 0; i < 2; ++i) {
        auto board = Ask(panel, "WHITEBOARD", {1});
        ASSERT_TRUE(board);
        EXPECT_EQ(board->Value(), 1);
    }
    EXPECT_EQ(ClientDialogs(client.Id()), before + 1);
    auto boardOpen = Ask(panel, "WHITEBOARD", {}, 'Q');
    ASSERT_TRUE(boardOpen);
    EXPECT_EQ(boardOpen->Value(), 1);
    ASSERT_TRUE(Ask(panel, "WHITEBOARD", {0}));
    EXPECT_EQ(ClientDialogs(client.Id()), before);

    // DESKTOP shows the Windows desktop (through the test build's seam) and answers 0.
    auto desktop = Ask(panel, "DESKTOP");
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->type, 'A');
    EXPECT_EQ(desktop->Value(), 0);

    // QUIT: 330 at the server, 'A' QUIT 0 to the panel.
    auto quit = Ask(panel, "QUIT");
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->type, 'A');
    EXPECT_EQ(quit->Value(), 0);
    EXPECT_TRUE(server.WaitForPacket(wire::CMD_CONF_QUIT, kTimeout));

    // A second panel waits until the first closes, then has to log in again; PC 0 reaches
    // the power-off seam only after a login equal to the user the server accepted.
    PanelClient second;
    ASSERT_TRUE(second.Connect(port));
    ASSERT_TRUE(second.Send('Q', "LOGIN"));
    EXPECT_TRUE(second.Silent(500));
    panel.Close();
    auto loginAgain = second.ReceiveWord("LOGIN", kAnswer);
    ASSERT_TRUE(loginAgain);
    EXPECT_EQ(loginAgain->Value(), 0);
    auto off = Ask(second, "PC", {0});
    ASSERT_TRUE(off);
    EXPECT_EQ(off->Value(), 1600);
    auto stranger = Ask(second, "LOGIN", PanelClient::Fields({"demo", "guess"}));
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->Value(), 0);
    auto owner = Ask(second, "LOGIN", PanelClient::Fields({"demo", "secret"}));
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->Value(), 1);
    ASSERT_TRUE(second.Send('C', "PC", {0}));
    EXPECT_TRUE(page.WaitFor(
        [&] {
            return ClientProcess::ReadTodaysLog(program.Path()).find("[Test] power off requested") !=
                   std::string::npos;
        },
        kTimeout));

    // With neither a panel nor a page left, the client logs out and ends.
    second.Close();
    ASSERT_TRUE(client.WaitForExit(kTimeout));
    EXPECT_EQ(client.ExitCode(), 0u);
    const std::string log = ClientProcess::ReadTodaysLog(program.Path());
    EXPECT_NE(log.find("[Execute Mode] PannelMode"), std::string::npos);
    EXPECT_NE(log.find("[Panel] listening on 127.0.0.1:" + std::to_string(port)), std::string::npos);
    EXPECT_NE(log.find("[Test] desktop keys requested"), std::string::npos);
    EXPECT_NE(log.find("room-type command 32849"), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos) << "the panel's password is never logged";
}

namespace {
// The client's room control bar: its top-level window holding the talk button.
HWND FindTalkButton(DWORD process) {
    struct Search {
        DWORD process;
        HWND button = nullptr;
    } s{process};
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto *s = reinterpret_cast<Search *>(p);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(w, &owner);
            if (owner == s->process && ::GetDlgItem(w, 1029) && ::GetDlgItem(w, 1031))
                s->button = ::GetDlgItem(w, 1029);
            return s->button ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.button;
}
} // namespace

// In a room with company, a click on the talk button makes the server receive the stand-in
// engine's packets as 1000, and none once the button is off again; a 1000 the server sends
// reaches the engine, as its journal beside the program says.
TEST_F(PanelDriven, TalkSendsTheEnginesVoiceAndReceivedVoiceReachesTheEngine) {
    PanelClient panel;
    ASSERT_TRUE(ConnectPanel(panel));
    auto login = Ask(panel, "LOGIN", PanelClient::Fields({"demo", "secret"}));
    ASSERT_TRUE(login);
    ASSERT_EQ(login->Value(), 1);
    auto connect = Ask(panel, "CONNECT", PanelClient::Fields({"127.0.0.1", std::to_string(server.Port())}));
    ASSERT_TRUE(connect);
    ASSERT_EQ(connect->type, 'A');
    std::optional<PanelAnswer> conf;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            conf = Ask(panel, "CONF");
            return conf && !conf->data.empty();
        },
        kTimeout));
    std::vector<uint8_t> create = {0, 4};
    const auto fields = PanelClient::Fields({"Voice room"});
    create.insert(create.end(), fields.begin(), fields.end());
    auto created = Ask(panel, "CREATE", create);
    ASSERT_TRUE(created);
    ASSERT_EQ(created->type, 'A');
    const uint16_t room = static_cast<uint16_t>(created->Value());
    ASSERT_NE(rooms.AddTestMember(room, {7, 0, 0, u"kim", u"Kim"}), 0xFFFF);

    const std::wstring journalPath = program.File(L"VOBrenlo.journal");
    const auto journal = [&] { return testsupport::ReadFileBytes(journalPath); };
    HWND talk = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            talk = FindTalkButton(client.Id());
            return talk && ::IsWindowEnabled(talk) &&
                   journal().find("InitVoice user=5 mic=") != std::string::npos;
        },
        kTimeout));
    EXPECT_EQ(server.CountOf(wire::DAT_VOICE), 0u);

    ::PostMessageW(talk, BM_CLICK, 0, 0);
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(wire::DAT_VOICE) >= 3; }, kTimeout));
    standin::ServerPacket voice;
    ASSERT_TRUE(server.WaitForPacket(wire::DAT_VOICE, 0, &voice));
    ASSERT_EQ(voice.body.size(), 36u);
    EXPECT_EQ(std::string(voice.body.begin(), voice.body.begin() + 4), "VOBR");
    EXPECT_EQ(wire::LoadLE16(voice.body.data() + 4), 5u); // the own user index the engine was given

    ::PostMessageW(talk, BM_CLICK, 0, 0);
    ASSERT_TRUE(page.WaitFor([&] { return journal().find("TalkStop") != std::string::npos; }, kTimeout));
    // Packets the engine made before it stopped may still be on their way: wait until five of its
    // 40 ms turns pass with nothing new, then nothing more may come.
    size_t sent = server.CountOf(wire::DAT_VOICE);
    for (int settle = 0; settle < 20; ++settle) {
        if (!page.WaitFor([&] { return server.CountOf(wire::DAT_VOICE) != sent; }, 200))
            break;
        sent = server.CountOf(wire::DAT_VOICE);
    }
    page.WaitFor([] { return false; }, 400);
    EXPECT_EQ(server.CountOf(wire::DAT_VOICE), sent);

    std::vector<uint8_t> heard = {'V', 'O', 'B', 'R', 7, 0, 1, 0, 0, 0};
    heard.resize(36, 0x5A);
    ASSERT_TRUE(server.Send(wire::DAT_VOICE, heard));
    EXPECT_TRUE(page.WaitFor(
        [&] { return journal().find("OnRecvVoice sender=7 length=36 count=1") != std::string::npos; },
        kTimeout));
}

// A page's form posted to the panel's port by a browser carries panel frames in its body: the
// client closes the connection unanswered, no login reaches the server and nothing is shut
// down. A flood of unknown words is read at the client's pace and logged within bounds, and a
// query behind it is answered; then a real panel is served.
TEST_F(PanelDriven, ABrowsersPostIsNoPanelAndAFloodIsReadAtTheClientsPace) {
    std::vector<uint8_t> post;
    const std::string headers = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n\r\n";
    post.insert(post.end(), headers.begin(), headers.end());
    for (const std::vector<uint8_t> &frame :
         {PanelClient::Frame('C', "LOGIN", PanelClient::Fields({"demo", "secret"})),
          PanelClient::Frame('C', "CONNECT", PanelClient::Fields({"127.0.0.1", std::to_string(server.Port())})),
          PanelClient::Frame('C', "PC", {0})})
        post.insert(post.end(), frame.begin(), frame.end());
    {
        PanelClient browser;
        ASSERT_TRUE(ConnectPanel(browser));
        ASSERT_TRUE(browser.SendRaw(post));
        EXPECT_TRUE(browser.WaitForClose(kAnswer));
        EXPECT_TRUE(browser.raw.empty()) << "answered";
    }
    EXPECT_EQ(server.CountOf(200), 0u);
    EXPECT_EQ(server.CountOf(203), 0u);

    PanelClient panel;
    ASSERT_TRUE(ConnectPanel(panel));
    std::vector<uint8_t> flood;
    const std::vector<uint8_t> unknown = PanelClient::Frame('C', "NOSUCHWORD", {});
    while (flood.size() < 2u * 1024 * 1024)
        flood.insert(flood.end(), unknown.begin(), unknown.end());
    const std::vector<uint8_t> query = PanelClient::Frame('Q', "PC", {});
    flood.insert(flood.end(), query.begin(), query.end());
    ASSERT_TRUE(panel.SendRaw(flood));
    std::optional<PanelAnswer> pc;
    page.WaitFor([&] { return (pc = panel.ReceiveWord("PC", 50)).has_value(); }, 5000);
    ASSERT_TRUE(pc) << "the query behind the flood was not answered in 5 s";
    EXPECT_EQ(pc->Value(), 1);
    auto login = Ask(panel, "LOGIN", PanelClient::Fields({"demo", "secret"}));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Value(), 1);

    const std::string log = ClientProcess::ReadTodaysLog(program.Path());
    EXPECT_NE(log.find("closed unanswered"), std::string::npos) << log;
    EXPECT_EQ(log.find("PC 0"), std::string::npos) << log;
    size_t lines = 0;
    for (size_t at = log.find("unknown command NOSUCHWORD"); at != std::string::npos;
         at = log.find("unknown command NOSUCHWORD", at + 1))
        ++lines;
    EXPECT_LE(lines, 20u);
}
