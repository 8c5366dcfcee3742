/*
 * Drives the sortable list as a user or the system would, with header clicks, draw requests, tool
 * tip requests and stored column widths, and reads the outcome back from the real list window. The
 * fixture puts a fresh three-column list into a Host, whose reflection carries the header's click
 * notices back to the list. The comparison rules are also tested alone, without a window.
 */
#include "KitFixture.h"

#include "shell/SortListCtrl.h"

#include "TestSupport.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kittest::Host;

namespace {

// The list object is declared after the host and so is destroyed before it, letting go of its
// window while that still exists.
class SortListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The id 700 is also the name of the registry value that the saved-widths test writes, so
        // the two must change together.
        hwnd = host.AddChild(WC_LISTVIEWW, LVS_REPORT, 0, 0, 380, 280, 700);
        ASSERT_TRUE(list.SubclassWindow(hwnd));
        const wchar_t *names[] = {L"Name", L"Number", L"Date"};
        for (int i = 0; i < 3; ++i) {
            LVCOLUMNW column = {};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = const_cast<wchar_t *>(names[i]);
            column.cx = 100;
            ::SendMessageW(hwnd, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
        }
        // The columns were inserted by raw messages, so the list is told their number here.
        list.columnCount = 3;
    }

    // One column's texts from top to bottom, which is how the tests see the row order. The buffer
    // cuts texts at 63 characters.
    std::vector<std::wstring> Column(int column) const {
        std::vector<std::wstring> out;
        const int count = static_cast<int>(::SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) {
            wchar_t text[64] = {};
            LVITEMW item = {};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = 64;
            ::SendMessageW(hwnd, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
            out.push_back(text);
        }
        return out;
    }

    // A real click on the header item: the header tells the list, the list tells its parent,
    // and the parent hands the column click back to the list.
    void ClickHeader(int column) const {
        RECT rc = {};
        ::SendMessageW(list.header.m_hWnd, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&rc));
        // The middle of the item keeps the click off the dividers, where it would start a resize:
        // with columns of 100, column 1 is hit at x = 150.
        const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        ::SendMessageW(list.header.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(list.header.m_hWnd, WM_LBUTTONUP, 0, at);
    }

    Host host{400, 300};
    HWND hwnd = nullptr;
    CSortListCtrl list;
};

using Texts = std::vector<std::wstring>;

} // namespace

