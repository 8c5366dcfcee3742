// Through the real program: Velmora.exe in a room on the stand-in server shows another
// participant's desktop in the stand-in viewer; the settings dialog's scale switch, changed and
// confirmed, reaches the running viewer as copy-data 5130 with the new value, once per change.
#include "PresentClientFixture.h"
#include "SettingsWindow.h"

#include "media/SettingResourceIds.h"
#include "net/RegistryHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace presentclient;

constexpr UINT kViewerTestEvent = WM_APP + 1;
constexpr int kRoomCtrlControl = 1032; // the room control window's microphone slider

class SettingsViewerClient : public PresentClient {
protected:
    void SetUp() override {
        WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Scale_Big", 1);
        PresentClient::SetUp();
    }
    std::string Diagnostics() { return Log() + "\nViewer:\n" + Journal(L"Viewer"); }
    size_t CountOf(const std::string &part) {
        const std::string text = Journal(L"Viewer");
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    // Sets the scale switch and confirms; false when the dialog does not close.
    bool ConfirmScale(HWND ctrl, bool on) {
        const HWND dialog = settingswindow::Open(page, client.Id(), ctrl, kTimeout);
        if (!dialog)
            return false;
        ::SendDlgItemMessageW(dialog, IDC_SET_SCALEBIG, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return page.WaitFor([&] { return !::IsWindow(dialog); }, kTimeout);
    }

    testsupport::RegistryValueGuard scaleGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Scale_Big"};
};

TEST_F(SettingsViewerClient, TheScaleSwitchReachesTheRunningViewerOncePerChange) {
    EnterRoom();
    if (HasFatalFailure())
        return;
    std::vector<uint8_t> notice(3);
    notice[0] = 1;
    wire::StoreLE16(notice.data() + 1, kPeer);
    ASSERT_TRUE(server.Send(kInfoShareDesktop, notice));
    ASSERT_TRUE(page.WaitFor([&] { return CountOf("sent 5025 ") > 0; }, kTimeout)) << Diagnostics();
    // The viewer's window in the client's share window: the client knows where to send.
    HWND viewer = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            viewer = ::FindWindowW(L"ViewerMDI_Window", nullptr);
            if (!viewer)
                viewer = ClientProcess::FindWindowOf(client.Id(), L"ViewerMDI_Window", L"");
            const HWND share = viewer ? ::GetParent(viewer) : nullptr;
            DWORD owner = 0;
            return share && ::GetWindowThreadProcessId(share, &owner) && owner == client.Id();
        },
        kTimeout))
        << Diagnostics();
    HWND slider = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] { return (slider = ClientProcess::FindControl(client.Id(), kRoomCtrlControl)) != nullptr; },
        kTimeout));
    const HWND ctrl = ::GetParent(slider);

    const struct {
        bool on;
        const char *record;
        DWORD stored;
    } steps[] = {{false, "recv 5130 0", 0}, {true, "recv 5130 1", 1}};
    size_t sent = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.record);
        ASSERT_TRUE(ConfirmScale(ctrl, step.on)) << Diagnostics();
        ASSERT_TRUE(page.WaitFor([&] { return CountOf(step.record) == 1; }, kTimeout)) << Diagnostics();
        EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Scale_Big", 99), step.stored);
        EXPECT_EQ(CountOf("recv 5130 "), ++sent);
    }
    // Confirmed unchanged: nothing more reaches the viewer (the record is sent before the dialog
    // goes, and the viewer journals it before it answers).
    ASSERT_TRUE(ConfirmScale(ctrl, true)) << Diagnostics();
    EXPECT_EQ(CountOf("recv 5130 "), sent) << Diagnostics();
    // The share ends; the viewer with it.
    ::PostMessageW(viewer, kViewerTestEvent, 5026, 0);
    EXPECT_TRUE(page.WaitFor([&] { return CountOf("ended") > 0; }, kTimeout)) << Diagnostics();
}

} // namespace
