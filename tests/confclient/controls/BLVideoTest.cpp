// CBLVideo_Send and CBLVideo_Recv through the real container against the stand-in video
// control under Wine, and a dialog that hosts the board and both video controls side by side.
#include "ControlsFixture.h"
#include "board/BLBoard2.h"
#include "media/BLVideo_Recv.h"
#include "media/BLVideo_Send.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using classlib::DispArg;
using controlstest::ControlsFixture;

namespace {
// Writes a pointer the way the journal prints an address argument: a type tag, then the signed
// decimal value. The tag follows the pointer size, i8 on 64-bit and i4 on 32-bit. Because LONG_PTR
// is signed, a 32-bit address from 0x80000000 up comes out negative.
std::wstring Addr(const void *p) {
#ifdef _WIN64
    return L"i8 " + std::to_wstring(reinterpret_cast<LONG_PTR>(p));
#else
    return L"i4 " + std::to_wstring(reinterpret_cast<LONG_PTR>(p));
#endif
}

// One received picture. The bytes are copied out of the event's buffer, so a test can still look
// at them after the handler has returned.
struct Frame {
    std::vector<uint8_t> bytes;
    std::wstring format;
    long width, height, position;
    DWORD thread;
};

// Event sink that stores what the send control fires, in order of arrival, so tests can compare it
// after pumping messages.
class SendRecorder : public CBLVideo_SendEvents {
public:
    std::vector<Frame> frames;
    std::vector<std::pair<long, long>> sounds; // length, position
    int ends = 0;
    // Feeds every frame on to a receive control, as the client's pipeline does with packets.
    CBLVideo_Recv *forward = nullptr;

    // Relies on data being readable for length bytes, since the vector is built from the range b
    // to b + length. Events with null data or a negative length must therefore be stopped before
    // they get here, which MalformedVideoEventsAreLoggedAndDropped checks.
    void OnFrame(const void *data, long length, const std::wstring &format, long width, long height,
                 long position) override {
        const auto *b = static_cast<const uint8_t *>(data);
        frames.push_back(
            {std::vector<uint8_t>(b, b + length), format, width, height, position, ::GetCurrentThreadId()});
        // Stays null unless a test sets it, and the receiver is not owned here. PutData has to
        // come first, because Decode has nothing to work on until a packet is queued. Both calls
        // run inside the event handler, so the source buffer is used before the handler returns.
        if (forward) {
            forward->PutData(data, length);
            forward->Decode();
        }
    }
    void OnMediaPosition(const void *data, long length, long position) override {
        sounds.emplace_back(length, position);
        // The last byte of a sound block is expected to carry the low byte of its position, so the
        // block for position 9 ends in 9. This ties data and position together and needs a length
        // of at least 1.
        EXPECT_EQ(static_cast<const uint8_t *>(data)[length - 1], static_cast<uint8_t>(position));
    }
    void OnMediaEnd() override { ++ends; }
};

class RecvRecorder : public CBLVideo_RecvEvents {
public:
    int resized = 0;
    DWORD thread = 0;
    void OnResize() override {
        ++resized;
        thread = ::GetCurrentThreadId();
    }
};

class VideoTest : public ControlsFixture {
protected:
    // The base fixture goes first because both controls are created as children of its dialog. The
    // ids 1011 and 1012 are the child window ids.
    void SetUp() override {
        ControlsFixture::SetUp();
        ASSERT_TRUE(send.Create(Dialog(), RECT{0, 0, 320, 240}, 1011, &sendEvents));
        ASSERT_TRUE(recv.Create(Dialog(), RECT{330, 0, 650, 240}, 1012, &recvEvents));
    }
    // The controls go before the dialog that hosts them. They must also go before the members are
    // destroyed: the recorders are declared after the controls, so C++ destroys them first, and a
    // control still alive by then would hold a pointer to a dead sink.
    void TearDown() override {
        send.DestroyControl();
        recv.DestroyControl();
        ControlsFixture::TearDown();
    }
    // One call and the journal line it must produce, without the trailing newline. The name only
    // labels a failure.
    struct Row {
        const char *name;
        std::function<void()> call;
        std::wstring line;
    };
    // Clears the journal before each call and compares the whole text afterwards, so an additional
    // or missing dispatch fails as surely as a wrong argument. A line is the dispatch id, a colon
    // and the typed arguments: SetFlip(FALSE, TRUE) must leave "8: bool 0, bool 1". The checks are
    // non-fatal, so one bad row does not hide the rest.
    void CheckJournal(classlib::CControlHost &host, const std::vector<Row> &rows) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            ClearJournal(host);
            row.call();
            EXPECT_EQ(Journal(host), row.line + L"\n");
        }
    }
    CBLVideo_Send send;
    CBLVideo_Recv recv;
    SendRecorder sendEvents;
    RecvRecorder recvEvents;
};
} // namespace

