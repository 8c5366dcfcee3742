// Through the real program: Velmora.exe under Wine lists the capture devices for both cameras at
// start and writes them to its log: the empty category's code with no camera, the stand-in
// camera by name once it is registered.
#include "ClientFixture.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr DWORD kTimeout = 30000;

class ProgramCameraLog : public RealClientTest {
protected:
    void SetUp() override {
        camera = testsupport::BinFolder() + L"\\StandinCamera.dll";
        testsupport::CallLibraryEntry(camera, "DllUnregisterServer");
        RealClientTest::SetUp();
    }
    void TearDown() override {
        RealClientTest::TearDown();
        testsupport::CallLibraryEntry(camera, "DllUnregisterServer");
    }
    // The log once both cameras' lines are in it.
    std::string WaitForDeviceLines() {
        std::string log;
        page.WaitFor(
            [&] {
                log = ClientProcess::ReadTodaysLog(program.Path());
                return log.find("[EnumVideoDevices] second camera:") != std::string::npos;
            },
            kTimeout);
        return log;
    }
    std::wstring camera;
};

TEST_F(ProgramCameraLog, NoCameraIsLoggedWithTheEmptyCategorysCode) {
    ASSERT_TRUE(client.Start(program.Path(), Login()));
    const std::string log = WaitForDeviceLines();
    for (const char *which : {"camera", "second camera"}) {
        SCOPED_TRACE(which);
        EXPECT_NE(
            log.find(std::string("[EnumVideoDevices] ") + which + ": no video capture device (0x80070103)"),
            std::string::npos)
            << log;
    }
}

TEST_F(ProgramCameraLog, RegisteredCameraIsLoggedByName) {
    ASSERT_HRESULT_SUCCEEDED(testsupport::CallLibraryEntry(camera, "DllRegisterServer"));
    ASSERT_TRUE(client.Start(program.Path(), Login()));
    const std::string log = WaitForDeviceLines();
    for (const char *which : {"camera", "second camera"}) {
        SCOPED_TRACE(which);
        EXPECT_NE(log.find(std::string("[EnumVideoDevices] ") + which +
                           ": 1 video capture device(s): \"Velmora Test Camera\""),
                  std::string::npos)
            << log;
    }
}

} // namespace
