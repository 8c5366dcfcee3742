// The agenda tree's multi-selection rules without a window, and the same rules reached by keys
// and clicks posted to a real tree-view through the program's message loop.
#include "DialogsFixture.h"

#include "TestSupport.h"
#include "board/TreeCtrlFolder.h"
#include "board/TreeSelection.h"
#include "board/wire/AgendaRecord.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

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

// The rules through a real tree-view: keys and clicks posted, the loop routing them.
TEST(TreeSelectionOnATree, KeysAndClicksPostedToTheTree) {
    dialogstest::DialogSession session;
    const HWND window = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 0, 0,
                                          200, 300, session.window.Get(), nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CTreeCtrlFolder tree;
    ASSERT_TRUE(tree.SubclassWindow(window));
    tree.Init(nullptr, session.window.Get(), TRUE);
    AgendaItemRecord record;
    record.bytes[wire::kAgendaKindAt] = 1;
    HTREEITEM items[4] = {};
    for (int i = 0; i < 4; ++i) {
        wire::WriteAgendaText(record.bytes + wire::kAgendaPageTitleAt, u"Page");
        items[i] = tree.InsertRecord(&record, i, TRUE);
    }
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
    tree.DeleteAll();
    tree.UnsubclassWindow();
    ::DestroyWindow(window);
}

} // namespace