// Pins the dispatch id, argument order and variant type of each listed call. Return values are
// ignored here. The types matter as much as the values: SetSourceChannel sends 0 as i2 but 65534
// as i4, which is too large for a signed 16-bit argument.
TEST_F(VideoTest, EverySendMethodReachesTheControlWithItsDispatchIdAndArguments) {
    // SetStillImage passes the buffer's address, and the expected line holds that same address, so
    // the call and Addr must use this one array.
    const uint8_t pixels[16] = {};
    CheckJournal(send,
                 {
                     {"OpenCamera", [&] { send.OpenCamera(0, 640, 480, 2, TRUE, 0); },
                      L"1: i2 0, i2 640, i2 480, i4 2, bool 1, i2 0"},
                     {"ShowPropertyPage", [&] { send.ShowPropertyPage(); }, L"5:"},
                     {"SetFlip", [&] { send.SetFlip(FALSE, TRUE); }, L"8: bool 0, bool 1"},
                     {"GetErrorCode", [&] { send.GetErrorCode(); }, L"9:"},
                     {"GetErrorText", [&] { send.GetErrorText(); }, L"10:"},
                     {"SetDeinterlace", [&] { send.SetDeinterlace(TRUE); }, L"11: bool 1"},
                     {"SelectCrossbarInput", [&] { send.SelectCrossbarInput(3); }, L"13: i4 3"},
                     {"GetRendererName", [&] { send.GetRendererName(); }, L"15:"},
                     {"SetSourceChannel", [&] { send.SetSourceChannel(0, 65534); }, L"16: i2 0, i4 65534"},
                     {"OpenMediaFile", [&] { send.OpenMediaFile(L"C:\\m.wmv"); }, L"17: bstr \"C:\\m.wmv\""},
                     {"SeekMedia", [&] { send.SeekMedia(42); }, L"18: i4 42"},
                     {"SetMediaVolume", [&] { send.SetMediaVolume(127); }, L"19: i2 127"},
                     {"GetMediaPosition", [&] { send.GetMediaPosition(); }, L"21:"},
                     {"GetMediaState", [&] { send.GetMediaState(); }, L"22:"},
                     {"PlayMedia", [&] { send.PlayMedia(); }, L"23:"},
                     {"PauseMedia", [&] { send.PauseMedia(); }, L"24:"},
                     {"StopMedia", [&] { send.StopMedia(); }, L"25:"},
                     {"SetSourceMode", [&] { send.SetSourceMode(1); }, L"26: i2 1"},
                     {"SetFrameRate", [&] { send.SetFrameRate(15); }, L"27: i2 15"},
                     {"GetMediaInfo", [&] { send.GetMediaInfo(); }, L"28:"},
                     {"SeekMediaBy", [&] { send.SeekMediaBy(-10); }, L"29: i4 -10"},
                     {"SetFrameRateLimit", [&] { send.SetFrameRateLimit(30); }, L"30: i2 30"},
                     {"SetCaption", [&] { send.SetCaption(L"Demo User"); }, L"31: bstr \"Demo User\""},
                     {"ShowCaption", [&] { send.ShowCaption(TRUE); }, L"32: bool 1"},
                     {"SetVoiceLevel", [&] { send.SetVoiceLevel(0); }, L"33: i2 0"},
                     {"ShowOverlay", [&] { send.ShowOverlay(FALSE); }, L"34: bool 0"},
                     {"SetCaptionLarge", [&] { send.SetCaptionLarge(TRUE); }, L"36: bool 1"},
                     {"SetCaptionPosition", [&] { send.SetCaptionPosition(2); }, L"37: i2 2"},
                     {"SetStillImage", [&] { send.SetStillImage(pixels, 16, 2, 2); },
                      L"38: " + Addr(pixels) + L", i4 16, i2 2, i2 2"},
                 });
}

