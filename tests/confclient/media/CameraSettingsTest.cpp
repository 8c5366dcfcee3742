// The own camera in the room against the stand-in video control: the device and capture sizes
// the session chooses reach the send control (its call journal), the send size by view mode and
// pane, the frame rate, and a capture-size change that reopens the camera.
#include "NeighbourFixture.h"

#include "TestSupport.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "net/RegistryHelpers.h"
#include "session/RoomInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using neighbourtest::NeighbourSession;

namespace {

constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr DISPID kJournalText = 0x6000;

bool RegisterVideoControl() {
    const HMODULE module = ::LoadLibraryW((testsupport::BinFolder() + L"\\BLVideoU.ocx").c_str());
    if (!module)
        return false;
    using Entry = HRESULT(STDAPICALLTYPE *)();
    const auto entry =
        reinterpret_cast<Entry>(reinterpret_cast<void *>(::GetProcAddress(module, "DllRegisterServer")));
    const bool ok = entry && SUCCEEDED(entry());
    ::FreeLibrary(module);
    return ok;
}

// The send control's calls that open the camera (1), set the frame rate (27) and the source (26).
std::wstring Journal(CSVideoDlg *window) {
    if (!window)
        return L"(no window)";
    const std::wstring all = window->SendControl().CallString(kJournalText);
    std::wstring kept;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find(L'\n', at);
        end = end == std::wstring::npos ? all.size() : end + 1;
        const std::wstring line = all.substr(at, end - at);
        if (line.rfind(L"1: ", 0) == 0 || line.rfind(L"26: ", 0) == 0 || line.rfind(L"27: ", 0) == 0)
            kept += line;
        at = end;
    }
    return kept;
}

// The paused picture every window starts with.
const std::wstring kPicture = L"26: i2 1\n";

std::wstring OpenCall(int device, int width, int height, long pin = 0, int deinterlace = 0) {
    return L"1: i2 " + std::to_wstring(device) + L", i2 " + std::to_wstring(width) + L", i2 " +
           std::to_wstring(height) + L", i4 " + std::to_wstring(pin) + L", bool " +
           std::to_wstring(deinterlace) + L", i2 0\n";
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterVideoControl());
        // The session lists the stand-in camera (device 0) as it does at start.
        camera = testsupport::BinFolder() + L"\\StandinCamera.dll";
        ASSERT_HRESULT_SUCCEEDED(testsupport::CallLibraryEntry(camera, "DllRegisterServer"));
        ASSERT_TRUE(session.captureSizes.EnumVideoDevices());
        ASSERT_TRUE(view.Create());
        view.CreatePanes(4);
        session.videoView = &view;
        session.captureSize = 3;
        auto *room = new CRoomInfo;
        room->videoCount = 4;
        room->normalSendWidth = 320;
        room->normalSendHeight = 240;
        room->bigSendWidth = 640;
        room->bigSendHeight = 480;
        session.roomInfo[13] = room; // type 14: channel 0 has the big pane
        session.roomType = 14;
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 0);
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceSecondCamIndex", static_cast<DWORD>(-1));
    }
    void TearDown() override {
        session.CloseMyVideo();
        session.videoView = nullptr;
        view.DestroyWindow();
        testsupport::CallLibraryEntry(camera, "DllUnregisterServer");
    }
    std::wstring camera;
    testsupport::RegistryValueGuard mainCamera{HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex"};
    testsupport::RegistryValueGuard secondCamera{HKEY_CURRENT_USER, kCommonKey, L"DeviceSecondCamIndex"};
    NeighbourSession session;
    CRoomVideoViewDlg view{nullptr};
};

