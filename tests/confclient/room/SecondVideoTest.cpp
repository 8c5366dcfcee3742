// The second-video pane on real windows with the stand-in video controls and codecs: which of
// its two windows shows for the presenter and for everybody else, the fitted picture for pane
// sizes in 4:3 and 16:9 rooms, the pane's place in the frame windowed and in presentation on an
// injected monitor, and second-video packets offered on another thread reaching the receiver's
// decoder on the pane's own thread; the presenter's second camera, on the stand-in capture
// device, sending its frames to the stand-in server.
#include "ConnectedRoomFixture.h"
#include "RoomFixture.h"
#include "StandinVideoPackets.h"

#include "media/MediaWindows.h"
#include "net/RegistryHelpers.h"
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
constexpr uint16_t kSecondVideoData = 2040;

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

// A 25-pane room offering second video in its second-video view: the own user (no control
// right of his own) on channel 1 beside the chief on channel 0, two users present.
void EnterSecondVideoRoom(IConfDlg &s) {
    s.roomType = 17;
    s.viewMode = 4;
    s.confOption.SetU8(306, 1);
    s.secondVideoAvailable = 1;
    s.localUser.userIndex = kOwnIndex;
    s.localUser.userLevel = 2;
    s.myChannel = 1;
    s.chiefChannel = 0;
    s.roomUserCount = 2;
}

class SecondVideo : public roomtest::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        ASSERT_HRESULT_SUCCEEDED(
            testsupport::CallLibraryEntry(testsupport::BinFolder() + L"\\BLVideoU.ocx", "DllRegisterServer"));
        CreateRoom();
        EnterSecondVideoRoom(*session);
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

// The presenter's second camera on the one stand-in capture device (the main camera stored on
// another index): the device is kept, the camera opens and its encoded frames reach the server
// as second-video packets once there is someone to see them.
class SecondCameraSending : public roomtest::ConnectedRoomFixture {
protected:
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        for (const wchar_t *library : {L"BLVideoU.ocx", L"StandinCamera.dll"})
            ASSERT_HRESULT_SUCCEEDED(testsupport::CallLibraryEntry(testsupport::BinFolder() + L"\\" + library,
                                                                   "DllRegisterServer"));
        ASSERT_TRUE(session->captureSizesSecond.EnumVideoDevices());
        ASSERT_EQ(session->captureSizesSecond.GetDeviceCount(), 1);
        WriteRegDword(HKEY_CURRENT_USER, kCommon, L"DeviceCamIndex", 1);
        WriteRegDword(HKEY_CURRENT_USER, kCommon, L"DeviceSecondCamIndex", 0);
        CreateRoom();
        Connect(1, 3);
        session->inRoom = 1;
        EnterSecondVideoRoom(*session);
        session->presenter = kOwnIndex;
    }
    void TearDown() override {
        if (pane)
            pane->DestroyWindow();
        pane.reset();
        session->inRoom = 0;
        testsupport::CallLibraryEntry(testsupport::BinFolder() + L"\\StandinCamera.dll",
                                      "DllUnregisterServer");
        ConnectedRoomFixture::TearDown();
    }

    static constexpr wchar_t kCommon[] = L"Software\\BrenloSoft\\Common\\";
    testsupport::RegistryValueGuard mainCamera{HKEY_CURRENT_USER, kCommon, L"DeviceCamIndex"};
    testsupport::RegistryValueGuard secondCamera{HKEY_CURRENT_USER, kCommon, L"DeviceSecondCamIndex"};
    std::unique_ptr<CRoomSecondVideoDlg> pane;
};

TEST_F(SecondCameraSending, ThePresentersSecondCameraSendsItsFramesToTheServer) {
    pane = std::make_unique<CRoomSecondVideoDlg>(frame.get());
    ASSERT_TRUE(pane->Create());
    ASSERT_NE(pane->sender, nullptr);
    EXPECT_EQ(pane->secondCamera, 0u);
    EXPECT_TRUE(pane->sender->cameraStarted);
    EXPECT_NE(session->camState2.ownType, 0) << "the second camera opened";
    server.ClearReceived();
    pane->ShowSenderOrReceiver(TRUE);
    pane->UpdateSendState(TRUE, 0xFFFF);
    ASSERT_TRUE(pane->sending);
    pane->SetSourceMode(0);
    EXPECT_TRUE(PumpUntil([&] { return server.CountOf(kSecondVideoData) > 0; }, 5000)) << LogSoFar();
    EXPECT_EQ(server.CountOf(2010), 0u) << "the second camera never sends as the main camera";
    // Leaving the second-video view stops the sending.
    session->viewMode = 1;
    pane->UpdateSendState(TRUE, 0xFFFF);
    EXPECT_FALSE(pane->sending);
}

} // namespace