// The same check for the receive control. Its ids are numbered separately from the send control's:
// id 1 is Reset here and OpenCamera there.
TEST_F(VideoTest, EveryReceiveMethodReachesTheControlWithItsDispatchIdAndArguments) {
    const uint8_t packet[20] = {0x80, 96};
    CheckJournal(recv, {
                           {"Reset", [&] { recv.Reset(); }, L"1:"},
                           {"Initialize", [&] { recv.Initialize(0); }, L"7: i4 0"},
                           {"PutData", [&] { recv.PutData(packet, 20); }, L"2: " + Addr(packet) + L", i4 20"},
                           {"SetNoVideo", [&] { recv.SetNoVideo(TRUE); }, L"6: bool 1"},
                           {"SetFlip", [&] { recv.SetFlip(TRUE, TRUE); }, L"8: bool 1, bool 1"},
                           {"LoadDecoder", [&] { recv.LoadDecoder(L"BLLibrary01U.dll", 3, L""); },
                            L"11: bstr \"BLLibrary01U.dll\", i2 3, bstr \"\""},
                           {"Decode", [&] { recv.Decode(); }, L"12:"},
                           {"GetRendererName", [&] { recv.GetRendererName(); }, L"13:"},
                           {"SetCaption", [&] { recv.SetCaption(L"Guest"); }, L"14: bstr \"Guest\""},
                           {"ShowCaption", [&] { recv.ShowCaption(TRUE); }, L"15: bool 1"},
                           {"SetVoiceLevel", [&] { recv.SetVoiceLevel(7); }, L"16: i2 7"},
                           {"ShowOverlay", [&] { recv.ShowOverlay(TRUE); }, L"17: bool 1"},
                           {"SetCaptionLarge", [&] { recv.SetCaptionLarge(FALSE); }, L"19: bool 0"},
                           {"SetCaptionPosition", [&] { recv.SetCaptionPosition(1); }, L"20: i2 1"},
                           {"SetStillImage", [&] { recv.SetStillImage(packet, 20, 5, 1); },
                            L"21: " + Addr(packet) + L", i4 20, i2 5, i2 1"},
                       });
}

TEST_F(VideoTest, TheCameraFiresRealFramesOnTheUserInterfaceThread) {
    // Index 3 has no camera behind it. The code and text of this failure are read before the next
    // open, which sets the code back to 0 when it succeeds.
    EXPECT_FALSE(send.OpenCamera(3, 320, 240, 0, FALSE, 0));
    EXPECT_EQ(send.GetErrorCode(), CBLVideo_Send::kErrorNoCamera);
    EXPECT_EQ(send.GetErrorText(), L"no camera at this index");
    EXPECT_EQ(send.GetRendererName(), L"stand-in GDI renderer");

    send.SetFrameRate(50);
    ASSERT_TRUE(send.OpenCamera(0, 160, 120, 0, FALSE, 0));
    EXPECT_EQ(send.GetErrorCode(), 0);
    EXPECT_TRUE(send.SelectCrossbarInput(0));
    EXPECT_FALSE(send.SelectCrossbarInput(1));
    // Frames arrive while messages are pumped. At 50 frames a second three of them take about 60
    // ms, so the 5000 ms limit only matters when something is broken.
    ASSERT_TRUE(PumpUntil([&] { return sendEvents.frames.size() >= 3; }, 5000));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Frame &f = sendEvents.frames[i];
        EXPECT_EQ(f.format, L"I420");
        EXPECT_EQ(f.width, 160);
        EXPECT_EQ(f.height, 120);
        // I420 holds a full-size brightness plane and two quarter-size colour planes: 160 * 120 =
        // 19200, plus 2 * 4800, gives 28800 bytes.
        ASSERT_EQ(f.bytes.size(), 160u * 120u * 3u / 2u);
        EXPECT_EQ(f.thread, ::GetCurrentThreadId());
        // Row 5, column 7 is byte 807 of the brightness plane. The value is row + column + frame
        // number, so 12 in the first frame and 13 in the second, which shows that the picture
        // changes and that frames arrive in order.
        EXPECT_EQ(f.bytes[5 * 160 + 7], static_cast<uint8_t>(5 + 7 + i)); // the moving ramp
        // The last byte lies in a colour plane, where 128 means no colour.
        EXPECT_EQ(f.bytes.back(), 128);
    }
    // A still source sends a flat picture.
    send.SetSourceMode(1);
    // The count is taken after the mode switch, so the wait ends on a frame delivered later than
    // the switch.
    const size_t seen = sendEvents.frames.size();
    ASSERT_TRUE(PumpUntil([&] { return sendEvents.frames.size() > seen; }, 5000));
    EXPECT_EQ(sendEvents.frames.back().bytes[5 * 160 + 7], 16);
}

