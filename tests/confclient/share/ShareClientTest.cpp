// Through the real program: Velmora.exe in a room on the stand-in server with a participant the
// server made, and the stand-in sharing programs in its program folder. The server's share
// notices start the viewer for the participant's desktop and the sharer for the local one; the
// programs' journals, the windows and the packets on the wire show what the client did.
#include "ClientFixture.h"
#include "Lobby.h"
#include "PrinterPipeServer.h"
#include "Rooms.h"

#include "classlib/Unique.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 20000;
constexpr UINT kViewerTestEvent = WM_APP + 1;
constexpr uint16_t kInfoShareDesktop = 712, kCmdShareDesktop = 710;
constexpr uint16_t kInfoRemoteControl = 722, kCmdRemoteControl = 720;

std::string ReadText(const std::wstring &path) {
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

DWORD ProcessOf(HWND w) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(w, &process);
    return process;
}

class ShareClient : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const wchar_t *name : {L"Sharer.exe", L"Viewer.exe"})
            ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BinFolder() + L"\\" + name,
                                                program.Path() + L"\\" + name));
        lobby.Install();
        rooms.Install();
    }
    void TearDown() override {
        // The stand-ins end by themselves once the client's window is gone.
        RealClientTest::TearDown();
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }
    std::string Journal(const wchar_t *name) { return ReadText(program.Path() + L"\\" + name + L".journal"); }
    std::string Diagnostics() {
        return Log() + "\nSharer:\n" + Journal(L"Sharer") + "\nViewer:\n" + Journal(L"Viewer");
    }

    void StartLoggedIn() {
        main = LogIn(kTimeout);
        ASSERT_NE(main, nullptr);
    }
    size_t CountNotice(UINT message, WPARAM code, LPARAM value) const {
        size_t n = 0;
        for (const auto &notice : page.Notices())
            n += notice.message == message && notice.code == code && notice.value == value ? 1 : 0;
        return n;
    }
    static size_t CountOf(const std::string &text, const std::string &part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // The client in a room of its own opening with the participant "Bo Lind" (user index 9).
    void EnterRoomWithParticipant() {
        main = LogIn(kTimeout);
        ASSERT_NE(main, nullptr);
        page.SendCommand(main, 400, L"2\nS-1\nShare room\n");
        ASSERT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; }, kTimeout))
            << Log();
        const auto snapshot = rooms.Snapshot();
        ASSERT_EQ(snapshot.size(), 1u);
        ASSERT_NE(rooms.AddTestMember(snapshot[0].roomIndex, {kPeer, 0, 0, u"bo", u"Bo Lind"}), 0xFFFF);
        const auto own = server.UserOf(server.LatestClient());
        ASSERT_TRUE(own.has_value());
        ownIndex = own->index;
        // The server's notices reach the client in order: the participant is known before any
        // share notice that follows.
    }
    void SendShareNotice(bool start, uint16_t user) {
        std::vector<uint8_t> body(3);
        body[0] = start ? 1 : 0;
        wire::StoreLE16(body.data() + 1, user);
        ASSERT_TRUE(server.Send(kInfoShareDesktop, body));
    }
    bool WaitForJournal(const wchar_t *name, const std::string &line) {
        return page.WaitFor([&] { return Journal(name).find(line) != std::string::npos; }, kTimeout);
    }
    HWND Root(HWND w) const { return ::GetAncestor(w, GA_ROOT); }
    // The viewer's window once it is a child of one of the client's windows, the share window.
    bool WaitForViewerInShareWindow(HWND &viewer, HWND &share) {
        return page.WaitFor(
            [&] {
                viewer = ::FindWindowW(L"ViewerMDI_Window", nullptr);
                if (!viewer)
                    viewer = ClientProcess::FindWindowOf(ProcessOf(main), L"ViewerMDI_Window", L"");
                share = viewer ? ::GetParent(viewer) : nullptr;
                return share && ProcessOf(share) == client.Id();
            },
            kTimeout);
    }

    static constexpr uint16_t kPeer = 9;
    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    HWND main = nullptr;
    uint16_t ownIndex = 0;
};

