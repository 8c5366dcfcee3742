// Steering cameras: the serial VISCA camera's frames and speed ramp on a fake port, its power
// check; the camera pad built from its real template with its buttons' move codes, the own
// camera's frames and 50 ms repeat, and another participant's camera reached as command 510 in
// the send queue of a real connection object; and what a received camera request may carry.
#include "NeighbourFixture.h"
#include "NetFixture.h"

#include "media/CamControlDlg.h"
#include "media/SonyCam.h"
#include "net/VLInterface.h"
#include "net/wire/PacketHeader.h"
#include "net/wire/Protection.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using neighbourtest::NeighbourSession;

namespace {

using Bytes = std::vector<BYTE>;

// A port that keeps every write and answers reads from a script.
struct PortLog {
    std::vector<Bytes> writes;
    Bytes reply;
    bool openFails = false;
    int opened = 0, closed = 0;
    COMMTIMEOUTS timeouts = {};
};

// Holds only a reference to its log, so a test can read what was written after the camera has
// taken ownership of the port. The log has to outlive the port.
class FakePort final : public ISerialPort {
public:
    explicit FakePort(PortLog &log) : log(log) {}
    BOOL Open(int) override {
        if (log.openFails)
            return FALSE;
        ++log.opened;
        open = true;
        return TRUE;
    }
    void Close() override {
        // Only a port that is open counts, so a repeated close cannot raise the number and closed
        // == 1 means one real open was given back.
        if (open)
            ++log.closed;
        open = false;
    }
    BOOL IsOpen() const override { return open ? TRUE : FALSE; }
    DWORD Read(BYTE *buffer, DWORD count) override {
        // The reply is cut to the caller's count and is not used up: each read starts at its first
        // byte again. A reply shorter than asked for gives a short count, and an empty one gives
        // 0.
        const DWORD n = static_cast<DWORD>(std::min<size_t>(count, log.reply.size()));
        std::copy(log.reply.begin(), log.reply.begin() + n, buffer);
        return n;
    }
    DWORD Write(const BYTE *buffer, DWORD count) override {
        // One entry per call, so writes.size() counts frames as long as a frame goes out in a
        // single write.
        log.writes.emplace_back(buffer, buffer + count);
        return count;
    }
    BOOL GetState(DCB *) override { return TRUE; }
    BOOL SetState(const DCB *) override { return TRUE; }
    BOOL GetTimeouts(COMMTIMEOUTS *t) override {
        *t = log.timeouts;
        return TRUE;
    }
    BOOL SetTimeouts(const COMMTIMEOUTS *t) override {
        // Kept in the log, so that a test can see which read timeout the camera set on the port.
        log.timeouts = *t;
        return TRUE;
    }

private:
    PortLog &log;
    bool open = false;
};

const Bytes kPowerInquiry = {0x81, 0x09, 0x04, 0x00, 0xFF};
// The third byte is what Connect judges: 0x02 is powered on and 0x03 is powered off. 0xFF ends the
// reply.
const Bytes kPowerOn = {0x90, 0x50, 0x02, 0xFF};

// A camera whose port is open (connected to a powered camera), its writes cleared.
struct Camera {
    Camera() : cam(std::make_unique<FakePort>(log)) {
        // The reply must be in place before Connect, which asks for power and would otherwise
        // close the port again.
        log.reply = kPowerOn;
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(cam.Connect(3));
        // Drops the power inquiry, so that writes[0] is the first frame a test causes itself.
        log.writes.clear();
    }
    // Declared before cam: the port made in the initialiser list needs a living log, and cam is
    // destroyed first.
    PortLog log;
    CSonyCam cam;
};

TEST(SonyCam, MoveAndPresetFrames) {
    const struct {
        const char *name;
        // In a pan or tilt frame the speed fills bytes 4 and 5, and in a zoom frame the low nibble
        // of byte 4: zoom in at speed 3 is 0x23, zoom out at speed 2 is 0x32.
        uint32_t speedBefore; // reached by repeated up presses from 1
        int code;
        Bytes frame;
    } rows[] = {
        {"up at speed 1", 1, 0, {0x81, 0x01, 0x06, 0x01, 0x01, 0x01, 0x03, 0x01, 0xFF}},
        {"down", 1, 1, {0x81, 0x01, 0x06, 0x01, 0x01, 0x01, 0x03, 0x02, 0xFF}},
        {"left", 1, 2, {0x81, 0x01, 0x06, 0x01, 0x01, 0x01, 0x01, 0x03, 0xFF}},
        {"right at speed 4", 4, 3, {0x81, 0x01, 0x06, 0x01, 0x04, 0x04, 0x02, 0x03, 0xFF}},
        {"stop pan and tilt", 1, 4, {0x81, 0x01, 0x06, 0x01, 0x01, 0x01, 0x03, 0x03, 0xFF}},
        {"zoom in at speed 3", 3, 5, {0x81, 0x01, 0x04, 0x07, 0x23, 0xFF}},
        {"zoom out at speed 2", 2, 6, {0x81, 0x01, 0x04, 0x07, 0x32, 0xFF}},
        {"stop zoom", 1, 7, {0x81, 0x01, 0x04, 0x07, 0x00, 0xFF}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // A new camera for each row, since the speed is kept between calls and must start at 1.
        Camera c;
        // A move is sent at the present speed, which then rises by one. For speed 4 that takes
        // three up presses, sent at 1, 2 and 3; the row's own code then goes out at 4. The rows
        // stay far below the tilt limit of 17, where the speed would stop rising.
        while (c.cam.Speed() < r.speedBefore)
            c.cam.Drive(0);
        c.log.writes.clear();
        c.cam.Drive(r.code);
        ASSERT_EQ(c.log.writes.size(), 1u);
        EXPECT_EQ(c.log.writes[0], r.frame);
    }
    Camera c;
    // The answer is the number of bytes in the frame, and 0 when the port is closed. FALSE recalls
    // (0x02 in byte 4) and TRUE stores (0x01); the memory number follows unchanged in byte 5.
    EXPECT_EQ(c.cam.Preset(FALSE, 4), 7u);
    EXPECT_EQ(c.cam.Preset(TRUE, 0), 7u);
    EXPECT_EQ(c.log.writes[0], (Bytes{0x81, 0x01, 0x04, 0x3F, 0x02, 0x04, 0xFF}));
    EXPECT_EQ(c.log.writes[1], (Bytes{0x81, 0x01, 0x04, 0x3F, 0x01, 0x00, 0xFF}));
}

TEST(SonyCam, AHeldMoveRampsToItsLimitAndAStopStartsOver) {
    const struct {
        const char *name;
        int code;
        uint32_t limit;
    } rows[] = {{"tilt", 0, 17}, {"pan", 3, 18}, {"zoom", 5, 7}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Camera c;
        EXPECT_TRUE(c.cam.Drive(r.code));
        EXPECT_EQ(c.cam.Speed(), 2u);
        // Code -1 repeats the last move. The press went out at speed 1, so for tilt the repeats at
        // 2 to 16 answer TRUE, which is 15 or limit - 2, and the one at 17 answers FALSE and ends
        // the loop.
        uint32_t repeats = 0;
        while (c.cam.Drive(-1))
            ++repeats;
        // The call that sent the frame at the limit answered FALSE.
        EXPECT_EQ(repeats, r.limit - 2);
        EXPECT_EQ(c.cam.Speed(), r.limit);
        // One frame for each speed from 1 to the limit, the last one included although its call
        // answered FALSE.
        EXPECT_EQ(c.log.writes.size(), r.limit);
        EXPECT_EQ(c.log.writes.back(), CSonyCam::MoveFrame(r.code, r.limit));
        // Zoom has a stop code of its own, 7, while pan and tilt share 4. Either one puts the
        // speed back to 1.
        EXPECT_TRUE(c.cam.Drive(r.code == 5 ? 7 : 4));
        EXPECT_EQ(c.cam.Speed(), 1u);
    }
    // The up button pressed and repeated 15 times: speed 17; the 16th repeat sends at 17, FALSE.
    Camera c;
    c.cam.Drive(0);
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(c.cam.Drive(-1));
    EXPECT_EQ(c.cam.Speed(), 17u);
    EXPECT_FALSE(c.cam.Drive(-1));
    EXPECT_EQ(c.log.writes.back()[4], 17);
}

TEST(SonyCam, ZoomAfterAPanRampStaysInItsRanges) {
    Camera c;
    c.cam.Drive(2);
    while (c.cam.Drive(-1)) {
    }
    // The loop before has to reach the pan limit, or the zoom frames below would not be tested
    // with a speed above their own range.
    ASSERT_EQ(c.cam.Speed(), 18u);
    // The shared speed is 18: the zoom frames still carry at most 7 in their low nibble.
    c.cam.Drive(5);
    c.cam.Drive(-1);
    c.cam.Drive(6);
    c.cam.Drive(-1);
    // The zoom calls still send one frame each although the speed is already past the zoom limit:
    // 18 pan frames, then two for zoom in and two for zoom out.
    ASSERT_EQ(c.log.writes.size(), 18u + 4u);
    for (size_t i = 18; i < c.log.writes.size(); ++i) {
        const BYTE z = c.log.writes[i][4];
        // The range also guards the direction. Speed 18 is 0x12, and put into 0x20 unlimited it
        // would give 0x32, which is zoom out at speed 2.
        const bool in = i < 20 ? z >= 0x20 && z <= 0x27 : z >= 0x30 && z <= 0x37;
        EXPECT_TRUE(in) << "frame " << i << " zoom byte " << static_cast<int>(z);
    }
}

TEST(SonyCam, UnknownCodesAndAClosedPortSendNothing) {
    Camera c;
    EXPECT_FALSE(c.cam.Drive(9));
    // This has to come before any valid move, because -1 would repeat that move.
    EXPECT_FALSE(c.cam.Drive(-1)) << "nothing was driven yet";
    EXPECT_FALSE(c.cam.Drive(-2));
    EXPECT_TRUE(c.log.writes.empty());
    // From here the codes are valid, so only the closed port can be the reason that nothing is
    // sent.
    c.cam.ClosePort();
    EXPECT_FALSE(c.cam.Drive(0));
    EXPECT_EQ(c.cam.Preset(FALSE, 1), 0u);
    EXPECT_TRUE(c.log.writes.empty());
}

TEST(SonyCam, ConnectAsksForPowerAndKeepsThePortOnlyForAPoweredCamera) {
    // The reply must have all four bytes, with the power state in the third and 0xFF in the last.
    // The first byte, the address, may differ.
    const struct {
        const char *name;
        Bytes reply;
        bool openFails;
        BOOL connected;
    } rows[] = {
        {"powered on", {0x90, 0x50, 0x02, 0xFF}, false, TRUE},
        {"another reply address", {0xA0, 0x50, 0x02, 0xFF}, false, TRUE},
        {"powered off", {0x90, 0x50, 0x03, 0xFF}, false, FALSE},
        {"short reply", {0x90, 0x50, 0x02}, false, FALSE},
        {"no reply", {}, false, FALSE},
        {"no terminator", {0x90, 0x50, 0x02, 0x00}, false, FALSE},
        {"no such port", {}, true, FALSE},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        PortLog log;
        log.reply = r.reply;
        log.openFails = r.openFails;
        // A starting value unlike 500, so the check below shows that Connect set the timeout
        // itself.
        log.timeouts.ReadTotalTimeoutConstant = 20;
        CSonyCam cam(std::make_unique<FakePort>(log));
        EXPECT_EQ(cam.Connect(4), r.connected);
        EXPECT_EQ(cam.IsOpen(), r.connected);
        // Without an open port no inquiry goes out and there is nothing to close, so the checks on
        // the frame, the timeout and the close do not apply.
        if (r.openFails) {
            EXPECT_TRUE(log.writes.empty());
            continue;
        }
        ASSERT_EQ(log.writes.size(), 1u);
        EXPECT_EQ(log.writes[0], kPowerInquiry);
        EXPECT_EQ(log.timeouts.ReadTotalTimeoutConstant, 500u);
        // A failed connection gives the port back.
        EXPECT_EQ(log.closed, r.connected ? 0 : 1);
    }
}

TEST(CamControlPad, MoveButtonsGiveTheirCodesDownAndUp) {
    const struct {
        // The up code is the stop that fits the button: 4 for pan and tilt, 7 for zoom. A button
        // that moves nothing gives -1 both ways; Drive would take that value as a repeat.
        int id, down, up;
    } rows[] = {{IDC_CAM_UP, 0, 4},        {IDC_CAM_DOWN, 1, 4},        {IDC_CAM_LEFT, 2, 4},
                {IDC_CAM_RIGHT, 3, 4},     {IDC_CAM_ZOOMIN, 5, 7},      {IDC_CAM_ZOOMOUT, 6, 7},
                {IDC_CAM_PRESET3, -1, -1}, {IDC_CAM_PRESETMENU, -1, -1}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(CCamControlDlg::ButtonMoveCode(r.id, true), r.down);
        EXPECT_EQ(CCamControlDlg::ButtonMoveCode(r.id, false), r.up);
    }
}

TEST(CamControlPad, AReceivedRequestIsCarriedOutOnlyWithinTheRanges) {
    // With store and preset both 0 the request is a move, 0 to 7. A recall has store 0 and a
    // preset from 89 to 94, and a store has a nonzero flag and a preset from 1 to 6. The rows try
    // both sides of these limits.
    const struct {
        const char *name;
        uint16_t move;
        uint8_t store, preset;
        bool valid;
    } rows[] = {
        {"move up", 0, 0, 0, true},           {"stop zoom", 7, 0, 0, true},   {"move 8", 8, 0, 0, false},
        {"move 0xFFFF", 0xFFFF, 0, 0, false}, {"recall 89", 0, 0, 89, true},  {"recall 94", 0, 0, 94, true},
        {"recall 88", 0, 0, 88, false},       {"recall 95", 0, 0, 95, false}, {"recall 3", 0, 0, 3, false},
        {"store 1", 0, 1, 1, true},           {"store 6", 0, 1, 6, true},     {"store 0", 0, 1, 0, false},
        {"store 7", 0, 1, 7, false},          {"store 91", 0, 1, 91, false},  {"store flag 2", 0, 2, 3, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CCamControlDlg::IsValidRemoteRequest(r.move, r.store, r.preset), r.valid);
    }
}

// The pad from its template, a session in a room, and a connection without a socket whose
// queue keeps the 510s.
class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn = CVLInterface::Ptr(new CVLInterface(&host, window.Hwnd(), &nettest::VoiceCallback));
        conn->SetRoomChannel(0, 1);
        session.conn = conn.get();
        session.inRoom = 1;
        session.myChannel = 0;
        session.serialCamera.SetPort(std::make_unique<FakePort>(port));
        // Set before Connect, which keeps the port only for a camera that reports power.
        port.reply = kPowerOn;
        ASSERT_TRUE(session.serialCamera.Connect(2));
        port.writes.clear();
        session.ShowCamControl();
        pad = session.camControlPad;
        ASSERT_NE(pad, nullptr);
        ASSERT_NE(pad->m_hWnd, nullptr);
    }
    void TearDown() override {
        session.DestroyServiceWindows();
        // The fixture owns the connection, and conn is destroyed before session because it is
        // declared later. Clearing the pointer keeps the session from holding a dead connection.
        session.conn = nullptr;
    }
    void AimAtOwnCamera() {
        session.camControlIsOwn = 1;
        session.camControlUser = 5;
    }
    void AimAtRemote(uint16_t userIndex) {
        session.camControlIsOwn = 0;
        session.camControlUser = userIndex;
    }
    // A press or release of a pad button through the pad's keyboard and mouse routing.
    void Press(int id, bool down) {
        MSG msg = {};
        msg.hwnd = ::GetDlgItem(pad->m_hWnd, id);
        // A fatal assertion in a helper leaves only the helper; the calling test goes on.
        ASSERT_NE(msg.hwnd, nullptr);
        msg.message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        msg.wParam = down ? MK_LBUTTON : 0;
        pad->PreTranslateMessage(&msg);
    }
    struct CamControl {
        uint16_t target, move;
        uint8_t store, preset;
    };
    // Empties the queue, so a second call returns only what was sent since the first. Each packet
    // taken is freed here, including those with another code.
    std::vector<CamControl> Sent() {
        std::vector<CamControl> out;
        while (PacketHeader *p = conn->TakeNextPacket()) {
            if (p->Code() == 510) {
                // Queued packets are protected already: undone as the server would.
                const size_t length = p->TotalLength() - wire::kHeaderSize;
                std::vector<uint8_t> work(length);
                const wire::Unprotected u =
                    wire::UnprotectPayload(wire::OutboundProtection(510), p->PadCount(), p->Payload(), length,
                                           conn->ClientRoundKeys(), work.data());
                EXPECT_EQ(u.error, wire::UnprotectError::None);
                EXPECT_EQ(u.length, 10u);
                // The checks above do not stop the test, so this keeps the reads inside the
                // payload: two 16-bit little-endian words, then the store and preset bytes, six
                // bytes in all.
                if (u.length >= 6)
                    out.push_back(
                        {wire::LoadLE16(u.plain), wire::LoadLE16(u.plain + 2), u.plain[4], u.plain[5]});
            }
            CVLSocket::FreePacket(p);
        }
        return out;
    }

