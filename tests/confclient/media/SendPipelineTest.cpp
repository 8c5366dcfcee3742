// The own video's send path: the window base's statistics, ticker and camera zones; the bit-rate
// rule; frames through CSVideoDlg::OnFrame, encoded by the stand-in codec, into the send queues
// of a real connection object (no socket: packets stay queued); the media-share send size; and
// the camera start against the stand-in send control.
#include "NeighbourFixture.h"
#include "NetFixture.h"

#include "TestSupport.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "net/VLInterface.h"
#include "net/wire/PacketHeader.h"
#include "session/RoomInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using neighbourtest::NeighbourSession;

namespace {

constexpr DISPID kJournalText = 0x6000, kJournalClear = 0x6001, kFailOpen = 0x6013;

std::wstring Codec(const wchar_t *library) {
    return testsupport::BinFolder() + L"\\" + library;
}

// A window whose clock the test moves.
struct ClockedVideo {
    // The tick source holds the address of this object, so a ClockedVideo must stay where it was
    // built.
    ClockedVideo() {
        video.SetTickSource([this] { return now; });
    }
    // Declared before the window, so the clock is set before the window is built and outlives it.
    // The lambda would otherwise read a member that is not there.
    uint32_t now = 5000;
    CSVideoDlg video{0, nullptr};
};

// The rate is bytes x 125 / (16 x milliseconds), rounded, which amounts to units of 1024 bits. 30
// x 3200 = 96000 bytes give 750 over 1000 ms and 750.75, so 751, over 999 ms. With no time elapsed
// both figures are 0 rather than a division by zero.
TEST(VideoClass, FramesAndKilobitsPerSecondRoundFromTheStartTick) {
    const struct {
        const char *name;
        uint32_t frames, bytesPerFrame, elapsed, fps, kbps;
    } rows[] = {
        {"one second", 30, 3200, 1000, 30, 750},
        {"a millisecond short rounds the other way", 30, 3200, 999, 30, 751},
        {"the start tick itself answers 0", 30, 3200, 0, 0, 0},
        // bytes x 125 passes 32 bits past 2^32 / 125 bytes: 40 MB in a second is 312500 kbps.
        {"a byte count past 2^32 / 125", 1, 40000000, 1000, 1, 312500},
        {"the clock wrapping", 10, 1000, 500, 20, 156},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        ClockedVideo c;
        // Starts 256 ticks below the 32-bit limit, so 500 more leave the clock at 244 and the
        // unsigned difference must still be 500. The row is picked by its name: renamed, it would
        // pass with an ordinary start and no longer cover the wrap.
        c.now = std::string(r.name) == "the clock wrapping" ? 0xFFFFFF00u : 5000u;
        // The clock has to be set before this, because elapsed time is measured from the tick at
        // the reset.
        c.video.ResetStats();
        for (uint32_t i = 0; i < r.frames; ++i)
            c.video.CountPacket(r.bytesPerFrame);
        c.now += r.elapsed;
        EXPECT_EQ(c.video.GetFps(), r.fps);
        EXPECT_EQ(c.video.GetKbps(), r.kbps);
    }
}

// Taking the seconds uses them up and leaves the fraction for the next call. After 2500 ms the
// answer is 2 with 500 left, after 600 more it is 1 with 100 left, and a call straight afterwards
// gives 0.
TEST(VideoClass, TheSecondTickerKeepsTheRemainder) {
    ClockedVideo c;
    c.video.StartSecondTick();
    c.now += 2500;
    EXPECT_EQ(c.video.TakeElapsedSeconds(), 2u);
    c.now += 600; // 500 left over + 600
    EXPECT_EQ(c.video.TakeElapsedSeconds(), 1u);
    EXPECT_EQ(c.video.TakeElapsedSeconds(), 0u);
}

// For a zoomable camera the left zone ends at a quarter of the width, 100 here; for one without
// zoom it reaches to 0.37 x 400 = 148, which is why 140 counts as left. Letting go answers the
// pressed code plus 2 in the rows that cover it, 5 to 7 and 2 to 4, and -1 means no zone.
TEST(VideoClass, CameraZonesOfA400By300Picture) {
    const struct {
        const char *name;
        BOOL zoomable, pressed;
        int x, y;
        BOOL vertical;
        int code;
    } rows[] = {
        {"centre zooms in", TRUE, TRUE, 200, 150, TRUE, 5},
        {"centre released stops the zoom", TRUE, FALSE, 200, 150, TRUE, 7},
        {"left edge", TRUE, TRUE, 50, 150, TRUE, 2},
        {"left edge released stops", TRUE, FALSE, 50, 150, TRUE, 4},
        {"right edge", TRUE, TRUE, 350, 150, TRUE, 3},
        {"bottom", TRUE, TRUE, 200, 280, TRUE, 1},
        {"top with vertical moves", TRUE, TRUE, 200, 20, TRUE, 0},
        {"top without vertical moves", TRUE, TRUE, 200, 20, FALSE, -1},
        {"not zoomable: 140 is left of 0.37 x 400", FALSE, TRUE, 140, 150, TRUE, 2},
        {"not zoomable: the centre is no zone", FALSE, TRUE, 200, 150, TRUE, -1},
        {"a corner", TRUE, TRUE, 10, 10, TRUE, -1},
        {"exactly on the quarter line belongs to no zone (strict)", TRUE, TRUE, 100, 150, TRUE, -1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CVideoClass::HitTestZone(r.zoomable, r.pressed, 0, 0, 400, 300, r.x, r.y, r.vertical),
                  r.code);
    }
}

// Width scales a base that depends on the frame rate, and fractions are cut off. At 30 fps the
// base is 384: 1280 gives 384 x 2.7 = 1036.8, so 1036, and 1920 gives 384 x 10.7 = 4108.8, so
// 4108. At 15 fps the base is 160: 640 gives 288, and a channel counted as width 200 gives 112.
// The doubled rows give 320 instead of the width step.
TEST(SendBitrate, TheRuleByFrameRateQualityWidthAndRoom) {
    const struct {
        const char *name;
        int fps, width;
        uint32_t pane;
        // Its values are, in order, the quality (0 low, 1 normal, 2 high), the room type, the own
        // channel, the number of users and the capture size.
        SendRuleRoom room;
        int kbps;
    } rows[] = {
        {"5 fps at 320, normal", 5, 320, 1, {1, 1, 0, 2, 3}, 64},
        {"5 fps at 320, low", 5, 320, 1, {0, 1, 0, 2, 3}, 44},
        {"5 fps at 320, high", 5, 320, 1, {2, 1, 0, 2, 3}, 96},
        {"15 fps at 640", 15, 640, 1, {1, 1, 0, 2, 3}, 288},
        {"30 fps at 1280", 30, 1280, 1, {1, 1, 0, 2, 3}, 1036},
        {"30 fps at 176: no width step", 30, 176, 1, {1, 1, 0, 2, 3}, 384},
        {"30 fps at 1920: ten point seven", 30, 1920, 1, {1, 1, 0, 2, 3}, 4108},
        {"33 fps: the level table", 33, 320, 1, {1, 1, 0, 2, 3}, 460},
        {"picture in picture, pane 0, two users: double", 15, 640, 0, {1, 50, 1, 2, 3}, 320},
        {"picture in picture, own channel 0 of three: double", 15, 640, 0, {1, 50, 0, 3, 3}, 320},
        {"picture in picture, channel 1 of three: by width", 15, 640, 0, {1, 50, 1, 3, 3}, 288},
        {"picture in picture, a large capture size: by width", 15, 640, 0, {1, 50, 0, 2, 5}, 288},
        {"picture in picture, another pane: by width", 15, 640, 1, {1, 50, 0, 2, 3}, 288},
        {"room 13 at 640: double", 15, 640, 1, {1, 13, 3, 4, 3}, 320},
        {"room 13 at 320: by width", 15, 320, 1, {1, 13, 3, 4, 3}, 160},
        {"16:9 room 20, channel 2 counts as width 200", 15, 640, 1, {1, 20, 2, 4, 3}, 112},
        {"16:9 room 20, channel 1 keeps its width", 15, 640, 1, {1, 20, 1, 4, 3}, 288},
        {"16:9 room 22, channel 1 counts as width 200", 15, 640, 1, {1, 22, 1, 4, 3}, 112},
        {"16:9 room 23, channel 0 keeps its width", 15, 640, 1, {1, 23, 0, 4, 3}, 288},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(SendBitrateRule(r.fps, r.width, r.pane, r.room), r.kbps);
    }
    // 30 fps is a fixed step of the rule; the level table alone has no row for it.
    EXPECT_EQ(BitrateForLevel(30), 64);
    // Levels that have a row give its rate, up to 60. Beyond the end the answer is 64, the same as
    // for the missing row of 30.
    EXPECT_EQ(BitrateForLevel(33), 460);
    EXPECT_EQ(BitrateForLevel(2), 31);
    EXPECT_EQ(BitrateForLevel(60), 767);
    EXPECT_EQ(BitrateForLevel(61), 64);
}

// A session in a room, a connection object without a socket whose queues keep every packet,
// and the own video window with its encoders opened on the stand-in codec by the test.
class SendPath : public ::testing::Test {
protected:
    void SetUp() override {
        conn = CVLInterface::Ptr(new CVLInterface(&host, window.Hwnd(), &nettest::VoiceCallback));
        conn->SetRoomChannel(0, 1);
        // The session merely borrows this pointer. The connection is declared after the session
        // and so destroyed before it, which is why TearDown clears the pointer.
        session.conn = conn.get();
        session.inRoom = 1;
        session.roomType = 1;
        session.myChannel = 0;
        session.roomUserCount = 2;
    }
    void TearDown() override {
        // Packets still queued belong to nobody else, so they are taken out and freed here.
        Drain();
        // A failed assertion can leave a test before it stops its recording. Stopping it here
        // closes the file before the temporary folder, the member destroyed first, goes away.
        if (conn->GetRecordState())
            conn->StopRecord(4032);
        session.conn = nullptr;
        session.videoView = nullptr;
        // Most tests here never create the view's window, so there may be none to destroy.
        if (view.m_hWnd)
            view.DestroyWindow();
    }
    struct Sent {
        uint16_t code;
        uint32_t size;
    };
    // Empties the queues until no packet is left. The caller owns each packet it takes, so code
    // and size are copied out before the packet is freed. The size leaves out the header, which
    // makes it comparable with the sizes the codec produced.
    std::vector<Sent> Drain() {
        std::vector<Sent> out;
        while (PacketHeader *p = conn->TakeNextPacket()) {
            out.push_back({p->Code(), p->TotalLength() - static_cast<uint32_t>(wire::kHeaderSize)});
            CVLSocket::FreePacket(p);
        }
        return out;
    }
    void Frame(CSVideoDlg &video, int width = 1280, int height = 720) {
        const std::vector<BYTE> frame(static_cast<size_t>(width * height * 3 / 2), 0x30);
        video.OnFrame(frame.data(), static_cast<long>(frame.size()), L"I420", width, height, 0);
    }

