// The control-panel server over a real loopback socket, with a session of the test's own: the
// checks and their error codes, the requests each command posts, the queries, one panel at a
// time, and the panel's login forgotten when it leaves.
#include "NetFixture.h"
#include "PanelClient.h"

#include "classlib/Lock.h"
#include "net/VLControl.h"

#include <gtest/gtest.h>

#include <memory>

#include <ws2tcpip.h>

#include <iphlpapi.h>

using testsupport::PanelAnswer;
using testsupport::PanelClient;

namespace {
constexpr unsigned kWait = 5000;
constexpr unsigned kQuiet = 300;

// The session as the panel server sees it: a view the test sets, and a record of what it asks.
class RecordingHost : public IPanelHost {
public:
    PanelSessionView ReadSession() override {
        classlib::ScopedLock lock(section);
        return view;
    }
    bool LobbyUserExists(uint16_t userIndex) override { return userIndex == 42; }
    std::vector<wire::PanelListEntry> Conferences() override { return {{1, u"A"}, {9, u"Room"}}; }
    std::vector<wire::PanelListEntry> LobbyUsers(const std::wstring &filter) override {
        classlib::ScopedLock lock(section);
        filters.push_back(filter);
        return {{42, u"Kim"}};
    }
    void PostRequest(WPARAM request, LPARAM value) override {
        classlib::ScopedLock lock(section);
        posts.emplace_back(request, value);
    }
    void SetPendingConfCode(const std::wstring &code) override {
        classlib::ScopedLock lock(section);
        pendingCode = code;
    }
    void SetCrossbarPin(uint8_t pin) override {
        classlib::ScopedLock lock(section);
        crossbar = pin;
    }
    void Invite(uint16_t room, uint16_t user) override {
        classlib::ScopedLock lock(section);
        invites.emplace_back(room, user);
    }
    void PostToRoomFrame(UINT message, WPARAM wParam) override {
        classlib::ScopedLock lock(section);
        frameMessages.emplace_back(message, wParam);
    }
    BOOL PowerOff() override {
        classlib::ScopedLock lock(section);
        ++powerOffs;
        return TRUE;
    }

    template <typename T> T Get(const T &member) {
        classlib::ScopedLock lock(section);
        return member;
    }

    classlib::CriticalSection section;
    PanelSessionView view;
    std::vector<std::pair<WPARAM, LPARAM>> posts;
    std::vector<std::wstring> filters;
    std::wstring pendingCode;
    int crossbar = -1;
    std::vector<std::pair<uint16_t, uint16_t>> invites;
    std::vector<std::pair<UINT, WPARAM>> frameMessages;
    int powerOffs = 0;
};

// A logged-in client in a room with every right and device.
PanelSessionView InRoom() {
    PanelSessionView v;
    v.loggedIn = v.inRoom = v.shareRight = v.controlRight = v.hasCamera = v.roomCtrl = true;
    v.invitePage = v.phoneAllowed = true;
    v.localId = L"demo";
    v.localPassword = L"secret";
    v.roomIndex = 7;
    v.roomType = 4;
    return v;
}

class PanelServer : public ::testing::Test {
protected:
    void Start() {
        server = std::make_unique<CVLControl>(host);
        server->StartListen(0);
        ASSERT_NE(server->ListenPort(), 0);
        ASSERT_TRUE(panel.Connect(server->ListenPort()));
    }
    void Login(const std::string &id = "demo", const std::string &password = "secret") {
        auto a = panel.Ask('C', "LOGIN", PanelClient::Fields({id, password}), kWait);
        ASSERT_TRUE(a);
        ASSERT_EQ(a->Value(), 1);
    }
    RecordingHost host;
    std::unique_ptr<CVLControl> server;
    PanelClient panel;
};

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) {
    return b;
}
} // namespace

