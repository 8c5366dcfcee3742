// Through the real program: Velmora.exe started with "AVSetting" shows the setup wizard (window
// 390 with its title); Next and Prev, clicked from outside, step through the five pages, each
// found by its own controls, the camera page hosting the stand-in send control; Finish stores the
// device names the lists showed and the camera index and ends the setup-only client; Cancel
// stores none of them.
#include "ClientProcess.h"
#include "TestSupport.h"

#include "media/AVSettingResourceIds.h"
#include "net/RegistryHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::RegistryValueGuard;

constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr DWORD kTimeout = 20000;
constexpr wchar_t kTitle[] = L"Audio and Video Setup";

std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                          nullptr);
    return text;
}

// The visible page of the wizard: its one shown child dialog.
HWND ShownPage(HWND wizard) {
    for (HWND c = ::GetWindow(wizard, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        ::GetClassNameW(c, cls, 16);
        if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(c))
            return c;
    }
    return nullptr;
}

class WizardProgram : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t *name : {L"DeviceSpkName", L"DeviceMicName", L"DeviceCamName", L"DeviceCamIndex"})
            guards.push_back(std::make_unique<RegistryValueGuard>(HKEY_CURRENT_USER, kCommonKey, name));
        guards.push_back(
            std::make_unique<RegistryValueGuard>(HKEY_CURRENT_USER, kCommonKey, L"Logout_State"));
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 0);
        // Names no list shows, so what Finish writes comes from the lists.
        WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceSpkName", L"  Stale speaker ");
        WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceMicName", L"Stale microphone");
        WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamName", L"Stale camera");
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 9);
        ASSERT_TRUE(ClientProcess::PrepareProgramFolder(program.Path()));
        ASSERT_TRUE(client.Start(program.Path(), L"AVSetting"));
        wizard = client.WaitForWindow(kTitle, kTimeout);
        ASSERT_NE(wizard, nullptr);
        // The setup shows the wizard once it is made.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return ShownPage(wizard) != nullptr; }, kTimeout));
    }
    void TearDown() override { client.Kill(); }

    // Clicks a button of the wizard and waits for the page that has the control.
    HWND Click(UINT button, UINT pageControl) {
        ::PostMessageW(::GetDlgItem(wizard, static_cast<int>(button)), BM_CLICK, 0, 0);
        HWND page = nullptr;
        testsupport::WaitUntil(
            [&] {
                page = ShownPage(wizard);
                return page && ::GetDlgItem(page, static_cast<int>(pageControl));
            },
            kTimeout);
        return page && ::GetDlgItem(page, static_cast<int>(pageControl)) ? page : nullptr;
    }
    std::wstring Common(const wchar_t *name) const {
        return ReadRegString(HKEY_CURRENT_USER, kCommonKey, name, L"(missing)");
    }

    std::vector<std::unique_ptr<RegistryValueGuard>> guards;
    testsupport::TempFolder program;
    ClientProcess client;
    HWND wizard = nullptr;
};

TEST_F(WizardProgram, StepsThroughItsPagesAndFinishStoresWhatTheListsShowed) {
    HWND page = ShownPage(wizard);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(::GetDlgItem(page, IDC_STEP01_TEXT), nullptr);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(wizard, IDC_AVSETTING_PREV)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(wizard, IDOK)));

    // Forward to the camera, back to the speaker and forward again.
    ASSERT_NE(Click(IDC_AVSETTING_NEXT, IDC_STEP02_LISTEN), nullptr);
    ASSERT_NE(Click(IDC_AVSETTING_NEXT, IDC_STEP03_BOOST), nullptr);
    ASSERT_NE(Click(IDC_AVSETTING_PREV, IDC_STEP02_LISTEN), nullptr);
    page = Click(IDC_AVSETTING_NEXT, IDC_STEP03_METER);
    ASSERT_NE(page, nullptr);
    const std::wstring microphone = TextOf(::GetDlgItem(page, IDC_STEP03_DEVICES));
    ASSERT_NE(Click(IDC_AVSETTING_PREV, IDC_STEP02_DEVICES), nullptr);
    const std::wstring speaker = TextOf(::GetDlgItem(ShownPage(wizard), IDC_STEP02_DEVICES));
    ASSERT_NE(Click(IDC_AVSETTING_NEXT, IDC_STEP03_DEVICES), nullptr);
    page = Click(IDC_AVSETTING_NEXT, IDC_STEP04_SETTINGS);
    ASSERT_NE(page, nullptr);
    const HWND preview = ::GetDlgItem(page, IDC_STEP04_PREVIEW);
    ASSERT_NE(preview, nullptr);
    RECT r;
    ::GetWindowRect(preview, &r);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 156);
    const HWND cameras = ::GetDlgItem(page, IDC_STEP04_CAMERAS);
    const std::wstring camera = TextOf(cameras);
    const LRESULT cameraIndex = ::SendMessageW(cameras, CB_GETCURSEL, 0, 0);
    page = Click(IDC_AVSETTING_NEXT, IDC_STEP05_RESULTS);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(wizard, IDOK)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(wizard, IDCANCEL)));
    const std::wstring summary = TextOf(::GetDlgItem(page, IDC_STEP05_RESULTS));
    EXPECT_EQ(summary.find(speaker + L"\n"), 0u) << summary;
    EXPECT_NE(summary.find(L"\n" + microphone + L"\n"), std::wstring::npos) << summary;
    EXPECT_NE(summary.find(L"\n" + camera + L"\n"), std::wstring::npos) << summary;

    ::PostMessageW(::GetDlgItem(wizard, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(client.WaitForExit(kTimeout));
    EXPECT_FALSE(speaker.empty());
    EXPECT_EQ(Common(L"DeviceSpkName"), speaker);
    EXPECT_EQ(Common(L"DeviceMicName"), microphone);
    EXPECT_EQ(Common(L"DeviceCamName"), camera);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 99),
              static_cast<DWORD>(cameraIndex));
}

TEST_F(WizardProgram, CancelStoresNoDeviceAndEndsTheClient) {
    ASSERT_NE(Click(IDC_AVSETTING_NEXT, IDC_STEP02_DEVICES), nullptr);
    ASSERT_NE(Click(IDC_AVSETTING_NEXT, IDC_STEP03_DEVICES), nullptr);
    ::PostMessageW(::GetDlgItem(wizard, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(client.WaitForExit(kTimeout));
    EXPECT_EQ(Common(L"DeviceSpkName"), L"  Stale speaker ");
    EXPECT_EQ(Common(L"DeviceMicName"), L"Stale microphone");
    EXPECT_EQ(Common(L"DeviceCamName"), L"Stale camera");
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 99), 9u);
}

} // namespace
