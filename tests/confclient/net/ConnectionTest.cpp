// The connection object against the stand-in server over real loopback sockets: the key
// exchange, the routing of every kind of received packet, malformed input, every sender's
// bytes as the server deciphers them, and the ways a connection ends.
#include "ConfServer.h"
#include "NetFixture.h"
#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/SenderBodies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

using namespace nettest;
namespace body = wire::body;

namespace {

// Counts up from first and wraps at 256, so Bytes(1400, 0) repeats after 256 bytes. Changing
// values make a shifted or shortened body visible in a comparison, which a constant fill would
// not.
std::vector<BYTE> Bytes(size_t n, BYTE first) {
    std::vector<BYTE> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<BYTE>(first + i);
    return b;
}

// SetUp builds the connection object but does not connect it, so a test can prepare replies,
// limits or another object first. Messages reach the window on the test's own thread, which
// therefore has to pump while it waits for them.
class Connection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        // The result is dropped on purpose: the call empties the list of voice packets, which
        // lives outside the fixture and could hold some from an earlier test.
        TakeVoice();
        conn = CVLInterface::Ptr(new CVLInterface(&host, window.Hwnd(), &VoiceCallback));
    }
    // Some tests delete the connection themselves, so conn can be null here. The object goes
    // before the server stops, otherwise the stop would look like a lost connection to threads
    // that are still running.
    void TearDown() override {
        if (conn)
            conn->Disconnect();
        conn.reset();
        server.Stop();
    }
    // Connects and waits until the server's round keys have arrived.
    void ConnectAndExchangeKeys() {
        ASSERT_TRUE(conn->Connect(L"127.0.0.1", server.Port()));
        // Pumping is needed for this answer to be seen, because the connection delivers control
        // messages to the window. Tests that send from the server call this first, since the
        // server's packets are protected with the exchanged keys.
        ASSERT_TRUE(
            PumpUntil([&] { return window.Find(WM_LOBBY_MESSAGE, wire::ACK_SEED_KEY) != nullptr; }, 5000));
    }
    // Sends from the server and waits until the window has seen that many messages of the code.
    bool ServerSends(UINT msg, uint16_t code, const std::vector<BYTE> &b, uint16_t extra = 0) {
        // Counted before sending, so that an earlier message of the same code does not end the
        // wait. A failed send skips the wait and returns false.
        const size_t before = window.Count(msg, code);
        return server.Send(code, b, extra) &&
               PumpUntil([&] { return window.Count(msg, code) > before; }, 5000);
    }

    standin::ConfServer server;
    NotifyWindow window;
    FakeHost host;
    LogCapture log;
    // Declared last and so destroyed first. The object holds pointers to the host and the window
    // above it, and its threads may use both until they end.
    CVLInterface::Ptr conn;
};

TEST_F(Connection, KeyExchangeFirstPacketAndServerKeys) {
    ConnectAndExchangeKeys();
    ASSERT_NE(window.Find(WM_SOCKET_EVENT, SOCKEVT_CONNECTED), nullptr);

    // The first packet is 20: 128 bytes, masked only, the key schedule of the session key
    // word by word, little-endian.
    const auto received = server.Received();
    ASSERT_FALSE(received.empty());
    const auto &first = received.front();
    EXPECT_EQ(first.code, wire::CMD_SEED_KEY);
    // 10 header bytes and 32 schedule words of 4 bytes: 10 + 128 = 138. Padding or a longer header
    // would change this sum.
    ASSERT_EQ(first.raw.size(), 138u);
    EXPECT_EQ(first.raw[0], wire::kWireMark);
    EXPECT_EQ(first.raw[1], 0); // no pad: not enciphered
    uint32_t schedule[32];
    // The expected words are computed again from the session key, so the check does not depend on
    // what the client kept of its own schedule.
    wire::SeedRoundKey(schedule, conn->SessionKey());
    for (size_t i = 0; i < 32; ++i) {
        uint8_t unmasked[4];
        // The payload starts at offset 10 and word i at 10 + 4 * i, so the last word covers bytes
        // 134 to 137. XOR with the mark undoes the mask.
        for (int k = 0; k < 4; ++k)
            unmasked[k] = first.raw[10 + 4 * i + k] ^ wire::kWireMark;
        ASSERT_EQ(wire::LoadLE32(unmasked), schedule[i]) << "word " << i;
    }
    // 21 was deciphered with the client's own keys and its 128 bytes became the server keys.
    EXPECT_EQ(std::vector<uint32_t>(conn->ServerRoundKeys(), conn->ServerRoundKeys() + 32),
              server.ServerRoundKeys());
    EXPECT_EQ(window.Find(WM_LOBBY_MESSAGE, wire::ACK_SEED_KEY)->nLength, 128u);

    // A key answer too short to hold the round keys is reported and changes nothing.
    const std::vector<uint32_t> keys(conn->ServerRoundKeys(), conn->ServerRoundKeys() + 32);
    // 100 bytes are fewer than the 128 needed. The message still reaches the window, which is what
    // ServerSends waits for, so delivery to the window does not mean that the keys were accepted.
    ASSERT_TRUE(ServerSends(WM_LOBBY_MESSAGE, wire::ACK_SEED_KEY, Bytes(100, 1)));
    EXPECT_TRUE(log.WaitFor("[ACK_SEED_KEY] 100 bytes", 5000));
    EXPECT_EQ(std::vector<uint32_t>(conn->ServerRoundKeys(), conn->ServerRoundKeys() + 32), keys);

    // Connect on a connected object reports again and announces no second key.
    EXPECT_TRUE(conn->Connect(L"127.0.0.1", server.Port()));
    // The count must be 2 because the first connection's event is still recorded; a plain Find
    // would be satisfied by that one.
    EXPECT_TRUE(PumpUntil([&] { return window.Count(WM_SOCKET_EVENT, SOCKEVT_CONNECTED) == 2; }, 5000));
    // Serves as a marker. Once this request has arrived, a second key packet sent before it would
    // have arrived too, so the count of 1 below is not merely early.
    conn->RequestConfList();
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_LOBY_CONFLIST, 5000));
    EXPECT_EQ(server.CountOf(wire::CMD_SEED_KEY), 1u);
}