    nettest::NotifyWindow window;
    nettest::FakeHost host;
    NeighbourSession session;
    CVLInterface::Ptr conn;
    PortLog port;
    CCamControlDlg *pad = nullptr;
};

TEST_F(PadTest, TheOwnCameraGetsFramesAndA50MsRepeatWhileAButtonIsHeld) {
    AimAtOwnCamera();
    Press(IDC_CAM_UP, true);
    // The press itself sends the first frame, without waiting for a timer tick.
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(port.writes[0], CSonyCam::MoveFrame(0, 1));
    EXPECT_TRUE(pad->IsRepeating());
    // The repeat timer's ticks ramp the speed.
    for (int i = 0; i < 3; ++i)
        ::SendMessageW(pad->m_hWnd, WM_TIMER, CCamControlDlg::kRepeatTimer, 0);
    // The ticks are sent directly instead of waited for, so the count is exact: the press at speed
    // 1, then three repeats at 2, 3 and 4.
    ASSERT_EQ(port.writes.size(), 4u);
    EXPECT_EQ(port.writes[3], CSonyCam::MoveFrame(0, 4));
    Press(IDC_CAM_UP, false);
    EXPECT_FALSE(pad->IsRepeating());
    // The stop frame still carries the speed reached, 5 after four frames; the reset to 1 comes
    // after it.
    EXPECT_EQ(port.writes.back(), CSonyCam::MoveFrame(4, 5));
    // At the limit the repeat ends by itself.
    Press(IDC_CAM_ZOOMIN, true);
    // The press goes out at 1 and six ticks at 2 to 7, and the sixth ends the repeat. The bound of
    // 10 only keeps a repeat that never ends from hanging the test.
    for (int i = 0; i < 10 && pad->IsRepeating(); ++i)
        ::SendMessageW(pad->m_hWnd, WM_TIMER, CCamControlDlg::kRepeatTimer, 0);
    EXPECT_FALSE(pad->IsRepeating());
    EXPECT_EQ(port.writes.back(), CSonyCam::MoveFrame(5, 7));
    EXPECT_TRUE(Sent().empty()) << "the own camera is never asked for through the server";

    // Preset 3's button recalls memory 2; the menu's third item stores memory 2.
    port.writes.clear();
    ::SendMessageW(pad->m_hWnd, WM_COMMAND, IDC_CAM_PRESET3, 0);
    // Stands in for the menu on screen. It picks item 3 only if the menu has six items; otherwise
    // it answers 0, nothing is stored and the count below fails.
    pad->SetPopupRunner([](HMENU menu, HWND, POINT) { return ::GetMenuItemCount(menu) == 6 ? 3u : 0u; });
    ::SendMessageW(pad->m_hWnd, WM_COMMAND, IDC_CAM_PRESETMENU, 0);
    ASSERT_EQ(port.writes.size(), 2u);
    EXPECT_EQ(port.writes[0], (Bytes{0x81, 0x01, 0x04, 0x3F, 0x02, 0x02, 0xFF}));
    EXPECT_EQ(port.writes[1], (Bytes{0x81, 0x01, 0x04, 0x3F, 0x01, 0x02, 0xFF}));
}