TEST_F(CameraTest, OpeningTheOwnCameraChoosesTheDeviceAndSizeTheSendControlGets) {
    struct Case {
        const char *name;
        DWORD mainIndex, secondIndex;
        uint32_t captureSize;
        uint32_t optionWord12;
        BOOL noCamera;
        std::wstring journal;
        int cameraType;
        DWORD storedMain;
    } cases[] = {
        // Every window starts on the paused picture (26: 1) before its camera opens.
        {"the stored camera at the stored size", 0, DWORD(-1), 3, 0, FALSE, kPicture + OpenCall(0, 640, 480),
         1, 0},
        {"the room's capture-size code wins", 0, DWORD(-1), 3, 2u << 12, FALSE,
         kPicture + OpenCall(0, 320, 240), 1, 0},
        {"the same device as the second camera: device 1 is beyond the one camera listed, device 0 opens", 0,
         0, 3, 0, FALSE, kPicture + OpenCall(0, 640, 480), 1, 1},
        {"the second camera on device 1: the main one takes device 0", 1, 1, 5, 0, FALSE,
         kPicture + OpenCall(0, 1280, 720), 1, 0},
        // 0xFFFF is no listed device: nothing probed, one try at the last size the list saw.
        {"no camera wanted: the no-video picture", 0, DWORD(-1), 3, 0, TRUE,
         kPicture + OpenCall(-1, 1280, 720), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", c.mainIndex);
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceSecondCamIndex", c.secondIndex);
        session.captureSize = c.captureSize;
        session.confOption.SetU32(12, c.optionWord12);
        ASSERT_TRUE(session.OpenMyCamera(0, 0, FALSE, c.noCamera));
        ASSERT_NE(session.myVideo, nullptr);
        EXPECT_EQ(::GetParent(session.myVideo->m_hWnd), view.m_hWnd);
        EXPECT_EQ(Journal(session.myVideo), c.journal);
        EXPECT_EQ(session.camState.ownType, c.cameraType);
        EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 99), c.storedMain);
        session.CloseMyVideo();
        EXPECT_EQ(session.myVideo, nullptr);
        EXPECT_EQ(session.myVideoClosed, 1u);
    }
}

TEST_F(CameraTest, CrossbarPinAndDeinterlacingGoWithTheOpen) {
    session.crossBarInputPin = 2;
    session.videoDeinterlacing = 1;
    ASSERT_TRUE(session.OpenMyCamera(0, 0, TRUE, FALSE));
    EXPECT_EQ(Journal(session.myVideo), kPicture + OpenCall(0, 640, 480, 2, 1));
}

