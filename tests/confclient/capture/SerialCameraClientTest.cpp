// Through the real program: Velmora.exe with the stand-in camera in a room on the stand-in
// server, its serial camera setting on a COM port of the Wine prefix. socat joins that port to a
// second one through a pair of ptys; on the second, a test camera answers power inquiries and
// keeps every VISCA frame it is sent. The server steers the own camera with command 511.
#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"
#include "SerialCameraRig.h"

#include "classlib/Unique.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 30000;
constexpr int kClientPort = 17, kCameraPort = 18;
constexpr uint16_t kCamControlNotice = 511;
using Frame = testsupport::ViscaFrame;
using testsupport::kPowerInquiry;

class SerialCameraClient : public RealClientTest {
protected:
    void SetUp() override {
        const std::string failed = rig.Start(kClientPort, kCameraPort);
        if (failed.rfind("skip", 0) == 0)
            GTEST_SKIP() << failed;
        ASSERT_EQ(failed, "");
        cameraLibrary = testsupport::BinFolder() + L"\\StandinCamera.dll";
        ASSERT_HRESULT_SUCCEEDED(testsupport::CallLibraryEntry(cameraLibrary, "DllRegisterServer"));
        WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"VideoStop", 0);
        WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SonyCameraComPort", kClientPort);
        RealClientTest::SetUp();
        // The room offers the serial camera (bit 5 of the options' word at 20).
        std::vector<uint8_t> options = server.OptionsRecord();
        options[20] |= 0x20;
        server.SetOptionsRecord(options);
        lobby.Install();
        rooms.Install();
    }
    void TearDown() override {
        if (IsSkipped())
            return;
        RealClientTest::TearDown();
        rig.Stop();
        testsupport::CallLibraryEntry(cameraLibrary, "DllUnregisterServer");
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }
    size_t CountFrames(const Frame &f) { return camera.CountFrames(f); }
    void SendCamControl(uint16_t move, uint8_t store, uint8_t preset) {
        std::vector<uint8_t> body(10, 0);
        wire::StoreLE16(body.data() + 2, move);
        body[4] = store;
        body[5] = preset;
        ASSERT_TRUE(server.Send(kCamControlNotice, body));
    }

    testsupport::RegistryValueGuard portGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey,
                                              L"SonyCameraComPort"};
    testsupport::SerialCameraRig rig;
    testsupport::TestViscaCamera &camera = rig.camera;
    std::wstring cameraLibrary;
    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
};

TEST_F(SerialCameraClient, ARemoteRecallAsksForPowerAndRecallsTheCamerasMemory) {
    ASSERT_TRUE(client.Start(program.Path(), Login()));
    ASSERT_TRUE(page.WaitFor(
        [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 242) > 0; }, kTimeout));
    const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
    ASSERT_NE(main, nullptr);
    page.SendCommand(main, 400, L"2\nV-1\nVisca room\n");
    ASSERT_TRUE(page.WaitFor(
        [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; }, kTimeout))
        << Log();
    // The own camera opened and its serial camera answered: its type (3) goes to the server.
    ASSERT_TRUE(page.WaitFor([&] { return testsupport::ServerHeardCameraType(server, 3); }, kTimeout))
        << Log() << "\ncamera: " << camera.Frames().size() << " frames, " << camera.failedReads
        << " failed reads";
    const size_t inquiries = CountFrames(kPowerInquiry);
    EXPECT_GE(inquiries, 1u);

    // A request out of range is dropped; the recall of preset button 3 (91) reaches memory 2.
    SendCamControl(0, 0, 95);
    SendCamControl(0, 0, 91);
    const Frame recall = {0x81, 0x01, 0x04, 0x3F, 0x02, 0x02, 0xFF};
    ASSERT_TRUE(page.WaitFor([&] { return CountFrames(recall) == 1; }, kTimeout)) << Log();
    const std::vector<Frame> frames = camera.Frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2], kPowerInquiry) << "asked for power right before";
    EXPECT_EQ(CountFrames(kPowerInquiry), inquiries + 1) << "the dropped request asked nothing";
    for (const Frame &f : frames)
        EXPECT_TRUE(f == kPowerInquiry || f == recall) << "no other frame";
    EXPECT_TRUE(
        page.WaitFor([&] { return Log().find("no camera request: dropped") != std::string::npos; }, kTimeout))
        << Log();
}

} // namespace