TEST_F(PanelServer, ChecksAnswerTheirErrorCodesAndPostTheirRequests) {
    const PanelSessionView lobby = [] {
        PanelSessionView v;
        v.loggedIn = true;
        v.localId = L"demo";
        v.localPassword = L"secret";
        return v;
    }();
    PanelSessionView noShare = InRoom();
    noShare.shareRight = false;
    PanelSessionView noControl = InRoom();
    noControl.controlRight = false;
    PanelSessionView noCamera = InRoom();
    noCamera.hasCamera = false;
    PanelSessionView micFailed = InRoom();
    micFailed.audioDeviceState = 100000;
    PanelSessionView speakerFailed = InRoom();
    speakerFailed.audioDeviceState = 100001;
    struct Case {
        const char *name;
        PanelSessionView view;
        bool login; // the panel logs in first
        std::vector<uint8_t> frame;
        char answerType; // 0: no answer
        uint16_t answerValue;
        WPARAM request; // 0: nothing posted
        LPARAM value;
    } cases[] = {
        {"before LOGIN", InRoom(), false, PanelClient::Frame('C', "CAM", {1}), 'N', 1600, 0, 0},
        {"queries need no LOGIN", InRoom(), false, PanelClient::Frame('Q', "VIEW", {}), 'A', 4, 0, 0},
        {"JOIN without its CR", lobby, true, Bytes({'@', 'C', 0, 10, 'J', 'O', 'I', 'N', ' ', 0, 7}), 'N',
         1603, 0, 0},
        {"JOIN", lobby, true, PanelClient::Frame('C', "JOIN", {0x01, 0x02}), 0, 0, 20499, 0x0102},
        {"JOIN outside the server", PanelSessionView{}, true, PanelClient::Frame('C', "JOIN", {0, 1}), 'N',
         1601, 0, 0},
        {"QUIT outside a room", lobby, true, PanelClient::Frame('C', "QUIT", {}), 'N', 1602, 0, 0},
        {"SHARE without the right", noShare, true, PanelClient::Frame('C', "SHARE", {1}), 'N', 1610, 0, 0},
        {"VIEW without the right", noControl, true, PanelClient::Frame('C', "VIEW", {0, 12}), 'N', 1610, 0,
         0},
        {"VIEW 12", InRoom(), true, PanelClient::Frame('C', "VIEW", {0, 12}), 0, 0, 20482, 12},
        {"DESKTOP", lobby, true, PanelClient::Frame('C', "DESKTOP", {}), 0, 0, 20482, 202},
        {"CAM 0 posts the stop flag 1", InRoom(), true, PanelClient::Frame('C', "CAM", {0}), 'A', 0, 20498,
         1},
        {"CAM 1 posts 0", InRoom(), true, PanelClient::Frame('C', "CAM", {1}), 'A', 1, 20498, 0},
        {"CAM without a camera", noCamera, true, PanelClient::Frame('C', "CAM", {1}), 'N', 1613, 0, 0},
        {"CAM with its value missing", InRoom(), true, PanelClient::Frame('C', "CAM", {}), 'N', 1603, 0, 0},
        {"MIC without a microphone", micFailed, true, PanelClient::Frame('C', "MIC", {1}), 'N', 1613, 0, 0},
        {"SPK with a microphone failed", micFailed, true, PanelClient::Frame('C', "SPK", {1}), 'A', 1, 20496,
         1},
        {"SPK-V without a speaker", speakerFailed, true, PanelClient::Frame('C', "SPK-V", {40}), 'N', 1613, 0,
         0},
        {"MIC-V", InRoom(), true, PanelClient::Frame('C', "MIC-V", {70}), 'A', 70, 20489, 70},
        {"MIC query outside a room", lobby, false, PanelClient::Frame('Q', "MIC", {}), 'N', 1602, 0, 0},
        {"JOIN query outside a room", lobby, false, PanelClient::Frame('Q', "JOIN", {}), 'A', 0xFFFF, 0, 0},
        {"JOIN query in a room", InRoom(), false, PanelClient::Frame('Q', "JOIN", {}), 'A', 7, 0, 0},
        {"WHITEBOARD", PanelSessionView{}, true, PanelClient::Frame('C', "WHITEBOARD", {1}), 0, 0, 20484, 1},
        {"DRAWTOOL", PanelSessionView{}, true, PanelClient::Frame('C', "DRAWTOOL", {0}), 'A', 0, 20486, 0},
        {"CALL a user not in the lobby", lobby, true, PanelClient::Frame('C', "CALL", {0, 7, 0, 41}), 'N',
         1611, 0, 0},
        {"PHONE not allowed",
         [] {
             PanelSessionView v = InRoom();
             v.phoneAllowed = false;
             return v;
         }(),
         true, PanelClient::Frame('C', "PHONE", {1}), 'N', 1613, 0, 0},
        {"an unknown word", InRoom(), true, PanelClient::Frame('C', "HELLO", {}), 0, 0, 0, 0},
        {"a query of a command word", InRoom(), true, PanelClient::Frame('Q', "CREATE", {}), 0, 0, 0, 0},
        {"PC 1 does nothing", InRoom(), true, PanelClient::Frame('C', "PC", {1}), 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.posts.clear();
        host.view = c.view;
        Start();
        if (c.login)
            Login();
        ASSERT_TRUE(panel.SendRaw(c.frame));
        if (c.answerType) {
            const std::optional<PanelAnswer> a = panel.Receive(kWait);
            ASSERT_TRUE(a);
            EXPECT_EQ(a->type, c.answerType);
            EXPECT_EQ(a->Value(), c.answerValue);
            EXPECT_EQ(a->word, std::string(c.frame.begin() + 4,
                                           std::find(c.frame.begin() + 4, c.frame.end(), uint8_t{' '})));
        } else {
            EXPECT_TRUE(panel.Silent(kQuiet));
        }
        const auto posts = host.Get(host.posts);
        if (c.request) {
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_EQ(posts[0], std::make_pair(c.request, c.value));
        } else {
            EXPECT_TRUE(posts.empty());
        }
        panel.Close();
        server.reset();
    }
}

TEST_F(PanelServer, LoginConnectCreateAndTheListsKeepWhatThePanelGave) {
    Start();
    // Before the client is logged in any id and password are taken; CONNECT posts its request.
    Login("kim", "pw");
    EXPECT_EQ(server->Id(), L"kim");
    ASSERT_TRUE(panel.Send('C', "CONNECT", PanelClient::Fields({"127.0.0.1", "9000", "web.example"})));
    EXPECT_TRUE(panel.Silent(kQuiet));
    EXPECT_EQ(host.Get(host.posts), (std::vector<std::pair<WPARAM, LPARAM>>{{20481, 0}}));
    EXPECT_EQ(server->ServerAddress(), L"127.0.0.1");
    EXPECT_EQ(server->ServerPort(), L"9000");
    EXPECT_EQ(server->WebHost(), L"web.example");

    // Logged in now: CONNECT answers at once; a LOGIN that is not the logged-in user is refused.
    host.view = InRoom();
    host.posts.clear();
    auto connect = panel.Ask('C', "CONNECT", PanelClient::Fields({"10.0.0.1", "9000"}), kWait);
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->Value(), 1);
    EXPECT_TRUE(server->WebHost().empty()) << "taken only when three fields are given";
    auto wrong = panel.Ask('C', "LOGIN", PanelClient::Fields({"demo", "nope"}), kWait);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->type, 'A');
    EXPECT_EQ(wrong->Value(), 0);
    EXPECT_FALSE(server->PanelLoggedIn());
    auto refused = panel.Ask('C', "CONF", {}, kWait);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->type, 'N');
    EXPECT_EQ(refused->Value(), 1600);

    Login("demo", "secret");
    // CREATE: room type big-endian, then title and password; a made conference code.
    std::vector<uint8_t> create = {0, 4};
    const auto fields = PanelClient::Fields({"Board \xC3\xA9", "pw2"});
    create.insert(create.end(), fields.begin(), fields.end());
    ASSERT_TRUE(panel.Send('C', "CREATE", create));
    EXPECT_TRUE(panel.Silent(kQuiet));
    EXPECT_EQ(server->NewConfRoomType(), 4u);
    EXPECT_EQ(server->NewConfTitle(), L"Board \u00E9");
    EXPECT_EQ(server->NewConfPassword(), L"pw2");
    const std::wstring code = host.Get(host.pendingCode);
    EXPECT_EQ(code.size(), 22u);
    EXPECT_EQ(code.find_first_not_of(L"0123456789"), std::wstring::npos);
    EXPECT_EQ(host.Get(host.posts).back(), (std::pair<WPARAM, LPARAM>{20480, 0}));

    // The lists.
    ASSERT_TRUE(panel.Send('C', "CONF", {}));
    auto conf = panel.ReceiveWord("CONF", kWait);
    ASSERT_TRUE(conf);
    EXPECT_EQ(conf->data, (std::vector<uint8_t>{1, 0, 'A', 0, 0, 9, 0, 'R', 'o', 'o', 'm', 0, 0}));
    auto user = panel.Ask('C', "USER", PanelClient::Fields({"ki"}), kWait);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->data, (std::vector<uint8_t>{42, 0, 'K', 'i', 'm', 0, 0}));
    EXPECT_EQ(host.Get(host.filters), std::vector<std::wstring>{L"ki"});

    // CALL invites a lobby user; CAM-S stores the pin and leaves the answer to the main window.
    auto call = panel.Ask('C', "CALL", {0, 7, 0, 42}, kWait);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Value(), 0);
    EXPECT_EQ(host.Get(host.invites), (std::vector<std::pair<uint16_t, uint16_t>>{{7, 42}}));
    ASSERT_TRUE(panel.Send('C', "CAM-S", {3}));
    EXPECT_TRUE(panel.Silent(kQuiet));
    EXPECT_EQ(host.Get(host.crossbar), 3);
    EXPECT_EQ(host.Get(host.posts).back(), (std::pair<WPARAM, LPARAM>{20483, 0}));
}

