// Through the real program: Velmora.exe in a room of its own opening on the stand-in server,
// driven by posted commands and keys from outside. The room type is asked for, the
// presentation switch reaches the server and the frame covers its monitor,
// and the share popup starts a desktop share and retargets it to a window.
#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"

#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 20000;
constexpr int kBarLayoutButton = 1364, kFrameBoard = 1023;
constexpr uint16_t kCmdConfType = 380, kCmdViewMode = 430, kCmdShareDesktop = 710;
constexpr uint16_t kInfoShareDesktop = 712;
constexpr uint16_t kPeer = 9;

class PresentClient : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const wchar_t *name : {L"Sharer.exe", L"Viewer.exe"})
            ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BinFolder() + L"\\" + name,
                                                program.Path() + L"\\" + name));
        lobby.Install();
        rooms.Install();
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }
    std::string Journal(const wchar_t *name) {
        std::ifstream in(std::string(program.Path().begin(), program.Path().end()) + "\\" +
                             std::string(name, name + ::wcslen(name)) + ".journal",
                         std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The room's options: allowed types {type, seats} and the presenter mode.
    void SetRoomOptions(std::initializer_list<std::pair<uint16_t, uint16_t>> types, uint32_t presenterMode) {
        std::vector<uint8_t> options = server.OptionsRecord();
        size_t i = 0;
        for (const auto &[type, seats] : types) {
            wire::StoreLE16(options.data() + 62 + 6 * i, type);
            wire::StoreLE16(options.data() + 64 + 6 * i, seats);
            ++i;
        }
        wire::StoreLE32(options.data() + 20,
                        (wire::LoadLE32(options.data() + 20) & ~(3u << 6)) | presenterMode << 6);
        server.SetOptionsRecord(options);
    }

    // Logged in, in a room of its own opening with the participant "Bo Lind".
    void EnterRoom() {
        ASSERT_TRUE(client.Start(program.Path(), Login()));
        ASSERT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 242) > 0; }, kTimeout));
        main = client.WaitForWindow(L"Velmora", kTimeout);
        ASSERT_NE(main, nullptr);
        page.SendCommand(main, 400, L"2\nR-1\nPresent room\n");
        ASSERT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; }, kTimeout))
            << Log();
        const auto snapshot = rooms.Snapshot();
        ASSERT_EQ(snapshot.size(), 1u);
        roomIndex = snapshot[0].roomIndex;
        peerChannel = rooms.AddTestMember(roomIndex, {kPeer, 0, 0, u"bo", u"Bo Lind"});
        ASSERT_NE(peerChannel, 0xFFFF);
        const auto own = server.UserOf(server.LatestClient());
        ASSERT_TRUE(own.has_value());
        ownIndex = own->index;
        bar = ClientProcess::FindHolderOf(client.Id(), kBarLayoutButton);
        ASSERT_NE(bar, nullptr);
        frame = ClientProcess::FindHolderOf(client.Id(), kFrameBoard);
        ASSERT_NE(frame, nullptr);
    }

    // The popup menu the client opened, once it shows.
    HWND WaitForPopupMenu() {
        HWND menu = nullptr;
        page.WaitFor(
            [&] {
                menu = ClientProcess::FindWindowOf(client.Id(), L"#32768", L"");
                return menu && ::IsWindowVisible(menu);
            },
            kTimeout);
        return menu;
    }
    void Keys(HWND window, std::initializer_list<WPARAM> keys) {
        for (WPARAM key : keys) {
            ::PostMessageW(window, WM_KEYDOWN, key, 0);
            ::PostMessageW(window, WM_KEYUP, key, 0xC0000000);
        }
    }

    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    HWND main = nullptr, bar = nullptr, frame = nullptr;
    uint16_t ownIndex = 0, roomIndex = 0, peerChannel = 0xFFFF;
};

