// The board's page list on real windows: the folder tree alone (shape, indexes, deletions and the
// messages they post, renames, the combo box's drop-down) and the agenda panel in a room frame
// whose board is the stand-in control (turning, deleting, renaming, dropping files, keys, the
// floating window).
#include "RoomFixture.h"

#include "board/RoomAgendaListDlg.h"
#include "board/TreeCtrlFolder.h"
#include "people/RoomUserInfo.h"
#include "shell/WindowMessages.h"

#include "classlib/WinApp.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace roomtest {
namespace {

// Builds a record byte by byte: kind at 8, role at 9, then three text fields of 32 UTF-16 units
// (64 bytes) at 16, 80 and 144, low byte first. Bytes that are not written keep what the record's
// own construction gave them.
AgendaItemRecord Record(uint8_t kind, uint8_t role, const std::wstring &file, const std::wstring &title,
                        const std::wstring &document = L"") {
    AgendaItemRecord r;
    auto put = [&r](size_t at, const std::wstring &text) {
        // The limit of 32 units keeps a long text inside its field: unit 31 of the file name lands
        // in bytes 78 and 79, just before the title at 80. A text of 32 units would leave no room
        // for a terminating zero, so 31 is the longest terminated name.
        for (size_t i = 0; i < text.size() && i < 32; ++i) {
            r.bytes[at + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
            r.bytes[at + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
    };
    r.bytes[8] = kind;
    r.bytes[9] = role;
    put(16, file);
    put(80, title);
    put(144, document);
    return r;
}

// The whiteboard page, then document A of three pages and document B of one.
std::vector<AgendaItemRecord> Sample() {
    // The third argument of each name group is what the tree shows; the role beside the kind
    // decides the place. Role 0 stands alone, role 1 opens a folder named by the document, role 2
    // joins the current folder. The pages therefore get indexes 0 to 4: the whiteboard 0, document
    // A 1 to 3, document B 4.
    return {Record(8, 0, L"w_000_0", L"Whiteboard"), Record(1, 1, L"a_001_1", L"a", L"A"),
            Record(1, 2, L"a_002_1", L"b", L"A"), Record(1, 2, L"a_003_1", L"c", L"A"),
            Record(1, 1, L"b_004_2", L"d", L"B")};
}

// A window that keeps what is posted to it.
class Recorder {
public:
    Recorder() {
        // The class is registered again for each Recorder. Later attempts fail because the name
        // exists already, and the result is ignored since the first registration still serves.
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &Recorder::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"AgendaTestRecorder";
        ::RegisterClassW(&wc);
        // The last argument hands this object to Proc, which picks it up from the creation data in
        // WM_NCCREATE.
        window.Reset(::CreateWindowExW(0, L"AgendaTestRecorder", L"", WS_POPUP, 0, 0, 300, 300, nullptr,
                                       nullptr, ::GetModuleHandleW(nullptr), this));
    }
    HWND Handle() const { return window.Get(); }
    // Delivers what is queued for the window and answers the messages of interest.
    std::vector<std::pair<WPARAM, LPARAM>> Take(UINT message) {
        // PeekMessage with a window handle also fetches messages for its children, so what is
        // queued for a tree created inside this window is dispatched here too.
        MSG m;
        while (::PeekMessageW(&m, window.Get(), 0, 0, PM_REMOVE))
            ::DispatchMessageW(&m);
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const auto &r : received)
            if (r.message == message)
                out.push_back({r.wParam, r.lParam});
        // Everything recorded is dropped, including messages of the other kind. Tests use this to
        // discard the posts of their own preparation: a Take just before the action leaves only
        // the action's posts for the next Take.
        received.clear();
        return out;
    }

private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_NCCREATE)
            ::SetWindowLongPtrW(
                w, GWLP_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW *>(lp)->lpCreateParams));
        // The pointer is null for a message that comes before WM_NCCREATE, hence the test before
        // it is used.
        auto *self = reinterpret_cast<Recorder *>(::GetWindowLongPtrW(w, GWLP_USERDATA));
        if (self && (m == WM_FOLDERTREE_SELECT || m == WM_FOLDERTREE_DELETE))
            self->received.push_back({m, wp, lp});
        return ::DefWindowProcW(w, m, wp, lp);
    }
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> received;
    // Declared after the list, so its destructor runs first, while the list is still there for
    // Proc to write to.
    classlib::UniqueWindow window;
};

// The tree as one line: pages "title#index", folders "Title{...}", top-level items by " | ".
std::wstring Shape(const CTreeCtrlFolder &tree) {
    // Sample() gives "Whiteboard#0 | A{a#1 b#2 c#3} | B{d#4}". The walk goes by child and sibling
    // links, not by what is visible, so pages in closed folders are included.
    std::wstring out;
    auto item = [&](HTREEITEM i) { return tree.GetItemText(i) + L"#" + std::to_wstring(tree.GetItemId(i)); };
    for (HTREEITEM top = TreeView_GetRoot(tree.m_hWnd); top;
         top = TreeView_GetNextSibling(tree.m_hWnd, top)) {
        if (!out.empty())
            out += L" | ";
        // A top-level item with an index is a page of its own; -1 marks a folder, whose children
        // are then listed.
        if (tree.GetItemId(top) != -1) {
            out += item(top);
            continue;
        }
        out += tree.GetItemText(top) + L"{";
        for (HTREEITEM c = TreeView_GetChild(tree.m_hWnd, top); c;
             c = TreeView_GetNextSibling(tree.m_hWnd, c))
            out += (c == TreeView_GetChild(tree.m_hWnd, top) ? L"" : L" ") + item(c);
        out += L"}";
    }
    return out;
}