TEST_F(ShareClient, AnotherParticipantsDesktopIsShownInTheShareWindowDockedAndFloating) {
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    SendShareNotice(true, kPeer);

    // The viewer runs with the client's command line and its window goes into the share window.
    ASSERT_TRUE(WaitForJournal(L"Viewer", "sent 5025 ds,0,9")) << Diagnostics();
    const std::string journal = Journal(L"Viewer");
    const std::string expected = "cmd ds 127.0.0.1 ";
    ASSERT_NE(journal.find(expected), std::string::npos) << journal;
    const std::string line = journal.substr(
        journal.find(expected), journal.find('\r', journal.find(expected)) - journal.find(expected));
    // mode, server, port, sharer, 0, scale, the application, the user id, the application name,
    // the share window, the two bar heights.
    EXPECT_NE(line.find(" 5002 9 0 "), std::string::npos) << line;
    const size_t quoted = line.find(" \"Velmora\" \"demo\" \"Velmora\" ");
    ASSERT_NE(quoted, std::string::npos) << line;
    const HWND named = reinterpret_cast<HWND>(static_cast<INT_PTR>(
        std::stoll(line.substr(quoted + std::string(" \"Velmora\" \"demo\" \"Velmora\" ").size()))));

    HWND viewer = nullptr, share = nullptr;
    ASSERT_TRUE(WaitForViewerInShareWindow(viewer, share)) << Diagnostics();
    EXPECT_EQ(share, named) << "the viewer was given the share window it went into";
    EXPECT_NE(ClientProcess::WindowText(share).find(L"Desktop of Bo Lind"), std::wstring::npos);
    EXPECT_TRUE(::GetWindowLongPtrW(viewer, GWL_STYLE) & WS_CHILD);
    // The share window is docked in the room frame.
    const HWND frame = ::GetParent(share);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ProcessOf(frame), client.Id());
    EXPECT_NE(ClientProcess::FindWindowOf(client.Id(), L"", L"A desktop is being shared."), nullptr)
        << "the chat's start notice";

    // The close command makes it float, the same command docks it again, the viewer inside.
    ::PostMessageW(share, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(
        page.WaitFor([&] { return ::GetParent(share) == nullptr && Root(share) == share; }, kTimeout));
    EXPECT_EQ(::GetParent(viewer), share);
    EXPECT_TRUE(::IsWindowVisible(share));
    ::PostMessageW(share, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(page.WaitFor([&] { return ::GetParent(share) == frame; }, kTimeout));
    EXPECT_EQ(::GetParent(viewer), share);
    // The bar's share-floating button does the same.
    const HWND bar = ClientProcess::FindHolderOf(client.Id(), 1321);
    ASSERT_NE(bar, nullptr);
    ::PostMessageW(bar, WM_COMMAND, 1321, 0);
    ASSERT_TRUE(
        page.WaitFor([&] { return ::GetParent(share) == nullptr && Root(share) == share; }, kTimeout));
    ::PostMessageW(bar, WM_COMMAND, 1321, 0);
    ASSERT_TRUE(page.WaitFor([&] { return ::GetParent(share) == frame; }, kTimeout));

    // The sharer stops; the desktop-sharing server tells the viewer, which reports the end.
    SendShareNotice(false, kPeer);
    ::PostMessageW(viewer, kViewerTestEvent, 5026, 0);
    ASSERT_TRUE(WaitForJournal(L"Viewer", "ended")) << Diagnostics();
    ASSERT_TRUE(page.WaitFor([&] { return !::IsWindow(viewer); }, kTimeout));
    EXPECT_TRUE(page.WaitFor(
        [&] { return Log().find("[Viewer] The desktop share has ended.") != std::string::npos; }, kTimeout))
        << Log();
    EXPECT_FALSE(::IsWindowVisible(share));
}

// In the full-screen room another's docked desktop decides which room controls show over it:
// the viewer hides them all, then shows them, the bar along the top of the monitor's work area.
TEST_F(ShareClient, OverAFullScreenDockedShareTheViewerChoosesWhichRoomControlsShow) {
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    SendShareNotice(true, kPeer);
    HWND viewer = nullptr, share = nullptr;
    ASSERT_TRUE(WaitForViewerInShareWindow(viewer, share)) << Diagnostics();
    const HWND frame = ::GetParent(share);
    // The room control bar: the window holding the room-type button.
    const HWND bar = ClientProcess::FindHolderOf(client.Id(), 1364);
    ASSERT_NE(bar, nullptr);

    // F5 on the room frame: presentation, the frame covers its monitor.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &monitor));
    ::PostMessageW(frame, WM_KEYDOWN, VK_F5, 0);
    ASSERT_TRUE(page.WaitFor(
        [&] {
            RECT r{};
            ::GetWindowRect(frame, &r);
            const RECT &m = monitor.rcMonitor;
            return r.left <= m.left && r.top <= m.top && r.right >= m.right && r.bottom >= m.bottom;
        },
        kTimeout))
        << Log();
    ASSERT_EQ(::GetParent(share), frame) << "the share stays docked";

    ::PostMessageW(viewer, kViewerTestEvent, 5030, 1);
    ASSERT_TRUE(page.WaitFor([&] { return !::IsWindowVisible(bar); }, kTimeout)) << Diagnostics();
    ::PostMessageW(viewer, kViewerTestEvent, 5030, 0);
    ASSERT_TRUE(page.WaitFor([&] { return ::IsWindowVisible(bar) != FALSE; }, kTimeout)) << Diagnostics();
    RECT placed{};
    ::GetWindowRect(bar, &placed);
    EXPECT_EQ(placed.top, monitor.rcWork.top);
    EXPECT_EQ(placed.left, monitor.rcWork.left);
    EXPECT_EQ(placed.right - placed.left, monitor.rcWork.right - monitor.rcWork.left);

    // The viewer ends with the share, not outliving the test.
    ::PostMessageW(viewer, kViewerTestEvent, 5026, 0);
    EXPECT_TRUE(page.WaitFor([&] { return !::IsWindow(viewer); }, kTimeout));
}

TEST_F(ShareClient, TheOwnDesktopIsSharedThroughTheSharerProgram) {
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    SendShareNotice(true, ownIndex);

    // "-start" first, then the kept "-connect" once the tray window exists; the sharer answers.
    const std::string mainNumber = std::to_string(reinterpret_cast<INT_PTR>(main));
    ASSERT_TRUE(WaitForJournal(L"Sharer", "sent 6025 " + std::to_string(ownIndex))) << Diagnostics();
    const std::string journal = Journal(L"Sharer");
    const size_t start = journal.find("cmd -start " + mainNumber + " 127.0.0.1 ");
    const size_t connect =
        journal.find("cmd -connect " + mainNumber + " " + std::to_string(ownIndex) + " 1 0");
    ASSERT_NE(start, std::string::npos) << journal;
    ASSERT_NE(connect, std::string::npos) << journal;
    EXPECT_LT(start, connect);
    ASSERT_TRUE(page.WaitFor(
        [&] { return Log().find("[Sharer] A desktop is being shared.") != std::string::npos; }, kTimeout))
        << Log();

    // A remote-control request while the own desktop is shared: answered 2, no question asked.
    server.ClearReceived();
    std::vector<uint8_t> request(4);
    wire::StoreLE32(request.data(), 1u | (uint32_t{kPeer} << 5));
    ASSERT_TRUE(server.Send(kInfoRemoteControl, request));
    standin::ServerPacket answer;
    ASSERT_TRUE(server.WaitForPacket(kCmdRemoteControl, kTimeout, &answer)) << Log();
    ASSERT_GE(answer.body.size(), 4u);
    const uint32_t word = wire::LoadLE32(answer.body.data());
    EXPECT_EQ(word & 1u, 0u);
    EXPECT_EQ((word >> 1) & 0xFu, 2u);
    EXPECT_EQ((word >> 5) & 0xFFFFu, kPeer);
    EXPECT_EQ(ClientProcess::FindWindowOf(client.Id(), L"", L"asks to control your desktop"), nullptr);

    // The sharer program ends its share: 710 with the own index goes to the server.
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    std::wstring line = L"\"" + program.Path() + L"\\Sharer.exe\" -kill";
    ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 program.Path().c_str(), &si, &pi));
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    standin::ServerPacket stop;
    ASSERT_TRUE(server.WaitForPacket(kCmdShareDesktop, kTimeout, &stop)) << Diagnostics();
    ASSERT_GE(stop.body.size(), 3u);
    EXPECT_EQ(stop.body[0], 0);
    EXPECT_EQ(wire::LoadLE16(stop.body.data() + 1), ownIndex);
}

