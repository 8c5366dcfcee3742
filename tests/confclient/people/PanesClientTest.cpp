// Through the real program: Velmora.exe in a room of its own opening on the stand-in server,
// with the stand-in sharing programs in its folder, driven from outside. A chat command typed
// into the chat's input stays local (or reaches the running sharing program); the participant list floats and
// collapses and its state is stored on leaving; the memo saves its text through its dialog; the bar of a
// local desktop share sits translucent at the top of the screen and its stop button ends the share.
// The View items float and dock the chat and the participant list.
#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"

#include "net/RegistryHelpers.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 20000;
constexpr uint16_t kCmdChat = 460;
constexpr uint16_t kInfoShareDesktop = 712, kCmdShareDesktop = 710;
constexpr int kChatInput = 1019, kChatOutput = 1017;
constexpr int kUserListControl = 1000, kListFloat = 1007, kListExpand = 1387;
constexpr int kRoomClose = 1003;
constexpr int kMemoEdit = 1140;
constexpr int kBarStop = 1530;
constexpr int kFileMenuButton = 1376;
constexpr UINT kCmdMemoSave = 32814;

std::string ReadText(const std::wstring &path) {
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

RECT WindowRect(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return r;
}

std::vector<HWND> TopWindows(DWORD process) {
    struct Search {
        DWORD process;
        std::vector<HWND> found;
    } search{process, {}};
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto *s = reinterpret_cast<Search *>(p);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(w, &owner);
            if (owner == s->process)
                s->found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A window of the process (top-level or child) that holds controls of all these ids.
HWND WindowWithControls(DWORD process, std::initializer_list<int> ids) {
    struct Search {
        std::initializer_list<int> ids;
        HWND found = nullptr;
        static bool Holds(HWND w, std::initializer_list<int> ids) {
            for (int id : ids)
                if (!::GetDlgItem(w, id))
                    return false;
            return true;
        }
    } search{ids};
    for (HWND top : TopWindows(process)) {
        if (Search::Holds(top, ids))
            return top;
        ::EnumChildWindows(
            top,
            [](HWND w, LPARAM p) -> BOOL {
                auto *s = reinterpret_cast<Search *>(p);
                if (!Search::Holds(w, s->ids))
                    return TRUE;
                s->found = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
    }
    return nullptr;
}

void Press(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Types the text into an edit control of the client and presses Enter, as a user would: the
// keys go through the client's own message loop.
void TypeLine(HWND edit, const std::wstring &text) {
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
}

class PanesClient : public RealClientTest {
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
        WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"UserListState", 1);
        WriteRegString(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SavePath", program.Path().c_str());
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }
    std::string Journal(const wchar_t *name) { return ReadText(program.Path() + L"\\" + name + L".journal"); }

    void EnterOwnRoom() {
        ASSERT_TRUE(client.Start(program.Path(), Login()));
        ASSERT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 242) > 0; }, kTimeout));
        main = client.WaitForWindow(L"Velmora", kTimeout);
        ASSERT_NE(main, nullptr);
        page.SendCommand(main, 400, L"2\nS-1\nPanes room\n");
        ASSERT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; }, kTimeout))
            << Log();
        const auto own = server.UserOf(server.LatestClient());
        ASSERT_TRUE(own.has_value());
        ownIndex = own->index;
    }
    HWND Control(int id, const wchar_t *cls = L"") {
        HWND found = nullptr;
        page.WaitFor([&] { return (found = ClientProcess::FindControl(client.Id(), id, cls)) != nullptr; },
                     kTimeout);
        return found;
    }
    std::wstring Text(HWND w) { return ClientProcess::WindowText(w); }
    HWND WindowWith(std::initializer_list<int> ids) {
        HWND found = nullptr;
        page.WaitFor([&] { return (found = WindowWithControls(client.Id(), ids)) != nullptr; }, kTimeout);
        return found;
    }
    // Types the line and waits until the chat has taken it from its input (emptied it). While
    // the room is still being entered the chat may put its hint over a typed line: typed again.
    void TypeChatLine(HWND input, const std::wstring &text) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            TypeLine(input, text);
            std::wstring now;
            ASSERT_TRUE(page.WaitFor([&] { return (now = Text(input)) != text; }, kTimeout))
                << testing::PrintToString(text);
            if (now.empty())
                return;
        }
        ADD_FAILURE() << "the chat never took " << testing::PrintToString(text);
    }
    // A visible dialog of the client with an OK button that was not there before.
    HWND QuestionBox(const std::vector<HWND> &before) {
        for (HWND w : TopWindows(client.Id()))
            if (::IsWindowVisible(w) && ::GetDlgItem(w, IDOK) &&
                std::find(before.begin(), before.end(), w) == before.end())
                return w;
        return nullptr;
    }

    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    testsupport::RegistryValueGuard listStateGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey,
                                                   L"UserListState"};
    testsupport::RegistryValueGuard savePathGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SavePath"};
    HWND main = nullptr;
    uint16_t ownIndex = 0;
};