TEST_F(Connection, ControlMessagesReachTheWindowWithTheirExtraWord) {
    ConnectAndExchangeKeys();
    const struct {
        const char *name;
        // extra is the word the server puts into the packet header; nExtra below is what the
        // window must be given. The two differ for codes that replace the word with a length or do
        // not hand it on.
        uint16_t code, extra;
        size_t length;
        UINT msg;
        // Depends on the code: 323 gives the body length 152, 525 the length without its 2-byte
        // head, 40 - 2 = 38, and refusals such as 322 the header's word. Codes like 612 and 271
        // get 0 although the header carried 9 and 3.
        uint32_t nExtra;
    } kRows[] = {
        {"323 server keys, extra = length", wire::INFO_CONF_JOIN, 0, 152, WM_CONF_MESSAGE, 152},
        {"322 client keys, extra = reason", wire::NAK_CONF_JOIN, 7, 4, WM_CONF_MESSAGE, 7},
        {"202 lobby, extra = reason", wire::NAK_LOBY_LOGIN, 1003, 4, WM_LOBBY_MESSAGE, 1003},
        {"525 extra = length - 2", wire::INFO_CONF_FILEPUSH_DATA, 0, 40, WM_CONF_MESSAGE, 38},
        {"611 one-to-one refusal, extra = reason", wire::NAK_MSG_TEXT, 1000, 2, WM_CONF_MESSAGE, 1000},
        {"661 one-to-one refusal, extra = reason", wire::NAK_MSG_INVITE_ANSWER, 1204, 2, WM_CONF_MESSAGE,
         1204},
        {"612 one-to-one text, extra not handed on", wire::INFO_MSG_TEXT, 9, 8, WM_CONF_MESSAGE, 0},
        {"110 goes to the conference handler", wire::INFO_CONF_CLOSE, 0, 26, WM_CONF_MESSAGE, 0},
        {"120 goes to the lobby handler", wire::INFO_CONF_UPDATE, 0, 26, WM_LOBBY_MESSAGE, 0},
        {"271 lobby", wire::ACK_LOBY_USERROOMINDEX, 3, 2, WM_LOBBY_MESSAGE, 0},
        {"272 conference", 272, 0, 0, WM_CONF_MESSAGE, 0},
        {"3 is delivered", wire::INFO_SERVER_3, 0, 17, WM_LOBBY_MESSAGE, 0},
    };
    for (const auto &r : kRows) {
        SCOPED_TRACE(r.name);
        const auto b = Bytes(r.length, 0x40);
        // Waits under the expected window message, so a code routed to the other handler runs into
        // the timeout and fails here instead of further down.
        ASSERT_TRUE(ServerSends(r.msg, r.code, b, r.extra));
        const WindowMessage *m = nullptr;
        // Runs to the end without a break to take the newest match, since messages of earlier rows
        // stay in the list.
        for (const auto &x : window.Messages())
            if (x.msg == r.msg && x.wParam == r.code)
                m = &x;
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->nExtra, r.nExtra);
        EXPECT_EQ(m->data, b);
    }
}

TEST_F(Connection, MediaBoardAndVoiceRoutes) {
    ConnectAndExchangeKeys();
    const auto frame = Bytes(1200, 1), second = Bytes(300, 2), share = Bytes(90, 3);
    ASSERT_TRUE(server.Send(wire::DAT_VIDEO_MAIN, frame, 4));
    ASSERT_TRUE(server.Send(wire::DAT_VIDEO_SECOND, second, 5));
    ASSERT_TRUE(server.Send(wire::DAT_MEDIASHARE_FRAME, share, 6));
    // The wait counts frames of all three routes together, so a frame sent to the wrong route
    // still ends it and then fails on its route number below.
    ASSERT_TRUE(PumpUntil([&] { return host.Frames().size() == 3; }, 5000));
    const auto frames = host.Frames();
    EXPECT_EQ(frames[0].route, 0);
    EXPECT_EQ(frames[0].code, wire::DAT_VIDEO_MAIN);
    // The source is the header's extra word, here the 4 passed to Send.
    EXPECT_EQ(frames[0].source, 4u);
    EXPECT_EQ(frames[0].data, frame);
    EXPECT_EQ(frames[1].route, 1);
    EXPECT_EQ(frames[1].data, second);
    EXPECT_EQ(frames[2].route, 2);
    EXPECT_EQ(frames[2].source, 6u);

    const auto board = Bytes(64, 9);
    // Board data has a window message of its own and is expected neither at the lobby handler nor
    // at the conference handler.
    ASSERT_TRUE(ServerSends(WM_BOARD_DATA, wire::DAT_BOARD_ROOM, board));
    EXPECT_EQ(window.Find(WM_BOARD_DATA, wire::DAT_BOARD_ROOM)->data, board);

    const auto voice = Bytes(60, 0x70);
    // Voice and the media share position both go through the voice callback. Neither needs the
    // window, although PumpUntil is used to wait for them.
    ASSERT_TRUE(server.Send(wire::DAT_VOICE, voice, 11));
    ASSERT_TRUE(server.Send(wire::DAT_MEDIASHARE_POSITION, Bytes(8, 0), 12));
    std::vector<VoicePacket> got;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // TakeVoice hands over what has arrived so far, and the two packets can turn up in
            // different rounds, so they are collected in got until both are there.
            for (auto &v : TakeVoice())
                got.push_back(v);
            return got.size() == 2;
        },
        5000));
    EXPECT_EQ(got[0].code, wire::DAT_VOICE);
    EXPECT_EQ(got[0].source, 11u);
    EXPECT_EQ(got[0].data, voice);
    EXPECT_EQ(got[1].code, wire::DAT_MEDIASHARE_POSITION);
    // The callback runs on a thread of the connection, not on the test's. Code placed in it must
    // not assume the user interface thread.
    EXPECT_NE(got[0].threadId, ::GetCurrentThreadId());
}

TEST_F(Connection, VoiceArrivesWhileTheUserInterfaceThreadIsBlocked) {
    ConnectAndExchangeKeys();
    ::ResetEvent(VoiceEvent());
    // Starts as a timeout, so the final check also fails if the handler never runs. The event was
    // reset just before, so a voice packet from earlier cannot satisfy the wait.
    DWORD waited = WAIT_TIMEOUT;
    window.onMessage = [&](UINT msg, WPARAM code, LPARAM) {
        // A long handler: it waits for the voice packet the server sends after this message.
        if (msg == WM_CONF_MESSAGE && code == wire::INFO_CONF_CHAT)
            waited = ::WaitForSingleObject(VoiceEvent(), 5000);
    };
    // The chat message is sent first and keeps the test's thread inside its handler. Voice that
    // had to pass through that thread or wait behind the chat in the same queue could not set the
    // event, and the handler's wait would time out.
    ASSERT_TRUE(server.Send(wire::INFO_CONF_CHAT, Bytes(12, 0)));
    ASSERT_TRUE(server.Send(wire::DAT_VOICE, Bytes(20, 0), 3));
    ASSERT_TRUE(
        PumpUntil([&] { return window.Find(WM_CONF_MESSAGE, wire::INFO_CONF_CHAT) != nullptr; }, 5000));
    EXPECT_EQ(waited, WAIT_OBJECT_0);
}

