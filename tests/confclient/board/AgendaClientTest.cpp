// Through the real program: Velmora.exe in a room it opened (the chief may turn the board) on
// the stand-in server. A peer's document arrives as room board data; the agenda's tree, read from
// outside, shows it as a folder of its pages; a double click opens the folder and a click on the
// second page turns the stand-in board, whose journal file shows the call; leaving the room
// keeps the agenda's shown state in the registry.
#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"

#include "net/wire/ProtocolCodes.h"
#include "shell/WindowMessages.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 20000;
constexpr int kAgendaTree = 1384;

// "a peer opened a document of n pages", as the stand-in board reads its test record.
std::vector<uint8_t> PeerDocument(uint16_t pages, const std::u16string &title) {
    std::vector<uint8_t> body = {
        'V', 'L', 'T', 'D', 'O', 'C', static_cast<uint8_t>(pages & 0xFF), static_cast<uint8_t>(pages >> 8)};
    for (char16_t c : title) {
        body.push_back(static_cast<uint8_t>(c & 0xFF));
        body.push_back(static_cast<uint8_t>(c >> 8));
    }
    return body;
}

class AgendaClient : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        lobby.Install();
        rooms.Install();
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"AgendaListState");
    }
    std::string Log() const { return ClientProcess::ReadTodaysLog(program.Path()); }
    std::string Journal() const { return testsupport::ReadFileBytes(journal); }

    // Posts a left-button message at the middle of row `row`, on the icon of an item of `level`.
    static void PostAtRow(HWND tree, UINT message, int row, int level) {
        const int height = static_cast<int>(::SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
        const int indent = static_cast<int>(::SendMessageW(tree, TVM_GETINDENT, 0, 0));
        const int x = indent * (level + 1) + 8;
        const int y = row * height + height / 2;
        ::PostMessageW(tree, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    }

    std::wstring journal = program.Path() + L"\\board.journal";
    testsupport::RegistryValueGuard stateGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"AgendaListState"};
    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
};

TEST_F(AgendaClient, APeersDocumentBecomesAFolderAndAClickedPageTurnsTheBoard) {
    client.SetEnvironment(L"VELMORA_STANDIN_JOURNAL", journal);
    ASSERT_TRUE(client.Start(program.Path(), Login()));
    ASSERT_TRUE(page.WaitFor(
        [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 242) > 0; }, kTimeout));
    const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
    ASSERT_NE(main, nullptr);
    page.SendCommand(main, 400, L"2\nG-1\nAgenda room\n");
    ASSERT_TRUE(page.WaitFor(
        [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; }, kTimeout))
        << Log();
    // The agenda's tree is the room's one tree-view.
    HWND tree = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] { return (tree = ClientProcess::FindWindowOf(client.Id(), WC_TREEVIEWW, L"")) != nullptr; },
        kTimeout))
        << Log();
    EXPECT_EQ(::GetDlgCtrlID(tree), kAgendaTree);
    EXPECT_EQ(::SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);

    // The peer's two pages under the document's folder.
    ASSERT_TRUE(server.Send(wire::DAT_BOARD_ROOM, PeerDocument(2, u"Plan.doc")));
    ASSERT_TRUE(page.WaitFor([&] { return ::SendMessageW(tree, TVM_GETCOUNT, 0, 0) == 3; }, kTimeout))
        << Log() << Journal();
    const auto root = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(root)), 0)
        << "one top-level item: the folder";
    const auto first = reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(first)), 0);

    // A double click opens the folder; a click on the second page's row turns the board to it.
    PostAtRow(tree, WM_LBUTTONDBLCLK, 0, 0);
    ASSERT_TRUE(page.WaitFor(
        [&] {
            return (::SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_EXPANDED) &
                    TVIS_EXPANDED) != 0;
        },
        kTimeout));
    PostAtRow(tree, WM_LBUTTONDOWN, 2, 1);
    PostAtRow(tree, WM_LBUTTONUP, 2, 1);
    EXPECT_TRUE(page.WaitFor([&] { return Journal().find("33: i4 1\n") != std::string::npos; }, kTimeout))
        << Journal();
    EXPECT_EQ(Journal().find("33: i4 0"), std::string::npos);

    // Leaving the room keeps whether the agenda was shown.
    ::PostMessageW(main, WM_QUIT_ROOM, 0, 0);
    EXPECT_TRUE(page.WaitFor(
        [&] {
            DWORD value = 0, size = sizeof(value);
            return ::RegGetValueW(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"AgendaListState",
                                  RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS &&
                   value == 1;
        },
        kTimeout))
        << Log();
}

} // namespace