TEST_F(PanelServer, PowerOffNeedsTheLoginTheServerAccepted) {
    // Logged in to the panel while the client is not logged in to the server: refused.
    host.view = PanelSessionView{};
    Start();
    Login("anyone", "x");
    auto refused = panel.Ask('C', "PC", {0}, kWait);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->type, 'N');
    EXPECT_EQ(refused->Value(), 1600);
    EXPECT_EQ(host.Get(host.powerOffs), 0);

    // The server's accepted user logs in to the panel: PC 0 reaches the power-off, unanswered.
    {
        classlib::ScopedLock lock(host.section);
        host.view = InRoom();
    }
    Login("demo", "secret");
    ASSERT_TRUE(panel.Send('C', "PC", {0}));
    EXPECT_TRUE(panel.Silent(kQuiet));
    EXPECT_EQ(host.Get(host.powerOffs), 1);
}

TEST_F(PanelServer, ASecondPanelWaitsForTheFirstAndMustLogInAgain) {
    Start();
    Login();
    PanelClient second;
    ASSERT_TRUE(second.Connect(server->ListenPort())); // taken into the listen queue
    ASSERT_TRUE(second.Send('Q', "LOGIN"));
    EXPECT_TRUE(second.Silent(kQuiet)) << "not served while the first panel is";
    panel.Close();
    auto login = second.ReceiveWord("LOGIN", kWait);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Value(), 0) << "the first panel's login is forgotten";
    EXPECT_TRUE(server->Id().empty());
    auto refused = second.Ask('C', "DESKTOP", {}, kWait);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Value(), 1600);
}

