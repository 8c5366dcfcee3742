// Through the real program: Velmora.exe in a room of its own on the stand-in server. A
// participant whose camera can be steered over the server: his pane's camera item opens the
// camera pad, whose buttons put command 510 on the socket. A terminal participant while the own
// desktop is shared: the desktop goes to the server as 2030 video until the share ends.
#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"

#include "media/DesktopVideoSender.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 20000;
constexpr uint16_t kCamInfo = 471, kCamControl = 510, kDesktopVideo = 2030;
constexpr uint16_t kInfoShareDesktop = 712, kCmdShareDesktop = 710;
constexpr int kPaneCameraItem = 32915;
constexpr int kPadPreset3 = 1371, kPadUp = 1363, kPadMenu = 1375;

class SteeringClient : public RealClientTest {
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

    // The client opens a room; "Bo Lind" (user index 9) joins with the given word B of his
    // record (its low four bits are his terminal type). His channel.
    uint16_t EnterRoomWith(uint32_t wordB) {
        EXPECT_TRUE(client.Start(program.Path(), Login()));
        EXPECT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 242) > 0; }, kTimeout));
        main = client.WaitForWindow(L"Velmora", kTimeout);
        EXPECT_NE(main, nullptr);
        page.SendCommand(main, 400, L"2\nC-1\nCamera room\n");
        EXPECT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; }, kTimeout))
            << Log();
        const auto snapshot = rooms.Snapshot();
        if (snapshot.size() != 1)
            return 0xFFFF;
        const auto own = server.UserOf(server.LatestClient());
        ownIndex = own ? own->index : 0;
        return rooms.AddTestMember(snapshot[0].roomIndex, {kPeer, 0, 0, u"bo", u"Bo Lind"}, wordB);
    }
    struct CamControl {
        uint16_t target, move;
        uint8_t store, preset;
    };
    std::vector<CamControl> CamControls() const {
        std::vector<CamControl> out;
        for (const standin::ServerPacket &p : server.Received())
            if (p.code == kCamControl && p.body.size() == 10)
                out.push_back(
                    {wire::LoadLE16(p.body.data()), wire::LoadLE16(p.body.data() + 2), p.body[4], p.body[5]});
        return out;
    }

    static constexpr uint16_t kPeer = 9;
    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    HWND main = nullptr;
    uint16_t ownIndex = 0;
};

TEST_F(SteeringClient, ThePanesCameraItemOpensThePadWhoseButtonsAskForTheParticipantsCamera) {
    const uint16_t channel = EnterRoomWith(0);
    ASSERT_NE(channel, 0xFFFF);
    // His camera is a serial one (type 3, bits 18 to 21).
    std::vector<uint8_t> camera(4);
    wire::StoreLE32(camera.data(), channel | (3u << 18));
    ASSERT_TRUE(server.Send(kCamInfo, camera));
    HWND pane = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            return (pane =
                        ClientProcess::FindWindowWithText(client.Id(), L"RVideo" + std::to_wstring(channel)));
        },
        kTimeout))
        << Log();
    // The camera type is in the client once the pane's item opens the pad; the item is asked
    // again until it does.
    HWND pad = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            pad = ClientProcess::FindHolderOf(client.Id(), kPadMenu);
            if (pad && ::GetDlgItem(pad, kPadUp) && ::IsWindowVisible(pad))
                return true;
            ::PostMessageW(pane, WM_COMMAND, kPaneCameraItem, 0);
            return false;
        },
        kTimeout))
        << Log();
    RECT r = {};
    ::GetWindowRect(pad, &r);
    EXPECT_EQ(r.right - r.left, 360) << "the pad takes its picture's size";

    server.ClearReceived();
    const HWND preset3 = ::GetDlgItem(pad, kPadPreset3);
    ::PostMessageW(pad, WM_COMMAND, MAKEWPARAM(kPadPreset3, BN_CLICKED), reinterpret_cast<LPARAM>(preset3));
    ASSERT_TRUE(server.WaitForPacket(kCamControl, kTimeout)) << Log();
    const HWND up = ::GetDlgItem(pad, kPadUp);
    ::PostMessageW(up, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(up, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(page.WaitFor([&] { return CamControls().size() >= 3; }, kTimeout)) << Log();

    const std::vector<CamControl> sent = CamControls();
    ASSERT_EQ(sent.size(), 3u);
    const CamControl expected[] = {{kPeer, 0, 0, 91}, {kPeer, 0, 0, 0}, {kPeer, 4, 0, 0}};
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].target, expected[i].target);
        EXPECT_EQ(sent[i].move, expected[i].move);
        EXPECT_EQ(sent[i].store, expected[i].store);
        EXPECT_EQ(sent[i].preset, expected[i].preset);
    }
}