TEST_F(PanesClient, ChatCommandsStayLocalTheListFloatsAndTheMemoSavesUtf16) {
    EnterOwnRoom();
    if (HasFatalFailure())
        return;
    const HWND input = Control(kChatInput, L"RichEdit20W");
    const HWND output = Control(kChatOutput, L"RichEdit20W");
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);

    // Typing waits for the end of the room's entry, whose steps reset the chat's input.
    ASSERT_TRUE(
        page.WaitFor([&] { return Text(output).find(L"You take part as") != std::wstring::npos; }, kTimeout))
        << testing::PrintToString(Text(output));
    // "/time" runs here; the next own line goes to the room with a time stamp.
    server.ClearReceived();
    TypeChatLine(input, L"/time");
    TypeChatLine(input, L"hello");
    standin::ServerPacket chat;
    ASSERT_TRUE(server.WaitForPacket(kCmdChat, kTimeout, &chat)) << Log();
    size_t chatPackets = 0;
    for (const auto &packet : server.Received())
        chatPackets += packet.code == kCmdChat ? 1 : 0;
    EXPECT_EQ(chatPackets, 1u) << "only the ordinary line went to the room";
    std::wstring shown;
    ASSERT_TRUE(page.WaitFor([&] { return (shown = Text(output)).find(L"> hello") != std::wstring::npos; },
                             kTimeout));
    const size_t at = shown.find(L"> hello");
    // "<name>  hh:mm:ss > hello"
    ASSERT_GE(at, 9u);
    const std::wstring stamp = shown.substr(at - 9, 8);
    EXPECT_TRUE(std::iswdigit(stamp[0]) && stamp[2] == L':' && stamp[5] == L':')
        << testing::PrintToString(shown) << Log();
    EXPECT_EQ(shown.find(L"/time"), std::wstring::npos);
    // The list floats at the anchor as a 208 x 150 popup, then collapses to 19 pixels.
    const HWND list = WindowWith({kUserListControl, kListFloat, kListExpand});
    ASSERT_NE(list, nullptr);
    Press(list, kListFloat);
    // Hidden while its style and parent change, shown again once placed.
    ASSERT_TRUE(page.WaitFor(
        [&] { return ::GetAncestor(list, GA_PARENT) == ::GetDesktopWindow() && ::IsWindowVisible(list); },
        kTimeout));
    EXPECT_TRUE(::GetWindowLongPtrW(list, GWL_STYLE) & WS_POPUP);
    EXPECT_FALSE(::GetWindowLongPtrW(list, GWL_STYLE) & WS_CHILD);
    RECT r = WindowRect(list);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(list, MONITOR_DEFAULTTONEAREST), &monitor);
    EXPECT_EQ(r.right - r.left, 208);
    EXPECT_EQ(r.bottom - r.top, 150);
    EXPECT_EQ(r.right, monitor.rcWork.right - 17);
    EXPECT_GE(r.top, monitor.rcWork.top + 149);
    Press(list, kListExpand);
    ASSERT_TRUE(page.WaitFor([&] { return WindowRect(list).bottom - WindowRect(list).top == 19; }, kTimeout))
        << WindowRect(list).bottom - WindowRect(list).top;

    // The memo from the room's File popup by keys: typed into, saved through its dialog as UTF-16.
    const HWND roomCtrl = WindowWith({kRoomClose});
    ASSERT_NE(roomCtrl, nullptr);
    // The File button's popup takes the keys from the queue in order: Open, Save, Print, Memo.
    const HWND fileButton = ::GetDlgItem(roomCtrl, kFileMenuButton);
    ASSERT_NE(fileButton, nullptr);
    ::PostMessageW(fileButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::PostMessageW(fileButton, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) {
        ::PostMessageW(roomCtrl, WM_KEYDOWN, key, 1);
        ::PostMessageW(roomCtrl, WM_KEYUP, key, 0xC0000001);
    }
    const HWND memo = WindowWith({kMemoEdit, 1141, 1006, 1040});
    ASSERT_NE(memo, nullptr);
    const HWND memoEdit = ::GetDlgItem(memo, kMemoEdit);
    const std::wstring typed = L"Agenda \u00FC \u20AC \u4E2D";
    for (wchar_t c : typed)
        ::PostMessageW(memoEdit, WM_CHAR, c, 1);
    ASSERT_TRUE(page.WaitFor([&] { return Text(memoEdit) == typed; }, kTimeout))
        << testing::PrintToString(Text(memoEdit));
    const std::wstring file = program.Path() + L"\\notes";
    const std::vector<HWND> beforeSave = TopWindows(client.Id());
    ::PostMessageW(memo, WM_COMMAND, kCmdMemoSave, 0);
    // The common save dialog: its file name box is 1148 (1152 in the old style).
    HWND dialog = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            for (HWND w : TopWindows(client.Id()))
                if (std::find(beforeSave.begin(), beforeSave.end(), w) == beforeSave.end() &&
                    ::IsWindowVisible(w) && (::GetDlgItem(w, 1148) || ::GetDlgItem(w, 1152)))
                    dialog = w;
            return dialog != nullptr;
        },
        kTimeout));
    const HWND name = ::GetDlgItem(dialog, 1148) ? ::GetDlgItem(dialog, 1148) : ::GetDlgItem(dialog, 1152);
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
    Press(dialog, IDOK);
    std::string bytes;
    ASSERT_TRUE(page.WaitFor(
        [&] { return (bytes = ReadText(file + L".txt")).size() >= 2 + 2 * typed.size(); }, kTimeout))
        << Log();
    std::string expected("\xFF\xFE");
    for (wchar_t c : typed) {
        expected.push_back(static_cast<char>(c & 0xFF));
        expected.push_back(static_cast<char>(c >> 8));
    }
    EXPECT_EQ(bytes, expected);

    // Leaving the room stores the list's collapsed state.
    const std::vector<HWND> before = TopWindows(client.Id());
    Press(roomCtrl, kRoomClose);
    HWND question = nullptr;
    ASSERT_TRUE(page.WaitFor([&] { return (question = QuestionBox(before)) != nullptr; }, kTimeout));
    Press(question, IDOK);
    EXPECT_TRUE(page.WaitFor(
        [&] { return ReadRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"UserListState", 1) == 0; },
        kTimeout))
        << Log();
}