TEST_F(PanelServer, MalformedBytesAreDroppedAndTheNextFrameIsServed) {
    Start();
    // A panel's stream begins with a frame; junk behind it is skipped.
    auto first = panel.Ask('Q', "PC", {}, kWait);
    ASSERT_TRUE(first);
    // Garbage, a frame without a word, a length below 6, then a query split over two sends.
    ASSERT_TRUE(panel.SendRaw({'x', 'y', '@', 'C', 0, 7, 'L', 'O', 'G', '@', 'Q', 0, 3}));
    const std::vector<uint8_t> query = PanelClient::Frame('Q', "PC", {});
    ASSERT_TRUE(panel.SendRaw(std::vector<uint8_t>(query.begin(), query.begin() + 5)));
    EXPECT_TRUE(panel.Silent(kQuiet));
    ASSERT_TRUE(panel.SendRaw(std::vector<uint8_t>(query.begin() + 5, query.end())));
    auto a = panel.Receive(kWait);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->word, "PC");
    EXPECT_EQ(a->Value(), 1);
    EXPECT_TRUE(panel.Silent(kQuiet));

    // The server goes while the panel is connected: its threads end and the panel is let go.
    server.reset();
    EXPECT_TRUE(panel.WaitForClose(kWait));
}

// A browser's form posted to the panel's port carries panel frames in its body: the connection is
// closed before any of them runs, and the next panel is served as ever.
TEST_F(PanelServer, AStreamThatIsNoPanelsIsClosedUnanswered) {
    auto frames = [](const std::string &before) {
        std::vector<uint8_t> bytes(before.begin(), before.end());
        for (const std::vector<uint8_t> &f :
             {PanelClient::Frame('C', "LOGIN", PanelClient::Fields({"demo", "secret"})),
              PanelClient::Frame('C', "PC", {0})})
            bytes.insert(bytes.end(), f.begin(), f.end());
        return bytes;
    };
    const std::string http = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 40\r\n\r\n";
    struct Case {
        const char *name;
        bool frameFirst;
        std::string before;
    };
    const Case cases[] = {
        {"a request", false, http},
        {"one junk byte", false, "x"},
        {"a request behind a good frame", true, "\r\n" + http},
    };
    nettest::LogCapture log;
    Start();
    {
        classlib::ScopedLock lock(host.section);
        host.view = InRoom();
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.frameFirst) {
            ASSERT_TRUE(panel.Ask('Q', "LOGIN", {}, kWait));
        }
        panel.skipped.clear();
        ASSERT_TRUE(panel.SendRaw(frames(c.before)));
        EXPECT_TRUE(panel.WaitForClose(kWait));
        EXPECT_TRUE(panel.skipped.empty()) << "answered";
        EXPECT_EQ(host.Get(host.powerOffs), 0);
        panel.Close();
        ASSERT_TRUE(panel.Connect(server->ListenPort()));
    }
    EXPECT_EQ(log.Text().find("LOGIN demo"), std::string::npos) << "no login was taken";
    // A real panel is served after them.
    Login();
    auto pc = panel.Ask('Q', "PC", {}, kWait);
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->Value(), 1);
}

