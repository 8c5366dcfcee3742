// The end of a session in-process: a session object logs in to the stand-in server over
// loopback (its main window records what the connection posts and hands lobby messages to the
// session, as the main dialog does), opens the windows a session opens, and is torn down. Then
// the page logs in again while the desktop-sharing program holds the client in standby.
#include "ConfServer.h"
#include "NetFixture.h"
#include "SessionFixture.h"
#include "TestSupport.h"
#include "WebPageWindow.h"

#include "board/BoardWindows.h"
#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "media/MediaWindows.h"
#include "net/NetMessages.h"
#include "net/VLInterface.h"
#include "people/PeopleWindows.h"
#include "session/SessionTimers.h"
#include "shell/CopyDataCodes.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

#include <vector>

using testsupport::WebPageWindow;

namespace {
constexpr DWORD kTimeout = 10000;

// A window of the class the desktop-sharing program's tray window has.
class SharerTray {
public:
    SharerTray() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Sharer Tray Icon";
        ::RegisterClassW(&wc);
        window = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   wc.hInstance, nullptr);
    }
    ~SharerTray() {
        ::DestroyWindow(window);
        ::UnregisterClassW(L"Sharer Tray Icon", ::GetModuleHandleW(nullptr));
    }
    HWND window;
};

HWND PlainWindow() {
    return ::CreateWindowExW(0, L"STATIC", L"notice", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}

class SessionEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        session.host.m_hWnd = notify.Hwnd();
        // The main dialog hands the lobby messages to the session; the connection's other
        // events are only recorded.
        notify.onMessage = [this](UINT msg, WPARAM code, LPARAM lParam) {
            if (msg == WM_LOBBY_MESSAGE)
                session.OnLobbyMessage(code, lParam);
        };
        session.commandLine = LoginText(server.Port());
        library.Reset(::LoadLibraryExW(L"Dialex_Eng.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
        classlib::AfxSetResourceHandle(library.Get());
    }
    void TearDown() override {
        classlib::AfxSetResourceHandle(nullptr);
        session.Teardown(FALSE);
        server.Stop();
    }
    std::wstring LoginText(uint16_t port) const {
        return classlib::Format(L"127.0.0.1,%u,demo,Demo User,secret,%llu,7,0,Dialex_Eng.dll",
                                static_cast<unsigned>(port),
                                static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(page.Handle())));
    }
    bool LogIn() {
        return session.ConnectLobby() &&
               nettest::PumpUntil([&] { return session.loggedIn && session.printerPipeThread; }, kTimeout);
    }
    // Windows of this test program's own templates (the message window, the upload state and
    // the annotation palette), created as the session creates them.
    template <typename Window> Window *Created(Window *window, UINT templateId) {
        classlib::AfxSetResourceHandle(::GetModuleHandleW(nullptr));
        const BOOL made = window->Create(templateId, nullptr);
        classlib::AfxSetResourceHandle(library.Get());
        EXPECT_TRUE(made) << templateId;
        return window;
    }
    size_t SocketEvents(WPARAM event) const { return notify.Count(WM_SOCKET_EVENT, event); }

    nettest::LogCapture log;
    standin::ConfServer server;
    nettest::NotifyWindow notify;
    WebPageWindow page;
    classlib::UniqueModule library;
    TestConfDlg session;
};
} // namespace

