// Through the real program: Velmora.exe in a room of its own opening on the stand-in server,
// driven by posted commands and keys from outside. The room type is asked for, the
// presentation switch reaches the server and the frame covers its monitor,
// and the share popup starts a desktop share and retargets it to a window.
#include "PresentClientFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace presentclient;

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
