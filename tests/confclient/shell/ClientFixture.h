// A test that runs the real Velmora.exe from a program folder of its own against the in-process
// stand-in server on a free port, with a page window that the login text names. The values a
// starting client reads ("Logout_State", "AV_Setting") are set for the test and put back after.
#pragma once

#include "ClientProcess.h"
#include "ConfServer.h"
#include "TestSupport.h"
#include "WebPageWindow.h"

#include "net/RegistryHelpers.h"

#include <gtest/gtest.h>

class RealClientTest : public ::testing::Test {
protected:
    // The program folder, a client that starts in full without the setup wizard, the server.
    void SetUp() override {
        ASSERT_TRUE(ClientProcess::PrepareProgramFolder(program.Path()));
        WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kCommonKey, L"Logout_State", 0);
        WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kCommonKey, L"AV_Setting", 1);
        ASSERT_TRUE(server.Start()); // a free port of the server's choosing
    }
    void TearDown() override {
        client.Kill();
        server.Stop();
    }
    std::wstring Login() const { return ClientProcess::LoginLine(server.Port(), page.Handle()); }
    // Starts the client with the login text and waits until the page hears the login is complete;
    // the client's main window, null when any step did not come within the wait.
    HWND LogIn(DWORD timeoutMs) {
        if (!client.Start(program.Path(), Login()) ||
            !page.WaitFor([&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 242) > 0; },
                          timeoutMs))
            return nullptr;
        return client.WaitForWindow(L"Velmora", timeoutMs);
    }
    // Opens a room from the page (command 400 with its "kind\ncode\ntitle\n" text) and waits until
    // the page hears the room is entered (321).
    bool OpenRoom(HWND main, const wchar_t *roomText, DWORD timeoutMs) {
        page.SendCommand(main, 400, roomText);
        return page.WaitFor([&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; },
                            timeoutMs);
    }

    testsupport::RegistryValueGuard logoutGuard{HKEY_CURRENT_USER, ClientProcess::kCommonKey,
                                                L"Logout_State"};
    testsupport::RegistryValueGuard avGuard{HKEY_CURRENT_USER, ClientProcess::kCommonKey, L"AV_Setting"};
    testsupport::TempFolder program;
    standin::ConfServer server;
    testsupport::WebPageWindow page;
    ClientProcess client;
};