TEST_F(VideoTest, AMediaFilePlaysFramesAndSoundThenEnds) {
    testsupport::TempFolder folder;
    folder.Touch(L"clip.wmv");
    EXPECT_FALSE(send.OpenMediaFile(folder.File(L"missing.wmv")));
    // After a failed open the info pointer can still be read, and its first element is 0; a
    // successful open turns it to 1. Elements 3 and 4 then hold the picture size.
    EXPECT_EQ(send.GetMediaInfo()[0], 0u);
    ASSERT_TRUE(send.OpenMediaFile(folder.File(L"clip.wmv")));
    const uint32_t *info = send.GetMediaInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info[0], 1u);
    EXPECT_EQ(info[3], 320u);
    EXPECT_EQ(info[4], 240u);
    EXPECT_TRUE(send.SetMediaVolume(100));
    EXPECT_FALSE(send.SetMediaVolume(128));
    EXPECT_TRUE(send.SeekMedia(3));
    // The clip has ten positions, 0 to 9, so 10 is just past the end and is refused.
    EXPECT_FALSE(send.SeekMedia(10));
    // From position 3 a step of -10 would give -7, and the result is 0. Playback below depends on
    // this, since it expects all ten positions from the start.
    EXPECT_TRUE(send.SeekMediaBy(-10)); // clamped at the start
    EXPECT_EQ(send.GetMediaPosition(), 0);

    send.SetFrameRate(100);
    ASSERT_TRUE(send.PlayMedia());
    EXPECT_EQ(send.GetMediaState(), 3);
    ASSERT_TRUE(PumpUntil([&] { return sendEvents.sounds.size() >= 2; }, 5000));
    // Pausing after at least two sounds and playing again must continue from the same place. A
    // restart would deliver some positions twice and break the count of ten below.
    EXPECT_TRUE(send.PauseMedia());
    EXPECT_EQ(send.GetMediaState(), 4);
    EXPECT_TRUE(send.PlayMedia());
    ASSERT_TRUE(PumpUntil([&] { return sendEvents.ends == 1; }, 5000));
    // The states seen in this test are 3 while playing, 4 while paused and 0 once the end event
    // has fired.
    EXPECT_EQ(send.GetMediaState(), 0);
    ASSERT_EQ(sendEvents.sounds.size(), 10u);
    for (long s = 0; s < 10; ++s) {
        SCOPED_TRACE(s);
        // Each position yields one block of 1280 bytes. The L suffix makes the pair's type match
        // the recorder's pair of longs.
        EXPECT_EQ(sendEvents.sounds[s], std::make_pair(1280L, s));
        EXPECT_EQ(sendEvents.frames[s].position, s);
        EXPECT_EQ(sendEvents.frames[s].width, 320);
    }
}

