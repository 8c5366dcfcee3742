// End to end, driven from the page: the real Velmora.exe started for the audio and video setup
// (as the page starts it before anyone logs in) takes the page's login by copy-data 1, logs in
// to the stand-in server with its lobby, and the page hears the lobby lists with their ends,
// then a user logging in and a conference opening as they happen on the server. A refused
// login shows its box without holding up the server's messages, and the page learns the reason
// when the client leaves; a join it cannot carry out yet is refused to the page with its reason.
// A first start with a login text opens the setup wizard and logs in once it closes.
#include "ClientProcess.h"
#include "ConfServer.h"
#include "Lobby.h"
#include "TestSupport.h"
#include "WebPageWindow.h"

#include "classlib/Format.h"
#include "net/RegistryHelpers.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

#include <shlobj.h>

#include <gtest/gtest.h>

using testsupport::RegistryValueGuard;
using testsupport::TempFolder;
using testsupport::WebPageWindow;

namespace {
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr DWORD kTimeout = 30000;

// The client's visible setup wizard: the dialog with its title, Next, Prev and Cancel.
struct WizardSearch {
    DWORD processId;
    HWND found;
};
BOOL CALLBACK FindWizard(HWND hwnd, LPARAM param) {
    auto *s = reinterpret_cast<WizardSearch *>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[16] = {};
    ::GetClassNameW(hwnd, cls, 16);
    wchar_t title[64] = {};
    ::GetWindowTextW(hwnd, title, 64);
    if (pid == s->processId && std::wstring(cls) == L"#32770" && ::IsWindowVisible(hwnd) &&
        std::wstring(title) == L"Audio and Video Setup" && ::GetDlgItem(hwnd, 1257) && ::GetDlgItem(hwnd, 1256) &&
        ::GetDlgItem(hwnd, IDCANCEL)) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

class PageDriven : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ClientProcess::PrepareProgramFolder(program.Path()));
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 0);
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"AV_Setting", 1);
        lobby.AddUser({11, u"ann", u"Ann Lee", true});
        lobby.AddUser({12, u"bob", u"Bob Marsh", false});
        lobby.AddUser({13, u"cy", u"Cy Tanaka", true});
        standin::LobbyConf weekly;
        weekly.roomIndex = 3;
        weekly.curUsers = 2;
        weekly.code = u"C-3";
        weekly.title = u"Weekly review";
        lobby.AddConf(weekly);
        lobby.SetPageSize(2);
        lobby.Install();
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        client.Kill();
        server.Stop();
    }
    std::string Log() const {
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        return testsupport::ReadFileBytes(program.File(
            classlib::Format(L"Log\\Velmora_%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay)));
    }
    // The client as the page starts it for the setup, once it waits for the page's login.
    HWND StartForTheSetup() {
        if (!client.Start(program.Path(), L"AVSetting"))
            return nullptr;
        const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
        if (!main ||
            !page.WaitFor([&] { return Log().find("[Execute Mode] AVSetting Mode") != std::string::npos; },
                          kTimeout))
            return nullptr;
        return main;
    }
    std::wstring Login() const {
        return classlib::Format(L"127.0.0.1,%u,demo,Demo User,secret,%llu,7,0,Dialex_Eng.dll",
                                static_cast<unsigned>(server.Port()),
                                static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(page.Handle())));
    }
    std::vector<std::wstring> TextsOf(ULONG_PTR code) const {
        std::vector<std::wstring> texts;
        for (const auto &r : page.Records())
            if (r.code == code)
                texts.push_back(r.text);
        return texts;
    }

    RegistryValueGuard logoutGuard{HKEY_CURRENT_USER, kCommonKey, L"Logout_State"};
    RegistryValueGuard avGuard{HKEY_CURRENT_USER, kCommonKey, L"AV_Setting"};
    TempFolder program;
    standin::ConfServer server;
    standin::Lobby lobby{server};
    WebPageWindow page;
    ClientProcess client;
};
} // namespace