TEST_F(SessionEnd, TeardownEndsEveryThreadAndWindowTheSessionStarted) {
    ASSERT_TRUE(LogIn());
    std::vector<HANDLE> threads = session.conn->DuplicateThreadHandles();
    HANDLE reader = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), session.printerPipeThread, ::GetCurrentProcess(),
                                  &reader, SYNCHRONIZE, FALSE, 0));
    threads.push_back(reader);
    ASSERT_EQ(threads.size(), 4u); // send, receive, dispatch, printer pipe

    session.messengers[0] = Created(new CMessangeDlg(FALSE, nullptr), CMessangeDlg::kTemplate);
    session.messengers[0]->deleteOnDestroy = TRUE; // one deletes itself, the other is deleted
    session.messengers[42] = Created(new CMessangeDlg(TRUE, nullptr), CMessangeDlg::kTemplate);
    session.uploadState = Created(new CFileUploadStateDlg(0, FALSE, nullptr), CFileUploadStateDlg::kTemplate);
    session.shareDrawTool = Created(new CShareDrawToolDlg(nullptr), CShareDrawToolDlg::kTemplate);
    session.myVideo = new CSVideoDlg(0, 0);
    session.myVideoClosed = 0;
    const HWND notice = PlainWindow();
    session.invitations.push_back({notice, 3, 4});
    const std::vector<HWND> windows = {session.messengers[0]->m_hWnd, session.messengers[42]->m_hWnd,
                                       session.uploadState->m_hWnd, session.shareDrawTool->m_hWnd, notice};
    for (HWND w : windows)
        ASSERT_TRUE(::IsWindow(w));
    // The sharing program runs, and no remote controller is connected to the own desktop.
    SharerTray tray;
    session.remoteController = 5;
    session.connectedController = 0;
    page.Clear();

    session.Teardown(FALSE);

    for (size_t i = 0; i < threads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(::WaitForSingleObject(threads[i], 0), WAIT_OBJECT_0);
        ::CloseHandle(threads[i]);
    }
    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(::IsWindow(windows[i]));
    }
    EXPECT_EQ(session.conn, nullptr);
    EXPECT_EQ(session.printerPipeThread, nullptr);
    for (CMessangeDlg *slot : session.messengers)
        EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(session.invitations.empty());
    EXPECT_EQ(session.uploadState, nullptr);
    EXPECT_EQ(session.shareDrawTool, nullptr);
    EXPECT_EQ(session.myVideo, nullptr);
    EXPECT_EQ(session.myVideoClosed, 1u);
    EXPECT_FALSE(::KillTimer(notify.Hwnd(), TIMER_ALIVE)); // the keep-alive is gone
    // The sharing program drops the remote controller's viewers and ends; then no more commands.
    EXPECT_EQ(session.sharerHold, 0u);
    EXPECT_EQ(session.closing, 1u);
    ASSERT_TRUE(log.WaitFor("[Sharer] -kill", kTimeout));
    const std::string text = log.Text();
    const size_t kill = text.find("[Sharer] -allclientkill 5");
    ASSERT_NE(kill, std::string::npos);
    EXPECT_NE(text.find("[Sharer] -kill", kill), std::string::npos);
    ASSERT_TRUE(page.WaitFor(
        [&] { return page.CountNotices(WebPageWindow::kWebNotify, ToWeb_ClientLeft) == 1; }, kTimeout));
    EXPECT_TRUE(page.WaitFor([&] { return !server.HasClient(); }, kTimeout));
    // The page stays registered for the next login.
    ASSERT_EQ(session.webWindows.size(), 1u);
    EXPECT_EQ(session.webWindows[0], page.Handle());
}

TEST_F(SessionEnd, StandbyForTheSharerThenThePageLogsInAgain) {
    ASSERT_TRUE(LogIn());
    session.shareDrawTool = Created(new CShareDrawToolDlg(nullptr), CShareDrawToolDlg::kTemplate);
    const HWND palette = session.shareDrawTool->m_hWnd;
    SharerTray tray;
    // The remote controller's viewer is connected to the own desktop: the client must stay.
    session.remoteController = 7;
    session.connectedController = 7;

    session.Teardown(FALSE);
    EXPECT_EQ(session.loggedIn, 0u);
    EXPECT_EQ(session.sharerHold, 1u);
    EXPECT_EQ(session.closing, 0u);
    EXPECT_TRUE(::IsWindow(palette)); // the annotation palette still serves the sharer
    EXPECT_EQ(log.Text().find("[Sharer]"), std::string::npos);
    ASSERT_TRUE(page.WaitFor([&] { return !server.HasClient(); }, kTimeout));

    // The page's login in standby is a re-login: one new connection that announces itself
    // twice, the layout loaded again and the page told the main window.
    server.ClearReceived();
    page.Clear();
    const size_t connectedBefore = SocketEvents(SOCKEVT_CONNECTED);
    session.OnWebLogin(LoginText(server.Port()));
    EXPECT_EQ(session.sharerHold, 0u);
    ASSERT_NE(session.conn, nullptr);
    ASSERT_TRUE(nettest::PumpUntil([&] { return session.loggedIn != 0; }, kTimeout));
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebEvent, 201), 1u); // once, from the login answer
    EXPECT_EQ(server.CountOf(20), 1u);
    EXPECT_EQ(server.CountOf(200), 1u);
    EXPECT_EQ(SocketEvents(SOCKEVT_CONNECTED) - connectedBefore, 2u);
    EXPECT_TRUE(page.WaitFor(
        [&] { return page.CountNotices(WebPageWindow::kWebNotify, ToWeb_ClientWindow) >= 1; }, kTimeout));
    EXPECT_NE(session.roomInfo[0], nullptr); // the layout records deleted by the teardown are back
    ASSERT_EQ(session.webWindows.size(), 1u);
}

