// The agenda tree's reorder and rename requests on a real tree-view: what the board is handed
// for a drop and a rename, the refusals with their text and the stored records untouched after
// any of them, and board event 22 taking the confirmed title.
#include "DialogsFixture.h"

#include "board/TreeCtrlFolder.h"
#include "board/wire/AgendaRecord.h"

#include "classlib/Gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct BoardRecorder : CAgendaBoardRequests {
    void MoveAgendaItems(const std::wstring &target, const std::vector<uint8_t> &record) override {
        moves.push_back({target, record});
    }
    void RenameAgendaItem(const std::wstring &fileName, const std::vector<uint8_t> &record) override {
        renames.push_back({fileName, record});
    }
    void Refuse(const wchar_t *key) override { refusals.push_back(key); }
    BOOL BoardReceiving() const override { return receiving; }

    struct Sent {
        std::wstring name;
        std::vector<uint8_t> record;
    };
    std::vector<Sent> moves, renames;
    std::vector<std::wstring> refusals;
    BOOL receiving = FALSE;
};

AgendaItemRecord Record(uint8_t kind, uint8_t role, const std::u16string &fileName,
                        const std::u16string &title, const std::u16string &document = u"Plan") {
    AgendaItemRecord r;
    r.bytes[wire::kAgendaKindAt] = kind;
    r.bytes[wire::kAgendaRoleAt] = role;
    wire::WriteAgendaText(r.bytes + wire::kAgendaFileNameAt, fileName);
    wire::WriteAgendaText(r.bytes + wire::kAgendaPageTitleAt, title);
    wire::WriteAgendaText(r.bytes + wire::kAgendaDocumentTitleAt, document);
    return r;
}

