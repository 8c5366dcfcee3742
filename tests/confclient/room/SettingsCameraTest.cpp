// The settings dialog's two camera lists with two fake capture devices behind the session's
// device seam: the lists never keep the same camera, and OK with a changed camera reopens both
// stand-in send controls on their new devices and tells the server the camera state (470)
// through the real connection.
// The room headers bring in strsafe.h, which would rename the fakes' wcscpy.
#define STRSAFE_NO_DEPRECATE

#include "ConnectedRoomFixture.h"
#include "FakeDirectShow.h"

#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "media/SettingDlg.h"
#include "media/SettingResourceIds.h"
#include "net/RegistryHelpers.h"
#include "net/wire/WireBytes.h"
#include "room/RoomSecondVideoDlg.h"
#include "session/RoomInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr UINT kSettingsItem = 32918;
constexpr DISPID kJournalText = 0x6000;
constexpr WORD kOwnChannel = 2;

fakedshow::FakeDevice Camera(const wchar_t *name) {
    fakedshow::FakeDevice device;
    device.name = name;
    device.formats = {{{640, 480, false}}, {{640, 480, false}}};
    return device;
}

// The devices the send control's camera was opened on (call 1), in order.
std::vector<int> OpenedDevices(CSVideoDlg *window) {
    std::vector<int> devices;
    if (!window)
        return devices;
    const std::wstring all = window->SendControl().CallString(kJournalText);
    for (size_t at = all.find(L"1: i2 "); at != std::wstring::npos; at = all.find(L"1: i2 ", at + 1))
        if (at == 0 || all[at - 1] == L'\n')
            devices.push_back(_wtoi(all.c_str() + at + 6));
    return devices;
}

class SettingsCameras : public roomtest::ConnectedRoomFixture {
protected:
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_HRESULT_SUCCEEDED(
            testsupport::CallLibraryEntry(testsupport::BinFolder() + L"\\BLVideoU.ocx", "DllRegisterServer"));
        com.system.devices = {Camera(L"Cam A"), Camera(L"Cam B")};
        // A session whose capture-size managers see the two fake cameras.
        session.reset();
        session = std::make_unique<roomtest::RoomSession>(com);
        ASSERT_TRUE(session->captureSizes.EnumVideoDevices());
        ASSERT_TRUE(session->captureSizesSecond.EnumVideoDevices());
        ASSERT_EQ(session->captureSizes.GetDeviceCount(), 2);
        CreateRoom();
        Connect(kOwnChannel);
        session->myChannel = kOwnChannel;
        session->roomUserCount = 2;
        session->secondVideoAvailable = 1;
        session->confOption.SetU8(306, 1);
        auto *room = new CRoomInfo;
        room->videoCount = 4;
        room->normalSendWidth = 320;
        room->normalSendHeight = 240;
        room->bigSendWidth = 640;
        room->bigSendHeight = 480;
        session->roomInfo[13] = room;
        session->roomType = 14;
        // The sizes and input the lists will show: OK then restarts nothing for them.
        session->captureSize = 3;
        session->crossBarInputPin = 0xFFFF;
        // Each stand-in send control opens device 0 alone: the own video starts on device 1
        // without a camera (type 0), the second camera on device 0.
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 1);
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceSecondCamIndex", 0);
        ASSERT_TRUE(view.Create());
        view.CreatePanes(4);
        session->videoView = &view;
        ASSERT_TRUE(session->OpenMyCamera(0, 0, FALSE, FALSE));
        ASSERT_NE(session->myVideo, nullptr);
        ASSERT_EQ(session->myVideo->device, 1);
        ASSERT_EQ(session->camState.ownType, 0);
        second = std::make_unique<CRoomSecondVideoDlg>(frame.get());
        ASSERT_TRUE(second->Create());
        session->secondVideo = second.get();
        ASSERT_NE(second->sender, nullptr);
        ASSERT_EQ(second->secondCamera, 0u);
        // A folder the dialog shows and OK keeps.
        session->savePath = folder->Path();
        // The Tool item opens the dialog.
        ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, kSettingsItem, 0);
        ASSERT_NE(ctrl->settingDlg, nullptr) << LogSoFar();
        dialog = ctrl->settingDlg->m_hWnd;
    }
    void TearDown() override {
        if (ctrl && ctrl->settingDlg)
            ctrl->settingDlg->DestroyWindow();
        if (second)
            second->DestroyWindow();
        if (session) {
            session->secondVideo = nullptr;
            session->CloseMyVideo();
            session->videoView = nullptr;
        }
        second.reset();
        view.DestroyWindow();
        ConnectedRoomFixture::TearDown();
    }
    LPARAM Chosen(UINT list) const {
        const HWND w = ::GetDlgItem(dialog, static_cast<int>(list));
        const LRESULT at = ::SendMessageW(w, CB_GETCURSEL, 0, 0);
        return at < 0 ? -1
                      : static_cast<LPARAM>(::SendMessageW(w, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    }
    void Choose(UINT list, int entry) {
        const HWND w = ::GetDlgItem(dialog, static_cast<int>(list));
        ::SendMessageW(w, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(w));
    }

    // Camera values are put back after the test.
    testsupport::RegistryValueGuard mainCamera{HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex"};
    testsupport::RegistryValueGuard secondCamera{HKEY_CURRENT_USER, kCommonKey, L"DeviceSecondCamIndex"};
    testsupport::RegistryValueGuard cameraName{HKEY_CURRENT_USER, kCommonKey, L"DeviceCamName"};
    fakedshow::FakeCom com;
    CRoomVideoViewDlg view{nullptr};
    std::unique_ptr<CRoomSecondVideoDlg> second;
    HWND dialog = nullptr;
};

TEST_F(SettingsCameras, ChoosingTheOtherListsCameraSwapsTheTwoChoices) {
    ASSERT_EQ(::SendDlgItemMessageW(dialog, IDC_SET_CAMERA, CB_GETCOUNT, 0, 0), 2);
    ASSERT_EQ(::SendDlgItemMessageW(dialog, IDC_SET2_CAMERA, CB_GETCOUNT, 0, 0), 2);
    ASSERT_EQ(Chosen(IDC_SET_CAMERA), 1);
    ASSERT_EQ(Chosen(IDC_SET2_CAMERA), 0);
    const size_t opened = OpenedDevices(session->myVideo).size();
    const struct {
        const char *name;
        UINT list;
        int entry;
        LPARAM main, second;
    } steps[] = {
        {"the main list takes the second camera's device", IDC_SET_CAMERA, 0, 0, 1},
        {"the second list takes it back", IDC_SET2_CAMERA, 0, 1, 0},
        {"the second list takes the main camera's device", IDC_SET2_CAMERA, 1, 0, 1},
        {"a choice that changes nothing moves nothing", IDC_SET_CAMERA, 0, 0, 1},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        Choose(step.list, step.entry);
        EXPECT_EQ(Chosen(IDC_SET_CAMERA), step.main);
        EXPECT_EQ(Chosen(IDC_SET2_CAMERA), step.second);
        EXPECT_EQ(ctrl->settingDlg->camera, step.main);
        EXPECT_EQ(ctrl->settingDlg->secondCamera, step.second);
    }
    // Cancel applies nothing: both cameras stay where they were.
    ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(ctrl->settingDlg, nullptr);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 99), 1u);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceSecondCamIndex", 99), 0u);
    EXPECT_EQ(OpenedDevices(session->myVideo).size(), opened);
}

