// Through the real program: Velmora.exe in a room that offers second video, with Bo Lind in the
// chair. The server switches the room to the second-video view and sends Bo Lind's second-camera
// packets; the client's second-video pane shows its receiver at the fitted picture and the
// stand-in receive control decodes every frame.
#include "PresentClientFixture.h"
#include "StandinVideoPackets.h"

#include "room/RoomSecondVideoDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace presentclient;

constexpr uint16_t kInfoViewMode = 431, kSecondVideoData = 2040;
constexpr uint32_t kViewSecondVideo = 4;

struct Found {
    std::wstring prefix;
    HWND window = nullptr;
};

BOOL CALLBACK FindByPrefix(HWND w, LPARAM p) {
    auto *found = reinterpret_cast<Found *>(p);
    if (ClientProcess::WindowText(w).rfind(found->prefix, 0) == 0) {
        found->window = w;
        return FALSE;
    }
    return TRUE;
}

// A child of the window whose text begins with the prefix; null when none.
HWND ChildWithPrefix(HWND parent, const std::wstring &prefix) {
    Found found{prefix};
    ::EnumChildWindows(parent, &FindByPrefix, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

TEST_F(PresentClient, TheSecondVideoPaneShowsAndDecodesThePresentersSecondCamera) {
    const StandinPackets frames = EncodeStandinFrames(L"BLLibrary04U.dll", kCodecH264RtpEncoder, 2);
    ASSERT_FALSE(frames.empty());
    SetRoomOptions({}, 0);
    std::vector<uint8_t> options = server.OptionsRecord();
    options[306] |= 1; // the server allows second video
    server.SetOptionsRecord(options);
    lobby.SetOwnUser(1, 2); // no control right once out of the chair
    // The page offers second video in the rooms it opens (option key 186).
    EnterRoom({L"186\n1\n"});
    if (HasFatalFailure())
        return;
    const HWND pane = ClientProcess::FindWindowWithText(client.Id(), L"CRoomSecondVideoDlg");
    ASSERT_NE(pane, nullptr) << Log();
    ASSERT_TRUE(rooms.SetChief(roomIndex, peerChannel));

    // The room turns to the second-video view: the pane shows the receiver, fitted 4:3.
    std::vector<uint8_t> head(26);
    wire::StoreLE32(head.data() + 22, kViewSecondVideo << 12);
    ASSERT_TRUE(server.Send(kInfoViewMode, head));
    HWND receiver = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            receiver = ChildWithPrefix(pane, L"RVideo");
            return ::IsWindowVisible(pane) && receiver && ::IsWindowVisible(receiver);
        },
        kTimeout))
        << Log();
    RECT client{}, picture{};
    ::GetClientRect(pane, &client);
    ::GetWindowRect(receiver, &picture);
    ::MapWindowPoints(nullptr, pane, reinterpret_cast<POINT *>(&picture), 2);
    const RECT fitted = secondvideo::FitPicture(client.right, client.bottom, false);
    EXPECT_TRUE(::EqualRect(&picture, &fitted))
        << picture.left << "," << picture.top << "," << picture.right << "," << picture.bottom << " in "
        << client.right << "x" << client.bottom;

    // Bo Lind's second camera: every frame reaches the receive control's decoder.
    for (const auto &p : frames)
        ASSERT_TRUE(server.Send(kSecondVideoData, p, peerChannel));
    EXPECT_TRUE(page.WaitFor([&] { return ChildWithPrefix(receiver, L"decoded 2") != nullptr; }, kTimeout))
        << Log();
}

} // namespace
