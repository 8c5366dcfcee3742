// The agenda tree's multi-selection rules without a window, and the same rules reached by keys
// and clicks posted to a real tree-view through the program's message loop.
#include "DialogsFixture.h"

#include "TestSupport.h"
#include "board/TreeCtrlFolder.h"
#include "board/TreeSelection.h"
#include "board/wire/AgendaRecord.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Key = TreeSelection::Key;

std::vector<bool> Only(int count, std::initializer_list<int> on) {
    std::vector<bool> v(static_cast<size_t>(count), false);
    for (int i : on)
        v[static_cast<size_t>(i)] = true;
    return v;
}

// Six visible items: pages 0 and 1, a folder (open) with pages 2 and 3, page 4.
TreeSelection SixItems() {
    return TreeSelection({0, 1, -1, 2, 3, 4});
}

TEST(TreeSelectionRules, Keys) {
    struct Row {
        const char *name;
        std::vector<bool> selected;
        int caret, anchor;
        Key key;
        bool shift, ctrl;
        std::vector<bool> after;
        int caretAfter;
        bool notify;
    };
    const Row rows[] = {
        {"Page Down with nothing selected selects the focus", Only(6, {}), 1, -1, Key::PageDown, false, false,
         Only(6, {1}), 4, true},
        {"Up on the first item does nothing", Only(6, {0}), 0, -1, Key::Up, false, false, Only(6, {0}), 0,
         false},
        {"Down on the last item does nothing", Only(6, {5}), 5, -1, Key::Down, false, false, Only(6, {5}), 5,
         false},
        {"Down clears and moves on", Only(6, {1, 3}), 1, -1, Key::Down, false, false, Only(6, {}), 2, true},
        {"Shift+Down extends from the anchor", Only(6, {1}), 1, 1, Key::Down, true, false, Only(6, {1, 2}), 2,
         false},
        {"Ctrl+Down moves the caret only", Only(6, {1}), 1, -1, Key::Down, false, true, Only(6, {1}), 2,
         false},
        {"Ctrl+A selects every visible item", Only(6, {}), 3, -1, Key::A, false, true,
         Only(6, {0, 1, 2, 3, 4, 5}), 0, false},
        {"End selects the last page", Only(6, {0}), 0, -1, Key::End, false, false, Only(6, {5}), 5, true},
        {"Shift+Home selects up to the first item", Only(6, {}), 3, -1, Key::Home, true, false,
         Only(6, {0, 1, 2, 3}), 0, false},
        {"Left selects the focus alone", Only(6, {0, 4}), 2, -1, Key::Left, false, false, Only(6, {2}), 2,
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TreeSelection model = SixItems();
        model.selected = row.selected;
        model.caret = row.caret;
        model.anchor = row.anchor;
        const auto out = model.OnKey(row.key, row.shift, row.ctrl, 3);
        EXPECT_EQ(model.selected, row.after);
        EXPECT_EQ(model.caret, row.caretAfter);
        EXPECT_EQ(out.notify, row.notify);
        EXPECT_FALSE(out.passOn);
    }
}

// The last page is the page of the highest index, which need not be the last visible item (a
// closed folder may follow it); End and Home without modifiers, and Ctrl+End without any page,
// end in the common tail: the caret where the tree-view's own handling puts it.
TEST(TreeSelectionRules, TheLastPageIsTheHighestPageIndexAndEndAndHomeRunTheTail) {
    struct Row {
        const char *name;
        std::vector<int> pages;
        std::vector<bool> selected;
        int caret;
        Key key;
        bool ctrl;
        std::vector<bool> after;
        int caretAfter;
        bool notify;
    };
    // Pages 0 and 1, then a closed folder holding the higher pages.
    const std::vector<int> closedLast = {0, 1, -1};
    const Row rows[] = {
        {"Down on the last page before a closed folder does nothing", closedLast, Only(3, {1}), 1, Key::Down,
         false, Only(3, {1}), 1, false},
        {"Down on the first page moves on", closedLast, Only(3, {0}), 0, Key::Down, false, Only(3, {}), 1, true},
        {"End selects the last page; the caret goes to the last item", closedLast, Only(3, {0}), 0, Key::End,
         false, Only(3, {1}), 2, true},
        {"Home selects the first item and tells the owner", closedLast, Only(3, {2}), 2, Key::Home, false,
         Only(3, {0}), 0, true},
        {"Ctrl+End without any page: the caret moves on", {-1, -1}, Only(2, {}), 0, Key::End, true, Only(2, {}),
         1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TreeSelection model(row.pages);
        model.selected = row.selected;
        model.caret = row.caret;
        const auto out = model.OnKey(row.key, false, row.ctrl, 3);
        EXPECT_EQ(model.selected, row.after);
        EXPECT_EQ(model.caret, row.caretAfter);
        EXPECT_EQ(out.notify, row.notify);
        EXPECT_FALSE(out.passOn);
    }
    // A letter without Ctrl is the tree-view's own (which searches nothing here).
    TreeSelection model(closedLast);
    EXPECT_TRUE(model.OnKey(Key::A, true, false, 3).passOn);
}

TEST(TreeSelectionRules, ClicksAndTheRubberBand) {
    TreeSelection model = SixItems();
    model.OnClick(1, false, false);
    EXPECT_EQ(model.selected, Only(6, {1}));
    model.anchor = 1;
    model.OnClick(3, true, false); // Shift: the range only
    EXPECT_EQ(model.selected, Only(6, {1, 2, 3}));
    model.selected = Only(6, {5});
    model.anchor = 1;
    model.OnClick(3, true, true); // Ctrl+Shift: the range added
    EXPECT_EQ(model.selected, Only(6, {1, 2, 3, 5}));
    model.OnClick(2, false, true); // Ctrl: toggles
    EXPECT_EQ(model.selected, Only(6, {1, 3, 5}));

    // A band without modifiers replaces the selection; Esc clears everything.
    model.BeginBand(false, false);
    model.MoveBand({2, 3});
    EXPECT_EQ(model.selected, Only(6, {2, 3}));
    model.EscapeBand();
    EXPECT_EQ(model.selected, Only(6, {}));
    // With Ctrl the items met toggle against what was selected before.
    model.selected = Only(6, {0, 2});
    model.BeginBand(false, true);
    model.MoveBand({2, 3});
    EXPECT_EQ(model.selected, Only(6, {0, 3}));
    model.MoveBand({});
    EXPECT_EQ(model.selected, Only(6, {0, 2})) << "left behind, the earlier selection returns";
    model.EndBand();
}

// A multi-selection tree of n stand-alone pages on a real tree-view.
class PagesTree : public ::testing::Test {
protected:
    void Make(int n) {
        window = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 0, 0, 200, 300,
                                   session.window.Get(), nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(tree.SubclassWindow(window));
        tree.Init(nullptr, session.window.Get(), TRUE);
        AgendaItemRecord record;
        record.bytes[wire::kAgendaKindAt] = 1;
        wire::WriteAgendaText(record.bytes + wire::kAgendaPageTitleAt, u"Page");
        for (int i = 0; i < n; ++i)
            items.push_back(tree.InsertRecord(&record, i, TRUE));
    }
    void TearDown() override {
        if (!window)
            return;
        tree.DeleteAll();
        tree.UnsubclassWindow();
        ::DestroyWindow(window);
    }

    dialogstest::DialogSession session;
    HWND window = nullptr;
    CTreeCtrlFolder tree;
    std::vector<HTREEITEM> items;
};

// The rules through a real tree-view: keys and clicks posted, the loop routing them.
TEST_F(PagesTree, KeysAndClicksPostedToTheTree) {
    ASSERT_NO_FATAL_FAILURE(Make(4));
    auto selected = [&] {
        std::vector<bool> v;
        for (HTREEITEM item : items)
            v.push_back(tree.IsItemSelected(item) != FALSE);
        return v;
    };
    auto press = [&](WPARAM key) {
        ::PostMessageW(window, WM_KEYDOWN, key, 0);
        testsupport::PumpRoutedUntil([] { return false; }, 50);
    };
    tree.SetFocusedItem(items[0]);
    press(VK_UP); // nothing at the first item
    EXPECT_EQ(tree.GetFocusedItem(), items[0]);
    EXPECT_EQ(selected(), Only(4, {}));
    press(VK_NEXT); // Page Down with nothing selected
    EXPECT_TRUE(tree.IsItemSelected(items[0]));
    EXPECT_NE(tree.GetFocusedItem(), items[0]);
    press(VK_END);
    EXPECT_EQ(selected(), Only(4, {3}));
    press(VK_DOWN); // nothing on the last page
    EXPECT_EQ(tree.GetFocusedItem(), items[3]);

    // A click on the second row selects it alone.
    RECT row{};
    ASSERT_TRUE(TreeView_GetItemRect(window, items[1], &row, TRUE));
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.left + 2, (row.top + row.bottom) / 2));
    ::PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(row.left + 2, (row.top + row.bottom) / 2));
    testsupport::PumpRoutedUntil([] { return false; }, 100);
    EXPECT_EQ(selected(), Only(4, {1}));
}