// Tests the tree without a room frame. The recorder is both the parent window and the target of
// the tree's posts, and it is declared before the tree so that it outlives it.
class AgendaTree : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        const HWND window = ::CreateWindowExW(
            0, WC_TREEVIEWW, L"", WS_CHILD | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS, 0, 0, 200,
            300, notify.Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(tree.SubclassWindow(window));
        tree.Init(nullptr, notify.Handle(), TRUE);
    }
    void TearDown() override {
        // The handle is null when SetUp failed before the tree was attached. The window goes
        // before the fixture is torn down and before the recorder, its parent, is destroyed.
        if (tree.m_hWnd)
            ::DestroyWindow(tree.m_hWnd);
        RoomFixture::TearDown();
    }
    void Fill(const std::vector<AgendaItemRecord> &records) {
        // The index -1 leaves the place to the tree, which picks it from the record's role and the
        // folder that is current at that moment. The order of the records therefore matters.
        for (const AgendaItemRecord &r : records)
            tree.InsertRecord(&r, -1, TRUE);
    }
    // Selection mark and focus are separate states in this tree, so both are set. A failed
    // assertion here leaves only this helper; the calling test goes on.
    void SelectOnly(int index) {
        tree.ClearSelection();
        const HTREEITEM item = tree.FindItemByIndex(index);
        ASSERT_NE(item, nullptr);
        tree.SetItemSelected(item, TRUE);
        tree.SetFocusedItem(item);
    }

    Recorder notify;
    CTreeCtrlFolder tree;
};

TEST_F(AgendaTree, RecordsMakeFoldersByTheirRolesAndIndexesRunInTreeOrder) {
    const struct Row {
        const char *name;
        std::vector<AgendaItemRecord> records;
        // The indexes count pages in the order they came in. In the stand-alone row, s arrives
        // second and gets 1, then b joins the still current folder A with 2, so the shape reads
        // a#0 b#2 before s#1.
        std::wstring shape;
        int pages;
    } rows[] = {
        {"whiteboard and two documents", Sample(), L"Whiteboard#0 | A{a#1 b#2 c#3} | B{d#4}", 5},
        {"a further page with no folder made lands at the top",
         {Record(1, 2, L"x", L"x"), Record(1, 1, L"y", L"y", L"Y"), Record(1, 2, L"z", L"z")},
         L"x#0 | Y{y#1 z#2}",
         3},
        {"a stand-alone page after a document stays on top",
         {Record(1, 1, L"a", L"a", L"A"), Record(1, 0, L"s", L"s"), Record(1, 2, L"b", L"b")},
         L"A{a#0 b#2} | s#1",
         3},
        {"two documents of three pages and the whiteboard page",
         {Record(8, 0, L"w", L"W"), Record(1, 1, L"a1", L"a1", L"A"), Record(1, 2, L"a2", L"a2"),
          Record(1, 2, L"a3", L"a3"), Record(1, 1, L"b1", L"b1", L"B"), Record(1, 2, L"b2", L"b2"),
          Record(1, 2, L"b3", L"b3")},
         L"W#0 | A{a1#1 a2#2 a3#3} | B{b1#4 b2#5 b3#6}",
         7},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        tree.DeleteAll();
        Fill(r.records);
        EXPECT_EQ(Shape(tree), r.shape);
        EXPECT_EQ(tree.GetPageCount(), r.pages);
        // Looking up an index and asking the found item for its index must give the same number
        // for each page, wherever the page sits.
        for (int i = 0; i < r.pages; ++i)
            EXPECT_EQ(tree.GetItemId(tree.FindItemByIndex(i)), i);
    }
    // Images: a page shows its kind, a folder the closed folder.
    TVITEMW data = {};
    // These checks read the tree as the last row left it: its first item is the whiteboard page of
    // kind 8, its second the folder A. A new row added at the end of the table must keep that
    // layout.
    data.mask = TVIF_IMAGE | TVIF_HANDLE;
    data.hItem = TreeView_GetRoot(tree.m_hWnd);
    ASSERT_TRUE(TreeView_GetItem(tree.m_hWnd, &data));
    EXPECT_EQ(data.iImage, 8);
    data.hItem = TreeView_GetNextSibling(tree.m_hWnd, data.hItem);
    ASSERT_TRUE(TreeView_GetItem(tree.m_hWnd, &data));
    EXPECT_EQ(data.iImage, CTreeCtrlFolder::kImageClosedFolder);
    // After a clear no folder is current: a further page goes to the top again.
    tree.DeleteAll();
    // Folder B was current before the clear. If DeleteAll kept it, this role 2 page would be put
    // under an item that is gone.
    const AgendaItemRecord alone = Record(1, 2, L"q", L"q");
    tree.InsertRecord(&alone, -1, TRUE);
    EXPECT_EQ(Shape(tree), L"q#0");
}