TEST_F(VideoTest, TheReceiverCountsPacketsDecodesAndReportsItsSize) {
    const uint8_t packet[100] = {1};
    recv.PutData(packet, 100); // not initialised: refused
    // The three ids read through CallLong in this test follow the receiver's counters: 0x6010
    // accepted packets, 0x6011 their total bytes, 0x6012 successful decodes. A refused packet does
    // not count.
    EXPECT_EQ(recv.CallLong(0x6010), 0);
    ASSERT_TRUE(recv.Initialize(0));
    EXPECT_FALSE(recv.Decode()); // nothing to decode
    recv.PutData(packet, 100);
    EXPECT_FALSE(recv.Decode()); // no decoder yet
    ASSERT_TRUE(recv.LoadDecoder(L"BLLibrary01U.dll", 1, L""));
    // No new PutData is needed: the packet queued before the decoder was loaded survives the
    // failed Decode and is decoded now.
    EXPECT_TRUE(recv.Decode());
    EXPECT_EQ(recvEvents.resized, 1);
    EXPECT_EQ(recvEvents.thread, ::GetCurrentThreadId());
    recv.PutData(packet, 40);
    EXPECT_TRUE(recv.Decode());
    EXPECT_EQ(recvEvents.resized, 1); // once per reset
    EXPECT_EQ(recv.CallLong(0x6010), 2);
    // 100 + 40 bytes from the two accepted packets.
    EXPECT_EQ(recv.CallLong(0x6011), 140);
    EXPECT_EQ(recv.CallLong(0x6012), 2);
    recv.Reset();
    EXPECT_EQ(recv.CallLong(0x6010), 0);
    EXPECT_TRUE(recv.ShowCaption(TRUE));
    EXPECT_TRUE(recv.SetVoiceLevel(3));
    const uint8_t still[10 * 10 * 3] = {1};
    EXPECT_TRUE(recv.SetStillImage(still, sizeof(still), 10, 10));
    // At three bytes a pixel a 10 by 10 picture takes 300 bytes, as in the accepted call above,
    // and only 100 are offered.
    EXPECT_FALSE(recv.SetStillImage(packet, 100, 10, 10)); // fewer bytes than its rows need
    EXPECT_FALSE(recv.SetStillImage(nullptr, 100, 10, 10));
}

// Fires raw events with bad arguments and checks that the recorders see none of them. Fire still
// returns true for a dropped event, so the proof lies in the recorders and the log.
TEST_F(VideoTest, MalformedVideoEventsAreLoggedAndDropped) {
    const uint8_t bytes[8] = {};
    EXPECT_TRUE(Fire(send, 1, {DispArg::Address(bytes), DispArg::Long(8), DispArg::String(L"I420")}));
    // The argument count and types are right here; the event is dropped because 64 bytes are
    // announced at a null address.
    EXPECT_TRUE(Fire(send, 1,
                     {DispArg::Address(nullptr), DispArg::Long(64), DispArg::String(L"I420"),
                      DispArg::Long(4), DispArg::Long(4), DispArg::Long(0)}));
    EXPECT_TRUE(Fire(send, 2, {DispArg::Address(bytes), DispArg::Long(-1), DispArg::Long(0)}));
    // OnResize takes no arguments, so even one too many is enough to drop it.
    EXPECT_TRUE(Fire(recv, 1, {DispArg::Long(5)}));
    EXPECT_TRUE(Fire(send, 3, {}));
    EXPECT_TRUE(sendEvents.frames.empty());
    EXPECT_TRUE(sendEvents.sounds.empty());
    EXPECT_EQ(sendEvents.ends, 1); // the one well-formed event
    EXPECT_EQ(recvEvents.resized, 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("[CBLVideo_Send] event 1 (OnFrame) dropped: 3 arguments where 6 were expected"),
              std::string::npos);
    // The match stops before the address, so the test does not depend on how a null pointer is
    // printed.
    EXPECT_NE(log.find("[CBLVideo_Send] event 1 (OnFrame) dropped: 64 bytes at"), std::string::npos);
    EXPECT_NE(log.find("[CBLVideo_Send] event 2 (OnMediaPosition) dropped: -1 bytes"), std::string::npos);
    EXPECT_NE(log.find("[CBLVideo_Recv] event 1 (OnResize) dropped"), std::string::npos);
}