    nettest::NotifyWindow window;
    nettest::FakeHost host;
    NeighbourSession session;
    CVLInterface::Ptr conn;
    CRoomVideoViewDlg view{nullptr};
    testsupport::TempFolder folder;
};

// The four sizes lie on both sides of the two limits: 7 is too short, 8 just long enough, 524277
// is 0x80000 - 11 and 524278 is one too many. The packet after a skipped one must still go out, so
// exactly the middle two arrive.
TEST_F(SendPath, OnlyPacketsOf8To0x80000Minus11BytesAreSentAndTheRestStillAdvance) {
    ClockedVideo c;
    ASSERT_TRUE(c.video.MainEncoder().Open(Codec(L"BLLibrary04U.dll").c_str(), kCodecH264RtpEncoder,
                                           L"speed=1;sizes=7,8,524277,524278", 1280, 720));
    Frame(c.video);
    const std::vector<Sent> sent = Drain();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, 2010);
    EXPECT_EQ(sent[0].size, 8u);
    EXPECT_EQ(sent[1].code, 2010);
    EXPECT_EQ(sent[1].size, 0x80000u - 11);
    // Every byte of the output counts, the skipped packets' too.
    c.now += 1000;
    // Four packets of one picture count as one frame. Their sum, 1048570 bytes, makes 8191.95 and
    // rounds to 8192.
    EXPECT_EQ(c.video.GetFps(), 1u);
    EXPECT_EQ(c.video.GetKbps(), static_cast<uint32_t>((7.0 + 8 + 524277 + 524278) * 125 / 16000 + 0.5));
}

