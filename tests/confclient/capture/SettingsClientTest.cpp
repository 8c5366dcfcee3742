// Through the real program: Velmora.exe in a room on the stand-in server with the stand-in camera
// as its own camera. The Tool item opens the settings dialog, whose controls are driven from
// here; the registry, the server's socket, the program folder and the serial test camera show
// what OK did.
#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"
#include "SerialCameraRig.h"
#include "SettingsWindow.h"

#include "media/SettingResourceIds.h"
#include "net/wire/WireBytes.h"
#include "shell/InfoDlg2.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 20000;
constexpr int kClientPort = 19, kCameraPort = 20;
constexpr UINT kSettingsItem = 32918;
constexpr int kRoomCtrlControl = 1032; // the room control window's microphone slider

// Every value of a key, by name: type and bytes.
std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>> Snapshot(const wchar_t *key) {
    std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>> values;
    HKEY k = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0, size = 4096;
        std::vector<BYTE> data(size);
        if (::RegEnumValueW(k, i, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            break;
        data.resize(size);
        values[name] = {type, data};
    }
    ::RegCloseKey(k);
    return values;
}

class SettingsClient : public RealClientTest {
protected:
    void SetUp() override {
        cameraLibrary = testsupport::BinFolder() + L"\\StandinCamera.dll";
        ASSERT_HRESULT_SUCCEEDED(testsupport::CallLibraryEntry(cameraLibrary, "DllRegisterServer"));
        WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"VideoStop", 0);
        WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SonyCameraComPort", 0xFFFFFFFFu);
        WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Scale_Big", 1);
        RealClientTest::SetUp();
        lobby.Install();
        rooms.Install();
    }
    void TearDown() override {
        RealClientTest::TearDown();
        rig.Stop();
        testsupport::CallLibraryEntry(cameraLibrary, "DllUnregisterServer");
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }

    // In a room of its own; the room control window.
    HWND EnterRoom() {
        const HWND main = LogIn(kTimeout);
        if (!main)
            return nullptr;
        page.SendCommand(main, 400, L"2\nS-1\nSettings room\n");
        if (!page.WaitFor([&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; },
                          kTimeout))
            return nullptr;
        HWND slider = nullptr;
        page.WaitFor(
            [&] { return (slider = ClientProcess::FindControl(client.Id(), kRoomCtrlControl)) != nullptr; },
            kTimeout);
        return slider ? ::GetParent(slider) : nullptr;
    }
    // The Tool item; the settings window once it shows (null when it does not).
    HWND OpenSettings(HWND ctrl) { return settingswindow::Open(page, client.Id(), ctrl, kTimeout); }
    bool WaitGone(HWND window) {
        return page.WaitFor([&] { return !::IsWindow(window); }, kTimeout);
    }
    // The skinned box whose message holds the text (the box may wrap it), null when none shows.
    HWND MessageBoxWith(const std::wstring &text) {
        HWND box = nullptr;
        page.WaitFor(
            [&] {
                const HWND t = ClientProcess::FindWindowOf(client.Id(), L"", text);
                box = t && ::GetDlgCtrlID(t) == CInfoDlg2::kMessageText ? ::GetAncestor(t, GA_ROOT) : nullptr;
                return box != nullptr;
            },
            kTimeout);
        return box;
    }

    testsupport::RegistryValueGuard portGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey,
                                              L"SonyCameraComPort"};
    testsupport::RegistryValueGuard scaleGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Scale_Big"};
    testsupport::RegistryValueGuard pathGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SavePath"};
    testsupport::SerialCameraRig rig;
    std::wstring cameraLibrary;
    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
};