TEST_F(CameraTest, NothingOpensForAnObserverAPlayerOrAForbiddenCameraAndNothingWithoutAView) {
    struct Case {
        const char *name;
        uint16_t level;
        uint32_t player;
        uint32_t word0;
        BOOL withView;
        BOOL result;
    } cases[] = {
        {"observer", 4, 0, 0, TRUE, TRUE},
        {"player", 0, 1, 0, TRUE, TRUE},
        {"own camera forbidden", 0, 0, 1u << 12, TRUE, TRUE},
        {"no video view", 0, 0, 0, FALSE, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.localUser.userLevel = c.level;
        session.playerMode = c.player;
        session.confOption.SetU32(0, c.word0);
        session.videoView = c.withView ? &view : nullptr;
        EXPECT_EQ(session.OpenMyCamera(0, 0, FALSE, FALSE), c.result);
        EXPECT_EQ(session.myVideo, nullptr);
    }
}

TEST_F(CameraTest, SendSizeByViewModePaneAndLayoutIsAppliedOnlyWhenItChanges) {
    CSVideoDlg own(0, 0); // the size logic needs no window
    session.myVideo = &own;
    session.layoutValues[0] = 800;
    session.layoutValues[1] = 600;
    session.layoutValues[2] = 400;
    session.layoutValues[3] = 300;
    struct Case {
        const char *name;
        WORD mode;
        uint32_t viewMode;
        int16_t channel;
        uint32_t word0; // bits 3..6 visible count, bit 2 large first pane
        uint32_t windowState;
        SIZE expected;
    } cases[] = {
        {"video view, the big pane", 0, 0, 0, 6u << 3, 0, {640, 480}},
        {"video view, a normal pane", 0, 0, 3, 6u << 3, 0, {320, 240}},
        {"other view, beyond the visible panes", 1, 1, 7, 6u << 3, 0, {320, 240}},
        {"two visible panes", 1, 1, 1, 2u << 3, 0, {800, 600}},
        {"first of an odd count", 1, 1, 0, 5u << 3, 0, {800, 600}},
        {"first of an even count with the large first pane", 1, 1, 0, 6u << 3 | 4u, 0, {800, 600}},
        {"first of an even count", 1, 1, 0, 6u << 3, 0, {400, 300}},
        {"another visible pane", 1, 1, 2, 5u << 3, 0, {400, 300}},
        {"a window state forces the video-view size", 1, 1, 2, 5u << 3, 1, {320, 240}},
        {"0xFFFF takes the view mode", 0xFFFF, 1, 2, 5u << 3, 0, {400, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.viewMode = c.viewMode;
        session.myChannel = c.channel;
        session.confOption.SetU32(0, c.word0);
        session.windowStateFlags[0] = c.windowState;
        own.sizeChangePending = TRUE;
        EXPECT_EQ(session.UpdateVideoSendSize(c.mode), 1);
        EXPECT_EQ(session.ownSendWidth, static_cast<uint32_t>(c.expected.cx));
        EXPECT_EQ(session.ownSendHeight, static_cast<uint32_t>(c.expected.cy));
        EXPECT_FALSE(own.sizeChangePending);
        // The same state again applies nothing.
        EXPECT_EQ(session.UpdateVideoSendSize(c.mode), 0);
    }
    session.roomType = 8; // the document room sends no camera
    EXPECT_EQ(session.UpdateVideoSendSize(0), 1);
    session.myVideo = nullptr;
}

TEST_F(CameraTest, FrameRateAndSourceModeReachTheSendControl) {
    ASSERT_TRUE(session.OpenMyCamera(0, 0, TRUE, FALSE));
    CSVideoDlg *own = session.myVideo;
    own->SendControl().CallVoid(0x6001); // clear the journal
    session.inRoom = 1;
    const std::vector<BYTE> frame(640 * 480 * 3 / 2, 0x40);
    // Whether the next frame through the window comes out as a key frame.
    auto nextIsKey = [&] {
        own->OnFrame(frame.data(), static_cast<long>(frame.size()), L"I420", 640, 480, 0);
        return own->MainEncoder().LastOutput().keyFrame != FALSE;
    };
    session.SetFramerate(TRUE, 15, 256);
    EXPECT_TRUE(nextIsKey()); // a new profile starts a new stream
    EXPECT_FALSE(nextIsKey());
    own->SetVideoSourceMode(1);
    EXPECT_FALSE(nextIsKey());
    own->SetVideoSourceMode(0);
    EXPECT_TRUE(nextIsKey()); // back on the camera begins with a key frame
    EXPECT_FALSE(nextIsKey());
    // The picture was the source already: only the way back to the camera is told.
    EXPECT_EQ(Journal(own), L"27: i2 15\n26: i2 0\n");
    EXPECT_EQ(session.framerate, 15);
}

TEST_F(CameraTest, ACaptureSizeChangeReopensTheOpenCameraAtTheNewSize) {
    testsupport::RegistryValueGuard stored(HKEY_CURRENT_USER, session.AppRegistryKey(), L"CaptureSize");
    session.myChannel = 0;
    session.roomUserCount = 2;
    ASSERT_TRUE(session.OpenMyCamera(0, 0, TRUE, FALSE));
    ASSERT_EQ(session.camState.ownType, 1);
    session.SetCaptureSize(5, FALSE);
    ASSERT_NE(session.myVideo, nullptr);
    // A new window and control (its journal lacks the first open), opened at 1280 x 720, the send
    // profile's frame rate, then the camera is the source: two participants, a visible pane.
    EXPECT_EQ(Journal(session.myVideo), kPicture + OpenCall(0, 1280, 720) + L"27: i2 5\n26: i2 0\n");
    EXPECT_EQ(session.captureSize, 5u);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, session.AppRegistryKey().c_str(), L"CaptureSize", 0), 5u);
    EXPECT_EQ(view.ownPane, 0);            // the own video is back over its pane
    EXPECT_EQ(session.ownSendWidth, 640u); // the big pane's size of channel 0

    // Alone in the room the picture is sent instead.
    session.roomUserCount = 1;
    session.SetCaptureSize(2, TRUE);
    EXPECT_EQ(Journal(session.myVideo), kPicture + OpenCall(0, 320, 240) + L"27: i2 5\n");
    EXPECT_EQ(session.myVideo->sourceMode, 1);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, session.AppRegistryKey().c_str(), L"CaptureSize", 0), 5u);
}

TEST_F(CameraTest, ACaptureSizeChangeWithoutACameraStartsTheStoredOneInTheWindow) {
    session.myChannel = 5; // beyond the room's four videos: the picture is sent
    ASSERT_TRUE(session.OpenMyCamera(0, 0, TRUE, TRUE));
    ASSERT_EQ(session.camState.ownType, 0);
    session.camState.ownVideoStop = 1;
    CSVideoDlg *own = session.myVideo;
    own->SendControl().CallVoid(0x6001);
    session.SetCaptureSize(2, TRUE);
    EXPECT_EQ(session.myVideo, own); // the same window
    EXPECT_EQ(Journal(own), OpenCall(0, 320, 240) + L"27: i2 5\n");
    EXPECT_EQ(own->sourceMode, 1);
    // The camera-control kind answers 0 for any camera type but 1, so a type once 0 stays 0.
    EXPECT_EQ(session.camState.ownType, 0);
    EXPECT_EQ(session.camState.ownVideoStop, 0u);
}

} // namespace