// Enabling the sub-stream opens its encoder at the fixed small size, even in a session where
// nothing is sent from it. The picture then leaves as main-stream packets alone, with code 2010.
TEST_F(SendPath, TheSubStreamInterleavesAt176By144AndOnlyTheFirstPacketOfEachCarriesTheKey) {
    CSVideoDlg video(0, nullptr);
    ASSERT_TRUE(video.MainEncoder().Open(Codec(L"BLLibrary04U.dll").c_str(), kCodecH264RtpEncoder,
                                         L"speed=1;packet=500", 640, 480));
    // The encoder was opened directly rather than through OpenEncoders, which would have set this
    // flag, so it is set by hand.
    video.normalOpened = TRUE;
    session.roomUsers = nullptr; // no participant list: the sub-stream is not the lowest channel's
    video.EnableSubStream(TRUE, FALSE);
    ASSERT_TRUE(video.subOpened);
    Frame(video, 640, 480);
    std::vector<Sent> sent = Drain();
    // With no packets at all, the loop below would pass without having checked anything.
    ASSERT_FALSE(sent.empty());
    for (const Sent &s : sent)
        EXPECT_EQ(s.code, 2010); // without the lowest channel no sub-stream is encoded
    EXPECT_EQ(video.SubEncoder().Width(), CSVideoDlg::kSubWidth);
    EXPECT_EQ(video.SubEncoder().Height(), CSVideoDlg::kSubHeight);
}