TEST_F(SettingsClient, TheToolItemTogglesTheDialogAndOkUntouchedChangesNothing) {
    const HWND ctrl = EnterRoom();
    ASSERT_NE(ctrl, nullptr) << Log();
    HWND dialog = OpenSettings(ctrl);
    ASSERT_NE(dialog, nullptr) << Log();
    for (UINT id : {IDC_SET_TITLE, IDC_SET_SPEAKER, IDC_SET_MIC, IDC_SET_AUTOMICON, IDC_SET_FRAME_SLIDER,
                    IDC_SET_CAMERA, IDC_SET_CAPSIZE, IDC_SET_CROSSBAR, IDC_SET_COMPORT, IDC_SET2_CAMERA,
                    IDC_SET2_BITRATE, IDC_SET_FOLDER, IDC_SET_AREA, IDC_SET_QUALITY, IDC_SET_SCALEBIG, IDOK,
                    IDCANCEL, IDC_SET_CLOSE})
        EXPECT_NE(::GetDlgItem(dialog, static_cast<int>(id)), nullptr) << id;
    EXPECT_EQ(::GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CAPTION, 0) << "captionless";
    EXPECT_EQ(::SendDlgItemMessageW(dialog, IDC_SET_COMPORT, CB_GETCOUNT, 0, 0), 19);
    EXPECT_EQ(::SendDlgItemMessageW(dialog, IDC_SET_QUALITY, CB_GETCOUNT, 0, 0), 6);
    // One display: the share area offers the main screen alone.
    EXPECT_EQ(::SendDlgItemMessageW(dialog, IDC_SET_AREA, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(::SendDlgItemMessageW(dialog, IDC_SET_AREA, CB_GETCURSEL, 0, 0), 0);
    // One camera: a second "unknown" entry, which a choice by hand does not keep.
    const HWND cameras = ::GetDlgItem(dialog, IDC_SET_CAMERA);
    ASSERT_EQ(::SendMessageW(cameras, CB_GETCOUNT, 0, 0), 2);
    const LRESULT inUse = ::SendMessageW(cameras, CB_GETCURSEL, 0, 0);
    ::SendMessageW(cameras, CB_SETCURSEL, 1, 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SET_CAMERA, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(cameras));
    EXPECT_EQ(::SendMessageW(cameras, CB_GETCURSEL, 0, 0), inUse);
    // The item again closes it.
    ::PostMessageW(ctrl, WM_COMMAND, kSettingsItem, 0);
    ASSERT_TRUE(WaitGone(dialog));

    const auto app = Snapshot(ClientProcess::kAppKey);
    const auto common = Snapshot(ClientProcess::kCommonKey);
    dialog = OpenSettings(ctrl);
    ASSERT_NE(dialog, nullptr);
    server.ClearReceived();
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(dialog)) << Log();
    EXPECT_EQ(Snapshot(ClientProcess::kAppKey), app);
    EXPECT_EQ(Snapshot(ClientProcess::kCommonKey), common);
    // The camera's and the voice's media packets (codes from 1000 on) go on; no command does.
    for (const standin::ServerPacket &p : server.Received()) {
        if (p.code < 1000) {
            EXPECT_EQ(p.code, 1) << "only the connection's alive check";
        }
    }
}

TEST_F(SettingsClient, OkWritesOnlyWhatChangedAndABadFolderKeepsTheDialog) {
    const HWND ctrl = EnterRoom();
    ASSERT_NE(ctrl, nullptr) << Log();
    // Unchecking the scale switch writes "Scale_Big" 0 and nothing else.
    HWND dialog = OpenSettings(ctrl);
    ASSERT_NE(dialog, nullptr) << Log();
    auto app = Snapshot(ClientProcess::kAppKey);
    ::SendDlgItemMessageW(dialog, IDC_SET_SCALEBIG, BM_SETCHECK, BST_UNCHECKED, 0);
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(dialog)) << Log();
    const auto after = Snapshot(ClientProcess::kAppKey);
    app[L"Scale_Big"] = {REG_DWORD, {0, 0, 0, 0}};
    EXPECT_EQ(after, app);

    // A typed folder is stored, and no probe folder stays in it.
    testsupport::TempFolder place;
    const std::wstring folder = place.Path() + L"\\records\\room";
    dialog = OpenSettings(ctrl);
    ASSERT_NE(dialog, nullptr);
    ::SendMessageW(::GetDlgItem(dialog, IDC_SET_FOLDER), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(folder.c_str()));
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(dialog)) << Log();
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SavePath", L""), folder);
    EXPECT_EQ(testsupport::FolderEntries(folder), std::vector<std::wstring>{});

    // A folder under a file is refused with the message, and the dialog stays.
    const std::wstring file = place.Path() + L"\\plain.txt";
    ASSERT_TRUE(testsupport::WriteFileBytes(file, "x"));
    dialog = OpenSettings(ctrl);
    ASSERT_NE(dialog, nullptr);
    const std::wstring bad = file + L"\\sub";
    ::SendMessageW(::GetDlgItem(dialog, IDC_SET_FOLDER), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(bad.c_str()));
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    const HWND box = MessageBoxWith(L"cannot be used");
    ASSERT_NE(box, nullptr) << Log();
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(box));
    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_TRUE(page.WaitFor(
        [&] { return ClientProcess::WindowText(::GetDlgItem(dialog, IDC_SET_FOLDER)) == bad; }, kTimeout))
        << "the text as typed\n"
        << Log();
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SavePath", L""), folder);
}

TEST_F(SettingsClient, TheSerialPortThatAnswersIsSavedAndTheCameraTypeGoesToTheRoom) {
    const std::string failed = rig.Start(kClientPort, kCameraPort);
    if (failed.rfind("skip", 0) == 0)
        GTEST_SKIP() << failed;
    ASSERT_EQ(failed, "");
    // The room offers the serial camera (bit 5 of the options' word at 20).
    std::vector<uint8_t> options = server.OptionsRecord();
    options[20] |= 0x20;
    server.SetOptionsRecord(options);
    const HWND ctrl = EnterRoom();
    ASSERT_NE(ctrl, nullptr) << Log();
    const HWND dialog = OpenSettings(ctrl);
    ASSERT_NE(dialog, nullptr) << Log();
    const HWND ports = ::GetDlgItem(dialog, IDC_SET_COMPORT);
    ASSERT_TRUE(::IsWindowEnabled(ports)) << Log();
    ::SendMessageW(ports, CB_SETCURSEL, kClientPort - 1, 0);
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SET_COMPORT, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(ports));
    const HWND box = MessageBoxWith(L"serial camera answered");
    ASSERT_NE(box, nullptr) << Log() << "\ncamera frames: " << rig.camera.Frames().size();
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(box));
    server.ClearReceived();
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(dialog)) << Log();
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SonyCameraComPort", 0),
              static_cast<DWORD>(kClientPort));
    ASSERT_TRUE(page.WaitFor([&] { return testsupport::ServerHeardCameraType(server, 3); }, kTimeout))
        << Log();
}

} // namespace