// A panel that floods unknown words: the server reads at its own pace with a bounded queue, logs
// a few lines and a count, and still answers a query behind the flood.
TEST_F(PanelServer, AFloodOfUnknownWordsIsReadAtTheServersPaceAndLoggedWithinBounds) {
    nettest::LogCapture log;
    Start();
    std::vector<uint8_t> flood;
    const std::vector<uint8_t> unknown = PanelClient::Frame('C', "NOSUCHWORD", {});
    while (flood.size() < 2u * 1024 * 1024)
        flood.insert(flood.end(), unknown.begin(), unknown.end());
    const std::vector<uint8_t> query = PanelClient::Frame('Q', "PC", {});
    flood.insert(flood.end(), query.begin(), query.end());
    ASSERT_TRUE(panel.SendRaw(flood));
    auto pc = panel.ReceiveWord("PC", kWait);
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->Value(), 1);
    panel.Close();
    ASSERT_TRUE(log.WaitFor("further lines about the panel's input were not logged", kWait)) << log.Text();
    const std::string text = log.Text();
    size_t lines = 0;
    for (size_t at = text.find("unknown command NOSUCHWORD"); at != std::string::npos;
         at = text.find("unknown command NOSUCHWORD", at + 1))
        ++lines;
    EXPECT_EQ(lines, 20u);
}

// The server is reached on the loopback address only: an address of this machine's own network
// interfaces finds nothing listening on the panel's port.
TEST_F(PanelServer, NothingListensOnTheMachinesOtherAddresses) {
    Start();
    // The IPv4 addresses of the machine's interfaces, loopback left out.
    ULONG size = 16384;
    std::vector<uint8_t> buffer(size);
    auto *adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data());
    ASSERT_EQ(::GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr,
                                     adapters, &size),
              static_cast<ULONG>(ERROR_SUCCESS));
    int tried = 0;
    for (auto *adapter = adapters; adapter; adapter = adapter->Next) {
        for (auto *u = adapter->FirstUnicastAddress; u; u = u->Next) {
            sockaddr_in address = *reinterpret_cast<const sockaddr_in *>(u->Address.lpSockaddr);
            if ((ntohl(address.sin_addr.s_addr) >> 24) == 127)
                continue;
            ++tried;
            address.sin_port = htons(server->ListenPort());
            const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            ASSERT_NE(s, INVALID_SOCKET);
            EXPECT_NE(::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
            ::closesocket(s);
        }
    }
    if (tried == 0)
        GTEST_SKIP() << "this machine has only loopback addresses";
    // The loopback address still serves.
    auto a = panel.Ask('Q', "PC", {}, kWait);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Value(), 1);
}
