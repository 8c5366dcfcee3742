// Through the real program: Velmora.exe in a room it opened on the stand-in server, the stand-in
// board writing its calls to a journal file. From outside: the palette docked at the board's
// right edge; the scroll tool and a shape from the figure picker reaching the board as its tools;
// a web page on the board turning the palette to the browser buttons; an in-place rename in the
// agenda tree reaching the board and its confirmed title shown; a page dragged in the tree
// reaching the board as a move; the white screen asked for twice leaving one
// window of the primary screen's size, and none once closed; the page preview opened from the
// View menu at its stored place, its place kept when the room is left, and its page list in step
// with the agenda after a drag and a peer's deletion.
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

size_t CountOf(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The preview's drop-down page tree: the process's top-level tree-view owned by the preview.
HWND PreviewDropDown(DWORD process, HWND preview) {
    TopWindows s{process, {}};
    ::EnumWindows(&CollectTopWindows, reinterpret_cast<LPARAM>(&s));
    for (HWND w : s.found) {
        wchar_t name[32] = {};
        ::GetClassNameW(w, name, 32);
        if (std::wstring(name) == WC_TREEVIEWW && ::GetWindow(w, GW_OWNER) == preview)
            return w;
    }
    return nullptr;
}

HTREEITEM TreeItem(HWND tree, UINT relation, HTREEITEM from = nullptr) {
    return reinterpret_cast<HTREEITEM>(
        ::SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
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

    // Logs in and opens a room that offers the e-book (option key 117), the page's e-book
    // position (copy-data 420) given first when not empty.
    bool EnterEbookRoom(const std::wstring &position) {
        lobby.Install();
        rooms.Install();
        client.SetEnvironment(L"VELMORA_STANDIN_JOURNAL", journal);
        const HWND main = LogIn(kTimeout);
        if (!main)
            return false;
        page.SendCommand(main, 417, L"117\n1\n");
        if (!position.empty())
            page.SendCommand(main, 420, position);
        return OpenRoom(main, L"2\nG-1\nBook room\n", kTimeout);
    }

    // Opens the page preview from the View menu; the preview, null when it did not come.
    HWND OpenPreview() {
        const HWND roomCtrl = ClientProcess::FindHolderOf(client.Id(), IDC_RC_VIEWMENU);
        if (!roomCtrl)
            return nullptr;
        ::PostMessageW(roomCtrl, WM_COMMAND, kViewPreview, 0);
        HWND preview = nullptr;
        page.WaitFor(
            [&] {
                const HWND pages = ClientProcess::FindControl(client.Id(), kPreviewPages);
                preview = pages ? ::GetParent(pages) : nullptr;
                return preview && ::IsWindowVisible(preview);
            },
            kTimeout);
        return preview;
    }

    // In a room whose room control window shows the board: the docked palette, null when any
    // step did not come within the wait.
    HWND EnterBoardViewWithPalette() {
        lobby.Install();
        rooms.Install();
        if (!EnterRoom())
            return nullptr;
        const HWND palette = FindPalette();
        const HWND roomCtrl = ClientProcess::FindHolderOf(client.Id(), IDC_RC_VIEWMENU);
        if (!palette || !roomCtrl)
            return nullptr;
        ::PostMessageW(roomCtrl, WM_COMMAND, IDM_RC_VIEW_BOARD, 0);
        return palette;
    }

    // Logs in, opens a room and has a peer open a document of two pages (OpenPeerDocument).
    PeerDocument EnterRoomWithPeerDocument() {
        lobby.Install();
        rooms.Install();
        return EnterRoom() ? OpenPeerDocument() : PeerDocument{};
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
    const HWND palette = EnterBoardViewWithPalette();
    ASSERT_NE(palette, nullptr) << Log();
    const HWND roomCtrl = ClientProcess::FindHolderOf(client.Id(), IDC_RC_VIEWMENU);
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
    // A peer's document of two pages.
    const PeerDocument document = EnterRoomWithPeerDocument();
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
    const PeerDocument document = EnterRoomWithPeerDocument();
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

// The agenda tree answers the hit test by the point's place beside its client area. A peer's
// reorder rebuilds the agenda (a nameless record, the pages, a nameless record): both page
// lists hold the same pages afterwards, a page chosen in the preview is that page on the
// board's preview view, and a peer's deletion takes the same page from both.
TEST_F(BoardSideClient, AfterARebuildThePreviewHoldsTheAgendasPagesAndShowsTheChosenOne) {
    const PeerDocument document = EnterRoomWithPeerDocument();
    ASSERT_NE(document.first, nullptr) << Log();
    // The agenda tree's hit test: its client area, the scroll bars below and right of it, the
    // size box below and right.
    RECT area{};
    ::GetClientRect(document.tree, &area);
    POINT origin{0, 0};
    ::ClientToScreen(document.tree, &origin);
    const struct {
        const char *name;
        int x, y;
        LRESULT hit;
    } points[] = {{"inside", area.right / 2, area.bottom / 2, HTCLIENT},
                  {"below", area.right / 2, area.bottom + 2, HTHSCROLL},
                  {"right", area.right + 2, area.bottom / 2, HTVSCROLL},
                  {"below and right", area.right + 2, area.bottom + 2, HTSIZE}};
    for (const auto &p : points) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(::SendMessageW(document.tree, WM_NCHITTEST, 0, MAKELPARAM(origin.x + p.x, origin.y + p.y)), p.hit);
    }
    const HWND preview = OpenPreview();
    ASSERT_NE(preview, nullptr) << Log();
    const HWND dropDown = PreviewDropDown(client.Id(), preview);
    ASSERT_NE(dropDown, nullptr);
    ASSERT_TRUE(page.WaitFor([&] { return ::SendMessageW(dropDown, TVM_GETCOUNT, 0, 0) == 3; }, kTimeout));

    // The board takes the record (journaled as the call begins) and rebuilds inside that call;
    // a message sent to the main window returns once the call is over.
    const size_t received = CountOf(Journal(), "BLBoard2\t7: ");
    ASSERT_TRUE(server.Send(wire::DAT_BOARD_ROOM, std::vector<uint8_t>{'V', 'L', 'T', 'M', 'O', 'V'}));
    ASSERT_TRUE(page.WaitFor([&] { return CountOf(Journal(), "BLBoard2\t7: ") > received; }, kTimeout))
        << Journal();
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(client.WaitForWindow(L"Velmora", kTimeout), WM_NULL, 0, 0, SMTO_NORMAL, kTimeout,
                          &answer);
    EXPECT_EQ(::SendMessageW(document.tree, TVM_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(::SendMessageW(dropDown, TVM_GETCOUNT, 0, 0), 3) << "the folder and its two pages, nothing else";

    // The second page chosen in the opened drop-down: the board's preview view shows page 1.
    const HWND pages = ClientProcess::FindControl(client.Id(), kPreviewPages);
    ::PostMessageW(pages, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_TRUE(page.WaitFor([&] { return ::IsWindowVisible(dropDown) != FALSE; }, kTimeout));
    const HTREEITEM folder = TreeItem(dropDown, TVGN_ROOT);
    ::SendMessageW(dropDown, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
    const HTREEITEM second = TreeItem(dropDown, TVGN_NEXT, TreeItem(dropDown, TVGN_CHILD, folder));
    ASSERT_NE(second, nullptr);
    const RECT label = RemoteItemLabel(client.Id(), dropDown, second);
    ASSERT_GT(label.bottom, label.top);
    const size_t before = Journal().size();
    const LPARAM at = MAKELPARAM(label.left + 3, (label.top + label.bottom) / 2);
    ::PostMessageW(dropDown, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(dropDown, WM_LBUTTONUP, 0, at);
    constexpr char kShown[] = "BLBoard2\t32: i2 ";
    ASSERT_TRUE(page.WaitFor([&] { return Journal().find(kShown, before) != std::string::npos; }, kTimeout))
        << Journal();
    const std::string shown = Journal().substr(Journal().find(kShown, before));
    EXPECT_EQ(shown.substr(0, shown.find('\n')), std::string(kShown) + "1");

    // A peer deletes page 1: one page left in both lists.
    ASSERT_TRUE(server.Send(wire::DAT_BOARD_ROOM, std::vector<uint8_t>{'V', 'L', 'T', 'D', 'E', 'L', 1, 0}));
    EXPECT_TRUE(page.WaitFor([&] { return ::SendMessageW(document.tree, TVM_GETCOUNT, 0, 0) == 2; }, kTimeout))
        << Log();
    EXPECT_TRUE(page.WaitFor([&] { return ::SendMessageW(dropDown, TVM_GETCOUNT, 0, 0) == 2; }, kTimeout));
}

int ComboCount(HWND combo) {
    return static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
}

int WidthOf(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return r.right - r.left;
}

// A room that offers the e-book (option key 117): the board's e-book state is reset once as the
// room opens, and the navigator's lists fill from the board's events as the user chooses; its
// page buttons and a typed page reach the board. Without a level from the page the first-page
// button is hidden and the page list is the wider.
TEST_F(BoardSideClient, TheEbookNavigatorFillsFromTheBoardAndMovesItsPages) {
    ASSERT_TRUE(EnterEbookRoom({})) << Log();
    HWND titles = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            titles = ClientProcess::FindControl(client.Id(), 1444);
            return titles && ComboCount(titles) == 2;
        },
        kTimeout))
        << Log() << Journal();
    const HWND ebook = ::GetParent(titles);
    EXPECT_EQ(CountOf(Journal(), "BLBoard2\t38:"), 1u) << Journal();
    EXPECT_EQ(::GetWindowLongPtrW(::GetDlgItem(ebook, 1449), GWL_STYLE) & WS_VISIBLE, 0) << "level 0: no first-page button";
    EXPECT_EQ(WidthOf(::GetDlgItem(ebook, 1447)), 117);

    // Each list chosen (CBN_SELENDOK) reaches the board, which fills the next one.
    const struct {
        int id;
        int next;
        int entries;
        const char *call;
    } steps[] = {{1444, 1445, 2, "40: i2 0, i4 0, bstr \"Reader - First book\""},
                 {1445, 1446, 3, "40: i2 1, i4 1, bstr \"\""},
                 {1446, 1447, 5, "40: i2 2, i4 2, bstr \"\""}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.id);
        const HWND combo = ::GetDlgItem(ebook, step.id);
        ::SendMessageW(combo, CB_SETCURSEL, step.id == 1444 ? 0 : step.id - 1444, 0);
        ::PostMessageW(ebook, WM_COMMAND, MAKEWPARAM(step.id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
        EXPECT_TRUE(JournalHas(std::string("BLBoard2\t") + step.call + "\n")) << Journal();
        EXPECT_TRUE(page.WaitFor([&] { return ComboCount(::GetDlgItem(ebook, step.next)) == step.entries; },
                                 kTimeout));
    }

    // Next from the first page; then page 4 typed and Enter in the page list's edit.
    const HWND pages = ::GetDlgItem(ebook, 1447);
    ::SendMessageW(pages, CB_SETCURSEL, 0, 0);
    ::PostMessageW(ebook, WM_COMMAND, MAKEWPARAM(1038, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(ebook, 1038)));
    EXPECT_TRUE(JournalHas("BLBoard2\t39: i2 1, i4 1\n")) << Journal();
    const HWND edit = ::FindWindowExW(pages, nullptr, L"Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"4"));
    ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(JournalHas("BLBoard2\t39: i2 2, i4 3\n")) << Journal();
    EXPECT_EQ(CountOf(Journal(), "BLBoard2\t38:"), 1u);
}

// The page asked for a position of level 2 (copy-data 420) before the room opened: the board
// opens the e-book there, the first-page button shows and the page list is the narrower.
TEST_F(BoardSideClient, AnEbookPositionFromThePageOpensTheBookAtEntry) {
    ASSERT_TRUE(EnterEbookRoom(L"Reader\n2\n1\n3\n")) << Log();
    EXPECT_TRUE(JournalHas("BLBoard2\t44: bstr \"Reader\", i4 2, i4 1, i4 3\n")) << Journal();
    HWND pages = nullptr;
    ASSERT_TRUE(page.WaitFor([&] { return (pages = ClientProcess::FindControl(client.Id(), 1447)) != nullptr; },
                             kTimeout));
    const HWND ebook = ::GetParent(pages);
    EXPECT_EQ(WidthOf(pages), 88);
    EXPECT_NE(::GetWindowLongPtrW(::GetDlgItem(ebook, 1449), GWL_STYLE) & WS_VISIBLE, 0);
}

// The palette's dock button floats it: the board takes the whole board area, from the layout's
// board origin (6, 61) beside the shown side pane (207 pixels).
TEST_F(BoardSideClient, AFloatedPaletteLeavesTheBoardAtTheLayoutsOrigin) {
    const HWND palette = EnterBoardViewWithPalette();
    ASSERT_NE(palette, nullptr) << Log();
    BoardPlace board;
    ASSERT_TRUE(page.WaitFor([&] { return ShownBoardPlace(Journal(), &board); }, kTimeout)) << Journal();

    const size_t before = Journal().size();
    ::PostMessageW(palette, WM_COMMAND, MAKEWPARAM(kPaletteDock, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(palette, kPaletteDock)));
    ASSERT_TRUE(page.WaitFor([&] { return (::GetWindowLongPtrW(palette, GWL_STYLE) & WS_CHILD) == 0; }, kTimeout))
        << "floating";
    EXPECT_TRUE(page.WaitFor(
        [&] { return ShownBoardPlace(Journal().substr(before), &board) && board.x == 6 + 207 && board.y == 61; },
        kTimeout))
        << "board at " << board.x << "," << board.y << "\n"
        << Journal().substr(before);
}

// The document open dialog cancelled (its hidden box unchecked): the board's edit preview is
// switched on all the same and "Use_EditPreview" stays 1.
TEST_F(BoardSideClient, ACancelledOpenDialogKeepsTheEditPreviewOn) {
    testsupport::RegistryValueGuard preview{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Use_EditPreview"};
    ASSERT_TRUE(WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Use_EditPreview", 0));
    lobby.Install();
    rooms.Install();
    const HWND main = EnterRoom();
    ASSERT_NE(main, nullptr) << Log();
    const HWND roomCtrl = ClientProcess::FindHolderOf(client.Id(), IDC_RC_VIEWMENU);
    ASSERT_NE(roomCtrl, nullptr);
    const size_t before = Journal().size();
    ::PostMessageW(roomCtrl, WM_COMMAND, MAKEWPARAM(IDC_RC_OPEN, BN_CLICKED), 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            dialog = ClientProcess::FindHolderOf(client.Id(), 1148);
            if (!dialog)
                dialog = ClientProcess::FindHolderOf(client.Id(), 1152);
            return dialog && ::IsWindowVisible(dialog);
        },
        kTimeout))
        << Log();
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(page.WaitFor([&] { return Journal().find("BLBoard2\t47: bool 1\n", before) != std::string::npos; },
                             kTimeout))
        << Journal().substr(before);
    EXPECT_TRUE(page.WaitFor(
        [&] { return ReadRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Use_EditPreview", 7) == 1; },
        kTimeout));
    EXPECT_EQ(Journal().find("BLBoard2\t47: bool 0", before), std::string::npos);
}

} // namespace
