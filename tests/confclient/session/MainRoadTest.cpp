// Tables of the session's main road: what the command line asks, who holds the control right,
// the page's option keys, the system options' caps, one loss handled once, and the media
// forwarders against a room window that goes away.
#include "SessionFixture.h"
#include "TestSupport.h"

#include "net/NetMessages.h"
#include "people/RoomUserInfo.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The row for a password holding both a slash and a backslash must still read as a login, not as a
// file path. A comma list beginning with h counts as a login with nine fields as well as with
// five.
TEST(MainRoad, CommandLineForms) {
    struct Case {
        const wchar_t *text;
        ExecuteMode mode;
    } cases[] = {
        {L"", ExecuteMode::None},
        {L"vlplayer", ExecuteMode::Player},
        {L"ZTPLAYER", ExecuteMode::Player},
        {L"C:\\rec\\meeting.vlr", ExecuteMode::Player},
        {L"avsetting", ExecuteMode::AVSetting},
        {L"VelmoraPort 7000", ExecuteMode::ControlPanel},
        {L"h,9000,ann,Ann,pa/ss\\word,0,1,0,Dialex_Eng.dll", ExecuteMode::Login},
        {L"h,9000,ann,pw,0", ExecuteMode::Login},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << std::string(c.text, c.text + wcslen(c.text)) << "'");
        EXPECT_EQ(IConfDlg::ClassifyCommandLine(c.text), c.mode);
    }
    TestConfDlg session;
    // The seventh field is x and the eighth is 11, so the bad number must not stop the fields
    // behind it from being read.
    session.commandLine = L"h,9000,ann,Ann,pw,0,x,11,Dialex_Eng.dll";
    session.GetServerEndpoint(session.commandLine);
    EXPECT_EQ(session.loginGroupCode, 0u); // not a number reads as 0
    EXPECT_EQ(session.editionCode, 11u);
    EXPECT_EQ(session.webLaunched, 1u);
}

// Policy 0 leaves the right to the chief. Policy 1 gives it to levels 0 and 1, policy 2 to level 4
// but not 0, and policy 3 to levels 4 and 11 but not 2.
TEST(MainRoad, ControlRightByPolicyLevelAndChief) {
    struct Case {
        uint32_t policy;
        uint16_t level;
        bool chief;
        BOOL expected;
    } cases[] = {
        {0, 0, false, FALSE}, {0, 0, true, TRUE},   {1, 0, false, TRUE},  {1, 1, false, TRUE},
        {1, 4, false, FALSE}, {2, 4, false, TRUE},  {2, 0, false, FALSE}, {3, 4, false, TRUE},
        {3, 11, false, TRUE}, {3, 2, false, FALSE}, {0, 3, true, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "policy " << c.policy << " level " << c.level << " chief " << c.chief);
        TestConfDlg session;
        // The policy lives in bits 10 and 11 of the word at offset 4. They are cleared first so
        // the neighbouring options keep their values; policy 2, for example, goes in as 0x800.
        session.confOption.SetU32(4, (session.confOption.U32(4) & ~0xC00u) | c.policy << 10);
        session.localUser.userLevel = c.level;
        session.myChannel = 3;
        // Being chief is nothing but equal channel numbers: 3 against 3 makes the local user
        // chief, 3 against 5 does not.
        session.chiefChannel = c.chief ? 3 : 5;
        EXPECT_EQ(session.HasControlRight(0xFFFF), c.expected);
    }
}

TEST(MainRoad, RoomTypeQueries) {
    TestConfDlg session;
    EXPECT_EQ(session.GetRoomTypeMaxUser(12), 300);
    EXPECT_EQ(session.GetRoomTypeMaxUser(3), 500);
    EXPECT_EQ(session.GetRoomTypeMaxUser(2), 0);
    // A room type at offset 62 and its limit at offset 64 override the built-in figure, so type 12
    // falls from 300 to 40. The same entry makes type 12 available while type 13 stays
    // unavailable.
    session.confOption.SetU16(62, 12);
    session.confOption.SetU16(64, 40);
    EXPECT_EQ(session.GetRoomTypeMaxUser(12), 40);
    EXPECT_TRUE(session.IsRoomTypeAvailable(12));
    EXPECT_FALSE(session.IsRoomTypeAvailable(13));
    session.roomType = 8;
    MediaPacketView view{3, nullptr, 0};
    EXPECT_FALSE(session.OnVideoData(2000, &view)); // dropped in a document room
    session.roomType = 50;
    EXPECT_TRUE(session.IsPipRoom(0));
    EXPECT_TRUE(session.IsBigPane(1));
}