TEST_F(SortListTest, HeaderClicksSortNumbersDatesAndTextAndFlipTheArrow) {
    list.AddItem(0, L"carol", L"10", L"01/02/2010");
    list.AddItem(0, L"alice", L"9", L"31/01/2010");
    list.AddItem(0, L"bob", L"100", L"15/06/2009");

    ClickHeader(1);
    EXPECT_EQ(Column(1), (Texts{L"9", L"10", L"100"})); // numbers, not text order
    EXPECT_EQ(list.header.GetSortColumn(), 1);
    EXPECT_TRUE(list.header.IsAscending());
    ClickHeader(1);
    // A second click on the same column reverses the order.
    EXPECT_EQ(Column(1), (Texts{L"100", L"10", L"9"}));
    EXPECT_FALSE(list.header.IsAscending());

    ClickHeader(2); // another column starts ascending
    // Day, month, year: 31 January comes before 1 February although its text starts with the
    // larger number.
    EXPECT_EQ(Column(2), (Texts{L"15/06/2009", L"31/01/2010", L"01/02/2010"}));
    EXPECT_TRUE(list.sortAscending);

    ClickHeader(0);
    EXPECT_EQ(Column(0), (Texts{L"alice", L"bob", L"carol"}));
    // The row data went along with its row.
    EXPECT_EQ(Column(1), (Texts{L"9", L"100", L"10"}));

    HDITEMW item = {};
    item.mask = HDI_FORMAT;
    ::SendMessageW(list.header.m_hWnd, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // The header paints its own arrow, which it is asked to do only while the item is owner-drawn;
    // sorting must not lose that flag.
    EXPECT_TRUE(item.fmt & HDF_OWNERDRAW);
}

// The first text picks the rule and the second is read by it: against the digits "5", the word
// "abc" counts as 0, so the result is 1, while "apple" first makes "5" plain text. Results are
// compared exactly, so they must be -1, 0 or 1 and not just have the right sign.
TEST(SortCompare, RuleChosenByTheFirstText) {
    struct Case {
        const char *name;
        const wchar_t *a;
        const wchar_t *b;
        int want;
    } cases[] = {
        {"numbers", L"9", L"10", -1},
        {"empty counts as 0", L"", L"0", 0},
        {"digits against a word reading 0", L"5", L"abc", 1},
        {"dates by year first", L"01/02/2010", L"31/12/2009", 1},
        {"dates by month before day", L"01/02/2010", L"31/01/2010", 1},
        {"same date", L"05/05/2005", L"05/05/2005", 0},
        {"a short second text against a date", L"01/02/2010", L"1", 1},
        {"text", L"apple", L"banana", -1},
        {"text against a number", L"apple", L"5", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSortListCtrl::CompareTexts(c.a, c.b), c.want);
    }
}

TEST_F(SortListTest, HeaderDrawsTheArrowOnTheSortedColumn) {
    list.AddItem(0, L"a", L"1", L"");
    list.SortColumn(1, TRUE);
    RECT rc = {};
    ::SendMessageW(list.header.m_hWnd, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rc));
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    // Above 8, the offset height / 4 used below is at least 2, enough for an arrow to have a
    // shape.
    ASSERT_GT(height, 8);
    // Draws the header item by a direct call on a fresh canvas, so the two results differ only by
    // the direction. Gives the number of highlight and shadow pixels around the arrow.
    auto arrowPixels = [&](BOOL ascending) {
        list.header.SetSortArrow(1, ascending);
        kittest::Canvas canvas(width, height);
        DRAWITEMSTRUCT d = {};
        d.CtlType = ODT_HEADER;
        d.itemID = 1;
        d.itemAction = ODA_DRAWENTIRE;
        d.hDC = canvas.Dc();
        d.hwndItem = list.header.m_hWnd;
        d.rcItem = RECT{0, 0, width, height};
        list.header.DrawItem(&d);
        const int o = height / 4;
        // The strip near the right edge where the arrow stands: a width of 100 and a height of 20
        // give o = 5 and x from 83 to 96.
        const RECT arrow = {width - 3 * o - 2, 0, width - o + 1, height};
        return std::make_pair(canvas.Count(arrow, ::GetSysColor(COLOR_3DHILIGHT)),
                              canvas.Count(arrow, ::GetSysColor(COLOR_3DSHADOW)));
    };
    const auto up = arrowPixels(TRUE);
    const auto down = arrowPixels(FALSE);
    EXPECT_GT(up.first, 0);
    EXPECT_GT(up.second, 0);
    EXPECT_GT(down.first, 0);
    // The two edge colours fall on different sides of the arrow when it flips, so their counts
    // change.
    EXPECT_NE(up, down);
}

TEST_F(SortListTest, DeletingRowsAndCellToolTips) {
    list.AddItem(0, L"a", L"1", L"x");
    list.AddItem(0, L"b", L"2", L"y");
    list.SetCellToolTip(0, 1, L"first");
    EXPECT_TRUE(list.DeleteItem(0));
    // The second row was added below the first although both calls pass 0, so deleting row 0
    // leaves "b".
    EXPECT_EQ(Column(0), (Texts{L"b"}));
    // An index past the last row is refused.
    EXPECT_FALSE(list.DeleteItem(5));
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(::SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0), 0);
    // The tips went with the rows: a new row 0 has none.
    list.AddItem(0, L"c", L"3", L"z");
    // With columns 100 wide, x = 150 lies in column 1; y is filled in once the row's place is
    // known.
    POINT cell = {150, 0};
    RECT rc = {};
    // The message reads its input from the rectangle it fills: the column index in top and the
    // wanted part in left. The reply overwrites both.
    rc.top = 1;
    rc.left = LVIR_BOUNDS;
    ::SendMessageW(hwnd, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
    cell.y = (rc.top + rc.bottom) / 2;
    int column = -1;
    EXPECT_EQ(list.HitTestEx(cell, &column), 0);
    EXPECT_EQ(column, 1);
    // Below the only row, so no row is hit.
    EXPECT_EQ(list.HitTestEx(POINT{150, 250}, &column), -1);
}