TEST_F(PresentClient, TheChiefChangesTheRoomTypeAndPresentsCoveringTheMonitor) {
    SetRoomOptions({{4, 100}}, 0);
    EnterRoom();
    if (HasFatalFailure())
        return;
    server.ClearReceived();
    // Type 4 seats a hundred: asked of the server with its seats.
    ::PostMessageW(bar, WM_COMMAND, 32829, 0);
    standin::ServerPacket change;
    ASSERT_TRUE(server.WaitForPacket(kCmdConfType, kTimeout, &change)) << Log();
    ASSERT_GE(change.body.size(), 26u);
    EXPECT_EQ(change.body[14], 4);
    EXPECT_EQ(wire::LoadLE16(change.body.data() + 6), 100);

    // The presentation button: 430 with the presentation bit, and the frame over its monitor.
    server.ClearReceived();
    ::PostMessageW(bar, WM_COMMAND, 1414, 0);
    standin::ServerPacket view;
    ASSERT_TRUE(server.WaitForPacket(kCmdViewMode, kTimeout, &view)) << Log();
    ASSERT_GE(view.body.size(), 26u);
    EXPECT_NE(wire::LoadLE32(view.body.data() + 14) & (1u << 14), 0u);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    RECT r{};
    EXPECT_TRUE(page.WaitFor(
        [&] {
            ::GetMonitorInfoW(::MonitorFromWindow(frame, MONITOR_DEFAULTTOPRIMARY), &monitor);
            ::GetWindowRect(frame, &r);
            return r.left == monitor.rcMonitor.left - 1 && r.top == monitor.rcMonitor.top - 1 &&
                   r.right == monitor.rcMonitor.right + 1 && r.bottom == monitor.rcMonitor.bottom + 1;
        },
        kTimeout))
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

TEST_F(PresentClient, TheSharePopupStartsTheDesktopThenRetargetsAWindow) {
    EnterRoom();
    if (HasFatalFailure())
        return;
    // The whole desktop, first item of the popup, chosen by keys.
    server.ClearReceived();
    ::PostMessageW(bar, WM_COMMAND, 1139, 0);
    HWND menu = WaitForPopupMenu();
    ASSERT_NE(menu, nullptr) << Log();
    Keys(menu, {VK_DOWN, VK_RETURN});
    standin::ServerPacket start;
    ASSERT_TRUE(server.WaitForPacket(kCmdShareDesktop, kTimeout, &start)) << Log();
    ASSERT_GE(start.body.size(), 3u);
    EXPECT_EQ(start.body[0], 1);
    EXPECT_EQ(wire::LoadLE16(start.body.data() + 1), ownIndex);

    // The server starts the own share; the sharer runs. A window of the programs submenu
    // retargets the running share.
    std::vector<uint8_t> notice(3);
    notice[0] = 1;
    wire::StoreLE16(notice.data() + 1, ownIndex);
    ASSERT_TRUE(server.Send(kInfoShareDesktop, notice));
    ASSERT_TRUE(
        page.WaitFor([&] { return ::FindWindowW(L"Sharer Tray Icon", nullptr) != nullptr; }, kTimeout))
        << Log();
    classlib::UniqueWindow target(::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"Present target",
                                                    WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                                                    ::GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(target);
    ::PostMessageW(bar, WM_COMMAND, 1139, 0);
    menu = WaitForPopupMenu();
    ASSERT_NE(menu, nullptr) << Log();
    Keys(menu, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN});
    EXPECT_TRUE(page.WaitFor([&] { return Journal(L"Sharer").find("cmd -sharearea ") != std::string::npos; },
                             kTimeout))
        << Journal(L"Sharer") << Log();
    const std::string journal = Journal(L"Sharer");
    const size_t at = journal.find("cmd -sharearea ");
    if (at != std::string::npos) {
        EXPECT_NE(journal.compare(at, 17, "cmd -sharearea 0\r"), 0) << "a window, not the whole desktop";
    }
}

} // namespace