// The tree's own selection calls on a real tree-view in multi-selection mode: the caret as
// state CTreeCtrlFolder::kStateCaret moves without selecting, ranges and "all but one" over the visible items.
TEST_F(PagesTree, ItemStatesRangesAndLists) {
    ASSERT_NO_FATAL_FAILURE(Make(5));
    auto state = [&] {
        std::string s;
        for (HTREEITEM item : items) {
            const UINT st = tree.GetItemState(item, TVIS_SELECTED | CTreeCtrlFolder::kStateCaret);
            s += (st & CTreeCtrlFolder::kStateCaret) ? ((st & TVIS_SELECTED) ? 'C' : 'c') : ((st & TVIS_SELECTED) ? 'S' : '.');
        }
        return s;
    };
    // 'c' the caret, 'C' the selected caret, 'S' selected, '.' neither.
    struct Row {
        const char *name;
        std::function<void()> act;
        const char *after;
    } rows[] = {
        {"caret to item 1 selects nothing", [&] { tree.SetItemState(items[1], CTreeCtrlFolder::kStateCaret, CTreeCtrlFolder::kStateCaret); },
         ".c..."},
        {"item 3 selected", [&] { tree.SetItemState(items[3], TVIS_SELECTED, TVIS_SELECTED); }, ".c.S."},
        {"caret on to the selected item 3: both keep their selection",
         [&] { tree.SetItemState(items[3], CTreeCtrlFolder::kStateCaret, CTreeCtrlFolder::kStateCaret); }, "...C."},
        {"caret to item 0, selected by the request",
         [&] { tree.SetItemState(items[0], CTreeCtrlFolder::kStateCaret | TVIS_SELECTED, CTreeCtrlFolder::kStateCaret | TVIS_SELECTED); },
         "C..S."},
        {"caret cleared, the item unselected by the request",
         [&] { tree.SetItemState(items[0], 0, CTreeCtrlFolder::kStateCaret | TVIS_SELECTED); }, "...S."},
        {"range 4 back to 1 added", [&] { tree.SelectRange(items[4], items[1], FALSE); }, ".SSSS"},
        {"range 2 to 2 only", [&] { tree.SelectRange(items[2], items[2], TRUE); }, "..S.."},
        {"all but item 2", [&] { tree.SelectAllIgnore(TRUE, items[2]); }, "SSSSS"},
        {"none but item 2 kept", [&] { tree.SelectAllIgnore(FALSE, items[2]); }, "..S.."},
        {"all", [&] { tree.SelectAll(TRUE); }, "SSSSS"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        EXPECT_EQ(state(), row.after);
    }
    tree.SelectRange(items[1], items[3], TRUE);
    std::vector<HTREEITEM> list;
    tree.GetSelectedList(list);
    EXPECT_EQ(list, (std::vector<HTREEITEM>{items[1], items[2], items[3]}));
    EXPECT_EQ(tree.GetSelectedCount(), 3);
}

} // namespace
