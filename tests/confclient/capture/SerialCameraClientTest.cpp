// Through the real program: Velmora.exe with the stand-in camera in a room on the stand-in
// server, its serial camera setting on a COM port of the Wine prefix. socat joins that port to a
// second one through a pair of ptys; on the second, a test camera answers power inquiries and
// keeps every VISCA frame it is sent. The server steers the own camera with command 511.
#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"

#include "classlib/Unique.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kTimeout = 30000;
constexpr int kClientPort = 17, kCameraPort = 18;
constexpr uint16_t kCamControlNotice = 511;
using Frame = std::vector<uint8_t>;
const Frame kPowerInquiry = {0x81, 0x09, 0x04, 0x00, 0xFF};

std::wstring Widen(const std::string &s) {
    return std::wstring(s.begin(), s.end());
}

// A VISCA camera on a serial port: answers a power inquiry with "powered on", keeps every frame.
// Its thread reads with a 100 ms timeout and ends when told or when the port goes.
class TestCamera {
public:
    bool Open(int port, DWORD timeoutMs) {
        const std::wstring name = L"\\\\.\\COM" + std::to_wstring(port);
        const DWORD until = ::GetTickCount() + timeoutMs;
        do {
            handle.Reset(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       0, nullptr));
            if (!handle)
                ::Sleep(50);
        } while (!handle && ::GetTickCount() < until);
        if (!handle)
            return false;
        DCB dcb = {};
        dcb.DCBlength = sizeof(dcb);
        ::GetCommState(handle.Get(), &dcb);
        dcb.BaudRate = CBR_9600;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fOutX = dcb.fInX = FALSE;
        COMMTIMEOUTS t = {};
        t.ReadTotalTimeoutConstant = 100;
        if (!::SetCommState(handle.Get(), &dcb) || !::SetCommTimeouts(handle.Get(), &t))
            return false;
        thread = std::thread([this] { Run(); });
        return true;
    }
    ~TestCamera() { Close(); }
    void Close() {
        stop = true;
        if (thread.joinable())
            thread.join();
        handle.Reset();
    }
    std::atomic<int> failedReads{0};
    std::vector<Frame> Frames() {
        std::lock_guard<std::mutex> g(lock);
        return frames;
    }

private:
    void Run() {
        Frame building;
        while (!stop) {
            BYTE b = 0;
            DWORD got = 0;
            if (!::ReadFile(handle.Get(), &b, 1, &got, nullptr)) {
                // A pty reads as broken while its other end is closed: wait for it to open.
                ++failedReads;
                ::Sleep(20);
                continue;
            }
            if (got == 0)
                continue;
            building.push_back(b);
            if (b != 0xFF)
                continue;
            if (building == kPowerInquiry) {
                const BYTE on[] = {0x90, 0x50, 0x02, 0xFF};
                DWORD written = 0;
                ::WriteFile(handle.Get(), on, sizeof on, &written, nullptr);
            }
            std::lock_guard<std::mutex> g(lock);
            frames.push_back(building);
            building.clear();
        }
    }
    classlib::UniqueHandle handle;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<Frame> frames;
};

class SerialCameraClient : public RealClientTest {
protected:
    void SetUp() override {
        char prefix[MAX_PATH] = {};
        if (!::GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH) ||
            ::GetFileAttributesW(L"Z:\\usr\\bin\\socat") == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << "needs the test script's Wine prefix and socat (tools/setup.sh)";
        // The pair of ports lives as long as socat, at most a minute. A pty's master reads as
        // ended while its port is closed (before the client opens it, between its reopenings):
        // "ignoreeof" keeps socat reading.
        const std::string dev = std::string(prefix) + "/dosdevices/com";
        const std::string clientLink = dev + std::to_string(kClientPort);
        const std::string cameraLink = dev + std::to_string(kCameraPort);
        // Links a crashed run left behind would stop socat from making its own.
        const std::wstring line = L"Z:\\bin\\sh -c \"rm -f " + Widen(clientLink + " " + cameraLink) +
                                  L"; exec timeout 60 socat pty,link=" + Widen(clientLink) +
                                  L",raw,echo=0,ignoreeof pty,link=" + Widen(cameraLink) +
                                  L",raw,echo=0,ignoreeof </dev/null >/dev/null 2>&1\"";
        std::wstring command = line;
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(::CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                     nullptr, &si, &pi))
            << ::GetLastError();
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        ASSERT_TRUE(camera.Open(kCameraPort, 10000)) << "the camera's end of the pty pair";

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
        camera.Close();
        testsupport::CallLibraryEntry(cameraLibrary, "DllUnregisterServer");
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }
    size_t CountFrames(const Frame &f) {
        size_t n = 0;
        for (const Frame &g : camera.Frames())
            n += g == f ? 1 : 0;
        return n;
    }
    void SendCamControl(uint16_t move, uint8_t store, uint8_t preset) {
        std::vector<uint8_t> body(10, 0);
        wire::StoreLE16(body.data() + 2, move);
        body[4] = store;
        body[5] = preset;
        ASSERT_TRUE(server.Send(kCamControlNotice, body));
    }

    testsupport::RegistryValueGuard portGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey,
                                              L"SonyCameraComPort"};
    TestCamera camera;
    std::wstring cameraLibrary;
    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
};

// Not run yet: the client's power inquiry reaches the test camera, which answers, but the answer
// does not reach the client's read on its end of the pty pair (0 bytes within the wait); the
// pty set-up of the client's port under Wine is still to be found.
TEST_F(SerialCameraClient, DISABLED_ARemoteRecallAsksForPowerAndRecallsTheCamerasMemory) {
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
    ASSERT_TRUE(page.WaitFor(
        [&] {
            for (const standin::ServerPacket &p : server.Received())
                if (p.code == 470 && p.body.size() >= 4 &&
                    ((wire::LoadLE32(p.body.data()) >> 18) & 0xFu) == 3)
                    return true;
            return false;
        },
        kTimeout))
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