TEST_F(SettingsCameras, OkWithSwappedCamerasReopensBothSendControlsAndTellsTheServer) {
    Choose(IDC_SET_CAMERA, 0);
    ASSERT_EQ(Chosen(IDC_SET2_CAMERA), 1);
    CSVideoDlg *own = session->myVideo;
    server.ClearReceived();
    ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(ctrl->settingDlg, nullptr) << "OK closes the dialog\n" << LogSoFar();

    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 99), 0u);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceSecondCamIndex", 99), 1u);
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamName", L""), L"Cam A");
    // The own window stays and reopens its camera on device 0.
    ASSERT_EQ(session->myVideo, own);
    const std::vector<int> ownOpens = OpenedDevices(own);
    ASSERT_FALSE(ownOpens.empty());
    EXPECT_EQ(ownOpens.front(), 1);
    EXPECT_EQ(ownOpens.back(), 0);
    EXPECT_EQ(own->device, 0);
    // The second sender, which held device 0, was made again and tried device 1 alone.
    ASSERT_NE(second->sender, nullptr);
    const std::vector<int> secondOpens = OpenedDevices(second->sender);
    ASSERT_FALSE(secondOpens.empty());
    EXPECT_EQ(std::count(secondOpens.begin(), secondOpens.end(), 1), static_cast<long>(secondOpens.size()));
    EXPECT_EQ(second->secondCamera, 1u);

    // The server hears the own camera's state after the change, on the own channel.
    standin::ServerPacket sent;
    ASSERT_TRUE(nettest::PumpUntil([&] { return server.CountOf(470) > 0; }, 5000)) << LogSoFar();
    for (const standin::ServerPacket &p : server.Received())
        if (p.code == 470)
            sent = p;
    ASSERT_EQ(sent.body.size(), 4u);
    // Channel in bits 0-15, own stop 17, own type 18-21, second stop 22, second type 23-26.
    const uint32_t word = wire::LoadLE32(sent.body.data());
    EXPECT_EQ(word & 0xFFFFu, kOwnChannel);
    EXPECT_EQ((word >> 17) & 1u, session->camState.ownVideoStop);
    EXPECT_EQ((word >> 18) & 0xFu, session->camState.ownType);
    EXPECT_EQ((word >> 22) & 1u, session->camState2.ownVideoStop);
    EXPECT_EQ((word >> 23) & 0xFu, session->camState2.ownType);
    EXPECT_EQ(session->camState.ownVideoStop, 0) << "the camera opened";
}

} // namespace