TEST_F(PanesClient, TheShareBarIsTranslucentAtTheTopAndItsStopButtonEndsTheShare) {
    EnterOwnRoom();
    if (HasFatalFailure())
        return;
    std::vector<uint8_t> body(3);
    body[0] = 1;
    wire::StoreLE16(body.data() + 1, ownIndex);
    ASSERT_TRUE(server.Send(kInfoShareDesktop, body));

    const HWND bar = WindowWith({kBarStop, 20012, 1533});
    ASSERT_NE(bar, nullptr) << Log();
    ASSERT_TRUE(page.WaitFor([&] { return ::IsWindowVisible(bar) != FALSE; }, kTimeout));
    BYTE alpha = 0;
    COLORREF key = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(bar, &key, &alpha, &flags));
    EXPECT_EQ(alpha, 150);
    EXPECT_TRUE(::GetWindowLongPtrW(bar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    const RECT r = WindowRect(bar);
    EXPECT_EQ(r.top, 0);
    EXPECT_LE(std::abs((r.left + r.right) - ::GetSystemMetrics(SM_CXSCREEN)), 1) << r.left << " " << r.right;

    // While the sharing program runs, "/MF 9" tells it 60 frames per second.
    const HWND input = Control(kChatInput, L"RichEdit20W");
    ASSERT_NE(input, nullptr);
    TypeChatLine(input, L"/MF 9");
    EXPECT_TRUE(page.WaitFor(
        [&] { return Journal(L"Sharer").find("cmd -updatefps 60") != std::string::npos; }, kTimeout))
        << Journal(L"Sharer");

    server.ClearReceived();
    Press(bar, kBarStop);
    standin::ServerPacket stopped;
    ASSERT_TRUE(server.WaitForPacket(kCmdShareDesktop, kTimeout, &stopped)) << Log();
    ASSERT_GE(stopped.body.size(), 3u);
    EXPECT_EQ(stopped.body[0], 0) << "on = 0";
}

TEST_F(PanesClient, TheViewItemsFloatAndDockTheChatAndTheParticipantList) {
    EnterOwnRoom();
    if (HasFatalFailure())
        return;
    const HWND roomCtrl = WindowWith({kRoomClose});
    ASSERT_NE(roomCtrl, nullptr);
    const struct {
        UINT item;
        std::initializer_list<int> controls;
    } rows[] = {{32966, {kChatInput, kChatOutput}}, {32967, {kUserListControl, kListFloat, kListExpand}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.item);
        const HWND pane = WindowWith(row.controls);
        ASSERT_NE(pane, nullptr);
        const auto floats = [pane] { return ::GetAncestor(pane, GA_PARENT) == ::GetDesktopWindow(); };
        ASSERT_FALSE(floats());
        ::PostMessageW(roomCtrl, WM_COMMAND, row.item, 0);
        EXPECT_TRUE(page.WaitFor([&] { return floats() && ::IsWindowVisible(pane); }, kTimeout)) << Log();
        ::PostMessageW(roomCtrl, WM_COMMAND, row.item, 0);
        EXPECT_TRUE(page.WaitFor([&] { return !floats() && ::IsWindowVisible(pane); }, kTimeout)) << Log();
    }
}

} // namespace