uint16_t LE16(const std::vector<uint8_t> &b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

// Tree: page 0 "U_000_1" alone; folder "Plan" with pages 1 "D_001_1" and 2 "D_002_1"; page 3
// "S_003_1" a stand-alone slide-show page; page 4 "W_004_1" the blank whiteboard page.
class AgendaDrag : public ::testing::Test {
protected:
    void SetUp() override {
        session.roomIndex = 3;
        session.localUser.userIndex = 0x0102;
        window =
            ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | TVS_HASBUTTONS | TVS_EDITLABELS, 0, 0, 200,
                              300, session.window.Get(), reinterpret_cast<HMENU>(1384), nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(tree.SubclassWindow(window));
        tree.Init(nullptr, session.window.Get(), TRUE);
        tree.SetBoardRequests(&board);
        const AgendaItemRecord pages[] = {
            Record(1, 0, u"U_000_1", u"Cover"), Record(1, 1, u"D_001_1", u"Intro"),
            Record(1, 2, u"D_002_1", u"Budget"), Record(15, 0, u"S_003_1", u"Show"),
            Record(8, 0, u"W_004_1", u"Whiteboard")};
        for (int i = 0; i < 5; ++i)
            ASSERT_NE(tree.InsertRecord(&pages[i], i, TRUE), nullptr);
        folder = Top(1);
    }
    void TearDown() override {
        tree.DeleteAll();
        tree.UnsubclassWindow();
        ::DestroyWindow(window);
    }
    HTREEITEM Top(int n) const {
        HTREEITEM item = TreeView_GetRoot(window);
        while (item && n-- > 0)
            item = TreeView_GetNextSibling(window, item);
        return item;
    }
    HTREEITEM Page(int index) const { return tree.FindItemByIndex(index); }
    void Select(std::initializer_list<HTREEITEM> items) {
        tree.ClearSelection();
        for (HTREEITEM item : items)
            tree.SetItemSelected(item, TRUE);
    }
    // Every stored record's bytes, in tree order.
    std::vector<std::vector<uint8_t>> Stored() const {
        std::vector<std::vector<uint8_t>> all;
        for (HTREEITEM item = TreeView_GetRoot(window); item; item = TreeView_GetNextSibling(window, item)) {
            const AgendaItemRecord *r = tree.GetItemRecord(item);
            all.emplace_back(r->bytes, r->bytes + 208);
            for (HTREEITEM c = TreeView_GetChild(window, item); c; c = TreeView_GetNextSibling(window, c))
                all.emplace_back(tree.GetItemRecord(c)->bytes, tree.GetItemRecord(c)->bytes + 208);
        }
        return all;
    }

    dialogstest::DialogSession session;
    HWND window = nullptr;
    CTreeCtrlFolder tree;
    BoardRecorder board;
    HTREEITEM folder = nullptr;
};

TEST_F(AgendaDrag, DroppedPagesGiveTheBoardTheirRecord) {
    // Two pages of the document below the last item.
    TreeView_Expand(window, folder, TVE_EXPAND);
    Select({Page(1), Page(2)});
    ASSERT_TRUE(tree.CollectDraggedItems());
    ASSERT_TRUE(tree.MoveDraggedItems(nullptr));
    ASSERT_EQ(board.moves.size(), 1u);
    const std::vector<uint8_t> &record = board.moves[0].record;
    ASSERT_EQ(record.size(), 8u + 24u);
    EXPECT_EQ(LE16(record, 0), 3) << "room index";
    EXPECT_EQ(LE16(record, 2), 0x0102) << "user index";
    EXPECT_EQ(LE16(record, 4), 2);
    EXPECT_EQ(record[6], 0);
    EXPECT_EQ(record[7], 1);
    EXPECT_EQ(record[16], 2);
    EXPECT_EQ(record[28], 2);
    EXPECT_EQ(LE16(record, 8), u'0');
    EXPECT_EQ(LE16(record, 12), u'1');
    EXPECT_EQ(board.moves[0].name, L"W_004_1") << "the last page, not selected";
    EXPECT_EQ(tree.GetItemRecord(Page(1))->Role(), 2) << "a sent move keeps its record changes";

    // The open folder as target: in front of its first page.
    board.moves.clear();
    Select({Page(0)});
    ASSERT_TRUE(tree.CollectDraggedItems());
    ASSERT_TRUE(tree.MoveDraggedItems(folder));
    ASSERT_EQ(board.moves.size(), 1u);
    EXPECT_EQ(board.moves[0].record[6], 1);
    EXPECT_EQ(board.moves[0].record[7], 0);
    EXPECT_EQ(board.moves[0].name, L"D_001_1");

    // A folder onto a stand-alone page.
    board.moves.clear();
    TreeView_Expand(window, folder, TVE_COLLAPSE);
    Select({folder});
    ASSERT_TRUE(tree.CollectDraggedItems());
    ASSERT_TRUE(tree.MoveDraggedItems(Page(0)));
    ASSERT_EQ(board.moves.size(), 1u);
    EXPECT_EQ(board.moves[0].record[6], 1);
    EXPECT_EQ(board.moves[0].record[16], 1);
}

TEST_F(AgendaDrag, RefusalsShowTheirTextAndLeaveEveryStoredRecord) {
    TreeView_Expand(window, folder, TVE_EXPAND);
    struct Row {
        const char *name;
        std::vector<int> dragged; // page indexes; -1 the folder
        int target;               // page index; -1 the folder, -2 below the last item
        BOOL receiving;
        const wchar_t *key;
    };
    const Row rows[] = {
        {"a transfer is running", {0}, 3, TRUE, L"IDMS_AGENDALIST_ERR_DATARECEIVING_ORDER"},
        {"onto the slide-show page", {0}, 3, FALSE, L"IDMS_AGENDALIST_ERR_SLIDESHOWTARGET"},
        {"the whiteboard page dragged", {0, 4}, 2, FALSE, L"IDMS_AGENDALIST_ERR_MOVEWHITEBOARD"},
        {"the folder into its own document", {-1}, 2, FALSE, L"IDMS_AGENDALIST_ERR_FOLDERDRAG"},
        {"a slide-show page dragged", {3}, 0, FALSE, L"IDMS_AGENDALIST_ERR_SLIDESHOWMOVE"},
        {"onto a dragged item", {0, 4}, 4, FALSE, L"IDMS_AGENDALIST_ERR_SELECTEDTARGET"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        board.refusals.clear();
        board.receiving = row.receiving;
        const auto before = Stored();
        std::vector<HTREEITEM> items;
        for (int i : row.dragged)
            items.push_back(i == -1 ? folder : Page(i));
        tree.ClearSelection();
        for (HTREEITEM item : items)
            tree.SetItemSelected(item, TRUE);
        ASSERT_TRUE(tree.CollectDraggedItems());
        const HTREEITEM target = row.target == -1 ? folder : row.target == -2 ? nullptr : Page(row.target);
        if (tree.IsValidDropTarget(target)) {
            EXPECT_FALSE(tree.MoveDraggedItems(target));
        }
        EXPECT_EQ(board.refusals, std::vector<std::wstring>{row.key});
        EXPECT_TRUE(board.moves.empty());
        EXPECT_EQ(Stored(), before) << "roles and file names as they were";
    }
}

TEST_F(AgendaDrag, ASelectionMixingFoldersAndPagesCollectsNothing) {
    Select({folder, Page(0)});
    EXPECT_FALSE(tree.CollectDraggedItems());
    EXPECT_TRUE(tree.DraggedItems().empty());
    EXPECT_FALSE(tree.MoveDraggedItems(Page(3)));
    EXPECT_TRUE(board.moves.empty());
}

TEST_F(AgendaDrag, ARenameIsSentAndTheBoardsConfirmationSetsTheTitle) {
    // A stand-alone page with a 31-character title.
    tree.SetFocusedItem(Page(0));
    const std::wstring title(31, L'T');
    ASSERT_TRUE(tree.RenameFocusedItem(title));
    ASSERT_EQ(board.renames.size(), 1u);
    EXPECT_EQ(board.renames[0].name, L"U_000_1");
    const std::vector<uint8_t> &record = board.renames[0].record;
    ASSERT_EQ(record.size(), 72u);
    for (size_t i = 0; i < 31; ++i)
        ASSERT_EQ(LE16(record, 2 * i), u'T') << i;
    EXPECT_EQ(LE16(record, 62), 0) << "a terminator after 31 units";
    EXPECT_EQ(LE16(record, 64), 0x0102);
    EXPECT_EQ(LE16(record, 66), 3);
    EXPECT_EQ(record[68], 0);

    // The document is renamed through its first page, with role 1.
    tree.SetFocusedItem(folder);
    ASSERT_TRUE(tree.RenameFocusedItem(L"Plan 2"));
    EXPECT_EQ(board.renames[1].name, L"D_001_1");
    EXPECT_EQ(board.renames[1].record[68], 1);

    // Board event 22 for the document: the folder, not its first page, takes the title.
    std::vector<uint8_t> event(AgendaRenamedEvent::kSize, 0);
    wire::WriteAgendaText(event.data() + AgendaRenamedEvent::kFileNameAt, u"D_001_1");
    std::copy(board.renames[1].record.begin(), board.renames[1].record.end(), event.begin() + 72);
    tree.RenameItem(event.data());
    EXPECT_EQ(tree.GetItemText(folder), L"Plan 2");
    EXPECT_EQ(tree.GetItemText(Page(1)), L"Intro");

    // While a transfer runs nothing is sent.
    board.receiving = TRUE;
    EXPECT_FALSE(tree.RenameFocusedItem(L"Later"));
    EXPECT_EQ(board.refusals, std::vector<std::wstring>{L"IDMS_AGENDALIST_ERR_DATARECEIVING_RENAME"});
    EXPECT_EQ(board.renames.size(), 2u);
}

// The tree's own mouse handling, driven by posted mouse messages: the tree on screen in a
// topmost window of its own (a drop counts only over the tree), the local user the chief.
class AgendaMouse : public AgendaDrag {
protected:
    void SetUp() override {
        AgendaDrag::SetUp();
        session.myChannel = 0;
        session.chiefChannel = 0;
        // Shown without taking the activation from other programs' windows.
        host = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"",
                                 WS_POPUP, 40, 40, 220, 320, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        ::SetParent(window, host);
        ::SetWindowPos(window, nullptr, 0, 0, 200, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
        ::ShowWindow(host, SW_SHOWNOACTIVATE);
        TreeView_Expand(window, folder, TVE_EXPAND);
        ::UpdateWindow(host);
    }
    void TearDown() override {
        AgendaDrag::TearDown();
        if (host)
            ::DestroyWindow(host);
    }
    POINT Label(HTREEITEM item) const {
        RECT r{};
        TreeView_GetItemRect(window, item, &r, TRUE);
        return {r.left + 3, (r.top + r.bottom) / 2};
    }
    POINT BelowLast() const {
        RECT r{};
        TreeView_GetItemRect(window, Page(4), &r, FALSE);
        return {r.left + 20, r.bottom + 20};
    }
    void Post(UINT message, WPARAM keys, POINT at) {
        ::PostMessageW(window, message, keys,
                       MAKELPARAM(static_cast<WORD>(static_cast<short>(at.x)),
                                  static_cast<WORD>(static_cast<short>(at.y))));
    }
    // Press at from, move past the drag distance and on to each point, release at the last.
    void Drag(POINT from, std::initializer_list<POINT> path) {
        Post(WM_LBUTTONDOWN, MK_LBUTTON, from);
        Post(WM_MOUSEMOVE, MK_LBUTTON, {from.x, from.y + ::GetSystemMetrics(SM_CYDRAG) + 2});
        POINT last = from;
        for (POINT at : path) {
            Post(WM_MOUSEMOVE, MK_LBUTTON, at);
            last = at;
        }
        Post(WM_LBUTTONUP, 0, last);
        Settle();
    }
    // Every message posted so far handled, with whatever their handling posted in turn.
    static void Settle() {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    std::vector<HTREEITEM> Selected() const {
        std::vector<HTREEITEM> items;
        for (HTREEITEM item = tree.GetFirstSelectedItem(); item; item = tree.GetNextSelectedItem(item))
            items.push_back(item);
        return items;
    }

    HWND host = nullptr;
};

TEST_F(AgendaMouse, DraggedPagesDroppedBelowTheLastItemReachTheBoard) {
    Select({Page(1), Page(2)});
    // The press on a selected page keeps both; the drop below the last item sends both.
    Drag(Label(Page(1)), {Label(Page(3)), BelowLast()});
    ASSERT_EQ(board.moves.size(), 1u) << "refusals: " << board.refusals.size();
    const std::vector<uint8_t> &record = board.moves[0].record;
    ASSERT_EQ(record.size(), 8u + 24u);
    EXPECT_EQ(LE16(record, 4), 2);
    EXPECT_EQ(record[6], 0) << "target role";
    EXPECT_EQ(record[7], 1) << "placement";
    EXPECT_EQ(record[16], 2);
    EXPECT_EQ(record[28], 2);
    EXPECT_EQ(board.moves[0].name, L"W_004_1");
    EXPECT_EQ(::GetCapture(), nullptr) << "the tree lets the mouse go";

    // Onto the stand-alone page: that page is the target.
    board.moves.clear();
    Select({Page(2)});
    Drag(Label(Page(2)), {Label(Page(0))});
    ASSERT_EQ(board.moves.size(), 1u);
    EXPECT_EQ(board.moves[0].name, L"U_000_1");
}

TEST_F(AgendaMouse, DropsThatSendNothing) {
    auto outside = [] { return POINT{-30, 40}; };
    // Dropped outside the tree.
    Select({Page(1)});
    Drag(Label(Page(1)), {Label(Page(0)), outside()});
    EXPECT_TRUE(board.moves.empty());
    EXPECT_TRUE(board.refusals.empty());
    // Dropped on one of the dragged pages.
    Select({Page(1), Page(2)});
    Drag(Label(Page(1)), {Label(Page(0)), Label(Page(2))});
    EXPECT_TRUE(board.moves.empty());
    EXPECT_EQ(board.refusals, (std::vector<std::wstring>{L"IDMS_AGENDALIST_ERR_SELECTEDTARGET"}));
    // A press and release without the drag distance is a click: the page alone is selected.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, Label(Page(2)));
    Post(WM_LBUTTONUP, 0, Label(Page(2)));
    Settle();
    EXPECT_TRUE(board.moves.empty());
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{Page(2)}));
}

TEST_F(AgendaMouse, AMixedSelectionIsRefusedOnceAndTheNextDragWorks) {
    int asked = 0;
    session.modalHook = [&] {
        ++asked;
        return 1;
    };
    Select({folder, Page(0)});
    Drag(Label(folder), {BelowLast()});
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(session.modalTexts.size(), 1u);
    EXPECT_EQ(session.modalTexts[0], session.LoadText(L"IDMS_AGENDALIST_ERR_MULTISELECT"));
    EXPECT_TRUE(board.moves.empty());
    // Acknowledged: a drag of pages goes through.
    Select({Page(0)});
    Drag(Label(Page(0)), {BelowLast()});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(board.moves.size(), 1u);
}

TEST_F(AgendaMouse, TheRubberBandSelectsTheRowsItCrossesAndEscClearsThem) {
    Select({Page(4)});
    // From below the last item up to the middle of the folder's first page.
    const POINT start = BelowLast();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, start);
    Post(WM_MOUSEMOVE, MK_LBUTTON, {start.x + 30, Label(Page(1)).y});
    Settle();
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{Page(1), Page(2), Page(3), Page(4)}));
    EXPECT_EQ(::GetCapture(), window);
    // Esc ends the band with nothing selected.
    ::PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    Settle();
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(::GetCapture(), nullptr);

    // Released instead: the band's rows stay selected; a press and release beside the items
    // without moving clears the selection.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, start);
    Post(WM_MOUSEMOVE, MK_LBUTTON, {start.x + 30, Label(Page(3)).y});
    Post(WM_LBUTTONUP, 0, {start.x + 30, Label(Page(3)).y});
    Settle();
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{Page(3), Page(4)}));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, start);
    Post(WM_LBUTTONUP, 0, start);
    Settle();
    EXPECT_TRUE(Selected().empty());
}