// Values arrive as decimal text and land in bit fields. Key 0 with 5 becomes 5 << 13, which is
// 0xA000 inside the mask 0xE000. Key 129 does not store its value as it comes: 1 sets both low
// bits and 2 sets just the upper one.
TEST(MainRoad, OptionKeysAndSystemOptionCaps) {
    struct Case {
        int key;
        uint32_t value;
        size_t offset;
        uint32_t mask;
        uint32_t expected;
    } cases[] = {
        {0, 5, 0, 0xE000, 5u << 13}, {1, 0x3F, 4, 0x1F, 0x1F}, {109, 2, 4, 0xC00, 2u << 10},
        {129, 1, 46, 0x3, 3},        {129, 2, 46, 0x3, 2},     {181, 1, 20, 1u << 31, 1u << 31},
        {185, 1, 306, 1, 1},         {2, 0, 8, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        TestConfDlg session;
        session.OnOptionKey(c.key, std::to_wstring(c.value));
        // Offsets 46 and 306 are read as single bytes, the others as 32-bit words. A new row with
        // a byte field has to be added to this condition.
        const uint32_t field = c.offset == 46 || c.offset == 306 ? session.confOption.U8(c.offset)
                                                                 : session.confOption.U32(c.offset);
        EXPECT_EQ(field & c.mask, c.expected);
    }
    TestConfDlg session;
    // With bit 12 of the first word set, key 185 no longer turns on the bit that the table above
    // saw it set, and key 186 leaves the second video unavailable.
    session.confOption.SetU32(0, session.confOption.U32(0) | 1u << 12);
    session.OnOptionKey(185, L"1");
    EXPECT_EQ(session.confOption.U8(306) & 1, 0);
    session.OnOptionKey(186, L"1");
    EXPECT_EQ(session.secondVideoAvailable, 0u);
    // Repeated keys append in order of arrival, and the selection stays with the first value, 5.
    session.OnOptionKey(134, L"5");
    session.OnOptionKey(134, L"10");
    EXPECT_EQ(session.mediaShareMaxFps.values, (std::vector<uint16_t>{5, 10}));
    EXPECT_EQ(session.mediaShareMaxFps.selection, 5);

    // Maximum frame rate 10 lowers the setting 15 and the room frame rate 20.
    session.frameRateSetting = 15;
    // The maximum sits in bits 7 to 11 of the word at offset 12, and the room's own frame rate in
    // the low five bits of the word at offset 4.
    session.confOption.SetU32(12, (session.confOption.U32(12) & ~(0x1Fu << 7)) | 10u << 7);
    session.confOption.SetU32(4, (session.confOption.U32(4) & ~0x1Fu) | 20u);
    session.ApplySystemOptions();
    EXPECT_EQ(session.frameRateMax, 10u);
    EXPECT_EQ(session.frameRateSetting, 10u);
    EXPECT_EQ(session.confOption.U32(4) & 0x1F, 10u);
    EXPECT_EQ(session.mediaShareMaxFps.values, (std::vector<uint16_t>{5, 10, 15, 30, 0}));
}

TEST(MainRoad, ASecondLossReportOfOneConnectionIsHandledOnce) {
    TestConfDlg session;
    session.OnSocketEvent(SOCKEVT_CLOSED, 0);
    session.OnSocketEvent(SOCKEVT_CLOSED, 0);
    int posted = 0;
    MSG msg;
    // Removing each message is what ends the loop, since a message left in the queue would be
    // found again forever. The comparison adds 1 just for messages carrying 4048.
    while (::PeekMessageW(&msg, session.window.Get(), WM_CLIENT_DISCONNECT, WM_CLIENT_DISCONNECT, PM_REMOVE))
        posted += msg.lParam == 4048;
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(session.reconnectCount, 1u);
    EXPECT_EQ(session.ReconnectCountdown(), 10u);
    // The wait depends on how often a reconnect has been tried: 10 after the first loss, 300 once
    // the count reaches 4.
    session.reconnectCount = 4;
    EXPECT_EQ(session.ReconnectCountdown(), 300u);
}

namespace {
// Stands in for a room window and counts calls that touch it after its end. The counters are
// atomic because the forwarding thread writes them while the test thread reads them.
struct Receiver : IMediaReceiver {
    std::atomic<int> alive{1};
    std::atomic<int> callsAfterDeath{0};
    std::atomic<int> calls{0};
    BOOL OnMediaFrame(WORD, WORD, const BYTE *, UINT) override {
        // Checking on entry and again after the yield catches both a call that starts too late and
        // one still running when the window goes.
        if (!alive)
            ++callsAfterDeath;
        ++calls;
        std::this_thread::yield(); // widens the window in which a removal could race this call
        if (!alive)
            ++callsAfterDeath;
        return TRUE;
    }
};
} // namespace

TEST(MainRoad, ForwardersNeverCallAWindowThatIsGoingAway) {
    TestConfDlg session;
    session.roomType = 4;
    // A race depends on timing, so the removal is repeated with a new receiver and a new thread
    // each round.
    for (int round = 0; round < 20; ++round) {
        Receiver receiver;
        session.SetMediaReceiver(MediaTarget::Video, &receiver);
        std::atomic<bool> stop{false};
        std::atomic<int> forwarded{0};
        std::thread hammer([&] {
            BYTE data[4] = {};
            MediaPacketView view{4, data, 1};
            while (!stop) {
                session.OnVideoData(2000, &view);
                ++forwarded;
            }
        });
        // Ten calls prove that forwarding is under way; otherwise the removal could come before
        // the thread had begun, and the round would show nothing.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return receiver.calls >= 10; }, 5000));
        // This call must not return while a frame is still being delivered, because the receiver
        // is marked dead on the next line and destroyed at the end of the round.
        session.SetMediaReceiver(MediaTarget::Video, nullptr); // the window goes away
        receiver.alive = 0;
        // The forwarder goes on being called after the window has gone.
        const int atRemoval = forwarded;
        // The counter rises with each attempt, delivered or not, so a hundred more attempts show
        // the forwarder running against the empty slot.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return forwarded >= atRemoval + 100; }, 5000));
        stop = true;
        hammer.join();
        EXPECT_EQ(receiver.callsAfterDeath, 0);
    }
}