TEST_F(AgendaTree, DeletionsRenumberMoveTheSelectionAndPostOnlyForTheSelectedPage) {
    // The tree's own address is the lParam of an ordinary select message; after a deletion the
    // tree posts 1 instead.
    const LPARAM self = reinterpret_cast<LPARAM>(&tree);
    const struct Row {
        const char *name;
        int selected; // -1: nothing selected
        int deleted;
        BOOL notify;
        std::wstring shape;
        // Pairs of page index and sender. Deleting the selected page 4 of five leaves 3 as the
        // last index, so {3, 1} is posted; deleting 2 leaves another page at 2, so {2, 1} is
        // posted although the number is the same.
        std::vector<std::pair<WPARAM, LPARAM>> posts;
        // -1 means that no page has the focus afterwards.
        int focused;
    } rows[] = {
        {"the selected last page: the new last", 4, 4, FALSE, L"Whiteboard#0 | A{a#1 b#2 c#3}", {{3, 1}}, 3},
        {"the selected page in the middle: the same index",
         2,
         2,
         FALSE,
         L"Whiteboard#0 | A{a#1 c#2} | B{d#3}",
         {{2, 1}},
         2},
        {"with notify a second select follows",
         2,
         2,
         TRUE,
         L"Whiteboard#0 | A{a#1 c#2} | B{d#3}",
         {{2, 1}, {2, self}},
         2},
        {"an unselected page posts nothing", 0, 3, FALSE, L"Whiteboard#0 | A{a#1 b#2} | B{d#3}", {}, 0},
        {"the only page of a document takes its folder",
         -1,
         4,
         FALSE,
         L"Whiteboard#0 | A{a#1 b#2 c#3}",
         {},
         -1},
        {"an index not in the tree changes nothing",
         1,
         9,
         FALSE,
         L"Whiteboard#0 | A{a#1 b#2 c#3} | B{d#4}",
         {},
         1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        tree.DeleteAll();
        Fill(Sample());
        if (r.selected >= 0)
            SelectOnly(r.selected);
        // Selecting may post messages as well; they are discarded so that the comparison below
        // sees just those of the deletion.
        notify.Take(WM_FOLDERTREE_SELECT);
        tree.DeleteItemByIndex(r.deleted, r.notify);
        EXPECT_EQ(Shape(tree), r.shape);
        EXPECT_EQ(notify.Take(WM_FOLDERTREE_SELECT), r.posts);
        EXPECT_EQ(tree.GetItemId(tree.GetFocusedItem()), r.focused);
        if (r.focused >= 0) {
            EXPECT_TRUE(tree.IsItemSelected(tree.GetFocusedItem()));
        }
    }
    // The first page of a document goes: the next one is the group's first now.
    tree.DeleteAll();
    Fill(Sample());
    // Page a goes, so b takes index 1 and must change its role from further to first, while c
    // moves to index 2 and stays a further page.
    tree.DeleteItemByIndex(1, FALSE);
    ASSERT_NE(tree.GetItemRecordByIndex(1), nullptr);
    EXPECT_EQ(tree.GetItemRecordByIndex(1)->Role(), kAgendaRoleFirst);
    EXPECT_EQ(tree.GetItemRecordByIndex(2)->Role(), kAgendaRoleFurther);
}

TEST_F(AgendaTree, LettersNeverMoveTheSelectionAndTheMenuAsksToDeleteOnlyAChoice) {
    Fill(Sample());
    SelectOnly(2);
    // Each of these letters begins the title of some item other than the selected b. A standard
    // tree view searches by typed letters and would move the selection, so both the key and the
    // character message are sent to show that this tree ignores them.
    for (const wchar_t c : std::wstring(L"acdW")) {
        ::SendMessageW(tree.m_hWnd, WM_KEYDOWN, ::VkKeyScanW(c) & 0xFF, 0);
        ::SendMessageW(tree.m_hWnd, WM_CHAR, c, 0);
    }
    EXPECT_EQ(tree.GetSelectedItemId(), 2);
    notify.Take(WM_FOLDERTREE_DELETE);
    ::SendMessageW(tree.m_hWnd, WM_COMMAND, CTreeCtrlFolder::ID_AGENDAMENU_DELETE, 0);
    EXPECT_EQ(notify.Take(WM_FOLDERTREE_DELETE),
              (std::vector<std::pair<WPARAM, LPARAM>>{{0, reinterpret_cast<LPARAM>(&tree)}}));
    // With nothing selected the same command must post no request at all.
    tree.ClearSelection();
    ::SendMessageW(tree.m_hWnd, WM_COMMAND, CTreeCtrlFolder::ID_AGENDAMENU_DELETE, 0);
    EXPECT_TRUE(notify.Take(WM_FOLDERTREE_DELETE).empty());
}

TEST_F(AgendaTree, SelectedItemsAreWalkedInTreeOrderPassingOverClosedFolders) {
    Fill(Sample());
    const HTREEITEM a = TreeView_GetNextSibling(tree.m_hWnd, TreeView_GetRoot(tree.m_hWnd));
    // Marked out of order on purpose: the walk must return tree order, not the order of selection.
    for (const int i : {4, 0, 2})
        tree.SetItemSelected(tree.FindItemByIndex(i), TRUE);
    tree.SetItemSelected(a, TRUE);
    std::vector<std::wstring> walked;
    auto walk = [&] {
        walked.clear();
        for (HTREEITEM i = tree.GetFirstSelectedItem(); i; i = tree.GetNextSelectedItem(i))
            walked.push_back(tree.GetItemText(i));
    };
    walk();
    EXPECT_EQ(walked, (std::vector<std::wstring>{L"Whiteboard", L"A"}))
        << "pages of closed folders are hidden";
    // The marks on b and d were set while their folders were closed. Opening the folders brings
    // them into the walk without selecting anything again.
    tree.ExpandFolder(a, TVE_EXPAND);
    tree.ExpandFolder(TreeView_GetNextSibling(tree.m_hWnd, a), TVE_EXPAND);
    walk();
    EXPECT_EQ(walked, (std::vector<std::wstring>{L"Whiteboard", L"A", L"b", L"d"}));
    // The folder counts as a selected item too: Whiteboard, A, b and d.
    EXPECT_EQ(tree.GetSelectedCount(), 4);
    // Moving the focus keeps the selection of both items.
    tree.SetFocusedItem(tree.FindItemByIndex(3));
    EXPECT_FALSE(tree.IsItemSelected(tree.FindItemByIndex(3)));
    EXPECT_TRUE(tree.IsItemSelected(tree.FindItemByIndex(2)));
    // The result follows the focus: item 3 is reported although it carries no selection mark, as
    // checked above. Code that needs the marked items has to walk them.
    EXPECT_EQ(tree.GetSelectedItemId(), 3);
}

TEST_F(AgendaTree, NamesFindEachFolderThroughItsOwnRecordAndRenamesFollowTheBoard) {
    // Two slide shows, the second with a page name of the field's whole 31 units.
    const std::wstring longName(31, L'n');
    // The second record belongs to the first show although it names no document; role 2 alone puts
    // it there.
    Fill({Record(15, 1, L"s_001_1", L"one", L"Show 1"), Record(15, 2, L"s_002_1", L"two"),
          Record(15, 1, longName, L"three", L"Show 2")});
    const HTREEITEM show1 = TreeView_GetRoot(tree.m_hWnd);
    const HTREEITEM show2 = TreeView_GetNextSibling(tree.m_hWnd, show1);
    // A slide show's folder answers to its first page's file name with ".ppt" added, while the
    // bare name belongs to the page. The two can be told apart only by that ending.
    EXPECT_EQ(tree.FindItemByFileName(L"s_001_1.ppt"), show1);
    EXPECT_EQ(tree.FindItemByFileName((longName + L".ppt").c_str()), show2);
    // 31 units and the four of ".ppt" make 35, more than the record's field holds, so the folder's
    // name must be stored outside the record.
    EXPECT_EQ(tree.GetItemFileName(show2), longName + L".ppt") << "kept whole beside the 32-unit record";
    EXPECT_EQ(tree.FindItemByFileName(L"s_002_1"), tree.FindItemByIndex(1));
    EXPECT_EQ(tree.FindItemByFileName(L""), nullptr);
    EXPECT_EQ(tree.FindItemByFileName(L"nothing"), nullptr);

    // Board event 22: a page takes its new title; a document's rename (role 1) goes to its folder.
    auto renamed = [](const std::wstring &file, const std::wstring &title, uint8_t role) {
        // File name at 8, title at 72, so a name may have at most 32 units before it runs into the
        // title. Only low bytes are written and the high bytes stay zero, which limits this helper
        // to characters below 256.
        std::vector<uint8_t> event(AgendaRenamedEvent::kSize, 0);
        for (size_t i = 0; i < file.size(); ++i)
            event[8 + 2 * i] = static_cast<uint8_t>(file[i]);
        for (size_t i = 0; i < title.size(); ++i)
            event[72 + 2 * i] = static_cast<uint8_t>(title[i]);
        event[AgendaRenamedEvent::kRoleAt] = role;
        return event;
    };
    tree.RenameItem(renamed(L"s_002_1", L"Second", 2).data());
    EXPECT_EQ(tree.GetItemText(tree.FindItemByIndex(1)), L"Second");
    // The file name is that of page 0, yet role 1 sends the title to the folder above it; the page
    // keeps "one".
    tree.RenameItem(renamed(L"s_001_1", L"Deck", 1).data());
    EXPECT_EQ(tree.GetItemText(show1), L"Deck");
    EXPECT_EQ(tree.GetItemText(tree.FindItemByIndex(0)), L"one");
    // A name that matches no item must leave the whole tree as it was, which the shape below
    // confirms.
    tree.RenameItem(renamed(L"missing", L"None", 2).data());
    EXPECT_EQ(Shape(tree), L"Deck{one#0 Second#1} | Show 2{three#2}");
}

TEST_F(AgendaTree, TheComboBoxDropDownOpensBelowTheBoxAndClosesOnAChoiceOrAClick) {
    const HWND box =
        ::CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 20, 30, 160,
                          200, notify.Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(box, nullptr);
    {
        // The inner block ends the combo object while the box window still exists; the window is
        // destroyed after it.
        CComboBoxFolder combo;
        ASSERT_TRUE(combo.SubclassWindow(box));
        ASSERT_TRUE(combo.CreateDropDown(notify.Handle(), notify.Handle(), IDB_AGENDA_IMAGES));
        Fill(Sample());
        // The drop-down holds its own copy of the tree, with the same folders and indexes, so an
        // index means the same page in both.
        combo.CopyFrom(tree);
        EXPECT_EQ(Shape(combo.DropDown()), Shape(tree));
        combo.SelectItemByIndex(3, FALSE);
        EXPECT_EQ(combo.GetSelectedItemId(), 3);

        const HWND drop = combo.DropDown().m_hWnd;
        ::SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ASSERT_TRUE(::IsWindowVisible(drop));
        RECT b = {}, d = {};
        ::GetWindowRect(box, &b);
        ::GetWindowRect(drop, &d);
        EXPECT_EQ(d.left, b.left);
        // The list overlaps the box by one pixel at the bottom edge and takes the box's width. Its
        // height of 250 does not depend on the 200 the box was created with.
        EXPECT_EQ(d.top, b.bottom - 1);
        EXPECT_EQ(d.right - d.left, b.right - b.left);
        EXPECT_EQ(d.bottom - d.top, 250);
        ::SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_FALSE(::IsWindowVisible(drop));

        // A page chosen in the open list closes it and tells the notify window.
        ::SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        // Clears the posts made so far, so that the comparison below sees only the click on the
        // row.
        notify.Take(WM_FOLDERTREE_SELECT);
        RECT row = {};
        const HTREEITEM first = combo.DropDown().FindItemByIndex(0);
        // TRUE asks for the rectangle of the label alone. A point two pixels inside it and halfway
        // down hits the text and not the expand button or the indent.
        ASSERT_TRUE(TreeView_GetItemRect(drop, first, &row, TRUE));
        ::SendMessageW(drop, WM_LBUTTONDOWN, MK_LBUTTON,
                       MAKELPARAM(row.left + 2, (row.top + row.bottom) / 2));
        EXPECT_FALSE(::IsWindowVisible(drop));
        // The sender is the tree inside the drop-down, not the combo box, so a receiver comparing
        // lParam must use that tree's address.
        EXPECT_EQ(notify.Take(WM_FOLDERTREE_SELECT),
                  (std::vector<std::pair<WPARAM, LPARAM>>{{0, reinterpret_cast<LPARAM>(&combo.DropDown())}}));
        EXPECT_EQ(combo.GetSelectedItemId(), 0);
    }
    ::DestroyWindow(box);
}

// ---------------------------------------------------------------------- the panel

BOOL CALLBACK CollectWindow(HWND w, LPARAM p) {
    reinterpret_cast<std::vector<HWND> *>(p)->push_back(w);
    return TRUE;
}

// The top-level windows of this thread.
std::vector<HWND> ThreadWindows() {
    std::vector<HWND> windows;
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Compares with a list taken earlier, so any top-level window the thread opened in between counts,
// whatever its class or owner.
std::vector<HWND> NewWindows(const std::vector<HWND> &before) {
    std::vector<HWND> added;
    for (const HWND w : ThreadWindows())
        if (std::find(before.begin(), before.end(), w) == before.end())
            added.push_back(w);
    return added;
}

class AgendaPanel : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        CreateRoom();
        // A fatal assertion inside CreateRoom returns only from CreateRoom. Without this test
        // SetUp would go on with a frame that may not exist.
        if (HasFatalFailure())
            return;
        session->myChannel = 2;
        session->chiefChannel = 2; // the chief holds the control right
        session->paneStates[0] = 1;
        panel = std::make_unique<CRoomAgendaListDlg>(frame.get());
        ASSERT_TRUE(panel->Create());
        // The session gets a plain pointer while the test keeps ownership. TearDown clears it
        // before it releases the panel, so the session is never left with a pointer to a deleted
        // one.
        session->agendaList = panel.get();
        // Drops the calls made while the room and the panel were created, so each test sees its
        // own.
        ClearJournal(frame->board);
    }
    void TearDown() override {
        if (session)
            session->agendaList = nullptr;
        panel.reset();
        RoomFixture::TearDown();
    }
    // Hands over the records one at a time in mode 0, without the modes 1 and 2 that frame a
    // rebuild by the board.
    void Add(const std::vector<AgendaItemRecord> &records) {
        for (const AgendaItemRecord &r : records)
            panel->AddAgendaItems(0, &r);
    }
    // The board's own pages: a peer's document of n pages as board data.
    void PeerDocument(uint16_t pages) {
        // The tag is followed by the page count in two bytes, low byte first. The high byte is
        // fixed at 0, so the count must stay below 256.
        std::vector<uint8_t> record = {'V', 'L', 'T', 'D', 'O', 'C', static_cast<uint8_t>(pages), 0};
        frame->board.ReceiveData(static_cast<long>(record.size()), record.data());
    }
    HTREEITEM Folder(int n) const {
        HTREEITEM item = TreeView_GetRoot(panel->tree.m_hWnd);
        // Pages at the top level are passed over, and n goes down only at a folder. With
        // "Whiteboard | A | B", Folder(1) skips the page, counts A and returns B. Past the last
        // folder the result is null.
        for (; item; item = TreeView_GetNextSibling(panel->tree.m_hWnd, item))
            if (panel->tree.GetItemId(item) == -1 && n-- == 0)
                return item;
        return nullptr;
    }
    // The journal has one line for each call, the method number followed by the typed arguments,
    // such as "33: i4 2". The tests search for the lines they care about and let other calls pass.
    std::wstring Calls() { return Journal(frame->board); }

    std::unique_ptr<CRoomAgendaListDlg> panel;
};

