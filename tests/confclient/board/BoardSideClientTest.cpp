// Through the real program: Velmora.exe in a room it opened on the stand-in server, the stand-in
// board writing its calls to a journal file. From outside: the palette docked at the board's
// right edge; the scroll tool and a shape from the figure picker reaching the board as its tools;
// a web page on the board turning the palette to the browser buttons; an in-place rename in the
// agenda tree reaching the board and its confirmed title shown; a page dragged in the tree
// reaching the board as a move; the white screen asked for twice leaving one
// window of the primary screen's size, and none once closed; the page preview opened from the
// View menu at its stored place, its place kept when the room is left.
#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"

#include "net/RegistryHelpers.h"
#include "net/wire/ProtocolCodes.h"
#include "room/RoomResourceIds.h"
#include "shell/WindowMessages.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 20000;
constexpr int kAgendaTree = 1384;
constexpr int kPaletteDock = 1528;
constexpr int kPreviewPages = 1425;
constexpr UINT kViewPreview = 1142;

struct TopWindows {
    DWORD process;
    std::vector<HWND> found;
};
BOOL CALLBACK CollectTopWindows(HWND hwnd, LPARAM param) {
    auto *s = reinterpret_cast<TopWindows *>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == s->process)
        s->found.push_back(hwnd);
    return TRUE;
}

// The visible topmost windows of the process that cover exactly the primary screen.
int CountWhiteScreens(DWORD process) {
    TopWindows s{process, {}};
    ::EnumWindows(&CollectTopWindows, reinterpret_cast<LPARAM>(&s));
    int count = 0;
    for (HWND w : s.found) {
        RECT r{};
        ::GetWindowRect(w, &r);
        if (::IsWindowVisible(w) && (::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) && r.left == 0 &&
            r.top == 0 && r.right == ::GetSystemMetrics(SM_CXSCREEN) &&
            r.bottom == ::GetSystemMetrics(SM_CYSCREEN))
            ++count;
    }
    return count;
}

// A tree item's text read from the other process through memory placed there for the call.
std::wstring RemoteItemText(DWORD process, HWND tree, HTREEITEM item) {
    const HANDLE other =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
    if (!other)
        return L"<no access>";
    constexpr size_t kUnits = 64;
    auto *remote = static_cast<uint8_t *>(
        ::VirtualAllocEx(other, nullptr, sizeof(TVITEMW) + kUnits * 2, MEM_COMMIT, PAGE_READWRITE));
    std::wstring text;
    if (remote) {
        TVITEMW data = {};
        data.mask = TVIF_TEXT | TVIF_HANDLE;
        data.hItem = item;
        data.pszText = reinterpret_cast<wchar_t *>(remote + sizeof(TVITEMW));
        data.cchTextMax = kUnits;
        ::WriteProcessMemory(other, remote, &data, sizeof(data), nullptr);
        if (::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote))) {
            wchar_t buffer[kUnits] = {};
            ::ReadProcessMemory(other, remote + sizeof(TVITEMW), buffer, sizeof(buffer), nullptr);
            buffer[kUnits - 1] = 0;
            text = buffer;
        }
        ::VirtualFreeEx(other, remote, 0, MEM_RELEASE);
    }
    ::CloseHandle(other);
    return text;
}

// A tree item's label rectangle read from the other process (TVM_GETITEMRECT takes the item in
// the rectangle it fills).
RECT RemoteItemLabel(DWORD process, HWND tree, HTREEITEM item) {
    RECT rect{};
    const HANDLE other =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
    if (!other)
        return rect;
    if (void *remote = ::VirtualAllocEx(other, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE)) {
        uint8_t in[sizeof(RECT)] = {};
        std::memcpy(in, &item, sizeof(item));
        ::WriteProcessMemory(other, remote, in, sizeof(in), nullptr);
        if (::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(remote)))
            ::ReadProcessMemory(other, remote, &rect, sizeof(rect), nullptr);
        ::VirtualFreeEx(other, remote, 0, MEM_RELEASE);
    }
    ::CloseHandle(other);
    return rect;
}

// The board's place in the journal as it stands: the last placement with a size ("36: ref i4
// null, i4 x, i4 y, i4 cx, i4 cy, i4 flags, i2 floating"), shown by the last placement of all
// (a placement without a size shows or hides the board where it is).
struct BoardPlace {
    long x = 0, y = 0, cx = 0, cy = 0;
};
bool ShownBoardPlace(const std::string &journal, BoardPlace *place) {
    bool sized = false, shown = false;
    size_t at = 0;
    while ((at = journal.find("36: ref i4 ", at)) != std::string::npos) {
        BoardPlace p;
        long flags = 0;
        if (std::sscanf(journal.c_str() + at, "36: ref i4 %*[a-z], i4 %ld, i4 %ld, i4 %ld, i4 %ld, i4 %ld",
                        &p.x, &p.y, &p.cx, &p.cy, &flags) == 5) {
            if (p.cx > 0) {
                *place = p;
                sized = true;
            }
            shown = (flags & SWP_SHOWWINDOW) || (shown && !(flags & SWP_HIDEWINDOW));
        }
        ++at;
    }
    return sized && shown;
}

