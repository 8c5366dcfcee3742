// The send queues without a socket: priority order, purges, the record-upload check, the
// network-state notice and the player-mode drop. Packets stay queued because no send thread runs.
#include "NetFixture.h"
#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"

#include <gtest/gtest.h>

using namespace nettest;

namespace {

// Fills a connection's send queues through its own send calls, then takes the packets back out and
// compares their codes, so a test sees both what survived and in which order it would leave.
// Google Test builds a new fixture for each test, and with it a new connection, fake host and
// notify window. Within a test the queues carry over from step to step, so a round must end in a
// drain before the next one can expect exact contents.
class Queues : public ::testing::Test {
protected:
    void SetUp() override {
        conn = CVLInterface::Ptr(new CVLInterface(&host, window.Hwnd(), &VoiceCallback));
        conn->SetRoomChannel(3, 1);
    }
    // Takes packets until the connection returns null. A taken packet belongs to the caller, so
    // its code is read before it is freed.
    std::vector<uint16_t> Drain() {
        std::vector<uint16_t> codes;
        while (PacketHeader *p = conn->TakeNextPacket()) {
            codes.push_back(p->Code());
            CVLSocket::FreePacket(p);
        }
        return codes;
    }
    // Queues one packet of each code through the real sender paths.
    void Queue(std::initializer_list<uint16_t> codes) {
        const BYTE data[16] = {};
        for (uint16_t c : codes) {
            if ((c >= 2000 && c < 3000) || c == 1000 || c == 3000 || c == 3100)
                conn->SendMediaPacket(1, c, sizeof data, data, TRUE, 0);
            else
                conn->SendPacket(c, sizeof data, data, 0xFFFF);
        }
    }