TEST_F(PageDriven, ThePageLogsTheClientInAndWatchesTheLobbyChange) {
    const HWND main = StartForTheSetup();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(server.HasClient()); // no login of its own

    page.SendCommand(main, 1, Login());
    standin::ServerPacket login;
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(wire::CMD_LOBY_LOGIN) == 1; }, kTimeout));
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_LOBY_LOGIN, 0, &login));
    ASSERT_GE(login.body.size(), 26u);
    EXPECT_EQ(wire::LoadLE16(login.body.data() + 24), u'd'); // the id from the page's text

    // Accepted, then the lists in their pages and their ends.
    ASSERT_TRUE(
        page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 242) == 1; }, kTimeout));
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 201), 1u);
    // The login command in the setup answered with the status (setup open) and the options
    // record, which comes again once the server's options follow the acceptance.
    ASSERT_GE(page.Notices().size(), 1u);
    EXPECT_EQ(page.Notices()[0].code, 1005u);
    EXPECT_EQ(static_cast<uint32_t>(page.Notices()[0].value) >> 24, 1u);
    EXPECT_EQ(page.CountRecords(5), 2u);
    EXPECT_EQ(TextsOf(231),
              (std::vector<std::wstring>{L"ann\nAnn Lee\n1", L"bob\nBob Marsh\n0", L"cy\nCy Tanaka\n1"}));
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 232), 1u);
    const std::vector<std::wstring> confs = TextsOf(241);
    ASSERT_EQ(confs.size(), 1u);
    EXPECT_EQ(confs[0].substr(0, 16), L"3\nWeekly review\n");

    // Live changes on the server.
    ASSERT_TRUE(lobby.UserLogsIn({14, u"dee", u"Dee Okafor", true}));
    standin::LobbyConf opened;
    opened.roomIndex = 5;
    opened.roomType = 8;
    opened.code = u"C-5";
    opened.title = u"Design board";
    opened.openerId = u"dee";
    opened.openerName = u"Dee Okafor";
    ASSERT_TRUE(lobby.ConfOpens(opened));
    ASSERT_TRUE(
        page.WaitFor([&] { return page.CountRecords(100) == 1 && page.CountRecords(303) == 1; }, kTimeout));
    EXPECT_EQ(TextsOf(100)[0], L"dee\nDee Okafor\n1");
    EXPECT_EQ(TextsOf(303)[0].find(L"5\nDesign board\n8\ndee\nDee Okafor\n"), 0u);

    // The page asks for the conference list again: answered from the client's own list.
    page.Clear();
    server.ClearReceived();
    ASSERT_TRUE(page.PostCommand(main, 404, reinterpret_cast<LPARAM>(page.Handle())));
    ASSERT_TRUE(
        page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 242) == 1; }, kTimeout));
    EXPECT_EQ(page.CountRecords(241), 2u);
    EXPECT_EQ(server.CountOf(wire::CMD_LOBY_CONFLIST), 0u);

    // The page joins a conference the server then refuses: the room built for it is left again,
    // the reason's text shows and the page hears the refusal with the reason.
    page.Clear();
    server.Reply(wire::CMD_CONF_JOIN, wire::NAK_CONF_JOIN, {}, 1009);
    page.SendCommand(main, 401, L"3");
    ASSERT_TRUE(page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 322) == 1; }, kTimeout))
        << Log();
    for (const auto &n : page.Notices()) {
        if (n.code == 322) {
            EXPECT_EQ(n.value, 1009);
        }
    }
    EXPECT_TRUE(page.WaitFor(
        [&] { return client.FindWindowWithText(L"The conference room cannot be shown") != nullptr; },
        kTimeout));
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_JOIN), 1u);

    // The log is written by its own thread: the refusal's line comes soon after.
    EXPECT_TRUE(page.WaitFor(
        [&] {
            return Log().find(
                       "[NAK_CONF_JOIN] The conference room cannot be shown on this display. (1009)") !=
                   std::string::npos;
        },
        kTimeout));
    EXPECT_NE(Log().find("[ACK_LOBY_LOGIN] ID:demo, Name:Demo User"), std::string::npos);
    // Never in the room, so nothing to quit and no leave notice; the room built is gone.
    EXPECT_TRUE(
        page.WaitFor([&] { return Log().find("[LeaveRoom] reason 210") != std::string::npos; }, kTimeout));
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_QUIT), 0u);
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 330), 0u);
}

