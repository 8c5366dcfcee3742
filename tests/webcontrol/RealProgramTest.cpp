// End to end through the real program: a page of the service's site (the test container at
// "http://127.0.0.1/page", the deployment's service host 127.0.0.1) activates the registered
// control by class id; its login starts the real Velmora.exe from the product's registered
// "path", which logs in to the stand-in server; the page hears the login complete and the
// lobby's users; the page going away lets the client end. Another site's page starts nothing.
#include "ClientProcess.h"
#include "ConfServer.h"
#include "Lobby.h"
#include "WebControlFixture.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

namespace {

using classlib::DispArg;
using testsupport::PageContainer;
using testsupport::RegistryValueGuard;
namespace method = webctl::method;
namespace event = webctl::event;

constexpr wchar_t kAppKey[] = L"Software\\BrenloSoft\\Velmora";
constexpr DWORD kTimeout = 30000;

void WriteDword(const wchar_t *key, const wchar_t *name, DWORD value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value));
}

// The client's main window, once the program in this folder shows it.
HWND FindClientWindow(const std::wstring &image) {
    HWND found = nullptr;
    testsupport::PumpUntil(
        [&] {
            const HWND w = ::FindWindowW(L"#32770", L"Velmora");
            ClientProcess probe;
            if (w && probe.Attach(w)) {
                wchar_t path[MAX_PATH] = {};
                DWORD size = MAX_PATH;
                const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, probe.Id());
                if (h) {
                    if (::QueryFullProcessImageNameW(h, 0, path, &size) &&
                        ::lstrcmpiW(path, image.c_str()) == 0)
                        found = w;
                    ::CloseHandle(h);
                }
            }
            return found != nullptr;
        },
        kTimeout);
    return found;
}

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(ole.Result()));
        ASSERT_EQ(webtest::CallLibrary("DllRegisterServer"), S_OK);
        ASSERT_TRUE(ClientProcess::PrepareProgramFolder(program.Path()));
        const std::wstring path = program.File(L"Velmora.exe");
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kAppKey, L"path", REG_SZ, path.c_str(),
                          static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
        WriteDword(webctl::kCommonKey, L"Logout_State", 0);
        WriteDword(webctl::kCommonKey, L"AV_Setting", 1);
        lobby.AddUser({11, u"ann", u"Ann Lee", true});
        lobby.Install();
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        client.Kill();
        server.Stop();
        webtest::CallLibrary("DllUnregisterServer");
    }
    HRESULT Login(PageContainer &page) {
        return page.Call(method::SetLogin,
                         {DispArg::String(L"Velmora"), DispArg::String(L"127.0.0.1"),
                          DispArg::Short(static_cast<short>(server.Port())), DispArg::String(L"demo"),
                          DispArg::String(L"Demo User"), DispArg::String(L"secret"), DispArg::Long(7),
                          DispArg::Short(0), DispArg::String(L"Dialex_Eng.dll")});
    }
    static bool LoginCompleted(const PageContainer &page) {
        for (const PageContainer::Event &e : page.Events())
            if (e.id == event::OnResultLoginComplete && e.args == std::vector<std::wstring>{L"1"})
                return true;
        return false;
    }

    webtest::OleScope ole;
    webtest::ServiceHostSetting serviceHost{webtest::kServiceHost};
    RegistryValueGuard pathGuard{HKEY_CURRENT_USER, kAppKey, L"path"};
    RegistryValueGuard logoutGuard{HKEY_CURRENT_USER, webctl::kCommonKey, L"Logout_State"};
    RegistryValueGuard avGuard{HKEY_CURRENT_USER, webctl::kCommonKey, L"AV_Setting"};
    testsupport::TempFolder program;
    standin::ConfServer server;
    standin::Lobby lobby{server};
    ClientProcess client;
};

TEST_F(RealProgram, TheServicesPageStartsTheClientWhichLogsInAndReportsTheLobby) {
    PageContainer page{webtest::kServicePage};
    ASSERT_EQ(page.Create(webctl::kControlClsid), S_OK) << (page.Errors().empty() ? L"" : page.Errors()[0]);
    classlib::ComPtr<IObjectSafety> safety;
    ASSERT_EQ(page.Dispatch()->QueryInterface(IID_IObjectSafety, safety.ReceiveVoid()), S_OK);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 1, 1), S_OK);
    EXPECT_EQ(::FindWindowW(L"#32770", L"Velmora"), nullptr); // no client runs yet

    ASSERT_EQ(Login(page), S_OK);
    // The real program, started from the product's path, logs in with the page's login.
    standin::ServerPacket login;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return server.CountOf(wire::CMD_LOBY_LOGIN) == 1; }, kTimeout));
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_LOBY_LOGIN, 0, &login));
    ASSERT_GE(login.body.size(), 34u);
    EXPECT_EQ(wire::LoadLE16(login.body.data() + 24), u'd');
    EXPECT_EQ(wire::LoadLE16(login.body.data() + 30), u'o');
    const HWND main = FindClientWindow(program.File(L"Velmora.exe"));
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(client.Attach(main));

    // The page hears the login complete and the lobby's users, then a user who logs in.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return LoginCompleted(page); }, kTimeout));
    ASSERT_TRUE(
        testsupport::PumpUntil([&] { return page.Count(event::OnResultOnlineUserInfo) >= 1; }, kTimeout));
    EXPECT_EQ(page.Last(event::OnResultOnlineUserInfo)->args,
              (std::vector<std::wstring>{L"ann", L"Ann Lee", L"1"}));
    EXPECT_EQ(page.CallShort(method::REQLoginCompleteState), 1);
    ASSERT_TRUE(lobby.UserLogsIn({14, u"dee", u"Dee Okafor", false}));
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            const PageContainer::Event *e = page.Last(event::OnResultOnlineUserInfo);
            return e && e->args == std::vector<std::wstring>{L"dee", L"Dee Okafor", L"0"};
        },
        kTimeout));
    EXPECT_EQ(page.Count(event::OnOCXError), 0u);

    // The page goes: the control tells the client, which, left without a page, ends.
    page.Destroy();
    ASSERT_TRUE(client.WaitForExit(kTimeout));
    EXPECT_EQ(client.ExitCode(), 0u);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !server.HasClient(); }, 5000));
}

TEST_F(RealProgram, AnotherSitesPageStartsNothing) {
    PageContainer page{webtest::kOtherPage};
    ASSERT_EQ(page.Create(webctl::kControlClsid), S_OK);
    classlib::ComPtr<IObjectSafety> safety;
    ASSERT_EQ(page.Dispatch()->QueryInterface(IID_IObjectSafety, safety.ReceiveVoid()), S_OK);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 1, 1), E_FAIL);
    EXPECT_EQ(Login(page), E_ACCESSDENIED);
    EXPECT_EQ(page.Call(method::SetLogin2,
                        {DispArg::String(L"Velmora"), DispArg::String(L"127.0.0.1"),
                         DispArg::Short(static_cast<short>(server.Port())), DispArg::String(L"demo"),
                         DispArg::String(L"Demo User"), DispArg::String(L"secret"), DispArg::Long(7),
                         DispArg::Short(0), DispArg::String(L"Dialex_Eng.dll")}),
              E_ACCESSDENIED);
    // The refusal is synchronous: nothing was started, so nothing can log in later.
    testsupport::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(::FindWindowW(L"#32770", L"Velmora"), nullptr);
    EXPECT_FALSE(server.HasClient());
    EXPECT_TRUE(page.Events().empty());
    page.Destroy();
}

} // namespace