TEST_F(Connection, PacketSplitAcrossThreeSends) {
    ConnectAndExchangeKeys();
    const auto b = Bytes(100, 5);
    // The 100 bytes are padded to 112, so with the 10-byte header the packet is 122 bytes long. It
    // is cut after 3 bytes, inside the header, and after 50, inside the body, leaving 72 for the
    // last part.
    const auto packet = server.BuildPacket(wire::INFO_CONF_CHAT, b);
    // Each part is read by the client before the next is sent.
    const uint64_t before = conn->BytesReceived();
    ASSERT_TRUE(server.SendRaw(std::vector<uint8_t>(packet.begin(), packet.begin() + 3)));
    // TCP may join separate sends into one read. Waiting for the client's byte count makes sure
    // that it has handled the short piece by itself.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return conn->BytesReceived() == before + 3; }, 5000));
    ASSERT_TRUE(server.SendRaw(std::vector<uint8_t>(packet.begin() + 3, packet.begin() + 50)));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return conn->BytesReceived() == before + 50; }, 5000));
    EXPECT_EQ(window.Count(WM_CONF_MESSAGE, wire::INFO_CONF_CHAT), 0u);
    ASSERT_TRUE(server.SendRaw(std::vector<uint8_t>(packet.begin() + 50, packet.end())));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_CONF_MESSAGE, wire::INFO_CONF_CHAT) == 1; }, 5000));
    EXPECT_EQ(window.Find(WM_CONF_MESSAGE, wire::INFO_CONF_CHAT)->data, b);
}

TEST_F(Connection, MalformedInputIsDroppedWithALogLineAndTheConnectionStaysUsable) {
    ConnectAndExchangeKeys();
    // A lambda rather than a stored packet, so that each row damages a fresh one of 20 body bytes,
    // which is 10 + 32 = 42 bytes on the wire.
    auto good = [&] { return server.BuildPacket(wire::INFO_CONF_CHAT, Bytes(20, 1)); };
    auto withHeader = [&](std::function<void(std::vector<uint8_t> &)> change) {
        auto p = good();
        change(p);
        return p;
    };
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *logged;
    } kRows[] = {
        {"bad marker", withHeader([](auto &p) { p[0] ^= 0x5A; }), "bad marker"},
        {"total below 10", withHeader([](auto &p) { wire::PacketHeader::At(p.data())->SetTotalLength(9); }),
         "total length below 10"},
        {"pad above 15", withHeader([](auto &p) { p[1] = 16; }), "pad count above 15"},
        {"pad above the payload",
         [&] {
             // Just a header with no payload. A pad count of 4 is within the limit of 15 but more
             // than the 0 bytes that follow, so the second pad check has to catch it.
             std::vector<uint8_t> p(10);
             wire::WriteHeader(*wire::PacketHeader::At(p.data()), wire::INFO_CONF_CHAT, 0, 0);
             p[1] = 4;
             return p;
         }(),
         "pad count above the payload"},
        {"not a multiple of 16",
         [&] {
             // One more byte makes the payload 33 instead of 32. The total length is raised with
             // it; otherwise the byte would count as the start of the next packet and this check
             // would not be reached.
             auto p = good();
             p.push_back(0);
             wire::PacketHeader::At(p.data())->SetTotalLength(static_cast<uint32_t>(p.size()));
             return p;
         }(),
         "not a multiple of 16"},
        {"525 shorter than its head", server.BuildPacket(wire::INFO_CONF_FILEPUSH_DATA, Bytes(1, 0)),
         "code 525 dropped"},
    };
    for (const auto &r : kRows) {
        SCOPED_TRACE(r.name);
        const size_t before = window.Count(WM_CONF_MESSAGE, wire::INFO_CONF_CHAT);
        ASSERT_TRUE(server.SendRaw(r.bytes));
        // The log line shows that the packet has been looked at, so the unchanged count below is
        // not just a matter of timing. It also tells which of the checks refused it.
        EXPECT_TRUE(log.WaitFor(r.logged, 5000));
        EXPECT_EQ(window.Count(WM_CONF_MESSAGE, wire::INFO_CONF_CHAT), before);
        // A good packet straight after the bad one has to get through. That fails if the reader
        // loses its place in the stream or closes the connection.
        EXPECT_TRUE(ServerSends(WM_CONF_MESSAGE, wire::INFO_CONF_CHAT, Bytes(20, 1)));
    }
    EXPECT_EQ(window.Count(WM_CONF_MESSAGE, wire::INFO_CONF_FILEPUSH_DATA), 0u);
    EXPECT_EQ(window.Find(WM_SOCKET_EVENT, SOCKEVT_CLOSED), nullptr);
}

TEST_F(Connection, LostConnectionAndBanishment) {
    ConnectAndExchangeKeys();
    ASSERT_TRUE(server.Send(wire::INFO_LOBY_BANISH, {}));
    ASSERT_TRUE(
        PumpUntil([&] { return window.Find(WM_LOBBY_MESSAGE, wire::INFO_LOBY_BANISH) != nullptr; }, 5000));
    // The banishment reaches the window with lParam 0 here, so its handler has no message
    // structure to read.
    EXPECT_EQ(window.Find(WM_LOBBY_MESSAGE, wire::INFO_LOBY_BANISH)->lParam, 0);
    // Already true from the banishment itself, while the socket is still open. The server drops
    // the client after this check.
    EXPECT_TRUE(conn->IsClosedByServer());
    server.DropClient();
    ASSERT_TRUE(PumpUntil([&] { return window.Find(WM_SOCKET_EVENT, SOCKEVT_CLOSED) != nullptr; }, 5000));
    EXPECT_EQ(window.Find(WM_SOCKET_EVENT, SOCKEVT_CLOSED)->lParam, 1);
}

TEST_F(Connection, ConnectFailureIsReported) {
    standin::ConfServer other;
    ASSERT_TRUE(other.Start());
    const uint16_t port = other.Port();
    // Starting and stopping a server gives a port number that was free a moment ago, instead of a
    // fixed one that something on the machine might use.
    other.Stop(); // nothing listens there now
    // The failure is reported twice: by the return value and by an event that the window sees once
    // it pumps. A caller that handles both must not report it to the user two times.
    EXPECT_FALSE(conn->Connect(L"127.0.0.1", port));
    EXPECT_TRUE(
        PumpUntil([&] { return window.Find(WM_SOCKET_EVENT, SOCKEVT_CONNECT_FAILED) != nullptr; }, 5000));
}