TEST_F(PadTest, AnotherParticipantsCameraIsAskedForWithCommand510) {
    AimAtRemote(42);
    Press(IDC_CAM_LEFT, true);
    Press(IDC_CAM_LEFT, false);
    Press(IDC_CAM_ZOOMOUT, true);
    Press(IDC_CAM_ZOOMOUT, false);
    EXPECT_FALSE(pad->IsRepeating()) << "a remote camera ramps on its owner's side";
    ::SendMessageW(pad->m_hWnd, WM_COMMAND, IDC_CAM_PRESET3, 0);
    pad->SetPopupRunner([](HMENU, HWND, POINT) { return 3u; });
    ::SendMessageW(pad->m_hWnd, WM_COMMAND, IDC_CAM_PRESETMENU, 0);
    // Menu commands outside 1 to 6 (dismissed) store nothing.
    pad->SetPopupRunner([](HMENU, HWND, POINT) { return 0u; });
    ::SendMessageW(pad->m_hWnd, WM_COMMAND, IDC_CAM_PRESETMENU, 0);

    const std::vector<CamControl> sent = Sent();
    // A recall travels as 88 plus the button number, so button 3 gives 91, while a store travels
    // as the plain number 3. Both carry move 0, which is also the code for up, so only the last
    // two bytes tell them from a move.
    const CamControl expected[] = {{42, 2, 0, 0}, {42, 4, 0, 0},  {42, 6, 0, 0},
                                   {42, 7, 0, 0}, {42, 0, 0, 91}, {42, 0, 1, 3}};
    // Fatal, because the loop indexes expected by the size of sent.
    ASSERT_EQ(sent.size(), std::size(expected));
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].target, expected[i].target);
        EXPECT_EQ(sent[i].move, expected[i].move);
        EXPECT_EQ(sent[i].store, expected[i].store);
        EXPECT_EQ(sent[i].preset, expected[i].preset);
    }
    EXPECT_TRUE(port.writes.empty()) << "the own camera stays still";
}