TEST_F(ShareClient, ThePagesAgendaIsUploadedThroughTheLobbyBoard) {
    StartLoggedIn();
    if (HasFatalFailure())
        return;
    const std::wstring agenda = program.Path() + L"\\agenda.ppt";
    {
        std::ofstream out(std::string(agenda.begin(), agenda.end()), std::ios::binary);
        out << "slides";
    }
    const std::wstring requester = std::to_wstring(reinterpret_cast<INT_PTR>(page.Handle()));
    page.SendCommand(main, 409, L"0\n0\nA-1\n" + agenda + L"\n" + requester);
    using W = testsupport::WebPageWindow;
    ASSERT_TRUE(page.WaitFor([&] { return CountNotice(W::kWebNotify, 301, 0) > 0; }, kTimeout)) << Log();
    EXPECT_EQ(CountNotice(W::kWebNotify, 301, 1), 1u);
    EXPECT_TRUE(server.WaitForPacket(3100, kTimeout)) << "the lobby board's packet";
    EXPECT_EQ(CountNotice(W::kWebEvent, 302, 117), 0u);

    // A folder, a device and another host's share are no agenda: 302/117 and the text once each.
    const std::wstring refused[] = {program.Path(), L"C:\\agenda\\CON", L"\\\\server\\share\\agenda.ppt"};
    for (const std::wstring &path : refused) {
        const size_t before = CountNotice(W::kWebEvent, 302, 117);
        page.SendCommand(main, 409, L"0\n0\nA-2\n" + path + L"\n" + requester);
        EXPECT_TRUE(page.WaitFor([&] { return CountNotice(W::kWebEvent, 302, 117) > before; }, kTimeout))
            << std::string(path.begin(), path.end());
    }
    // The log is written behind: its lines are waited for.
    std::string log;
    EXPECT_TRUE(page.WaitFor(
        [&] {
            log = Log();
            return CountOf(log, "is no regular local file; refused") >= 3 &&
                   CountOf(log, "[ERROR]    The agenda document could not be prepared.") >= 3;
        },
        kTimeout))
        << log;
    EXPECT_EQ(CountOf(log, "is no regular local file; refused"), 3u) << log;
    EXPECT_EQ(CountOf(log, "[ERROR]    The agenda document could not be prepared."), 3u) << log;
}