// A tick of the band's timer with the pointer outside the tree scrolls one line towards it and
// stretches the band as a move there would; inside the tree, or once the band is over, a tick
// changes nothing.
TEST_F(AgendaMouse, TheBandsTimerScrollsAndStretchesTheBandOutsideTheTree) {
    const int row = static_cast<int>(TreeView_GetItemHeight(window));
    ::SetWindowPos(window, nullptr, 0, 0, 200, 2 * row + row / 2, SWP_NOZORDER | SWP_NOMOVE);
    RECT client{};
    ::GetClientRect(window, &client);
    POINT cursor{};
    tree.cursorSource = [&] {
        POINT screen = cursor;
        ::ClientToScreen(window, &screen);
        return screen;
    };
    const POINT start = {client.right - 10, row / 2}; // right of the first row's title
    const int x = start.x - 40;
    cursor = {x, row + row / 2};
    Post(WM_LBUTTONDOWN, MK_LBUTTON, start);
    Post(WM_MOUSEMOVE, MK_LBUTTON, cursor);
    Settle();
    ASSERT_EQ(Selected(), (std::vector<HTREEITEM>{Top(0), folder}));
    // The band runs its timer; stopped here, only the ticks posted below count.
    ASSERT_TRUE(::KillTimer(window, CTreeCtrlFolder::kBandTimer));
    auto tick = [&](POINT at) {
        cursor = at;
        ::PostMessageW(window, WM_TIMER, CTreeCtrlFolder::kBandTimer, 0);
        Settle();
    };
    struct Row {
        const char *name;
        POINT at;
        HTREEITEM firstShown;
        std::vector<HTREEITEM> selected;
    };
    const Row rows[] = {
        {"below the tree", {x, client.bottom + 1}, folder, {Top(0), folder, Page(1), Page(2)}},
        {"inside the tree", {x, row / 2}, folder, {Top(0), folder, Page(1), Page(2)}},
        {"above the tree", {x, -1}, Top(0), {Top(0)}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        tick(r.at);
        EXPECT_EQ(TreeView_GetFirstVisible(window), r.firstShown);
        EXPECT_EQ(Selected(), r.selected);
        EXPECT_EQ(::GetCapture(), window);
    }
    // Released: a late tick below the tree neither scrolls nor selects.
    Post(WM_LBUTTONUP, 0, {x, -1});
    Settle();
    tick({x, client.bottom + 1});
    EXPECT_EQ(TreeView_GetFirstVisible(window), Top(0));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{Top(0)}));
}

// Selected rows other than the caret are repainted when the tree gains or loses the focus, since
// the tree-view draws them differently with and without it.
TEST_F(AgendaMouse, FocusChangesRepaintEverySelectedRow) {
    Select({Page(1), Page(3)});
    for (UINT message : {WM_SETFOCUS, WM_KILLFOCUS}) {
        SCOPED_TRACE(message == WM_SETFOCUS ? "gaining the focus" : "losing the focus");
        ::UpdateWindow(window);
        ::ValidateRect(window, nullptr);
        ::SendMessageW(window, message, 0, 0);
        classlib::UniqueRgn dirty(::CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(::GetUpdateRgn(window, dirty.Get(), FALSE), ERROR);
        for (HTREEITEM item : {Page(1), Page(3)}) {
            RECT r{};
            ASSERT_TRUE(TreeView_GetItemRect(window, item, &r, FALSE));
            EXPECT_TRUE(::PtInRegion(dirty.Get(), (r.left + r.right) / 2, (r.top + r.bottom) / 2))
                << tree.GetItemText(item);
        }
    }
}

} // namespace
