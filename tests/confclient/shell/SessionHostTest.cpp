// End to end: the real Velmora.exe's hidden main window, as the web page and a second start
// meet it.
#include "ClientProcess.h"
#include "ConfServer.h"
#include "TestSupport.h"
#include "WebPageWindow.h"
#include "classlib/Format.h"
#include "net/RegistryHelpers.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;
using testsupport::WebPageWindow;

namespace {
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr DWORD kTimeout = 30000;

std::string ReadLog(const TempFolder &program) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t name[64];
    ::swprintf(name, 64, L"Log\\Velmora_%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
    return testsupport::ReadFileBytes(program.File(name));
}

class SessionHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ClientProcess::PrepareProgramFolder(program.Path()));
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 0);
        // Not a first start: that would open the setup wizard and log in only once it closes.
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"AV_Setting", 1);
        // A server that takes the connection but never answers the keys: the client stays
        // connected and not logged in, so nothing but the host itself speaks to the page.
        server.SetAutoKeyAnswer(false);
        ASSERT_TRUE(server.Start());
        login = classlib::Format(L"127.0.0.1,%u,demo,Demo User,secret,0,1,0,Dialex_Eng.dll",
                                 static_cast<unsigned>(server.Port()));
    }
    void TearDown() override {
        client.Kill();
        server.Stop();
    }

    testsupport::RegistryValueGuard logoutGuard{HKEY_CURRENT_USER, kCommonKey, L"Logout_State"};
    testsupport::RegistryValueGuard avGuard{HKEY_CURRENT_USER, kCommonKey, L"AV_Setting"};
    TempFolder program;
    standin::ConfServer server;
    std::wstring login;
    ClientProcess client;
};
} // namespace

TEST_F(SessionHost, HiddenToolWindowAnswersThePageAndEndsWhenThePageGoes) {
    ASSERT_TRUE(client.Start(program.Path(), login));
    const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(server.WaitForClient(kTimeout));
    EXPECT_FALSE(::IsWindowVisible(main));
    RECT rect;
    ASSERT_TRUE(::GetWindowRect(main, &rect));
    // Moved to (-50000, -50000) at size 0; Wine keeps coordinates to 16 bits, so test only that it
    // lies off every screen, which holds on both.
    EXPECT_LT(rect.left, ::GetSystemMetrics(SM_XVIRTUALSCREEN) - 10000);
    EXPECT_LT(rect.top, ::GetSystemMetrics(SM_YVIRTUALSCREEN) - 10000);
    EXPECT_EQ(rect.right - rect.left, 0);
    EXPECT_EQ(rect.bottom - rect.top, 0);
    const LONG_PTR exStyle = ::GetWindowLongPtrW(main, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);

    WebPageWindow page;
    ASSERT_TRUE(page.RegisterWith(main));
    ASSERT_TRUE(
        page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebNotify, 1000) == 1; }, kTimeout));
    EXPECT_EQ(page.Notices()[0].value, reinterpret_cast<LPARAM>(main));
    // A second registration of the same window is not answered again.
    ASSERT_TRUE(page.RegisterWith(main));
    page.Pump(300);
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebNotify, 1000), 1u);

    // Before a login the page hears nothing else, not even that the window goes.
    page.Clear();
    ASSERT_TRUE(page.UnregisterFrom(main));
    ASSERT_TRUE(client.WaitForExit(kTimeout)); // the last page window gone: a quiet log-out
    page.Pump(100);
    EXPECT_TRUE(page.Notices().empty());
    EXPECT_EQ(client.ExitCode(), 0u);
    const std::string log = ReadLog(program);
    EXPECT_NE(log.find("[INFO]     [LOGOUT] Success"), std::string::npos);
}

TEST_F(SessionHost, AStartDuringLogOutEndsTheOtherCopyOfThisProgramOnly) {
    // A program of the same file name in another folder is not this program.
    TempFolder elsewhere;
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BinFolder() + L"\\test_idle.exe",
                                        elsewhere.File(L"Velmora.exe")));
    ClientProcess stranger;
    ASSERT_TRUE(stranger.Start(elsewhere.Path(), L""));

    ASSERT_TRUE(client.Start(program.Path(), login));
    ASSERT_NE(client.WaitForWindow(L"Velmora", kTimeout), nullptr);

    WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 1);
    ClientProcess second;
    ASSERT_TRUE(second.Start(program.Path(), login));
    ASSERT_TRUE(client.WaitForExit(kTimeout));
    EXPECT_EQ(client.ExitCode(), 0u); // ended by the second start, with exit code 0
    const HWND main = second.WaitForWindow(L"Velmora", kTimeout);
    ASSERT_NE(main, nullptr) << "second start's exit code " << second.ExitCode() << "; log:\n"
                             << ReadLog(program);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 7), 0u);
    EXPECT_EQ(stranger.ExitCode(), static_cast<DWORD>(STILL_ACTIVE));

    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(second.WaitForExit(kTimeout));
    stranger.Kill();
    second.Kill();
}