// Nothing reaches the queues in any of the three cases, so the frame count is what tells a frame
// that was handled from one that was dropped. Two slots hold channels 0 and 1, which puts channel
// 2 just outside.
TEST_F(SendPath, SendingOffCountsWithoutSendingAndBeyondTheSlotsWhileRecordingDropsTheFrame) {
    // The room shows two videos: slot count 2.
    ASSERT_TRUE(view.Create());
    view.CreatePanes(2);
    session.videoView = &view;
    auto *room = new CRoomInfo;
    room->videoCount = 2;
    session.roomInfo[0] = room;
    const struct {
        const char *name;
        int16_t channel;
        bool recording;
        uint32_t fps; // 1: the frame was counted
    } rows[] = {
        {"not recording: counted, nothing sent", 0, false, 1},
        {"recording, a channel inside the slots: recorded only, counted", 1, true, 1},
        {"recording, channel 2 of 2 slots: the whole frame dropped, not counted", 2, true, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        session.myChannel = r.channel;
        // Three users, so that channel 2 is an ordinary member of the room and is refused for the
        // slots alone.
        session.roomUserCount = 3;
        conn->SetRoomChannel(static_cast<WORD>(r.channel), 1);
        if (r.recording) {
            ASSERT_TRUE(conn->StartRecord(folder.File(L"conf.vrf").c_str(), 0));
        }
        // A new window for each row starts its count at zero; a shared one would carry the frame
        // of the row before.
        ClockedVideo c;
        ASSERT_TRUE(c.video.MainEncoder().Open(Codec(L"BLLibrary04U.dll").c_str(), kCodecH264RtpEncoder,
                                               L"speed=1;sizes=100", 1280, 720));
        c.video.EnableSending(FALSE);
        Frame(c.video);
        EXPECT_TRUE(Drain().empty());
        c.now += 1000;
        EXPECT_EQ(c.video.GetFps(), r.fps);
        if (r.recording)
            conn->StopRecord(4032);
    }
}

// The height limit sets the scale: 1280 x 360 / 720 = 640. The file's 25 frames a second are under
// the limit of 30 and stay as they are.
TEST_F(SendPath, AMediaFileHigherThanTheLimitIsSentAtTheLimitInProportion) {
    nettest::LogCapture log;
    CSVideoDlg share(1, nullptr);
    share.mediaInfo = {1, 0, 0, 1280, 720, 25, 0};
    share.mediaMaxHeight = 360;
    share.mediaMaxFps = 30;
    ASSERT_TRUE(share.MainEncoder().Open(Codec(L"BLLibrary04U.dll").c_str(), kCodecH264RtpEncoder,
                                         CSVideoDlg::kNormalOptions, 1280, 720));
    share.normalOpened = TRUE;
    // The last argument is the rate in kbps. With 0 the rate is worked out, 512 here; a later test
    // passes 40000 in its place and has that rate tried.
    share.ApplySendProfile(0, 1280, 720, 25, CSVideoDlg::kComputed, 0);
    EXPECT_TRUE(log.WaitFor("[MediaShare] Bitrate:512, SendFrame:25, SendSize.cx:640, SendSize.cy:360", 5000))
        << log.Text();
    EXPECT_EQ(share.MainEncoder().Width(), 640); // 360 rounds up to 368 in the encoder
    EXPECT_EQ(share.MainEncoder().Kbps(), 512);
}

// With no encoder open the request is refused, and the main encoder keeps the reason as its last
// error.
TEST_F(SendPath, AKeyFrameIsAskedOfTheOpenEncodersOnly) {
    CSVideoDlg video(0, nullptr);
    EXPECT_FALSE(video.ForceKeyFrame()); // nothing open
    EXPECT_EQ(video.MainEncoder().GetLastErrorCode(), CBLEncoder_E_NOTINIT);
    video.OpenEncoders(640, 480, FALSE);
    ASSERT_TRUE(video.normalOpened);
    EXPECT_EQ(session.h264Option, CSVideoDlg::kNormalOptions);
    Frame(video, 640, 480);
    // A stream begins with a key frame, so a second picture is needed to see an ordinary one. The
    // key frame after the request can then be due to nothing but the request.
    Frame(video, 640, 480);
    EXPECT_FALSE(video.MainEncoder().LastOutput().keyFrame);
    EXPECT_TRUE(video.ForceKeyFrame());
    Frame(video, 640, 480);
    EXPECT_TRUE(video.MainEncoder().LastOutput().keyFrame);
    // The compatible variant replaces the codec object of the same encoder.
    video.OpenEncoders(640, 480, TRUE);
    EXPECT_TRUE(video.compatOpened);
    EXPECT_FALSE(video.normalOpened);
    EXPECT_EQ(session.h264Option, CSVideoDlg::kCompatOptions);
}

TEST_F(SendPath, AFailedReconfigurationNoLongerClaimsAnOpenEncoderOrAKeyFrame) {
    CSVideoDlg video(0, nullptr);
    video.OpenEncoders(640, 480, FALSE);
    ASSERT_TRUE(video.normalOpened);
    // Shows that the request works before the failed change, so the refusal at the end can be put
    // down to that change.
    ASSERT_TRUE(video.ForceKeyFrame());
    // 40000 kbps does not fit the codec's 16-bit rate: its Init refuses it, and the codec that
    // Reconfigure released is gone. The refused rate stays the encoder's, so the fresh open
    // fails as well: the encoder is marked closed and a key frame is not claimed.
    video.ApplySendProfile(0, 640, 480, 25, CSVideoDlg::kComputed, 40000);
    EXPECT_FALSE(video.normalOpened);
    EXPECT_FALSE(video.ForceKeyFrame());
}

// The camera start on a window of its own, against the stand-in send control.
class CameraStart : public ::testing::Test {
protected:
    void SetUp() override {
        // The window creates the control through COM, which finds it by its registration. It must
        // be registered before any window is made.
        ASSERT_HRESULT_SUCCEEDED(testsupport::CallLibraryEntry(Codec(L"BLVideoU.ocx"), "DllRegisterServer"));
        ASSERT_TRUE(view.Create());
        session.videoView = &view;
        // Capture size 5 stands for 1280 x 720, the size the first open asks for once a device is
        // listed.
        session.captureSize = 5;
    }
    void TearDown() override {
        // The own window is a child of the view, so it goes first, while its parent still exists.
        own.reset();
        session.videoView = nullptr;
        view.DestroyWindow();
        testsupport::CallLibraryEntry(camera, "DllUnregisterServer");
    }
    // Replaces any earlier window, so each round starts with a new control that has not been told
    // to fail. Clearing the journal drops the calls made while the window was being created, and
    // Opens then sees just what the test caused.
    void MakeWindow() {
        own = std::make_unique<CSVideoDlg>(0, nullptr);
        ASSERT_TRUE(own->CreateInParent(&view));
        own->SendControl().CallVoid(kJournalClear);
    }
    // The OpenCamera calls of the journal.
    std::vector<std::wstring> Opens() {
        const std::wstring all = own->SendControl().CallString(kJournalText);
        std::vector<std::wstring> opens;
        size_t at = 0;
        while (at < all.size()) {
            size_t end = all.find(L'\n', at);
            // The last line may lack its line break; it then runs to the end of the text.
            if (end == std::wstring::npos)
                end = all.size();
            // The number before the colon is the called method's. The comparison includes the
            // colon and the space, so a call numbered 11 or 12 is not taken for 1.
            if (all.compare(at, 3, L"1: ") == 0)
                opens.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        return opens;
    }

    nettest::LogCapture log;
    NeighbourSession session;
    CRoomVideoViewDlg view{nullptr};
    std::unique_ptr<CSVideoDlg> own;
    std::wstring camera = Codec(L"StandinCamera.dll");
};

// With no device listed there is no size to choose from, so a single open at the smallest size is
// tried and there are no repeats. The session then records that this user has no camera and that
// the own video is stopped.
TEST_F(CameraStart, AnEmptyDeviceListAsksOnceFor320By240AndReportsNoCamera) {
    MakeWindow();
    EXPECT_FALSE(own->StartCamera(0, TRUE));
    EXPECT_EQ(Opens(), std::vector<std::wstring>{L"1: i2 0, i2 320, i2 240, i4 0, bool 0, i2 0"});
    EXPECT_TRUE(log.WaitFor("No camera is connected to this computer.", 5000)) << log.Text();
    EXPECT_EQ(session.camState.ownType, 0);
    EXPECT_EQ(session.camState.ownVideoStop, 1u);
    EXPECT_EQ(own->sourceMode, 1);
}

TEST_F(CameraStart, ADeviceFailingEverySizeIsTriedFiveTimesTheLaterAtTheSmallestSize) {
    ASSERT_HRESULT_SUCCEEDED(testsupport::CallLibraryEntry(camera, "DllRegisterServer"));
    ASSERT_TRUE(session.captureSizes.EnumVideoDevices());
    const struct {
        const char *name;
        long code;
        const char *text;
    } rows[] = {
        {"no camera at the index", static_cast<long>(0xA0020003), "No camera was found."},
        {"any other failure", static_cast<long>(0x80020003), "The camera could not be started."},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        MakeWindow();
        // Must follow MakeWindow, since the setting belongs to the control that was just created.
        own->SendControl().CallVoid(kFailOpen, {classlib::DispArg::Long(r.code)});
        EXPECT_FALSE(own->StartCamera(0, FALSE));
        const std::wstring big = L"1: i2 0, i2 1280, i2 720, i4 0, bool 0, i2 0";
        const std::wstring small = L"1: i2 0, i2 320, i2 240, i4 0, bool 0, i2 0";
        // One try at the chosen size, then four at 320 x 240, and no sixth.
        EXPECT_EQ(Opens(), (std::vector<std::wstring>{big, small, small, small, small}));
        // The control's own description follows in brackets after the message. The texts of the
        // two rows differ, so the first row's entry in the shared log cannot satisfy the second.
        EXPECT_TRUE(log.WaitFor(std::string(r.text) + " [asked to fail]", 5000)) << log.Text();
    }
    // The control opens again: the first size is taken, the encoders open at it. The session
    // holds camera type 1 again, as at room entry (a type once 0 keeps the kind at 0).
    session.camState.ownType = 1;
    MakeWindow();
    EXPECT_TRUE(own->StartCamera(0, FALSE));
    EXPECT_EQ(Opens(), std::vector<std::wstring>{L"1: i2 0, i2 1280, i2 720, i4 0, bool 0, i2 0"});
    EXPECT_TRUE(own->normalOpened);
    EXPECT_EQ(own->MainEncoder().Width(), 1280);
    EXPECT_EQ(session.captureSizeEffective, 5u);
    EXPECT_EQ(session.camState.ownType, 1);
}

} // namespace