TEST_F(Connection, DisconnectWhileTheDispatchThreadWaitsInSendMessage) {
    ConnectAndExchangeKeys();
    // Duplicates, because the object closes its own handles while the test still wants to ask
    // whether the threads have ended. The test has to close them itself.
    const auto threads = conn->DuplicateThreadHandles();
    ASSERT_EQ(threads.size(), 3u);
    ASSERT_TRUE(server.Send(wire::INFO_CONF_CHAT, Bytes(8, 0)));
    // Not pumping: the dispatch thread is then blocked in SendMessage to us.
    ASSERT_TRUE(testsupport::WaitForIncomingSend(5000));
    const ULONGLONG start = ::GetTickCount64();
    // The dispatch thread is waiting for this thread to take its message, and Disconnect waits for
    // the dispatch thread. It must let sent messages in while it waits, or both would stand still
    // until its time limit.
    conn->Disconnect();
    EXPECT_LT(::GetTickCount64() - start, 4000u);
    // The timeout is 0, so the threads must already have ended when Disconnect returned.
    EXPECT_EQ(::WaitForMultipleObjects(3, threads.data(), TRUE, 0), WAIT_OBJECT_0);
    for (HANDLE h : threads)
        ::CloseHandle(h);
    // After Disconnect nothing is sent and no event is posted.
    conn->RequestConfList();
    EXPECT_EQ(conn->QueuedPacketCount(), 0u);
    // The condition is never true, so this simply pumps for 100 ms and gives a wrongly posted
    // event time to appear.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(window.Find(WM_SOCKET_EVENT, SOCKEVT_CLOSED), nullptr);
    // This text is logged when a thread outlasts Disconnect's wait. Its absence shows that the
    // quick return was a real end of the threads.
    EXPECT_EQ(log.Text().find("did not end"), std::string::npos);
}

// What the test sees of a connection object after its owner gave it up.
struct ObjectWatch {
    // Atomic like the other two, because the connection's threads write or read them while the
    // test does the opposite. The test sets this one, after the owner's Release has returned.
    std::atomic<bool> released{false};
    std::atomic<bool> usedAfterRelease{false}; // a thread of its own went on in it
    std::atomic<DWORD> deletedOn{0};           // the thread that deleted it, 0 while it lives
};

// Stands in for the plain connection and reports to an ObjectWatch. The watch is held by reference
// and has to outlive the object, so tests wait for the threads or the deletion before it goes out
// of scope.
class WatchedConnection final : public CVLInterface {
public:
    WatchedConnection(IConnectionHost *host, HWND window, ObjectWatch &w)
        : CVLInterface(host, window, &nettest::VoiceCallback), watch(w) {}

protected:
    // Protected, so the object cannot be deleted directly from the tests. It goes through Release,
    // which may leave the deletion to another thread; the id recorded here tells which one did it.
    ~WatchedConnection() override { watch.deletedOn = ::GetCurrentThreadId(); }
    // Every route ends here once its callback has returned.
    void RecordReceived(WORD, const BYTE *, UINT, DWORD, WORD) override {
        // Reached after a callback returned. With released set, it proves that the thread went on
        // in an object its owner had already given up, which is the case the object has to
        // survive.
        if (watch.released)
            watch.usedAfterRelease = true;
    }

private:
    ObjectWatch &watch;
};

TEST_F(Connection, DisconnectAndDeleteFromInsideAHandler) {
    ObjectWatch watch;
    // Replaces the object from SetUp, which was never connected.
    conn = CVLInterface::Ptr(new WatchedConnection(&host, window.Hwnd(), watch));
    ConnectAndExchangeKeys();
    const auto threads = conn->DuplicateThreadHandles();
    ASSERT_EQ(threads.size(), 3u);
    bool deleted = false;
    window.onMessage = [&](UINT msg, WPARAM code, LPARAM lParam) {
        // A second chat message follows the first. Without the deleted flag its handler would call
        // Disconnect through a conn that is already empty.
        if (msg != WM_CONF_MESSAGE || code != wire::INFO_CONF_CHAT || deleted)
            return;
        // The session drops the connection while handling one of its messages.
        conn->Disconnect();
        // Gives up the owner's hold while the dispatch thread is still inside its SendMessage.
        // Destroying the object at once would take away the memory that thread returns into.
        conn.reset();
        deleted = true;
        // The dispatch thread waits in SendMessage for this handler: the object stays for it,
        // and the payload stays readable until the handler returns.
        EXPECT_EQ(watch.deletedOn, 0u);
        const auto *s = reinterpret_cast<const S_SERVERMSG *>(lParam);
        EXPECT_EQ(s->nLength, 8u);
    };
    ASSERT_TRUE(server.Send(wire::INFO_CONF_CHAT, Bytes(8, 0)));
    // A second packet is on its way when the handler drops the connection, so the shutdown also
    // meets input that is still waiting.
    ASSERT_TRUE(server.Send(wire::INFO_CONF_CHAT, Bytes(8, 0)));
    ASSERT_TRUE(PumpUntil([&] { return deleted; }, 5000));
    // Does not pump. Once the handler has returned, the threads must be able to end without
    // further help from the window.
    EXPECT_EQ(::WaitForMultipleObjects(3, threads.data(), TRUE, 5000), WAIT_OBJECT_0);
    for (HANDLE h : threads)
        ::CloseHandle(h);
    // Deleted by the dispatch thread as it left.
    EXPECT_NE(watch.deletedOn, 0u);
    // The test's thread called reset, yet the deletion has to be done by another thread, the one
    // that was still in the object.
    EXPECT_NE(watch.deletedOn, ::GetCurrentThreadId());
}

TEST_F(Connection, DisconnectAndDeleteFromTheBanishmentHandler) {
    // 223 is sent to the window from the receive thread itself.
    ConnectAndExchangeKeys();
    const auto threads = conn->DuplicateThreadHandles();
    ASSERT_EQ(threads.size(), 3u);
    bool deleted = false;
    window.onMessage = [&](UINT msg, WPARAM code, LPARAM) {
        if (msg == WM_LOBBY_MESSAGE && code == wire::INFO_LOBY_BANISH && !deleted) {
            conn->Disconnect();
            conn.reset();
            deleted = true;
        }
    };
    // Both packets go out in one send, so that the chat can already lie in the receive buffer
    // behind the banishment. After the handler returns, the receive thread must stop there instead
    // of going on to parse for a connection that was given up.
    std::vector<uint8_t> twoPackets = server.BuildPacket(wire::INFO_LOBY_BANISH, {});
    const auto chat = server.BuildPacket(wire::INFO_CONF_CHAT, Bytes(8, 0));
    twoPackets.insert(twoPackets.end(), chat.begin(), chat.end());
    ASSERT_TRUE(server.SendRaw(twoPackets));
    ASSERT_TRUE(PumpUntil([&] { return deleted; }, 5000));
    // The receive thread called the handler itself and so cannot be waited for inside Disconnect.
    // It has to leave by itself after returning from the window, which this wait confirms.
    EXPECT_EQ(::WaitForMultipleObjects(3, threads.data(), TRUE, 5000), WAIT_OBJECT_0);
    for (HANDLE h : threads)
        ::CloseHandle(h);
}