TEST_F(PageDriven, ARefusedLoginReachesThePageWithItsReason) {
    lobby.SetRefusal(1003);
    const HWND main = StartForTheSetup();
    ASSERT_NE(main, nullptr);
    page.SendCommand(main, 1, Login());

    HWND box = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] { return (box = client.FindWindowWithText(L"This id does not exist")) != nullptr; }, kTimeout));
    // The box waits for the user while the server's messages still come through.
    ASSERT_TRUE(lobby.UserLogsIn({14, u"dee", u"Dee Okafor", true}));
    ASSERT_TRUE(page.WaitFor([&] { return page.CountRecords(100) == 1; }, kTimeout));
    EXPECT_TRUE(::IsWindow(box));
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebNotify, 3), 0u);

    // The user confirms: the client leaves and tells the page why.
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
    ASSERT_TRUE(client.WaitForExit(kTimeout));
    page.Pump(50);
    const WebPageWindow::Notice *left = nullptr;
    for (const auto &n : page.Notices())
        if (n.message == WebPageWindow::kWebNotify && n.code == 3)
            left = &n;
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->value, 1003);
    EXPECT_NE(Log().find("[NAK_LOBY_LOGIN] This id does not exist. (1003)"), std::string::npos);
}

TEST_F(PageDriven, AFirstStartOpensTheSetupWizardAndLogsInOnceItCloses) {
    WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"AV_Setting", 0);
    ASSERT_TRUE(client.Start(program.Path(), Login()));
    WizardSearch wizard{client.Id(), nullptr};
    ASSERT_TRUE(page.WaitFor(
        [&] {
            ::EnumWindows(&FindWizard, reinterpret_cast<LPARAM>(&wizard));
            return wizard.found != nullptr;
        },
        kTimeout));
    page.Pump(300);
    EXPECT_FALSE(server.HasClient()); // no connection while the wizard is open
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"AV_Setting", 0), 1u); // not offered again

    // Finish is hidden until the last step; the first step closes by Cancel.
    ::PostMessageW(wizard.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(wizard.found, IDCANCEL)));
    ASSERT_TRUE(
        page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 242) == 1; }, kTimeout));
    EXPECT_EQ(server.CountOf(wire::CMD_LOBY_LOGIN), 1u);
    EXPECT_FALSE(::IsWindow(wizard.found));
    EXPECT_NE(Log().find("First Login. Execute Automatic AVSetting"), std::string::npos);
}

namespace {
std::wstring ControlText(HWND control) {
    wchar_t text[512] = {};
    ::SendMessageTimeoutW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                          nullptr);
    return text;
}

// A key as the keyboard driver queues it, for the client's own loop to translate.
void PostKey(HWND window, WPARAM key) {
    const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    ::PostMessageW(window, WM_KEYDOWN, key, 1 | static_cast<LPARAM>(scan) << 16);
    ::PostMessageW(window, WM_KEYUP, key, 1 | static_cast<LPARAM>(scan) << 16 | 0xC0000000);
}

// The client's top-level window with exactly that title, or null.
HWND FindTitled(DWORD processId, const std::wstring &title) {
    struct Search {
        DWORD processId;
        const std::wstring *title;
        HWND found;
    } search{processId, &title, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto *s = reinterpret_cast<Search *>(param);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            wchar_t text[128] = {};
            ::GetWindowTextW(hwnd, text, 128);
            if (pid == s->processId && *s->title == text) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring DesktopFolder() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}
} // namespace