TEST_F(ShareClient, PrintJobsFromThePipeReachTheLobbyBoardThenTheRoomBoard) {
    const std::wstring journal = program.Path() + L"\\boards.journal";
    client.SetEnvironment(L"VELMORA_STANDIN_JOURNAL", journal);
    client.SetEnvironment(L"VELMORA_TEST_SPOOLER", testsupport::OwnProgramPath());
    StartLoggedIn();
    if (HasFatalFailure())
        return;
    testsupport::PrinterPipeServer printer;
    ASSERT_TRUE(printer.Serve(page, 1012, kTimeout)) << Log();
    ASSERT_TRUE(page.WaitFor(
        [&] { return ReadText(journal).find("print job 1012 bytes, lobby board") != std::string::npos; },
        kTimeout))
        << ReadText(journal);
    printer.Disconnect();

    // A record shorter than a job is refused before any board sees it.
    ASSERT_TRUE(printer.Serve(page, 600, kTimeout));
    ASSERT_TRUE(page.WaitFor(
        [&] { return Log().find("[CD_PRINTJOB] 600 bytes are short") != std::string::npos; }, kTimeout))
        << Log();
    printer.Disconnect();
    EXPECT_EQ(ReadText(journal).find("print job 600"), std::string::npos);

    // In a room the room frame's board takes the job.
    page.SendCommand(main, 400, L"2\nP-1\nPrint room\n");
    ASSERT_TRUE(page.WaitFor(
        [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; }, kTimeout));
    // The room's first notices (the own record with its draw right) may still be on their way:
    // a job refused for them is printed again, as a user would.
    const DWORD until = ::GetTickCount() + kTimeout;
    bool taken = false;
    while (!taken && ::GetTickCount() < until) {
        ASSERT_TRUE(printer.Serve(page, 1012, kTimeout));
        taken = page.WaitFor(
            [&] { return ReadText(journal).find("print job 1012 bytes, room board") != std::string::npos; },
            2000);
        printer.Disconnect();
    }
    EXPECT_NE(ReadText(journal).find("print job 1012 bytes, room board"), std::string::npos)
        << ReadText(journal) << Log();
    EXPECT_EQ(CountOf(ReadText(journal), "lobby board"), 1u);
}