class BoardSideClient : public RealClientTest {
protected:
    std::string Log() const { return ClientProcess::ReadTodaysLog(program.Path()); }
    std::string Journal() const { return testsupport::ReadFileBytes(journal); }
    bool JournalHas(const std::string &line) {
        return page.WaitFor([&] { return Journal().find(line) != std::string::npos; }, kTimeout);
    }
    // Logs in and opens a room; the main window.
    HWND EnterRoom() {
        client.SetEnvironment(L"VELMORA_STANDIN_JOURNAL", journal);
        const HWND main = LogIn(kTimeout);
        return main && OpenRoom(main, L"2\nG-1\nBoard room\n", kTimeout) ? main : nullptr;
    }

    // In the room, a peer's document of two pages in the agenda tree with its folder open: the
    // tree and the document's first page; nulls when either did not come within the wait.
    struct PeerDocument {
        HWND tree = nullptr;
        HTREEITEM first = nullptr;
    };
    PeerDocument OpenPeerDocument() {
        PeerDocument document;
        if (!page.WaitFor(
                [&] {
                    return (document.tree = ClientProcess::FindControl(client.Id(), kAgendaTree,
                                                                       WC_TREEVIEWW)) != nullptr;
                },
                kTimeout) ||
            !server.Send(wire::DAT_BOARD_ROOM, std::vector<uint8_t>{'V', 'L', 'T', 'D', 'O', 'C', 2, 0}) ||
            !page.WaitFor([&] { return ::SendMessageW(document.tree, TVM_GETCOUNT, 0, 0) == 3; }, kTimeout))
            return {};
        const auto folder =
            reinterpret_cast<HTREEITEM>(::SendMessageW(document.tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        ::SendMessageW(document.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
        document.first = reinterpret_cast<HTREEITEM>(
            ::SendMessageW(document.tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(folder)));
        return document;
    }

    // The palette by its dock button, the one control id no other window of the room has; null
    // when it did not come within the wait.
    HWND FindPalette() {
        HWND dock = nullptr;
        page.WaitFor(
            [&] { return (dock = ClientProcess::FindControl(client.Id(), kPaletteDock)) != nullptr; },
            kTimeout);
        return dock ? ::GetParent(dock) : nullptr;
    }

    std::wstring journal = program.Path() + L"\\board.journal";
    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
};

TEST_F(BoardSideClient, PaletteToolsAndFiguresReachTheBoardBesideWhichItIsDocked) {
    lobby.Install();
    rooms.Install();
    const HWND main = EnterRoom();
    ASSERT_NE(main, nullptr) << Log();

    const HWND palette = FindPalette();
    ASSERT_NE(palette, nullptr) << Log();
    const HWND scroll = ::GetDlgItem(palette, 1389);
    ASSERT_NE(scroll, nullptr);
    // The palette stands beside the board: the room shows the board.
    const HWND roomCtrl = ClientProcess::FindHolderOf(client.Id(), IDC_RC_VIEWMENU);
    ASSERT_NE(roomCtrl, nullptr);
    ::PostMessageW(roomCtrl, WM_COMMAND, IDM_RC_VIEW_BOARD, 0);
    EXPECT_NE(::GetWindowLongPtrW(palette, GWL_STYLE) & WS_CHILD, 0) << "docked in the room frame";
    // The board's place as the client gave it (method 36), in the room frame's client
    // coordinates; the shown palette stands at its right edge, from its top.
    BoardPlace board;
    RECT paletteRect{};
    const bool beside = page.WaitFor(
        [&] {
            ::GetWindowRect(palette, &paletteRect);
            ::MapWindowPoints(nullptr, ::GetParent(palette), reinterpret_cast<POINT *>(&paletteRect), 2);
            return ::IsWindowVisible(palette) && ShownBoardPlace(Journal(), &board) &&
                   paletteRect.left == board.x + board.cx && paletteRect.top == board.y;
        },
        kTimeout);
    ASSERT_TRUE(beside) << "palette at " << paletteRect.left << "," << paletteRect.top << ", board "
                        << board.x << "+" << board.cx << "," << board.y << "\n"
                        << Journal();

    // The scroll tool: board tool 6.
    ::PostMessageW(palette, WM_COMMAND, MAKEWPARAM(1389, BN_CLICKED), reinterpret_cast<LPARAM>(scroll));
    EXPECT_TRUE(JournalHas("22: i2 6\n")) << Journal();
    EXPECT_TRUE(
        page.WaitFor([&] { return ::SendMessageW(scroll, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kTimeout));

    // The figure button opens picker 504; its circle reaches the board as figure tool 8.
    ::PostMessageW(palette, WM_COMMAND, MAKEWPARAM(1397, BN_CLICKED), 0);
    HWND picker = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            const HWND rectangle = ClientProcess::FindControl(client.Id(), 1522);
            picker = rectangle ? ::GetParent(rectangle) : nullptr;
            return picker && ::IsWindowVisible(picker);
        },
        kTimeout))
        << Log();
    const HWND circle = ::GetDlgItem(picker, 1523);
    ::PostMessageW(picker, WM_COMMAND, MAKEWPARAM(1523, BN_CLICKED), reinterpret_cast<LPARAM>(circle));
    EXPECT_TRUE(JournalHas("22: i2 8\n")) << Journal();
    EXPECT_TRUE(page.WaitFor([&] { return !::IsWindowVisible(picker); }, kTimeout));
    // The palette shows the figure button chosen, the circle marked in its picker.
    auto checked = [](HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    EXPECT_TRUE(checked(::GetDlgItem(palette, 1397)));
    EXPECT_FALSE(checked(scroll));
    EXPECT_TRUE(checked(circle));
}

// The bar's web-page button puts a web page on the board; the board reports its new mode and the
// docked palette trades its tools for the browser's stop, refresh and home buttons.
TEST_F(BoardSideClient, AWebPageOnTheBoardTurnsThePaletteToTheBrowserButtons) {
    lobby.Install();
    rooms.Install();
    const HWND main = EnterRoom();
    ASSERT_NE(main, nullptr) << Log();
    const HWND palette = FindPalette();
    ASSERT_NE(palette, nullptr) << Log();
    const HWND roomCtrl = ClientProcess::FindHolderOf(client.Id(), IDC_RC_VIEWMENU);
    ASSERT_NE(roomCtrl, nullptr);
    ::PostMessageW(roomCtrl, WM_COMMAND, IDM_RC_VIEW_BOARD, 0);
    auto shown = [&](int id) { return ::IsWindowVisible(::GetDlgItem(palette, id)) != FALSE; };
    ASSERT_TRUE(page.WaitFor([&] { return shown(1389) && !shown(1542); }, kTimeout)) << "the tools first";

    ::PostMessageW(roomCtrl, WM_COMMAND, MAKEWPARAM(IDC_RC_BOARDWEB, BN_CLICKED), 0);
    // The palette places its buttons one by one: the whole column is checked at once.
    auto column = [&] {
        std::string states;
        for (int id : {1407, 1408, 1542, 1543, 1544})
            states += shown(id) ? '1' : '0';
        states += ' ';
        for (int id = 1389; id <= 1406; ++id)
            states += shown(id) ? '1' : '0';
        return states;
    };
    // Back, forward and the browser's three shown; the eighteen tools and colours gone.
    const std::string web = "11111 " + std::string(18, '0');
    EXPECT_TRUE(page.WaitFor([&] { return column() == web; }, kTimeout)) << column() << "\n" << Log();
}

TEST_F(BoardSideClient, ARenameReachesTheBoardAndTheTreeShowsItsConfirmedTitle) {
    lobby.Install();
    rooms.Install();
    const HWND main = EnterRoom();
    ASSERT_NE(main, nullptr) << Log();
    // A peer's document of two pages.
    const PeerDocument document = OpenPeerDocument();
    ASSERT_NE(document.first, nullptr) << Log();
    const HWND tree = document.tree;
    const HTREEITEM first = document.first;
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));

    // Rename the first page in place.
    ::SetFocus(nullptr);
    const auto edit =
        reinterpret_cast<HWND>(::SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(first)));
    ASSERT_NE(edit, nullptr) << Log();
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Renamed page"));
    ::SendMessageW(tree, TVM_ENDEDITLABELNOW, FALSE, 0);
    EXPECT_TRUE(JournalHas("50: bstr \"")) << Journal() << Log();
    EXPECT_TRUE(
        page.WaitFor([&] { return RemoteItemText(client.Id(), tree, first) == L"Renamed page"; }, kTimeout))
        << "now: " << testing::PrintToString(RemoteItemText(client.Id(), tree, first));
}