TEST_F(AgendaPanel, ABoardRebuildKeepsTheOpenFoldersAndFocusesTheStoredPage) {
    PeerDocument(2);
    PeerDocument(3);
    CTreeCtrlFolder &t = panel->tree;
    ASSERT_EQ(t.GetPageCount(), 5);
    t.ExpandFolder(Folder(1), TVE_EXPAND);
    // The documents hold indexes 0 to 1 and 2 to 4, so this is the second page of the second one.
    // The record is copied because the rebuild replaces the tree's items.
    t.storedRecord = *t.GetItemRecordByIndex(3);
    // The board rebuilds its list on a move request (modes 1, 0..., 2).
    const uint8_t move[8] = {};
    // The request names no page and its bytes are zero; it serves only to make the board send its
    // list again, with the same five pages.
    frame->board.MoveAgendaItems(L"", move, 8);
    ASSERT_EQ(t.GetPageCount(), 5);
    EXPECT_FALSE(TreeView_GetItemState(t.m_hWnd, Folder(0), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(TreeView_GetItemState(t.m_hWnd, Folder(1), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(t.GetSelectedItemId(), 3);
}

TEST_F(AgendaPanel, ThePageTurnsOnlyWithTheRightsAndNotToTheCurrentPageUnlessAsked) {
    PeerDocument(3);
    const LPARAM fromTree = reinterpret_cast<LPARAM>(&panel->tree);
    const struct Row {
        const char *name;
        // Turning needs the chief's channel or the draw right, and an observer is refused even
        // with the draw right.
        bool chief, drawRight, observer;
        int boardMode;
        int page;
        // The tree's address stands for a user's choice, which is ignored when the page is already
        // current. The value 1 follows a deletion, where the same index now names a different page
        // and the board has to be told again.
        LPARAM sender;
        bool turns;
    } rows[] = {
        {"another page", true, false, false, 0, 2, fromTree, true},
        {"the current page", true, false, false, 0, 0, fromTree, false},
        {"the current page after a deletion", true, false, false, 0, 0, 1, true},
        {"the current page while the board shows a web page", true, false, false, 1, 0, fromTree, true},
        {"the draw right alone", false, true, false, 0, 2, fromTree, true},
        {"no right", false, false, false, 0, 2, fromTree, false},
        {"an observer", false, true, true, 0, 2, fromTree, false},
    };
    CRoomUserInfo users;
    session->roomUsers = &users;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        session->chiefChannel = r.chief ? 2 : 7;
        session->localUser.userLevel = r.observer ? 4 : 2;
        // The users list lives through all rows, so the entry of the row before is removed first;
        // otherwise an old draw right could remain beside the new one.
        users.RemoveByChannel(2);
        S_ROOMUSERINFO own;
        own.channel = 2;
        own.drawRight = r.drawRight ? 1 : 0;
        users.Add(own);
        frame->boardMode = r.boardMode;
        panel->currentPage = 0;
        ClearJournal(frame->board);
        ::SendMessageW(panel->m_hWnd, WM_FOLDERTREE_SELECT, static_cast<WPARAM>(r.page), r.sender);
        // The line end belongs to the search text: without it a call for page 20 would pass for
        // page 2.
        const std::wstring call = L"33: i4 " + std::to_wstring(r.page) + L"\n";
        EXPECT_EQ(Calls().find(call) != std::wstring::npos, r.turns) << Calls();
    }
    // The users object is local to this test, so the session must let go of it before the test
    // returns. The loop uses no fatal assertions, which would skip this line.
    session->roomUsers = nullptr;
}

TEST_F(AgendaPanel, DeletingWidensTheChoiceQueuesTheNamesAndAsksWithTheCount) {
    const std::wstring longPage(31, L'p');
    const struct Row {
        const char *name;
        std::vector<AgendaItemRecord> records;
        std::vector<int> pages;
        std::vector<int> folders; // n-th folder of the tree, selected while closed
        std::vector<int> open;    // folders opened before the choice
        // 1 confirms the question, 2 cancels it.
        int answer;
        std::wstring box;                 // the text asked or told
        // A slide show's folder adds its ".ppt" name ahead of the pages, but the question counts
        // pages only: the first row asks about 2 and queues 3 names.
        std::vector<std::wstring> queued; // the names handed to the board, in order
    } rows[] = {
        {"one page of a slide show takes the whole show, its folder's name first",
         {Record(15, 1, L"s_001_1", L"one", L"Show"), Record(15, 2, L"s_002_1", L"two")},
         {1},
         {},
         {0},
         1,
         L"Delete the 2 selected pages from the board?",
         {L"s_001_1.ppt", L"s_001_1", L"s_002_1"}},
        {"a long slide-show name reaches the board uncut",
         {Record(15, 1, longPage, L"one", L"Show")},
         {0},
         {},
         {0},
         1,
         L"Delete the 1 selected pages from the board?",
         {longPage + L".ppt", longPage}},
        {"a closed folder queues its pages, not itself",
         {Record(1, 1, L"a_001_1", L"a", L"A"), Record(1, 2, L"a_002_1", L"b"), Record(1, 0, L"x", L"x")},
         {},
         {0},
         {},
         1,
         L"Delete the 2 selected pages from the board?",
         {L"a_001_1", L"a_002_1"}},
        {"a folder with some of its pages chosen keeps that choice",
         {Record(1, 1, L"a_001_1", L"a", L"A"), Record(1, 2, L"a_002_1", L"b"),
          Record(1, 2, L"a_003_1", L"c")},
         {2},
         {0},
         {0},
         1,
         L"Delete the 1 selected pages from the board?",
         {L"a_003_1"}},
        {"cancelled: nothing is sent",
         {Record(1, 0, L"x", L"x")},
         {0},
         {},
         {},
         2,
         L"Delete the 1 selected pages from the board?",
         {}},
        {"the whiteboard page is refused",
         {Record(8, 0, L"w", L"Whiteboard"), Record(1, 0, L"x", L"x")},
         {0, 1},
         {},
         {},
         1,
         L"The whiteboard page cannot be deleted.",
         {}},
        {"nothing chosen", {Record(1, 0, L"x", L"x")}, {}, {}, {}, 1, L"No page is selected.", {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        panel->DeleteAllItems();
        Add(r.records);
        // Folders are opened before anything is selected because a closed folder stands for all
        // its pages, while in an open one the chosen pages decide.
        for (const int f : r.open)
            panel->tree.ExpandFolder(Folder(f), TVE_EXPAND);
        std::vector<HTREEITEM> folders;
        for (const int f : r.folders)
            folders.push_back(Folder(f));
        // Removes any selection left from adding the records, so the row's choice is the whole
        // choice.
        panel->tree.ClearSelection();
        for (const int i : r.pages)
            panel->tree.SetItemSelected(panel->tree.FindItemByIndex(i), TRUE);
        for (const HTREEITEM f : folders)
            panel->tree.SetItemSelected(f, TRUE);
        session->modalTexts.clear();
        session->modalAnswer = r.answer;
        ClearJournal(frame->board);
        // The delete button, as the user presses it.
        ::SendMessageW(panel->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AGENDA_DELETE, BN_CLICKED), 0);
        // Each row ends in exactly one box: the question, or the message that refuses. In the
        // whiteboard row page 1 could go by itself, but the whiteboard page in the choice stops
        // the entire deletion.
        ASSERT_EQ(session->modalTexts.size(), 1u);
        EXPECT_EQ(session->modalTexts[0], r.box);
        // Call 34 opens the queue, then each name follows in a call 37 whose number is 0 except
        // for the last name, which has 1. Three names give 0, 0, 1. Searching for the block as one
        // text also proves the order and that no call comes between.
        std::wstring expected;
        if (!r.queued.empty()) {
            expected = L"34:\n";
            for (size_t i = 0; i < r.queued.size(); ++i)
                expected += L"37: i4 " + std::to_wstring(i + 1 == r.queued.size() ? 1 : 0) + L", bstr \"" +
                            r.queued[i] + L"\"\n";
        }
        const std::wstring calls = Calls();
        if (expected.empty())
            EXPECT_EQ(calls.find(L"34:"), std::wstring::npos) << calls;
        else
            EXPECT_NE(calls.find(expected), std::wstring::npos) << calls;
    }
}

TEST_F(AgendaPanel, ADeleteQuestionWithoutOneCountIsShownAsItIsAndObserversCannotDelete) {
    Add({Record(1, 0, L"x", L"x")});
    // The text has a %s where a page count is expected. Formatting a number through it would read
    // the number as a pointer, so the panel shows the text unchanged and writes a log line.
    session->textTable[L"IDS_BOARD_DELETE"] = L"Delete %s pages?";
    panel->tree.SetItemSelected(panel->tree.FindItemByIndex(0), TRUE);
    session->modalAnswer = 2;
    panel->DeleteSelected();
    ASSERT_EQ(session->modalTexts.size(), 1u);
    EXPECT_EQ(session->modalTexts[0], L"Delete %s pages?");
    EXPECT_NE(LogText().find("has no single count"), std::string::npos);

    session->modalTexts.clear();
    session->chiefChannel = 7;
    session->localUser.userLevel = 4;
    ::SendMessageW(panel->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AGENDA_DELETE, BN_CLICKED), 0);
    ::SendMessageW(panel->m_hWnd, WM_FOLDERTREE_DELETE, 0, reinterpret_cast<LPARAM>(&panel->tree));
    // Even an empty choice brings up a box, so the absence of one shows that the rights are tested
    // before the selection, both for the button and for the tree's message.
    EXPECT_TRUE(session->modalTexts.empty());
    EXPECT_EQ(Calls().find(L"34:"), std::wstring::npos);
}

TEST_F(AgendaPanel, ARenameOfOneTo31CharactersGoesToTheBoardOthersAreRefused) {
    Add({Record(1, 0, L"x", L"Old")});
    CTreeCtrlFolder &t = panel->tree;
    const HTREEITEM item = t.FindItemByIndex(0);
    t.SetFocusedItem(item);
    const struct Row {
        size_t length;
        bool refused;
    } rows[] = {{0, true}, {1, false}, {31, false}, {32, true}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.length);
        // Taken before the edit starts, so that a box opened by the refusal is the difference. The
        // edit field is a child of the tree and does not show up among top-level windows.
        const std::vector<HWND> before = ThreadWindows();
        const HWND edit = TreeView_EditLabel(t.m_hWnd, item);
        ASSERT_NE(edit, nullptr);
        ::SetWindowTextW(edit, std::wstring(r.length, L'n').c_str());
        TreeView_EndEditLabelNow(t.m_hWnd, FALSE);
        // The old title stays even when the new one is accepted: the panel only asks the board,
        // and the tree changes when the board reports the rename.
        EXPECT_EQ(t.GetItemText(item), L"Old");
        // A refusal opens a modeless box of its own.
        const std::vector<HWND> boxes = NewWindows(before);
        EXPECT_EQ(!boxes.empty(), r.refused);
        for (const HWND box : boxes)
            ::DestroyWindow(box);
    }
    // The accepted titles go to the board (method 50), each with its own title; the refused do not.
    const std::wstring calls = Calls();
    EXPECT_NE(calls.find(L"50: bstr \"x\""), std::wstring::npos) << calls;
    // The first call 50 of any kind must be the one for page x, so none with another name came
    // before it.
    EXPECT_EQ(calls.find(L"50:"), calls.find(L"50: bstr \"x\"")) << calls;
}

TEST_F(AgendaPanel, TwoDroppedFilesOpenTheFirstAndAFolderOpensNothing) {
    const std::wstring first = folder->File(L"first.doc"), second = folder->File(L"second.doc");
    for (const std::wstring &f : {first, second})
        ASSERT_TRUE(testsupport::WriteFileBytes(f, "x"));
    // Builds the memory block of WM_DROPFILES: the header, then the paths, each ended by a zero,
    // and one more zero to end the list. GHND clears the block, so header fields not set here are
    // zero. The block is not freed here; by the message's convention the receiving window releases
    // it with DragFinish.
    auto drop = [](const std::vector<std::wstring> &paths) {
        std::wstring list;
        for (const std::wstring &p : paths)
            list += p + L'\0';
        list += L'\0';
        const size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
        const HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
        auto *files = static_cast<DROPFILES *>(::GlobalLock(memory));
        files->pFiles = sizeof(DROPFILES);
        files->fWide = TRUE;
        std::memcpy(reinterpret_cast<BYTE *>(files) + sizeof(DROPFILES), list.data(),
                    list.size() * sizeof(wchar_t));
        ::GlobalUnlock(memory);
        return memory;
    };
    ::SendMessageW(panel->m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop({first, second})), 0);
    EXPECT_NE(Calls().find(L"1: bstr \"" + first + L"\", i2 3, i2 1\n"), std::wstring::npos) << Calls();
    EXPECT_EQ(Calls().find(L"second.doc"), std::wstring::npos);
    EXPECT_NE(Calls().find(L"19: bool 0\n"), std::wstring::npos) << "no slide show for a dropped file";

    ClearJournal(frame->board);
    ::SendMessageW(panel->m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop({folder->Path()})), 0);
    // A folder's path must not reach the board's open call; the user gets the message that opening
    // failed instead.
    EXPECT_EQ(Calls().find(L"1: "), std::wstring::npos);
    ASSERT_FALSE(session->modalTexts.empty());
    EXPECT_EQ(session->modalTexts.back(), session->LoadText(L"IDS_MSG_FILETRANS_OPENFAILED"));
}