// A thread held inside a callback past Disconnect's wait keeps its object: the owner's Release
// returns, the thread goes on in the object once the callback returns, and the object is deleted
// only then, by that thread.
TEST_F(Connection, ReleasedObjectLivesUntilAThreadHeldInACallbackEnds) {
    // The rows hold two different threads: video is forwarded on the dispatch thread, voice is
    // handed over on the receive thread. Each must be able to be the last one to leave the object.
    const struct {
        const char *name;
        uint16_t code;
        bool voice; // else a video frame, held in the host's forwarder on the dispatch thread
    } kRows[] = {
        {"dispatch thread in the video forwarder", wire::DAT_VIDEO_MAIN, false},
        {"receive thread in the voice callback", wire::DAT_VOICE, true},
    };
    for (const auto &r : kRows) {
        SCOPED_TRACE(r.name);
        ObjectWatch watch;
        CallbackGate gate;
        // Its destructor runs before gate goes out of scope, because it is declared after it. It
        // removes both pointers to the gate and then opens it, so a thread held there is let go
        // and nothing refers to a gate that no longer exists.
        struct Ungate { // also when an assertion ends the row early
            CallbackGate &gate;
            FakeHost &host;
            ~Ungate() {
                SetVoiceGate(nullptr);
                host.frameGate = nullptr;
                gate.Open();
            }
        } ungate{gate, host};
        conn = CVLInterface::Ptr(new WatchedConnection(&host, window.Hwnd(), watch));
        // Far below the 5 s a callback can outlast just as well.
        conn->SetThreadWaitLimit(100);
        // The server still holds the key packet of the previous row, which would satisfy the wait
        // below before the new connection has sent its own.
        server.ClearReceived();
        ASSERT_TRUE(conn->Connect(L"127.0.0.1", server.Port()));
        // Asks for the packet with no wait of its own and leaves the waiting to PumpUntil, so
        // window messages are served meanwhile. ConnectAndExchangeKeys would not do here: in the
        // second row it would find the first row's key answer in the window.
        ASSERT_TRUE(PumpUntil([&] { return server.WaitForPacket(wire::CMD_SEED_KEY, 0); }, 5000));
        if (r.voice)
            SetVoiceGate(&gate);
        else
            host.frameGate = &gate;
        ASSERT_TRUE(server.Send(r.code, Bytes(40, 1), 3));
        // Makes sure that the thread is inside the callback before the object is given up.
        // Otherwise it might end in time and the row would test nothing.
        ASSERT_TRUE(PumpUntil([&] { return gate.WaitEntered(0); }, 5000));

        // Takes the raw pointer out of the smart pointer and releases it by hand, so conn is empty
        // afterwards and TearDown leaves the object alone.
        CVLInterface::Release(conn.release());
        // Set while the thread is still held at the gate, so it cannot have reached RecordReceived
        // yet. The order of release and use is therefore certain.
        watch.released = true;
        EXPECT_TRUE(log.WaitFor("thread did not end within 100 ms", 5000));
        // Release has returned after its 100 ms, but the object must still exist, since the held
        // thread will return into it.
        EXPECT_EQ(watch.deletedOn, 0u);

        gate.Open();
        EXPECT_TRUE(PumpUntil([&] { return watch.deletedOn != 0; }, 5000));
        // Proves that the thread did run on in the object after the release, and that the deletion
        // came after that use.
        EXPECT_TRUE(watch.usedAfterRelease);
        EXPECT_NE(watch.deletedOn, ::GetCurrentThreadId());
    }
}