TEST_F(PadTest, TheReceivedRequestsOfTheOwnSerialCameraDriveItThroughThePad) {
    AimAtOwnCamera();
    // Recall numbers start at 89 and store numbers at 1, while the camera counts its memories from
    // 0: 91 becomes memory 2, and 6 becomes memory 5.
    pad->RecallPreset(91);
    pad->StorePreset(6);
    pad->MoveCamera(3);
    EXPECT_TRUE(pad->IsRepeating());
    pad->MoveCamera(4);
    EXPECT_FALSE(pad->IsRepeating());
    // Out of range: logged and dropped.
    pad->RecallPreset(95);
    // These two values lie just outside the ranges, one above the last recall number and one below
    // the first store number. The count of four shows that neither reached the port.
    pad->StorePreset(0);
    ASSERT_EQ(port.writes.size(), 4u);
    EXPECT_EQ(port.writes[0], (Bytes{0x81, 0x01, 0x04, 0x3F, 0x02, 0x02, 0xFF}));
    EXPECT_EQ(port.writes[1], (Bytes{0x81, 0x01, 0x04, 0x3F, 0x01, 0x05, 0xFF}));
    // The presets before it left the speed alone, so the move starts at 1 and the stop after it
    // carries 2.
    EXPECT_EQ(port.writes[2], CSonyCam::MoveFrame(3, 1));
    EXPECT_EQ(port.writes[3], CSonyCam::MoveFrame(4, 2));
}