TEST_F(AgendaPanel, EnterAndEscNeverCloseThePanelAndTheDeleteKeyDeletes) {
    Add({Record(1, 0, L"x", L"x")});
    ::ShowWindow(panel->m_hWnd, SW_SHOW);
    panel->tree.SetItemSelected(panel->tree.FindItemByIndex(0), TRUE);
    session->modalAnswer = 2;
    // Posted rather than sent, because only queued messages pass through the routing of the
    // message loop, where Enter and Esc could be taken as dialog commands.
    for (const WPARAM key : {VK_RETURN, VK_ESCAPE, VK_DELETE})
        ::PostMessageW(panel->tree.m_hWnd, WM_KEYDOWN, key, 0);
    // Delete is queued last, so once its question appears Enter and Esc have already been handled,
    // and the checks below really cover them. The answer 2 cancels, so the page stays.
    testsupport::PumpRoutedUntil([&] { return !session->modalTexts.empty(); }, 3000);
    EXPECT_TRUE(::IsWindow(panel->m_hWnd));
    EXPECT_TRUE(::GetWindowLongPtrW(panel->m_hWnd, GWL_STYLE) & WS_VISIBLE);
    ASSERT_EQ(session->modalTexts.size(), 1u) << "Delete asks once";
}

TEST_F(AgendaPanel, TheFirstFloatIs208By150AtTheAnchorAndTheStripResizesOnlySideways) {
    POINT anchor = {};
    session->GetPaneAnchor(&anchor);
    ::SendMessageW(panel->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AGENDA_FLOAT, BN_CLICKED), 0);
    ASSERT_TRUE(panel->poppedOut);
    EXPECT_EQ(::GetParent(panel->m_hWnd), nullptr);
    RECT r = {};
    ::GetWindowRect(panel->m_hWnd, &r);
    // With a width of 208 the right edge lies at anchor.x - 17, which leaves a gap of 17 pixels to
    // the anchor.
    EXPECT_EQ(r.left, anchor.x - 225);
    EXPECT_EQ(r.top, anchor.y);
    EXPECT_EQ(r.right - r.left, 208);
    EXPECT_EQ(r.bottom - r.top, 150);

    // Collapsed to the title strip: 19 pixels high; only the side edges resize.
    ::SendMessageW(panel->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AGENDA_POPUP, BN_CLICKED), 0);
    // The same button collapses and restores the panel, and the stored state follows: SetUp made
    // it 1, collapsing makes it 0.
    EXPECT_EQ(session->paneStates[0], 0u);
    ::GetWindowRect(panel->m_hWnd, &r);
    EXPECT_EQ(r.bottom - r.top, 19);
    // WM_NCHITTEST takes screen coordinates, which is why the points are worked out from
    // GetWindowRect.
    auto hit = [&](LONG x, LONG y) {
        return ::SendMessageW(panel->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    };
    EXPECT_EQ(hit(r.left + 1, r.top + 9), HTLEFT);
    EXPECT_EQ(hit(r.right - 1, r.top + 9), HTRIGHT);
    // At strip height the top and bottom edges count as client area, so dragging them cannot
    // change the 19 pixels.
    EXPECT_EQ(hit(r.left + 50, r.bottom - 1), HTCLIENT);
    EXPECT_EQ(hit(r.left + 50, r.top), HTCLIENT);

    // Shown again it has its height back, and its edges; the close command docks it.
    ::SendMessageW(panel->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_AGENDA_POPUP, BN_CLICKED), 0);
    ::GetWindowRect(panel->m_hWnd, &r);
    EXPECT_EQ(r.bottom - r.top, 150);
    EXPECT_EQ(hit(r.left + 50, r.bottom - 1), HTBOTTOM);
    ::SendMessageW(panel->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Closing the float must not destroy the panel: it becomes a child of the frame again, with
    // the child style restored.
    EXPECT_FALSE(panel->poppedOut);
    EXPECT_EQ(::GetParent(panel->m_hWnd), frame->m_hWnd);
    EXPECT_TRUE(::GetWindowLongPtrW(panel->m_hWnd, GWL_STYLE) & WS_CHILD);
}

} // namespace
} // namespace roomtest