TEST_F(Connection, InboundQueueHoldsTheServerBackWhileTheUserInterfaceIsBusy) {
    ConnectAndExchangeKeys();
    // A body of 20 is padded to 32 and gets 10 header bytes, which makes 42. The limit therefore
    // has room for 400 / 42 = 9 whole packets.
    conn->SetInboundLimit(400); // room for a few 42-byte packets
    size_t waitingWhileBusy = 0;
    bool blocked = false;
    window.onMessage = [&](UINT msg, WPARAM code, LPARAM) {
        // The first chat message holds the user-interface thread until the receive thread has
        // stopped reading: the rest of the flood waits in the socket, not in memory.
        if (msg == WM_CONF_MESSAGE && code == wire::INFO_CONF_CHAT && !blocked) {
            blocked = true;
            // Holds the handler until the receive thread has reported that it stopped reading. The
            // short sleep after it gives a reader that ignored the limit time to take in more
            // packets.
            EXPECT_TRUE(log.WaitFor("reading paused", 5000));
            ::Sleep(100);
            // Taken while the dispatch thread waits for this handler, so the queue cannot be
            // drained at the same time.
            waitingWhileBusy = conn->InboundPacketCount();
        }
    };
    std::vector<uint8_t> flood;
    for (int i = 0; i < 40; ++i) {
        // The first body byte is the packet's number, which the order check below reads back.
        const auto p = server.BuildPacket(wire::INFO_CONF_CHAT, Bytes(20, static_cast<BYTE>(i)));
        flood.insert(flood.end(), p.begin(), p.end());
    }
    // One send of 40 * 42 = 1680 bytes, more than four times the limit, so the queue has to fill
    // while the handler blocks.
    ASSERT_TRUE(server.SendRaw(flood));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_CONF_MESSAGE, wire::INFO_CONF_CHAT) == 40; }, 5000));
    // At least two waiting packets show that the receive thread went on reading for a while. The
    // upper bound of 9 shows that it stopped at the limit.
    EXPECT_GE(waitingWhileBusy, 2u);
    EXPECT_LE(waitingWhileBusy, 400u / 42u);
    // Every message arrives once the thread is free, in the server's order.
    int next = 0;
    for (const auto &m : window.Messages())
        if (m.msg == WM_CONF_MESSAGE && m.wParam == wire::INFO_CONF_CHAT) {
            ASSERT_FALSE(m.data.empty());
            // Together with the count of 40 above this proves that the pause neither lost,
            // repeated nor reordered a message.
            EXPECT_EQ(m.data[0], next++);
        }
    // The connection goes on: a voice packet and a later message arrive again.
    ::ResetEvent(VoiceEvent());
    ASSERT_TRUE(server.Send(wire::DAT_VOICE, Bytes(4, 0), 1));
    // Waits without pumping, which works because voice does not pass through the window. It also
    // shows that the receive thread is reading again after the pause.
    EXPECT_EQ(::WaitForSingleObject(VoiceEvent(), 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(ServerSends(WM_CONF_MESSAGE, wire::INFO_CONF_STATE, Bytes(12, 0)));
}

TEST_F(Connection, ScriptedServerAnswers) {
    // Answers are registered before the connection exists, so they are in place when the first
    // request arrives.
    server.Reply(wire::CMD_LOBY_CONFLIST, wire::DAT_LOBY_CONFLIST_END, {}, 0);
    server.Reply(wire::CMD_CONF_JOIN_CONFCODE, wire::NAK_CONF_JOIN_CONFCODE, Bytes(4, 1), 0);
    ConnectAndExchangeKeys();
    conn->RequestConfList();
    conn->SendConfJoinByCode(L"X");
    // Waits for the answer to the second request. The first request's answer was sent earlier, so
    // it can be looked up afterwards without another wait.
    ASSERT_TRUE(PumpUntil(
        [&] { return window.Find(WM_CONF_MESSAGE, wire::NAK_CONF_JOIN_CONFCODE) != nullptr; }, 5000));
    EXPECT_NE(window.Find(WM_LOBBY_MESSAGE, wire::DAT_LOBY_CONFLIST_END), nullptr);
    EXPECT_EQ(window.Find(WM_CONF_MESSAGE, wire::NAK_CONF_JOIN_CONFCODE)->data, Bytes(4, 1));
}

// Every sender as the server deciphers it: code, body and extra word.
TEST_F(Connection, EverySenderReachesTheServerByteForByte) {
    ConnectAndExchangeKeys();
    using Call = std::function<void(CVLInterface &)>;
    // Gates: before a room is entered these send nothing.
    conn->SendConfQuit();
    // These calls come before SetRoomChannel and must be held back by the connection itself.
    // Callers do not have to check whether a room has been entered.
    conn->SendChatText(L"x");
    conn->SendPresiderChange(3);
    conn->SendVoice(Bytes(4, 0).data(), 4, TRUE);
    conn->SendBoardData(Bytes(4, 0).data(), 4, 3);
    // From here on the object counts as being in a room. The 7 returns in bodies whose calls do
    // not pass it, such as Banish(8, 3, 7) and ViewMode(7, 3, 1).
    conn->SetRoomChannel(5, 7);
    // A room has been entered by now, so what holds back this call and the next is the channel
    // value 0xFFFF.
    conn->SendPresiderChange(0xFFFF);
    conn->SendSetPresenter(0xFFFF, TRUE);

    std::vector<uint8_t> conf(wire::kConfInfoExSize, 0x11);
    std::vector<uint8_t> share(wire::kMediaShareInfoSize, 0x22);
    // Large enough for the longest row, a push chunk of 1400 bytes. The counting content shows
    // whether a sender starts at the right byte.
    const auto data = Bytes(1400, 0);
    const DWORD mp4 = 77, shareState = 0x4;
    const struct {
        const char *name;
        Call call;
        // Written as a plain number in the rows, not as the named constant, so that a changed
        // constant fails here instead of changing the expectation along with the code.
        uint16_t code;
        // What the server must hold after deciphering and removing the padding. Most control rows
        // build it with the wire::body functions, so this test covers how a sender passes its
        // arguments on, not the layout those functions produce.
        wire::Bytes body;
        // 0 except for file data, where the peer's number 0x0203 travels in the header as well as
        // in the body.
        uint16_t extra;
    } kRows[] = {
        {"alive", [](auto &c) { c.SendAlive(1); }, 1, body::Alive(1), 0},
        {"login", [](auto &c) { c.SendLogin(L"id", L"name", L"pw", 7, FALSE); }, 200,
         body::Login(u"id", u"name", u"pw", 7), 0},
        {"panel login", [](auto &c) { c.SendLogin(L"id", L"n", L"p", 0xFFFF, TRUE); }, 203,
         body::Login(u"id", u"n", u"p", 0xFFFF), 0},
        {"lobby banish", [](auto &c) { c.SendLobbyBanish(L"me"); }, 220, body::LobbyBanish(u"me"), 0},
        {"user list", [](auto &c) { c.RequestUserList(); }, 230, {}, 0},
        {"conf user list", [](auto &c) { c.RequestConfUserList(9); }, 250, body::ConfUserList(9), 0},
        {"agenda lock", [](auto &c) { c.SendAgendaLockCheck(L"C"); }, 260, body::AgendaLockCheck(u"C"), 0},
        {"user room index", [](auto &c) { c.RequestUserRoomIndex(L"u"); }, 270, body::UserRoomIndex(u"u"), 0},
        {"conf open", [&](auto &c) { c.SendConfOpen(conf.data(), 3, 1, 0, 0); }, 300, conf, 0},
        {"join by code", [](auto &c) { c.SendConfJoinByCode(L"K"); }, 325, body::ConfJoinByCode(u"K"), 0},
        {"delete", [](auto &c) { c.SendConfDelete(1, 2); }, 340, body::ConfDelete(1, 2), 0},
        {"reserved delete", [](auto &c) { c.SendReservedConfDelete(L"R"); }, 345,
         body::ReservedConfDelete(u"R"), 0},
        {"info change", [&](auto &c) { c.SendConfInfoChange(conf.data(), L"T", L"P"); }, 370,
         body::ConfInfoChange(conf.data(), u"T", u"P"), 0},
        {"conf type", [](auto &c) { c.SendConfTypeChange(4, 30); }, 380, body::ConfTypeChange(4, 30), 0},
        {"presider", [](auto &c) { c.SendPresiderChange(3); }, 390, body::PresiderChange(3), 0},
        {"banish", [](auto &c) { c.SendBanish(8, 3); }, 400, body::Banish(8, 3, 7), 0},
        {"user rights", [](auto &c) { c.SendUserRights(1, 1, 0, 0, 1, 3); }, 410,
         body::UserRights(1, 1, 0, 0, 1, 3), 0},
        {"room rights",
         [](auto &c) { c.SendRoomRights(1, 0, 1, 0, 1, 15, 2, 1, 0, 9, 1, 40, 3, 1, 0, 2, 1, 0, 1); }, 420,
         body::RoomRightsBody({1, 0, 1, 0, 1, 15, 2, 1, 0, 9, 1, 40, 3, 1, 0, 2, 1, 0, 1}, 1), 0},
        {"view mode", [](auto &c) { c.SendViewMode(3, TRUE); }, 430, body::ViewMode(7, 3, 1), 0},
        {"swap", [](auto &c) { c.SendSwapChannels(1, 2); }, 440, body::SwapChannels(1, 2), 0},
        {"chat", [](auto &c) { c.SendChatText(L"hello"); }, 460, body::ChatText(0x0102, 0x00332211, u"hello"),
         0},
        {"cam info", [](auto &c) { c.SendCamInfo(3, 1, 0, 0, 5); }, 470,
         body::CamInfo(body::CamInfoWord(3, 1, 0, 0, 5)), 0},
        {"video stop state", [](auto &c) { c.SendVideoStopState(5, 1, 3, 1, 2); }, 470,
         body::CamInfo(body::CamInfoWord(3, 1, 2, 1, 5)), 0},
        {"mic", [](auto &c) { c.SendMicState(5, 1, 0); }, 480, body::MicState(5, 1, 0), 0},
        {"record", [](auto &c) { c.SendRecordState(TRUE, 5); }, 490, body::RecordState(1, 5), 0},
        {"server record", [](auto &c) { c.SendServerRecord(1, 1, 0, 1, L"rec"); }, 500,
         body::ServerRecord(1, 1, 0, 1, 5203, u"rec"), 0},
        {"server mp4", [&](auto &c) { c.SendServerMp4Record(TRUE, 0, &mp4); }, 503,
         [] {
             // The body builder takes a pointer, so the value needs a variable that lives until
             // the builder has returned. The outer mp4 is a DWORD, a different type from the
             // uint32_t used here.
             const uint32_t v = 77;
             return body::ServerMp4Record(1, &v);
         }(),
         0},
        {"cam control", [](auto &c) { c.SendCamControl(2, 5, 1, 2, 3, TRUE, 4); }, 510,
         body::CamControl(2, 5, 1, 2, 3, 1, 4), 0},
        {"conf state", [](auto &c) { c.SendConfState(1, 45); }, 532, body::ConfState(1, 45), 0},
        {"remote setting", [](auto &c) { c.SendRemoteSetting(1, 2, 3, 4); }, 534,
         body::RemoteSetting(1, 2, 3, 4), 0},
        {"video popup", [](auto &c) { c.SendVideoPopup(TRUE, 5); }, 536, body::VideoPopup(1, 5), 0},
        {"maximize", [](auto &c) { c.SendMaximize(1, TRUE); }, 538, body::Maximize(1, 1), 0},
        {"observer record", [](auto &c) { c.SendObserverRecord(); }, 544, {}, 0},
        {"window state", [](auto &c) { c.SendWindowState(7, 8, 5, 1, TRUE); }, 546,
         body::WindowState(7, 8, 5, 1, 1), 0},
        {"presenter request", [](auto &c) { c.SendPresenterRequest(TRUE, 5); }, 550,
         body::PresenterRequest(1, 5), 0},
        {"set presenter", [](auto &c) { c.SendSetPresenter(5, FALSE); }, 553, body::SetPresenter(5, 0), 0},
        {"media share open", [&](auto &c) { c.SendMediaShareOpen(share.data()); }, 564, share, 0},
        {"media share state", [&](auto &c) { c.SendMediaShareState(&shareState); }, 566,
         body::MediaShareState(4), 0},
        {"push offer", [](auto &c) { c.SendPushFileOffer(5, 99, L"f"); }, 520,
         body::PushFileOffer(5, 99, u"f"), 0},
        {"push cancel", [](auto &c) { c.SendPushFileCancel(5); }, 522, body::PushFileCancel(5), 0},
        {"push data", [&](auto &c) { c.SendPushFileData(5, data.data(), 1400); }, 524,
         body::PushFileData(5, data.data(), 1400), 0},
        {"mp4 data", [&](auto &c) { c.SendMp4RecordData(0, data.data(), 100); }, 506,
         body::Mp4RecordData(data.data(), 100), 0},
        {"messenger text", [](auto &c) { c.SendMessengerText(1, 2, L"hi"); }, 610,
         body::MessengerText(1, 2, u"hi"), 0},
        {"file offer", [](auto &c) { c.SendFileOffer(1, 2, L"a", 5); }, 620, body::FileOffer(1, 2, u"a", 5),
         0},
        {"file answer", [](auto &c) { c.SendFileAnswer(1, 2, TRUE); }, 630, body::FileAnswer(1, 2, 1), 0},
        {"file data carries the peer", [&](auto &c) { c.SendFileData(1, 0x0203, data.data(), 10); }, 640,
         body::FileData(1, 0x0203, data.data(), 10), 0x0203},
        {"invite", [](auto &c) { c.SendInvite(1, 2, 3); }, 650, body::Invite(1, 2, 3), 0},
        {"invite answer", [](auto &c) { c.SendInviteAnswer(1, 2, TRUE); }, 660, body::InviteAnswer(1, 2, 1),
         0},
        {"share desktop", [](auto &c) { c.SendShareDesktopState(TRUE, 5); }, 710,
         body::ShareDesktopState(1, 5), 0},
        {"remote control", [](auto &c) { c.SendRemoteControl(5, TRUE, 3); }, 720,
         body::RemoteControl(5, 1, 3), 0},
        {"draw tool", [](auto &c) { c.SendDrawToolCommand(5, 9); }, 730, body::DrawToolCommand(5, 9), 0},
        {"phone", [](auto &c) { c.SendPhoneCall(0, L"123", FALSE, TRUE); }, 800,
         body::PhoneCall(u"123", 0, 1), 0},
        {"hang up", [](auto &c) { c.SendPhoneHangup(); }, 810, {}, 0},
        {"private load", [](auto &c) { c.SendPrivateLoad(); }, 900, body::PrivateLoad(), 0},
        {"private save", [](auto &c) { c.SendPrivateSave(L"book"); }, 910, body::PrivateSave(u"book"), 0},
        {"voice", [&](auto &c) { c.SendVoice(data.data(), 60, TRUE); }, 1000,
         wire::Bytes(data.begin(), data.begin() + 60), 0},
        {"media position", [&](auto &c) { c.SendMediaSharePosition(data.data(), 8, TRUE); }, 2202,
         wire::Bytes(data.begin(), data.begin() + 8), 0},
        {"main video", [&](auto &c) { c.SendVideoFrame(data.data(), TRUE, 500, TRUE, TRUE); }, 2010,
         wire::Bytes(data.begin(), data.begin() + 500), 0},
        {"sub video", [&](auto &c) { c.SendVideoFrame(data.data(), FALSE, 50, TRUE, FALSE); }, 2020,
         wire::Bytes(data.begin(), data.begin() + 50), 0},
        {"desktop video", [&](auto &c) { c.SendDesktopVideoFrame(data.data(), FALSE, 40, TRUE); }, 2030,
         wire::Bytes(data.begin(), data.begin() + 40), 0},
        {"second video", [&](auto &c) { c.SendSecondVideoFrame(data.data(), TRUE, 30, TRUE); }, 2040,
         wire::Bytes(data.begin(), data.begin() + 30), 0},
        {"media share frame", [&](auto &c) { c.SendMediaShareFrame(data.data(), TRUE, 20, TRUE); }, 2201,
         wire::Bytes(data.begin(), data.begin() + 20), 0},
        {"room board", [&](auto &c) { c.SendBoardData(data.data(), 33, 1); }, 3000,
         wire::Bytes(data.begin(), data.begin() + 33), 0},
        {"lobby board", [&](auto &c) { c.SendBoardData(data.data(), 34, 2); }, 3100,
         wire::Bytes(data.begin(), data.begin() + 34), 0},
    };
    for (const auto &r : kRows) {
        SCOPED_TRACE(r.name);
        // Code 470 occurs in two rows. Without clearing, the second would be compared with the
        // packet of the first.
        server.ClearReceived();
        r.call(*conn);
        standin::ServerPacket got;
        ASSERT_TRUE(server.WaitForPacket(r.code, 5000, &got));
        EXPECT_EQ(got.body, r.body);
        EXPECT_EQ(got.extra, r.extra);
        // Control codes travel in whole blocks, media and board masked only.
        const bool maskOnly = wire::OutboundProtection(r.code) == wire::Protection::MaskOnly;
        // The length on the wire shows the protection used. 500 bytes of main video, masked only,
        // make 510, while a control body of 26 bytes is filled up to 32 and makes 42.
        EXPECT_EQ(got.raw.size(),
                  10 + (maskOnly ? r.body.size() : wire::PaddedLength(static_cast<int>(r.body.size()))));
    }
    EXPECT_TRUE(server.Errors().empty());
    // The gated calls made before the room was entered sent nothing.
    server.ClearReceived();
    // The same call that was held back at the start now goes out, because a room has been entered.
    conn->SendConfQuit();
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_QUIT, 5000));
    for (const auto &p : server.Received())
        EXPECT_NE(p.code, wire::CMD_CONF_PRESIDER);

    // After-send notices reach the window on its own thread, with the file bytes of the chunk.
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_PACKET_SENT) >= 4; }, 5000));
    // 28 less than the 1400 bytes passed to SendPushFileData, so a progress display must add up
    // this number and not the size of the chunk. The messenger's file data below reports all 10 of
    // its bytes.
    EXPECT_EQ(window.Find(WM_PACKET_SENT, 524)->dataBytes, 1372u);
    EXPECT_EQ(window.Find(WM_PACKET_SENT, 640)->dataBytes, 10u);
    EXPECT_EQ(window.Find(WM_PACKET_SENT, 640)->extra, 0x0203);
    EXPECT_EQ(window.Find(WM_PACKET_SENT, 3000)->data, wire::Bytes(data.begin(), data.begin() + 33));
    EXPECT_EQ(window.Find(WM_PACKET_SENT, 3100)->data.size(), 34u);
}