TEST_F(PadTest, ShownCentredAtItsPictureSizeAndHiddenWhereItIs) {
    pad->ShowPad(SW_SHOW);
    EXPECT_TRUE(::IsWindowVisible(pad->m_hWnd));
    RECT r = {};
    ::GetWindowRect(pad->m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 136);
    DEVMODEW mode = {};
    // Windows requires the structure's size to be filled in before the call.
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    // 180 and 68 are half of the pad's 360 by 136. On a 1920 by 1080 screen the pad's corner would
    // be at 780, 472.
    EXPECT_EQ(r.left, static_cast<LONG>(mode.dmPelsWidth) / 2 - 180);
    EXPECT_EQ(r.top, static_cast<LONG>(mode.dmPelsHeight) / 2 - 68);
    // The buttons sit where the pad put them, each at its picture's size.
    RECT up = {};
    ::GetWindowRect(::GetDlgItem(pad->m_hWnd, IDC_CAM_UP), &up);
    // Both rectangles are in screen coordinates, so the difference is the button's place within
    // the pad, wherever the pad is shown.
    EXPECT_EQ(up.left - r.left, 60);
    EXPECT_EQ(up.top - r.top, 27);
    EXPECT_EQ(up.right - up.left, 30);
    // The hit test takes screen coordinates. Answering HTCAPTION for the background lets the user
    // drag the pad by it as if by a title bar.
    EXPECT_EQ(::SendMessageW(pad->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(r.left + 5, r.top + 5)), HTCAPTION);
    pad->ShowPad(SW_HIDE);
    EXPECT_FALSE(::IsWindowVisible(pad->m_hWnd));
    RECT after = {};
    ::GetWindowRect(pad->m_hWnd, &after);
    // Hiding must not centre or move the pad again.
    EXPECT_EQ(after.left, r.left);
}

} // namespace