TEST_F(SessionEnd, ReloginThatCannotConnectEndsTheProgramAfterOneAttempt) {
    session.sharerHold = 1;
    session.sessionStarted = 1;
    session.webWindows = {page.Handle()};
    const std::wstring text = LoginText(server.Port());
    server.Stop(); // nothing listens on the port any more

    session.OnWebLogin(text);

    MSG exit;
    EXPECT_TRUE(::PeekMessageW(&exit, notify.Hwnd(), WM_CLIENT_EXIT, WM_CLIENT_EXIT, PM_REMOVE));
    EXPECT_EQ(session.sharerHold, 0u);
    EXPECT_EQ(session.conn, nullptr);
    page.Pump(200);
    EXPECT_EQ(page.CountNotices(WebPageWindow::kWebNotify, ToWeb_LoginFailed), 1u);
    EXPECT_TRUE(log.WaitFor("[LOGOUT] Error", kTimeout));
}

TEST_F(SessionEnd, PaneSwapAndTheScreenPalette) {
    ASSERT_TRUE(LogIn());
    // Dragging pane 5 onto pane 2 swaps them, the lower channel first; a pane dropped on itself
    // or a drag without a target sends nothing, and every attempt clears both choices.
    session.SetSwapChannelFrom(5);
    session.SetSwapChannelTo(5);
    session.SwapSelectedChannels();
    session.SetSwapChannelFrom(3);
    session.SwapSelectedChannels();
    EXPECT_EQ(session.swapFrom, -1);
    session.SetSwapChannelFrom(5);
    session.SetSwapChannelTo(2);
    session.SwapSelectedChannels();
    standin::ServerPacket swap;
    ASSERT_TRUE(server.WaitForPacket(440, kTimeout, &swap));
    ASSERT_GE(swap.body.size(), 4u);
    EXPECT_EQ(swap.body[0] | swap.body[1] << 8, 2);
    EXPECT_EQ(swap.body[2] | swap.body[3] << 8, 5);
    nettest::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(server.CountOf(440), 1u);

    // The annotation palette is made once and shown; closing it destroys it unless the board
    // notification library still needs it.
    classlib::AfxSetResourceHandle(::GetModuleHandleW(nullptr));
    session.OpenDrawTool(5, 5);
    CShareDrawToolDlg *palette = session.shareDrawTool;
    ASSERT_NE(palette, nullptr);
    session.OpenDrawTool(0, 0);
    EXPECT_EQ(session.shareDrawTool, palette);
    EXPECT_FALSE(::IsWindowVisible(palette->m_hWnd));
    session.boardNotifyLib = ::GetModuleHandleW(nullptr);
    session.CloseDrawTool(TRUE);
    EXPECT_EQ(session.shareDrawTool, palette);
    session.boardNotifyLib = nullptr;
    const HWND window = palette->m_hWnd;
    session.CloseDrawTool(TRUE);
    EXPECT_EQ(session.shareDrawTool, nullptr);
    EXPECT_FALSE(::IsWindow(window));
}