TEST_F(BoardSideClient, TheWhiteScreenAskedForTwiceIsOneWindowAndClosesOnRequest) {
    lobby.Install();
    rooms.Install();
    const HWND main = EnterRoom();
    ASSERT_NE(main, nullptr) << Log();
    const UINT agent = ::RegisterWindowMessageW(kControlAgentMessage);
    ::PostMessageW(main, agent, 20484, 1);
    ::PostMessageW(main, agent, 20484, 1);
    EXPECT_TRUE(page.WaitFor([&] { return CountWhiteScreens(client.Id()) == 1; }, kTimeout)) << Log();
    // Both requests handled: the count stays at one.
    ::SendMessageW(main, WM_NULL, 0, 0);
    EXPECT_EQ(CountWhiteScreens(client.Id()), 1);
    ::PostMessageW(main, agent, 20484, 0);
    EXPECT_TRUE(page.WaitFor([&] { return CountWhiteScreens(client.Id()) == 0; }, kTimeout)) << Log();
}

TEST_F(BoardSideClient, ThePreviewOpensFromTheViewMenuAndLeavingTheRoomKeepsItsPlace) {
    testsupport::RegistryValueGuard place{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Board_PreviewPos"};
    // A stored place inside the work area: the preview opens there.
    WriteRegString(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Board_PreviewPos", L"100,120,700,500");
    lobby.Install();
    rooms.Install();
    const HWND main = EnterRoom();
    ASSERT_NE(main, nullptr) << Log();
    const HWND roomCtrl = ClientProcess::FindHolderOf(client.Id(), IDC_RC_VIEWMENU);
    ASSERT_NE(roomCtrl, nullptr);

    ::PostMessageW(roomCtrl, WM_COMMAND, kViewPreview, 0);
    HWND preview = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            const HWND pages = ClientProcess::FindControl(client.Id(), kPreviewPages);
            preview = pages ? ::GetParent(pages) : nullptr;
            return preview && ::IsWindowVisible(preview);
        },
        kTimeout))
        << Log();
    RECT opened{};
    ::GetWindowRect(preview, &opened);
    EXPECT_EQ(opened.left, 100);
    EXPECT_EQ(opened.top, 120);
    // The board's preview view of kind 0 inside it, 4 pixels in from the left.
    EXPECT_TRUE(JournalHas("30: i2 0, i4 4, ")) << Journal();

    // Moved from outside, then the room is left: the place it had is what is kept.
    ::SetWindowPos(preview, nullptr, 140, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int width = opened.right - opened.left, height = opened.bottom - opened.top;
    const std::wstring expected = L"140,150," + std::to_wstring(width) + L"," + std::to_wstring(height);
    ::PostMessageW(main, WM_QUIT_ROOM, 0, 0);
    std::wstring stored;
    EXPECT_TRUE(page.WaitFor(
        [&] {
            stored = ReadRegString(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Board_PreviewPos", L"");
            return stored == expected;
        },
        kTimeout))
        << "stored: " << testing::PrintToString(stored) << "\n"
        << Log();
    EXPECT_TRUE(page.WaitFor([&] { return !::IsWindow(preview); }, kTimeout));
}

TEST_F(BoardSideClient, APageDraggedInTheAgendaTreeReachesTheBoardAsAMove) {
    // Without the board's notification library: the annotation canvas it keeps running lies
    // over the whole screen, and Wine counts its transparent tiles as the window under the
    // pointer, where the drop must find the tree.
    ASSERT_TRUE(::DeleteFileW((program.Path() + L"\\WBSignalDll.dll").c_str()));
    lobby.Install();
    rooms.Install();
    const HWND main = EnterRoom();
    ASSERT_NE(main, nullptr) << Log();
    const PeerDocument document = OpenPeerDocument();
    ASSERT_NE(document.first, nullptr) << Log();
    const HWND tree = document.tree;
    const HTREEITEM first = document.first;
    const auto second = reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(first)));
    ASSERT_NE(second, nullptr);
    const RECT from = RemoteItemLabel(client.Id(), tree, second);
    const RECT onto = RemoteItemLabel(client.Id(), tree, first);
    ASSERT_GT(from.bottom, from.top);
    auto at = [](const RECT &r, int dy) { return MAKELPARAM(r.left + 3, (r.top + r.bottom) / 2 + dy); };
    ::PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at(from, 0));
    ::PostMessageW(tree, WM_MOUSEMOVE, MK_LBUTTON, at(from, -(::GetSystemMetrics(SM_CYDRAG) + 2)));
    ::PostMessageW(tree, WM_MOUSEMOVE, MK_LBUTTON, at(onto, 0));
    ::PostMessageW(tree, WM_LBUTTONUP, 0, at(onto, 0));
    // The board is asked to move the page in front of the document's first page.
    ASSERT_TRUE(JournalHas("49: bstr \"")) << Journal() << Log();
    // One page: a record of 8 + 12 bytes.
    const std::string journalNow = Journal();
    const size_t line = journalNow.find("49: bstr \"");
    const std::string move = journalNow.substr(line, journalNow.find('\n', line) - line);
    EXPECT_NE(move.find(", i4 20"), std::string::npos) << move;
}

} // namespace