TEST_F(Connection, JoinListsTheCachedAgendaAndDeletesShortFiles) {
    testsupport::TempFolder folder;
    host.agendaFolder = folder.Path();
    // Writes a cache file of the given size. From 208 bytes up it gets a filled-in record at the
    // start: a number at 0, two bytes at 8 and 9, and a UTF-16 name at 18. Shorter files stay all
    // zero, as they are to be refused for their length.
    auto write = [&](const std::wstring &name, size_t size, uint32_t first) {
        std::vector<uint8_t> b(size, 0);
        if (size >= 208) {
            wire::StoreLE32(b.data(), first);
            b[8] = 1;
            b[9] = 2;
            wire::StoreUtf16Field(b.data() + 18, 40, u"CONF_17.pdf");
        }
        // Opened without sharing, so the handle has to be closed before the join, which reads or
        // deletes these files.
        HANDLE h =
            ::CreateFileW(folder.File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n = 0;
        ::WriteFile(h, b.data(), static_cast<DWORD>(b.size()), &n, nullptr);
        ::CloseHandle(h);
    };
    // The three CONF_ files surround the limit: 300 is above it, 100 below, and 208 exactly on it,
    // which still counts as valid.
    write(L"CONF_a", 300, 0x11);
    write(L"CONF_b", 100, 0x22); // too short: deleted
    write(L"CONF_c", 208, 0x33);
    write(L"OTHER_d", 300, 0x44); // another conference: untouched
    std::vector<uint8_t> conf(wire::kConfInfoExSize, 0);
    // The conference code is the prefix by which the files are chosen, so CONF_a, CONF_b and
    // CONF_c belong to this conference and OTHER_d does not.
    wire::StoreUtf16Field(conf.data() + wire::kConfCodeOffset, 32, u"CONF_");
    ConnectAndExchangeKeys();
    conn->SendConfJoin(4, conf.data(), 0, 0, 0, 0);
    standin::ServerPacket got;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_JOIN, 5000, &got));
    // A 2-byte number and 12 bytes for each of the two valid files: 2 + 2 * 12 = 26. A listed
    // CONF_b would make it 38.
    ASSERT_EQ(got.body.size(), 26u);
    EXPECT_EQ(wire::LoadLE16(got.body.data()), 4);
    // The join deletes a cache file that is too short as a side effect, while the file with
    // another prefix must still exist.
    EXPECT_EQ(::GetFileAttributesW(folder.File(L"CONF_b").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW(folder.File(L"OTHER_d").c_str()), INVALID_FILE_ATTRIBUTES);
    // The camera state goes first.
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_CAMINFO, 0));

    // A code that is not a plain file prefix is never used as a path.
    wire::StoreUtf16Field(conf.data() + wire::kConfCodeOffset, 32, u"..\\CONF_");
    // Removes the first join, whose 26-byte body would otherwise be taken for the answer to the
    // second.
    server.ClearReceived();
    conn->SendConfJoin(4, conf.data(), 0, 0, 0, 0);
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_JOIN, 5000, &got));
    // Just the 2-byte number is left. The join is still sent when the code is refused as a file
    // prefix; it merely lists no cached files.
    EXPECT_EQ(got.body.size(), 2u);
}

} // namespace