TEST_F(SteeringClient, TheSharedDesktopReachesATerminalAsBoundedVideoUntilTheShareEnds) {
    // A hardware terminal of type 3 with the default bits of a record.
    ASSERT_NE(EnterRoomWith(3u | (1u << 11) | (1u << 15) | (1u << 16)), 0xFFFF);
    std::vector<uint8_t> notice(3);
    notice[0] = 1;
    wire::StoreLE16(notice.data() + 1, ownIndex);
    ASSERT_TRUE(server.Send(kInfoShareDesktop, notice));

    // Preset 0 captures once a second: two frames' packets are waited for.
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(kDesktopVideo) >= 2; }, kTimeout)) << Log();
    std::vector<standin::ServerPacket> video;
    for (const standin::ServerPacket &p : server.Received())
        if (p.code == kDesktopVideo)
            video.push_back(p);
    ASSERT_FALSE(video.empty());
    // The stand-in encoder's packet: RTP-shaped, payload type 96 (H.264), key mark at 20, the
    // picture's size at 36 and 38.
    const std::vector<uint8_t> &first = video[0].body;
    ASSERT_GE(first.size(), 40u);
    EXPECT_EQ(first[0], 0x80);
    EXPECT_EQ(first[1] & 0x7F, 96);
    EXPECT_EQ(first[20], 1) << "the first packet is a key frame's";
    // The frame size of the room's desktop-share quality (bits 28 to 30 of the options' word at 32).
    const std::vector<uint8_t> options = server.OptionsRecord();
    const DesktopVideoPreset &preset =
        DesktopVideoSender::Preset(static_cast<int>((wire::LoadLE32(options.data() + 32) >> 28) & 7u));
    EXPECT_EQ(wire::LoadLE16(first.data() + 36), preset.width);
    EXPECT_EQ(wire::LoadLE16(first.data() + 38), preset.height);
    for (const standin::ServerPacket &p : video) {
        EXPECT_GE(p.body.size(), 8u);
        EXPECT_LT(p.body.size() + 10u, 0x80000u);
    }

    // The sharer ends the share: 710 goes to the server and the video stops with it.
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    std::wstring line = L"\"" + program.Path() + L"\\Sharer.exe\" -kill";
    ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 program.Path().c_str(), &si, &pi));
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    ASSERT_TRUE(server.WaitForPacket(kCmdShareDesktop, kTimeout)) << Log();
    ASSERT_TRUE(
        page.WaitFor([&] { return Log().find("[DesktopVideo] stopped") != std::string::npos; }, kTimeout))
        << Log();
    // Packets queued before the stop may still be on their way: once they have stopped coming
    // for two seconds, none may follow.
    size_t seen = server.CountOf(kDesktopVideo);
    DWORD quietSince = ::GetTickCount();
    ASSERT_TRUE(page.WaitFor(
        [&] {
            const size_t now = server.CountOf(kDesktopVideo);
            if (now != seen) {
                seen = now;
                quietSince = ::GetTickCount();
            }
            return ::GetTickCount() - quietSince >= 2000;
        },
        kTimeout))
        << "the desktop video went on after the share ended";
    server.ClearReceived();
    page.WaitFor([] { return false; }, 2000);
    EXPECT_EQ(server.CountOf(kDesktopVideo), 0u);
}

} // namespace