TEST_F(VideoTest, AMissingVideoControlIsLoggedAndEveryCallFails) {
    // Both controls come from the server that is about to be unregistered, so they are released
    // first. TearDown calls DestroyControl on them again, which therefore has to tolerate a second
    // call.
    send.DestroyControl();
    recv.DestroyControl();
    ASSERT_TRUE(RegisterStandin(L"BLVideoU.ocx", false));
    CBLVideo_Send missingSend;
    CBLVideo_Recv missingRecv;
    EXPECT_FALSE(missingSend.Create(Dialog(), RECT{0, 0, 10, 10}, 1011, nullptr));
    EXPECT_FALSE(missingRecv.Create(Dialog(), RECT{0, 0, 10, 10}, 1012, nullptr));
    // The registration is restored before the remaining checks, so a failure further down cannot
    // leave later tests without the control. The calls below must still fail: a control whose
    // creation failed is not created later on demand.
    ASSERT_TRUE(RegisterStandin(L"BLVideoU.ocx", true));
    EXPECT_FALSE(missingSend.OpenCamera(0, 320, 240, 0, FALSE, 0));
    // Without a control, getters return neutral values: a null pointer, 0 or an empty string.
    // Callers of GetMediaInfo must check for null before reading an element.
    EXPECT_EQ(missingSend.GetMediaInfo(), nullptr);
    EXPECT_EQ(missingSend.GetMediaState(), 0);
    EXPECT_EQ(missingSend.GetErrorText(), L"");
    EXPECT_FALSE(missingRecv.Initialize(0));
    missingRecv.PutData("x", 1);
    EXPECT_FALSE(missingRecv.Decode());
    const std::string log = LogText();
    // 0x80040154 is REGDB_E_CLASSNOTREG, the COM error for a class that is not registered.
    EXPECT_NE(log.find("[CBLVideo_Send] control {5976EAC9-8C14-4253-ABD5-B3BE4D3E1DC8} could not be created: "
                       "0x80040154"),
              std::string::npos);
    EXPECT_NE(log.find("[CBLVideo_Recv] control {6A6ABBA7-EC69-4151-957C-B59DCD56DDDD} could not be created"),
              std::string::npos);
}

// The demo: one dialog with the board and a send and a receive video control side by side; the
// camera's frames flow into the receiver; closing the dialog releases all three controls.
class DemoTest : public ControlsFixture {};

TEST_F(DemoTest, ADialogHostsTheBoardAndBothVideoControlsSideBySide) {
    CBLBoard2 board;
    CBLVideo_Send send;
    CBLVideo_Recv recv;
    SendRecorder sendEvents;
    RecvRecorder recvEvents;
    ASSERT_TRUE(board.Create(Dialog(), RECT{0, 0, 400, 300}, 1023, nullptr));
    ASSERT_TRUE(send.Create(Dialog(), RECT{410, 0, 570, 120}, 1011, &sendEvents));
    ASSERT_TRUE(recv.Create(Dialog(), RECT{410, 130, 570, 250}, 1012, &recvEvents));
    // Live objects are counted per server file, so the two video controls share one count.
    EXPECT_EQ(LiveObjects(L"BLBoardU.ocx"), 1);
    EXPECT_EQ(LiveObjects(L"BLVideoU.ocx"), 2);
    EXPECT_EQ(::GetDlgItem(Dialog(), 1023), board.m_hWnd);
    EXPECT_EQ(::GetDlgItem(Dialog(), 1011), send.m_hWnd);
    EXPECT_EQ(::GetDlgItem(Dialog(), 1012), recv.m_hWnd);

    // The receiver is made ready before forward is set and the camera opened; otherwise the first
    // frames would be refused or left undecoded.
    ASSERT_TRUE(recv.Initialize(0));
    ASSERT_TRUE(recv.LoadDecoder(L"BLLibrary01U.dll", 1, L""));
    sendEvents.forward = &recv;
    send.SetFrameRate(50);
    ASSERT_TRUE(send.OpenCamera(0, 64, 48, 0, FALSE, 0));
    ASSERT_TRUE(PumpUntil([&] { return sendEvents.frames.size() >= 3; }, 5000));
    // Each recorded frame was also put and decoded inside OnFrame, so three frames mean at least
    // three decodes. More may have arrived in the same pump, hence no exact match.
    EXPECT_GE(recv.CallLong(0x6012), 3); // every frame was decoded by the receiver
    EXPECT_EQ(recvEvents.resized, 1);
    EXPECT_EQ(board.OpenSource(L"", 7, 1), 1);

    // The focus goes to the control's own window.
    ::ShowWindow(Dialog(), SW_SHOW);
    board.SetFocus();
    EXPECT_EQ(::GetFocus(), board.GetControlWindow());

    // The three wrappers are still in scope here, so the counts below reach 0 through the dialog's
    // destruction and not through their destructors.
    DestroyDialog();
    EXPECT_EQ(LiveObjects(L"BLBoardU.ocx"), 0);
    EXPECT_EQ(LiveObjects(L"BLVideoU.ocx"), 0);
    const size_t frames = sendEvents.frames.size();
    // The condition is never true, so this pumps messages for the full 100 ms. At 50 frames a
    // second a camera still running would deliver about five frames in that time.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(sendEvents.frames.size(), frames); // no frame after the release
}