TEST_F(PageDriven, ThePagesConversationTakesTypedKeysAndSendsTheText) {
    const HWND main = StartForTheSetup();
    ASSERT_NE(main, nullptr);
    page.SendCommand(main, 1, Login());
    ASSERT_TRUE(
        page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 242) == 1; }, kTimeout));

    page.SendCommand(main, 408, L"ann"); // a conversation with Ann
    HWND messenger = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] { return (messenger = FindTitled(client.Id(), L"Message - Ann Lee")) != nullptr; }, kTimeout))
        << Log();
    const HWND input = ::GetDlgItem(messenger, 1064);
    ASSERT_NE(input, nullptr);
    for (const WPARAM key : {WPARAM{'H'}, WPARAM{'I'}, WPARAM{VK_SPACE}, WPARAM{'T'}, WPARAM{'H'},
                             WPARAM{'E'}, WPARAM{'R'}, WPARAM{'E'}})
        PostKey(input, key);
    ASSERT_TRUE(page.WaitFor([&] { return ControlText(input) == L"hi there"; }, kTimeout))
        << "typed: \"" << testing::PrintToString(ControlText(input)) << "\"";

    PostKey(input, VK_RETURN);
    standin::ServerPacket sent;
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(wire::CMD_MSG_TEXT) == 1; }, kTimeout));
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_MSG_TEXT, 0, &sent));
    ASSERT_GE(sent.body.size(), 8u);
    const uint32_t bytes = wire::LoadLE32(sent.body.data());
    EXPECT_EQ(wire::LoadLE16(sent.body.data() + 6), 11u); // Ann's user index
    ASSERT_EQ(sent.body.size(), 8u + bytes);
    std::u16string text;
    for (uint32_t i = 0; i < bytes / 2; ++i)
        text += static_cast<char16_t>(wire::LoadLE16(sent.body.data() + 8 + 2 * i));
    EXPECT_EQ(text, u"000000hi there"); // the own chat colour in front
    EXPECT_TRUE(page.WaitFor([&] { return ControlText(input).empty(); }, kTimeout));
    EXPECT_NE(ControlText(::GetDlgItem(messenger, 1017)).find(L"Demo User > hi there"), std::wstring::npos);
    EXPECT_TRUE(::IsWindow(messenger)); // Enter sent the text; it did not close the window
}

TEST_F(PageDriven, ThePagesShortcutCommandWritesTheShortcutAndRefusesAPathForAName) {
    const HWND main = StartForTheSetup();
    ASSERT_NE(main, nullptr);
    const std::wstring desktop = DesktopFolder();
    ASSERT_FALSE(desktop.empty());
    const std::wstring shortcut = desktop + L"\\Velmora Room.URL";
    const std::wstring escaped = desktop + L"\\..\\Escaped.URL";
    ::DeleteFileW(shortcut.c_str());
    ::DeleteFileW(escaped.c_str());
    // Only a registered page is heard; the client answers a registration with its main window.
    ASSERT_TRUE(page.RegisterWith(main));
    ASSERT_TRUE(page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebNotify, 1000) >= 1; }, kTimeout));

    page.SendCommand(main, 411, L"Velmora Room\nhttp://conference.test/room?id=7");
    page.SendCommand(main, 411, L"..\\Escaped\nhttp://conference.test/");
    page.SendCommand(main, 411, L"Broken\nhttp://a.test/\r\nIconFile=C:\\x.ico");
    // Only a web page: a file or a program's own scheme would run what the page names.
    page.SendCommand(main, 411, L"Local\nfile:///C:/windows/system32/calc.exe");
    page.SendCommand(main, 411, L"Other\nms-settings:privacy");
    const std::string written = testsupport::ReadFileBytes(shortcut);
    EXPECT_EQ(written.find("[InternetShortcut]\r\nHotkey=0\r\nIconIndex=0\r\nShowCommand=1\r\n"
                           "URL=http://conference.test/room?id=7\r\nIconFile="),
              0u)
        << written;
    EXPECT_NE(written.find("\\Velmora.exe\r\nWorkingDirectory="), std::string::npos) << written;
    EXPECT_EQ(::GetFileAttributesW(escaped.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW((desktop + L"\\Broken.URL").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW((desktop + L"\\Local.URL").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW((desktop + L"\\Other.URL").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(page.WaitFor(
        [&] { return Log().find("[ToClient_MakeShortcut] refused shortcut name") != std::string::npos; },
        kTimeout));
    ::DeleteFileW(shortcut.c_str());
}
