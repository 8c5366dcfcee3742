// The second-video pane on real windows with the stand-in video controls and codecs: which of
// its two windows shows for the presenter and for everybody else, the fitted picture for pane
// sizes in 4:3 and 16:9 rooms, the pane's place in the frame windowed and in presentation on an
// injected monitor, and second-video packets offered on another thread reaching the receiver's
// decoder on the pane's own thread.
#include "RoomFixture.h"
#include "StandinVideoPackets.h"

#include "media/MediaWindows.h"
#include "people/RoomUserInfo.h"
#include "room/RoomPresentation.h"
#include "room/RoomSecondVideoDlg.h"
#include "session/IConfDlg.h"

#include <memory>
#include <string>
#include <thread>

namespace {

constexpr DISPID kDecoded = 0x6012;
constexpr uint16_t kOwnIndex = 7, kPeerIndex = 40, kPeerChannel = 3;

// The window's rectangle in its parent's client coordinates.
RECT InParent(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    ::MapWindowPoints(nullptr, ::GetParent(w), reinterpret_cast<POINT *>(&r), 2);
    return r;
}

std::string Show(const RECT &r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class SecondVideo : public roomtest::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        ASSERT_HRESULT_SUCCEEDED(
            testsupport::CallLibraryEntry(testsupport::BinFolder() + L"\\BLVideoU.ocx", "DllRegisterServer"));
        CreateRoom();
        session->roomType = 17;
        session->viewMode = 4;
        session->confOption.SetU8(306, 1);
        session->secondVideoAvailable = 1;
        session->localUser.userIndex = kOwnIndex;
        session->localUser.userLevel = 2;
        session->myChannel = 1;
        session->chiefChannel = 0;
        session->roomUserCount = 2;
        S_ROOMUSERINFO peer;
        peer.channel = kPeerChannel;
        peer.userIndex = kPeerIndex;
        peer.name = L"Bo Lind";
        ASSERT_TRUE(users.Add(peer));
        session->roomUsers = &users;
        session->presenter = kPeerIndex;
        pane = std::make_unique<CRoomSecondVideoDlg>(frame.get());
        ASSERT_TRUE(pane->Create());
        ASSERT_NE(pane->receiver, nullptr);
        ASSERT_NE(pane->receiver->m_hWnd, nullptr);
    }
    void TearDown() override {
        if (pane)
            pane->DestroyWindow();
        pane.reset();
        session->roomUsers = nullptr;
        RoomFixture::TearDown();
    }
    RECT Place(int cx, int cy) {
        pane->MovePane(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return InParent(pane->receiver->m_hWnd);
    }

    // The camera choice goes to the registry: the values are put back after the test.
    testsupport::RegistryValueGuard mainCamera{HKEY_CURRENT_USER, L"Software\\BrenloSoft\\Common\\",
                                               L"DeviceCamIndex"};
    testsupport::RegistryValueGuard secondCamera{HKEY_CURRENT_USER, L"Software\\BrenloSoft\\Common\\",
                                                 L"DeviceSecondCamIndex"};
    CRoomUserInfo users;
    std::unique_ptr<CRoomSecondVideoDlg> pane;
};

// Everybody but the presenter watches the presenter's channel (not his user index) in a picture
// of the largest 4:3 or 16:9 size that fits, centred.
TEST_F(SecondVideo, TheReceiverWatchesThePresentersChannelAtTheFittedSize) {
    ASSERT_NE(pane->sender, nullptr);
    pane->ShowSenderOrReceiver(FALSE);
    EXPECT_EQ(pane->receiverChannel, kPeerChannel);
    EXPECT_EQ(pane->receiver->channel, kPeerChannel);
    EXPECT_TRUE(::GetWindowLongPtrW(pane->receiver->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(::GetWindowLongPtrW(pane->sender->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    struct Row {
        const char *name;
        uint16_t roomType;
        int cx, cy;
        RECT picture;
    } rows[] = {
        {"wider than 4:3", 17, 640, 400, {53, 0, 586, 400}},
        {"taller than 4:3: a centring offset of 0 becomes -1", 17, 400, 600, {-1, 150, 399, 450}},
        {"16:9 room", 20, 1280, 600, {107, 0, 1173, 600}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->roomType = row.roomType;
        const RECT r = Place(row.cx, row.cy);
        EXPECT_TRUE(::EqualRect(&r, &row.picture)) << Show(r);
        EXPECT_TRUE(::GetWindowLongPtrW(pane->receiver->m_hWnd, GWL_STYLE) & WS_VISIBLE);
        EXPECT_EQ(pane->cxPane, row.cx);
        EXPECT_EQ(pane->cyPane, row.cy);
    }
    // Outside the second-video mode the pane keeps its last fitting.
    session->viewMode = 0;
    Place(300, 300);
    EXPECT_EQ(pane->cxPane, 1280);
    // Without a presenter the chief's channel is watched.
    session->presenter = 0xFFFF;
    session->chiefChannel = 5;
    pane->ShowSenderOrReceiver(FALSE);
    EXPECT_EQ(pane->receiverChannel, 5);
}

// The presenter's own second camera takes the picture's place; it sends only with someone to
// see it and in the second-video mode.
TEST_F(SecondVideo, ThePresenterShowsAndSendsTheOwnSecondCamera) {
    ASSERT_NE(pane->sender, nullptr);
    ASSERT_NE(pane->sender->m_hWnd, nullptr);
    session->presenter = kOwnIndex;
    pane->ShowSenderOrReceiver(TRUE);
    EXPECT_FALSE(::GetWindowLongPtrW(pane->receiver->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    Place(640, 400);
    const RECT r = InParent(pane->sender->m_hWnd);
    const RECT want{53, 0, 586, 400};
    EXPECT_TRUE(::EqualRect(&r, &want)) << Show(r);
    EXPECT_TRUE(::GetWindowLongPtrW(pane->sender->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    struct Row {
        const char *name;
        uint16_t users;
        uint32_t viewMode;
        BOOL sending;
    } rows[] = {
        {"two users, second-video mode", 2, 4, TRUE},
        {"alone", 1, 4, FALSE},
        {"board mode", 2, 1, FALSE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->roomUserCount = row.users;
        session->viewMode = row.viewMode;
        pane->UpdateSendState(TRUE, 0xFFFF);
        EXPECT_EQ(pane->sending, row.sending);
    }
    // Someone else presenting: the own sender is left as it is.
    session->presenter = kPeerIndex;
    session->viewMode = 4;
    pane->sending = FALSE;
    pane->UpdateSendState(TRUE, 0xFFFF);
    EXPECT_FALSE(pane->sending);
}

// Windowed the pane stands where the video grid would, beside the side pane; in presentation it
// fills the frame's monitor right of the side pane->
TEST_F(SecondVideo, ThePaneFillsTheFrameForTheSecondVideoMode) {
    ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    struct Row {
        const char *name;
        uint32_t side, presentation;
        RECT place;
    } rows[] = {
        {"windowed", 0, 0, {5, 60, 5 + 988, 60 + 635}},
        {"windowed beside the side pane", 1, 0, {212, 60, 212 + 781, 60 + 635}},
        {"presentation on a 1280 x 1024 monitor", 1, 1, {207, 0, 1280, 1024}},
    };
    presentation::ScreenTable screens;
    screens.monitors = {{0, 0, 1280, 1024}};
    screens.workAreas = {{0, 0, 1280, 984}};
    screens.virtualScreen = {0, 0, 1280, 1024};
    presentation::SetScreenSource([screens] { return screens; });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->sidePaneShown = row.side;
        session->fullScreen = row.presentation;
        ::ShowWindow(pane->m_hWnd, SW_HIDE);
        pane->ShowForViewMode(4, 0);
        const RECT r = InParent(pane->m_hWnd);
        EXPECT_TRUE(::EqualRect(&r, &row.place)) << Show(r);
        EXPECT_TRUE(::GetWindowLongPtrW(pane->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    }
    presentation::SetScreenSource(nullptr);
    session->fullScreen = 0;
    // Other modes and the document room leave the pane alone.
    ::ShowWindow(pane->m_hWnd, SW_HIDE);
    pane->ShowForViewMode(1, 0);
    session->roomType = 8;
    pane->ShowForViewMode(4, 0);
    EXPECT_FALSE(::GetWindowLongPtrW(pane->m_hWnd, GWL_STYLE) & WS_VISIBLE);
}

// Packets offered on the connection's thread wait for the pane's thread, which gives them to the
// receiver's decoder; a sender in view is hidden once the stream arrives.
TEST_F(SecondVideo, PacketsFromAnotherThreadReachTheReceiversDecoder) {
    const StandinPackets frames = EncodeStandinFrames(L"BLLibrary04U.dll", kCodecH264RtpEncoder, 2);
    ASSERT_FALSE(frames.empty());
    pane->ShowSenderOrReceiver(FALSE);
    ::ShowWindow(pane->sender->m_hWnd, SW_SHOW);
    std::thread dispatch([&] {
        for (const auto &p : frames) {
            MediaPacketView view{static_cast<uint32_t>(p.size()), const_cast<uint8_t *>(p.data()),
                                 kPeerChannel};
            EXPECT_TRUE(session->OnSecondVideoData(&view));
        }
    });
    dispatch.join();
    EXPECT_EQ(static_cast<size_t>(pane->receivedFrames), frames.size());
    EXPECT_EQ(pane->receiver->Control().CallLong(kDecoded), 0) << "nothing is decoded off the pane's thread";
    ASSERT_TRUE(PumpUntil([&] { return pane->receiver->Control().CallLong(kDecoded) == 2; }, 5000));
    EXPECT_FALSE(::GetWindowLongPtrW(pane->sender->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    // A malformed packet is dropped by the receiver; the pane goes on.
    const BYTE runt[1] = {0x80};
    EXPECT_EQ(pane->OnReceiverFrameSize(kPeerChannel, runt, 1), 0);
    // After the pane is gone nothing is offered to it.
    pane->DestroyWindow();
    MediaPacketView view{static_cast<uint32_t>(frames[0].size()), const_cast<uint8_t *>(frames[0].data()),
                         kPeerChannel};
    EXPECT_FALSE(session->OnSecondVideoData(&view));
}

} // namespace
