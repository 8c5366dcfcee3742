// End to end: the real Velmora.exe against the stand-in conference server on loopback, with a
// web-page test window named in its command line. The program's environment carries the test
// build's settings that shorten the keep-alive period and the reconnection countdown.
#include "ClientFixture.h"
#include "ClientProcess.h"
#include "ConfServer.h"
#include "TestSupport.h"
#include "WebPageWindow.h"

#include "classlib/Format.h"
#include "net/RegistryHelpers.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

using testsupport::RegistryValueGuard;
using testsupport::TempFolder;
using testsupport::WebPageWindow;

namespace {
constexpr const wchar_t *kCommonKey = ClientProcess::kCommonKey;
constexpr const wchar_t *kAppKey = ClientProcess::kAppKey;
constexpr DWORD kTimeout = 30000;

// The server's reading of a received text field.
constexpr auto Field = &standin::TextField;

std::string ReadLog(const TempFolder &program) {
    return ClientProcess::ReadTodaysLog(program.Path());
}

class Lifecycle : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        client.SetEnvironment(L"VELMORA_TEST_ALIVE_MS", L"200");
        client.SetEnvironment(L"VELMORA_TEST_RECONNECT_SECONDS", L"1");
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kAppKey, L"SavePath");
    }

    RegistryValueGuard savePathGuard{HKEY_CURRENT_USER, kAppKey, L"SavePath"};
};
} // namespace

TEST_F(Lifecycle, LogsInKeepsAliveRecoversFromALossAndEndsCleanly) {
    server.SetLoginUserLevel(0x101); // an operator who may ask for remote control
    ASSERT_TRUE(client.Start(program.Path(), Login()));

    // Keys first, then the login with the command line's fields.
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(200) >= 1; }, kTimeout));
    const std::vector<standin::ServerPacket> first = server.Received();
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0].code, 20);
    standin::ServerPacket login;
    ASSERT_TRUE(server.WaitForPacket(200, 0, &login));
    EXPECT_EQ(Field(login.body, 24, 32), u"demo");
    EXPECT_EQ(Field(login.body, 88, 32), u"Demo User");
    EXPECT_EQ(Field(login.body, 152, 32), u"secret");
    EXPECT_EQ(wire::LoadLE16(login.body.data() + 18), 7);

    // Accepted: the page hears it, and the options record is passed on as record 5.
    ASSERT_TRUE(page.WaitFor(
        [&] { return page.CountNotices(WebPageWindow::kWebEvent, 201) >= 1 && page.CountRecords(5) >= 1; },
        kTimeout));
    EXPECT_GE(page.CountNotices(WebPageWindow::kWebNotify, 1365), 1u);
    EXPECT_EQ(page.Records().back().text, L"1\n1\n1");

    // Without a stored save folder the session made one in the documents folder and stored it.
    const std::wstring savePath = ReadRegString(HKEY_CURRENT_USER, kAppKey, L"SavePath", L"");
    EXPECT_GE(savePath.size(), 8u);
    EXPECT_EQ(savePath.substr(savePath.size() - 8), L"\\Velmora");
    EXPECT_NE(::GetFileAttributesW(savePath.c_str()), INVALID_FILE_ATTRIBUTES);

    // Keep-alive every 200 ms (the test setting), each answered by the server.
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(1) >= 3; }, kTimeout));

    // The server drops the connection: the countdown box appears and, when it ends, the client
    // connects and logs in again by itself.
    server.ClearReceived();
    const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
    ASSERT_NE(main, nullptr);
    server.DropClient();
    HWND box = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            return (box = client.FindWindowWithText(L"The connection to the server was lost")) != nullptr;
        },
        kTimeout));
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(200) >= 1; }, kTimeout));
    EXPECT_EQ(server.CountOf(20), 1u);
    EXPECT_FALSE(::IsWindow(box) && ::IsWindowVisible(box));
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(1) >= 2; }, kTimeout));

    // The page ends the session: teardown, the program ends, "Logout_State" stays 0.
    page.Clear();
    ASSERT_TRUE(page.UnregisterFrom(main));
    ASSERT_TRUE(client.WaitForExit(kTimeout));
    EXPECT_EQ(client.ExitCode(), 0u);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 7), 0u);
    const std::string log = ReadLog(program);
    EXPECT_NE(log.find("[ACK_LOBY_LOGIN] ID:demo, Name:Demo User"), std::string::npos);
    EXPECT_NE(log.find("[SOCKET_MESSAGE_CLOSE] Socket Close"), std::string::npos);
    EXPECT_NE(log.find("[LOGOUT] Success"), std::string::npos);
    EXPECT_NE(log.find("UserLevel:257"), std::string::npos);
    EXPECT_TRUE(page.WaitFor([&] { return !server.HasClient(); }, 5000)); // the connection was closed
}

// The board notification library the client runs is its program folder's own, given the main
// window; a copy in the folder the client runs in is never loaded, with or without its own.
TEST_F(Lifecycle, TheBoardNotificationLibraryIsTheProgramFoldersOwn) {
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "a library in the program folder" : "none in the program folder");
        TempFolder folder; // a program folder of its own for each start
        TempFolder current;
        ASSERT_TRUE(ClientProcess::PrepareProgramFolder(folder.Path()));
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BinFolder() + L"\\WBSignalDll.dll",
                                            current.File(L"WBSignalDll.dll")));
        if (!own) {
            ASSERT_TRUE(::DeleteFileW(folder.File(L"WBSignalDll.dll").c_str()));
        }
        page.Clear();
        ASSERT_TRUE(client.Start(folder.Path(), Login(), current.Path()));
        // The library is loaded as the connection is made, before the login is answered.
        ASSERT_TRUE(
            page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 201) >= 1; }, kTimeout));
        const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
        ASSERT_NE(main, nullptr);
        const std::string attached = "attach " + std::to_string(reinterpret_cast<ULONG_PTR>(main)) + "\r\n";
        EXPECT_EQ(testsupport::ReadFileBytes(folder.File(L"WBSignalDll.journal")), own ? attached : "");
        EXPECT_EQ(testsupport::ReadFileBytes(current.File(L"WBSignalDll.journal")), "");
        ASSERT_TRUE(page.UnregisterFrom(main));
        ASSERT_TRUE(client.WaitForExit(kTimeout));
        const std::string log = ReadLog(folder);
        EXPECT_EQ(log.find("WBSignalDll.dll LoadLibrary") != std::string::npos, own);
    }
}