TEST_F(SortListTest, ToolTipTextIsCutToItsBuffer) {
    list.AddItem(0, L"a", L"1", L"x");
    // Longer than the 80 characters of a tip request's own buffer, which leaves room for 79 and
    // the ending null.
    const std::wstring longTip(120, L'k');
    list.SetCellToolTip(0, 1, longTip.c_str());
    RECT rc = {};
    rc.top = 1;
    rc.left = LVIR_BOUNDS;
    ::SendMessageW(hwnd, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
    POINT cell = {rc.left + 10, (rc.top + rc.bottom) / 2};
    EXPECT_EQ(list.OnToolHitTest(cell), 1);
    // The text request reads the point of the current message: post one from over the cell.
    POINT screen = cell;
    ::ClientToScreen(hwnd, &screen);
    // The cursor is shared by every program on the desktop: put it back afterwards.
    POINT before = {};
    ::GetCursorPos(&before);
    // A destructor puts the cursor back on every way out, including the early returns of a failed
    // ASSERT and of GTEST_SKIP.
    struct RestoreCursor {
        POINT at;
        ~RestoreCursor() { ::SetCursorPos(at.x, at.y); }
    } restore{before};
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageW(hwnd, WM_NULL, 0, 0);
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, hwnd, WM_NULL, WM_NULL, PM_REMOVE));
    // GetMessagePos tells where the cursor was for the last message retrieved, which is why one is
    // posted and taken out first. The casts to short keep coordinates negative on a screen left of
    // or above the main one.
    POINT reported = {static_cast<short>(LOWORD(::GetMessagePos())),
                      static_cast<short>(HIWORD(::GetMessagePos()))};
    if (reported.x != screen.x || reported.y != screen.y)
        GTEST_SKIP() << "this display does not move the cursor";

    NMTTDISPINFOW wide = {};
    // The request names the list's own tool tip window as its sender, as a real one would.
    wide.hdr.hwndFrom = list.GetToolTipWindow();
    wide.hdr.code = TTN_NEEDTEXTW;
    EXPECT_EQ(::SendMessageW(hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide)), 0);
    EXPECT_EQ(std::wstring(wide.szText), std::wstring(79, L'k'));

    NMTTDISPINFOA narrow = {};
    narrow.hdr.hwndFrom = list.GetToolTipWindow();
    // The narrow form of the request gets the same text converted, with the same limit of 79.
    narrow.hdr.code = TTN_NEEDTEXTA;
    ::SendMessageW(hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&narrow));
    EXPECT_EQ(std::string(narrow.szText), std::string(79, 'k'));

    // A tool that is a window gets nothing from the list.
    NMTTDISPINFOW window = {};
    window.hdr.hwndFrom = list.GetToolTipWindow();
    window.hdr.code = TTN_NEEDTEXTW;
    // This flag says that the tool is named by a window handle and not by a cell's number. The
    // buffer starts zeroed, so an empty text means that nothing was written.
    window.uFlags = TTF_IDISHWND;
    ::SendMessageW(hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&window));
    EXPECT_EQ(window.szText[0], L'\0');
}

TEST_F(SortListTest, SavedWidthsApplyOnlyWhenWholeAndOfTheSameColumns) {
    const std::wstring key = L"Software\\BrenloSoft\\VelmoraKitTest";
    testsupport::RegistryValueGuard guard(HKEY_CURRENT_USER, key + L"\\ListCtrls", L"700");
    // Writes raw bytes, so broken records can be stored too. A failed ASSERT only leaves the
    // lambda, which is why it returns nothing.
    auto save = [&](const std::vector<uint8_t> &bytes) {
        HKEY k = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (key + L"\\ListCtrls").c_str(), 0, nullptr, 0,
                                    KEY_SET_VALUE, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(k, L"700", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
        ::RegCloseKey(k);
    };
    auto width = [&](int column) {
        return static_cast<int>(::SendMessageW(hwnd, LVM_GETCOLUMNWIDTH, column, 0));
    };
    // A record is a 32-bit count, low byte first, then one 32-bit width for each column. The
    // broken ones must leave the 100 from SetUp. The whole one stays last, because once it is
    // applied column 0 is 50 and a later refusal would no longer show as 100.
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int want0;
    } cases[] = {
        {"two columns saved, three shown", {2, 0, 0, 0, 50, 0, 0, 0, 60, 0, 0, 0}, 100},
        {"count says three, one width follows", {3, 0, 0, 0, 50, 0, 0, 0}, 100},
        {"too short for a count", {3, 0}, 100},
        {"whole record", {3, 0, 0, 0, 50, 0, 0, 0, 60, 0, 0, 0, 70, 0, 0, 0}, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        save(c.bytes);
        list.LoadColumnState(HKEY_CURRENT_USER, key);
        EXPECT_EQ(width(0), c.want0);
    }
    EXPECT_EQ(width(2), 70);
    // Saving gives back the very bytes that were loaded: the count 3 and the widths 50, 60 and 70.
    EXPECT_EQ(list.header.SaveWidths(), cases[3].bytes);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}