TEST_F(ShareClient, ThePickerShowsTheAllowedTypesAndAsksTheServerForTheChosenOne) {
    // The server allows types 4 (grid, 100 seats), 13 (VGA) and 22 (16:9): {type, seats, 0} at 62.
    std::vector<uint8_t> options = server.OptionsRecord();
    const uint16_t allowed[][2] = {{4, 100}, {13, 100}, {22, 100}};
    for (size_t i = 0; i < 3; ++i) {
        wire::StoreLE16(options.data() + 62 + 6 * i, allowed[i][0]);
        wire::StoreLE16(options.data() + 64 + 6 * i, allowed[i][1]);
    }
    server.SetOptionsRecord(options);
    StartLoggedIn();
    if (HasFatalFailure())
        return;
    page.SendCommand(main, 400, L"2\nT-1\nType room\n");
    ASSERT_TRUE(page.WaitFor(
        [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; }, kTimeout));
    const HWND roomCtrl = ClientProcess::FindHolderOf(client.Id(), 1364);
    ASSERT_NE(roomCtrl, nullptr);

    ::PostMessageW(roomCtrl, WM_COMMAND, 1364, 0);
    HWND picker = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            picker = ClientProcess::FindHolderOf(client.Id(), 1468);
            return picker && ::IsWindowVisible(picker);
        },
        kTimeout))
        << Log();
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(picker, 1468))) << "type 4";
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(picker, 1480))) << "type 13";
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(picker, 1490))) << "type 22";
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(picker, 1471))) << "type 6 is not allowed";
    RECT r{};
    ::GetWindowRect(picker, &r);
    EXPECT_EQ(r.bottom - r.top, 5 + 3 * 135);

    // Escape hides it without a command.
    server.ClearReceived();
    ::PostMessageW(::GetDlgItem(picker, 1468), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(page.WaitFor([&] { return !::IsWindowVisible(picker); }, kTimeout));
    EXPECT_EQ(server.CountOf(380), 0u);

    // Shown again, a click asks the server for type 4 with its seats.
    ::PostMessageW(roomCtrl, WM_COMMAND, 1364, 0);
    ASSERT_TRUE(page.WaitFor([&] { return ::IsWindowVisible(picker) != FALSE; }, kTimeout));
    ::PostMessageW(picker, WM_COMMAND, MAKEWPARAM(1468, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(picker, 1468)));
    standin::ServerPacket change;
    ASSERT_TRUE(server.WaitForPacket(380, kTimeout, &change)) << Log();
    ASSERT_GE(change.body.size(), 26u);
    EXPECT_EQ(change.body[14], 4);
    EXPECT_EQ(wire::LoadLE16(change.body.data() + 6), 100);
    EXPECT_TRUE(page.WaitFor([&] { return !::IsWindowVisible(picker); }, kTimeout));
}

} // namespace