    // Members are destroyed in reverse order, so the connection goes before the host and the
    // window it was given; keep conn last.
    NotifyWindow window;
    FakeHost host;
    CVLInterface::Ptr conn;
};

TEST_F(Queues, PriorityOrder) {
    // Send order differs from arrival order between queues: 240 is queued last but leaves third,
    // ahead of 3000. Within one queue arrival order holds, as with 3000 before 524 here and after
    // it in Purges.
    Queue({2010, 3000, 2020, 460, 2202, 2201, 2040, 1000, 524, 2030, 240});
    const std::vector<uint16_t> want = {460, 1000, 240, 3000, 524, 2020, 2010, 2030, 2040, 2201, 2202};
    EXPECT_EQ(Drain(), want);
}

TEST_F(Queues, Purges) {
    const struct {
        const char *name;
        std::function<void(CVLInterface &)> purge;
        std::vector<uint16_t> left;
    } kRows[] = {
        {"all", [](auto &c) { c.PurgeSendQueues(TRUE); }, {}},
        {"leaving a room keeps uploads and messenger chunks",
         [](auto &c) { c.PurgeSendQueues(FALSE); },
         {503, 506, 640}},
        {"voice only",
         [](auto &c) { c.PurgeVoiceQueue(); },
         {460, 503, 520, 506, 524, 640, 3000, 3100, 2020, 2010, 2030, 2040, 2201, 2202}},
        {"video",
         [](auto &c) { c.PurgeVideoQueue(); },
         {460, 1000, 503, 520, 506, 524, 640, 3000, 3100, 2020, 2040, 2201, 2202}},
        {"second video",
         [](auto &c) { c.PurgeSecondVideoQueue(); },
         {460, 1000, 503, 520, 506, 524, 640, 3000, 3100, 2020, 2010, 2030, 2201, 2202}},
        {"media share",
         [](auto &c) { c.PurgeMediaShareQueue(); },
         {460, 1000, 503, 520, 506, 524, 640, 3000, 3100, 2020, 2010, 2030, 2040, 2202}},
        {"media position",
         [](auto &c) { c.PurgeMediaPositionQueue(); },
         {460, 1000, 503, 520, 506, 524, 640, 3000, 3100, 2020, 2010, 2030, 2040, 2201}},
    };
    for (const auto &r : kRows) {
        SCOPED_TRACE(r.name);
        // The same fifteen codes each round, listed in the order they would leave, so an expected
        // row is this list minus what its purge removes.
        Queue({460, 1000, 503, 520, 506, 524, 640, 3000, 3100, 2020, 2010, 2030, 2040, 2201, 2202});
        r.purge(*conn);
        EXPECT_EQ(Drain(), r.left);
    }
}

TEST_F(Queues, KeyFramesEmptyTheirStreamFirst) {
    const BYTE f[8] = {};
    conn->SendVideoFrame(f, FALSE, 8, TRUE, TRUE);
    conn->SendDesktopVideoFrame(f, FALSE, 8, TRUE);
    conn->SendVideoFrame(f, FALSE, 8, TRUE, FALSE);
    conn->SendVideoFrame(f, TRUE, 8, TRUE, FALSE); // a secondary key frame empties nothing
    EXPECT_EQ(conn->QueuedPacketCount(), 4u);
    // Waiting now are 2010, 2030, 2020 and 2020. The main key frame removes 2010 and the desktop's
    // 2030, which share its stream, and then queues itself behind the secondary frames.
    conn->SendVideoFrame(f, TRUE, 8, TRUE, TRUE);
    EXPECT_EQ(Drain(), (std::vector<uint16_t>{2020, 2020, 2010}));

    conn->SendMediaSharePosition(f, 8, TRUE);
    conn->SendMediaShareFrame(f, FALSE, 8, TRUE);
    // The key frame drops the waiting position (2202) as well as the older 2201, so one packet is
    // left.
    conn->SendMediaShareFrame(f, TRUE, 8, TRUE);
    EXPECT_EQ(Drain(), (std::vector<uint16_t>{2201}));

    // Only own channels below 49 send main and secondary video; record-only frames queue nothing.
    conn->SetRoomChannel(49, 0xFFFF);
    conn->SendVideoFrame(f, FALSE, 8, TRUE, TRUE);
    conn->SendVideoFrame(f, FALSE, 8, TRUE, FALSE);
    conn->SendMediaPacket(1, 2201, 8, f, 2, 0);
    // Desktop video is not bound by the channel limit, so its 2030 is the one packet left.
    conn->SendDesktopVideoFrame(f, FALSE, 8, TRUE);
    EXPECT_EQ(Drain(), (std::vector<uint16_t>{2030}));
}

TEST_F(Queues, RecordUploadDoneOnlyWhenNoUploadWaits) {
    EXPECT_TRUE(conn->IsRecordUploadDone());
    Queue({3000, 3000, 506});
    EXPECT_FALSE(conn->IsRecordUploadDone());
    Drain();
    // A single waiting 503 is enough to keep the upload unfinished.
    Queue({503});
    EXPECT_FALSE(conn->IsRecordUploadDone());
    Drain();
    EXPECT_TRUE(conn->IsRecordUploadDone());
}

TEST_F(Queues, NetworkStateNoticeWhenTheQueuesDrain) {
    NotifyWindow roomCtrl;
    host.roomCtrl = roomCtrl.Hwnd();
    uint32_t now = 100;
    conn->SetClock([&] { return now; });
    Queue({460, 460, 460, 460, 460, 460}); // checked at 100: not congested
    host.congested = TRUE;
    now = 110;
    Queue({460}); // 7 queued: no notice
    // The condition never holds, so this pumps for the full 50 ms and a wrongly posted notice
    // would be recorded before the count is read.
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(roomCtrl.Count(WM_NETWORK_STATE), 0u);
    CVLSocket::FreePacket(conn->TakeNextPacket());
    CVLSocket::FreePacket(conn->TakeNextPacket());
    now = 120;
    Queue({460}); // 6 queued: one notice
    ASSERT_TRUE(PumpUntil([&] { return roomCtrl.Count(WM_NETWORK_STATE) == 1; }, 2000));
    EXPECT_EQ(roomCtrl.Find(WM_NETWORK_STATE)->wParam, 1u);
    CVLSocket::FreePacket(conn->TakeNextPacket());
    // Taking one and adding one gives 6 queued again, as at 120, so only the 9 seconds elapsed
    // hold the notice back.
    now = 129;
    Queue({460}); // within 10 s of the last check: none
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(roomCtrl.Count(WM_NETWORK_STATE), 1u);
    Drain();
}

TEST_F(Queues, PlayerModeDropsRecordableCommands) {
    host.playerMode = TRUE;
    conn->SendChatText(L"from the recording");
    conn->SendUserRights(1, 1, 1, 1, 1, 3);
    conn->RequestConfList();
    EXPECT_EQ(Drain(), (std::vector<uint16_t>{wire::CMD_LOBY_CONFLIST}));
}

TEST_F(Queues, PaddingOfQueuedPackets) {
    const struct {
        WORD length;
        uint32_t total;
        uint8_t pad;
    } kRows[] = {{17, 42, 15}, {16, 26, 0}, {0, 10, 0}};
    for (const auto &r : kRows) {
        SCOPED_TRACE(r.length);
        const BYTE data[32] = {};
        conn->SendPacket(wire::CMD_CONF_CHAT, r.length, data, 0xFFFF);
        PacketHeader *p = conn->TakeNextPacket();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->TotalLength(), r.total);
        EXPECT_EQ(p->PadCount(), r.pad);
        EXPECT_EQ(p->Extra(), 0); // only 640 carries its extra word
        CVLSocket::FreePacket(p);
    }
}

} // namespace
