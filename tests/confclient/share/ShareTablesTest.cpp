// The session's tables of desktop sharing, the share window's placement and the room-type
// picker's layout, on a session object without the main dialog.
#include "../session/SessionFixture.h"

#include "session/DSDlg.h"
#include "session/RoomTypeTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Feeds fixed inputs to the session's share handlers and to the layout functions, and compares
// what comes back with worked-out values. The handler checks build a new session object, set its
// fields directly, make one or two calls and read the fields back, with 0xFFFF standing for no
// user. The layout checks call functions that take everything they need as arguments, so they need
// no window. No test leaves state behind for another, so they can run in any order.
TEST(ShareTables, CommandLineFieldsTakeNoSpaceQuoteOrControlCharacter) {
    const struct {
        const char *name;
        std::wstring field;
        bool bare, quoted;
    } rows[] = {
        {"address", L"10.0.0.7", true, true},
        {"empty", L"", true, true},
        {"space", L"a b", false, true},
        {"quote", L"a\"b", false, false},
        {"switch smuggled", L"x\" -kill \"", false, false},
        {"tab", L"a\tb", false, false},
        {"line feed", L"a\nb", false, false},
        {"delete", L"a\x7F", false, false},
        {"non-ASCII name", L"Zo\u00EB", true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Quoting makes only the space acceptable. A quote is refused in both forms because it
        // would end the quoted field early: the smuggled row would close it after x and leave
        // -kill as a switch of its own.
        EXPECT_EQ(IConfDlg::IsCommandLineField(row.field, false), row.bare);
        EXPECT_EQ(IConfDlg::IsCommandLineField(row.field, true), row.quoted);
    }
}

TEST(ShareTables, UnfitFieldsRefuseTheProgramsCommandLines) {
    TestConfDlg viewer;
    // The space alone makes this address unfit as a bare field; within quotes it would pass.
    viewer.dssAddress = L"10.0.0.7 -kill";
    viewer.StartViewer(2000, 9);
    EXPECT_TRUE(viewer.lastViewerCommandLine.empty());
    EXPECT_EQ(viewer.viewerStartedFor, 0xFFFFu) << "a refused start changes nothing";

    TestConfDlg sharer;
    sharer.dssAddress = L"10.0.0.7";
    // The address is fit here, so the refusal can only come from the quote in the id.
    sharer.localUser.id = L"bo\"b";
    sharer.SendSharerCommand(2000, 4, 1);
    EXPECT_TRUE(sharer.pendingSharerCommand.empty());
    EXPECT_EQ(sharer.desktopSharer, 0xFFFFu);
}

TEST(ShareTables, ViewerEventsOnlyResetTheStartedViewerWhenTheyDoNotApply) {
    // 5029 is ignored; the other codes for a user who is not sharing change nothing either, but
    // every code forgets the viewer being started.
    for (UINT code : {5027u, 5028u, 5029u, 5030u}) {
        SCOPED_TRACE(code);
        // A new session for each code, so that a field changed by one code cannot be put down to
        // the next.
        TestConfDlg session;
        // Users 9, 5 and 6 differ, so the event about user 9 matches neither the sharer nor the
        // controller, and a wrongly cleared field shows.
        session.viewerStartedFor = 9;
        session.desktopSharer = 5;
        session.remoteController = 6;
        session.OnViewerEvent(code, L"9,1,1,9");
        EXPECT_EQ(session.viewerStartedFor, 0xFFFFu);
        EXPECT_EQ(session.desktopSharer, 5u);
        EXPECT_EQ(session.remoteController, 6u);
    }
    TestConfDlg control;
    // The third part of the text is the user who gets control, here 12; 5026 naming that same user
    // takes it away again.
    control.OnViewerEvent(5025, L"rc,0,12");
    EXPECT_EQ(control.remoteController, 12u);
    control.OnViewerEvent(5026, L"12");
    EXPECT_EQ(control.remoteController, 0xFFFFu);
}

TEST(ShareTables, CopyDataFromOtherProgramsIsNotTheSharingProgramsWord) {
    TestConfDlg session;
    session.programFolder = L"C:\\nowhere";
    // This test's own window is no viewer's; without a sender no viewer or sharer runs there.
    EXPECT_FALSE(session.IsSharingProgramSender(5025, session.MainWindow()));
    EXPECT_FALSE(session.IsSharingProgramSender(6026, session.MainWindow()));
    EXPECT_FALSE(session.IsSharingProgramSender(5026, nullptr));
    EXPECT_FALSE(session.IsSharingProgramSender(6025, nullptr));
}

// A saved placement counts only with left and top above 0, a width, and an end within the work
// area: 900 + 800 passes 1280. Otherwise the default applies, 924 by 638, centred and moved on by
// 50: (1280 - 924) / 2 + 50 = 228 across and (994 - 638) / 2 + 50 = 228 down. A direction with no
// room to spare starts at 0, as with the 924-wide and 638-high areas. A saved width above the work
// area's gives the whole work area.
TEST(ShareTables, FloatingRectangleFromTheSavedPlacement) {
    const RECT screen = {0, 0, 1280, 1024};
    const struct {
        const char *name;
        int left, top, width, height;
        RECT work;
        // The side pane moves the default 207 to the right, from 228 to 435, and leaves its top
        // and size alone.
        BOOL sidePane;
        RECT want;
    } rows[] = {
        {"saved on the screen", 100, 50, 800, 600, {0, 0, 1280, 994}, FALSE, {100, 50, 900, 650}},
        {"left 0 takes the default", 0, 50, 800, 600, {0, 0, 1280, 994}, FALSE, {228, 228, 1152, 866}},
        {"top 0 takes the default", 100, 0, 800, 600, {0, 0, 1280, 994}, FALSE, {228, 228, 1152, 866}},
        {"left 0 on a 924-wide work area", 0, 50, 800, 600, {0, 0, 924, 700}, FALSE, {0, 81, 924, 719}},
        {"side pane moves the default", -5, 50, 800, 600, {0, 0, 1280, 994}, TRUE, {435, 228, 1359, 866}},
        {"past the right end", 900, 50, 800, 600, {0, 0, 1280, 994}, FALSE, {228, 228, 1152, 866}},
        {"no width", 100, 50, 0, 600, {0, 0, 1280, 994}, FALSE, {228, 228, 1152, 866}},
        {"wider than the work area", 10, 10, 1200, 600, {0, 0, 1000, 994}, FALSE, {0, 0, 1000, 994}},
        {"638-high work area", 0, 0, 0, 0, {0, 0, 1280, 638}, FALSE, {228, 0, 1152, 638}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const RECT r = CDSDlg::ChooseFloatingRect(row.left, row.top, row.width, row.height, screen, row.work,
                                                  row.sidePane);
        EXPECT_EQ(r.left, row.want.left);
        EXPECT_EQ(r.top, row.want.top);
        EXPECT_EQ(r.right, row.want.right);
        EXPECT_EQ(r.bottom, row.want.bottom);
    }
}

// The dragged side follows the cursor while the opposite side stays put, so a bound is applied by
// moving the dragged side back. Right edge at 200: the width would be 100, is raised to 300, and
// right becomes 100 + 300 = 400. Top edge at 450: the height would be 50, is raised to 200, and
// top becomes 500 - 200 = 300. The upper bound is the work area's size, 1000 by 800.
TEST(ShareTables, EdgeDragKeepsTheSizeWithinItsBounds) {
    const RECT w = {100, 100, 700, 500};
    const SIZE work = {1000, 800};
    const struct {
        const char *name;
        // The Windows hit-test codes, HTLEFT (10) to HTBOTTOMRIGHT (17).
        UINT edge;
        POINT cursor;
        RECT want;
    } rows[] = {
        {"left edge", 10, {50, 0}, {50, 100, 700, 500}},
        {"right edge below 300 wide", 11, {200, 0}, {100, 100, 400, 500}},
        {"top edge below 200 high", 12, {0, 450}, {100, 300, 700, 500}},
        {"bottom-right past the work area", 17, {1500, 1500}, {100, 100, 1100, 900}},
        {"top-left", 13, {90, 80}, {90, 80, 700, 500}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const RECT r = CDSDlg::ResizeByEdge(w, row.edge, row.cursor, work);
        EXPECT_EQ(r.left, row.want.left);
        EXPECT_EQ(r.top, row.want.top);
        EXPECT_EQ(r.right, row.want.right);
        EXPECT_EQ(r.bottom, row.want.bottom);
    }
}

// The shown buttons of the layout by row (y), each row's count.
std::vector<int> RowCounts(const PickerLayout &layout, const std::set<uint16_t> &group) {
    // Ordered by y, so the counts come out from the top row down. A row without shown buttons gets
    // no entry: a single button gives {1}, not {1, 0}.
    std::map<int, int> rows;
    for (const PickerButton &b : layout.buttons)
        if (b.shown && group.count(b.type))
            ++rows[b.y];
    std::vector<int> counts;
    for (const auto &[y, n] : rows)
        counts.push_back(n);
    return counts;
}

TEST(ShareTables, PickerRowsHoldTheLargerHalfFirst) {
    const std::set<uint16_t> grid(kGridRoomTypes.begin(), kGridRoomTypes.end());
    const std::set<uint16_t> vga(kVgaRoomTypes.begin(), kVgaRoomTypes.end());
    const std::set<uint16_t> wide(kWideRoomTypes.begin(), kWideRoomTypes.end());
    const PickerLayout all = LayoutRoomTypePicker([](uint16_t) { return true; });
    EXPECT_EQ(RowCounts(all, grid), (std::vector<int>{7, 6}));
    EXPECT_EQ(RowCounts(all, vga), (std::vector<int>{5, 5}));
    EXPECT_EQ(RowCounts(all, wide), (std::vector<int>{2, 2}));
    // Each group with a shown type takes a band of 135 below a margin of 5; an empty group takes
    // none.
    EXPECT_EQ(all.height, 5 + 3 * 135);
    // The widest row sets the right edge: seven buttons, 80 apart, starting at 20.
    EXPECT_EQ(all.rightEdge, 20 + 7 * 80);

    // Three grid types: 2 and 1; one VGA type: one; no wide type: no band.
    const std::set<uint16_t> some = {4, 6, 28, 13};
    const PickerLayout few = LayoutRoomTypePicker([&](uint16_t t) { return some.count(t) > 0; });
    EXPECT_EQ(RowCounts(few, grid), (std::vector<int>{2, 1}));
    EXPECT_EQ(RowCounts(few, vga), (std::vector<int>{1}));
    EXPECT_EQ(few.height, 5 + 2 * 135);
    for (const PickerButton &b : few.buttons) {
        SCOPED_TRACE(b.type);
        EXPECT_EQ(b.shown, some.count(b.type) > 0);
    }
    // A hidden type takes no place: 28 follows 6 directly... in the second row.
    auto at = [&](uint16_t type) {
        for (const PickerButton &b : few.buttons)
            if (b.type == type)
                return b;
        return PickerButton{};
    };
    // With three shown, the first row takes two, at 20 and 20 + 80; the third wraps to 20 again,
    // 65 lower.
    EXPECT_EQ(at(4).x, 20);
    EXPECT_EQ(at(6).x, 100);
    EXPECT_EQ(at(28).x, 20);
    EXPECT_EQ(at(28).y, 5 + 65);
    EXPECT_EQ(at(13).y, 5 + 135);

    // Without grid types the VGA buttons start at the top.
    const PickerLayout noGrid =
        LayoutRoomTypePicker([](uint16_t t) { return t == 13 || t == 10 || t == 11; });
    // Types 13 and 10 fill the first row and 11 goes to the second, so the order is the table's
    // and not the numbers'. Hidden buttons are passed over, as their position means nothing.
    for (const PickerButton &b : noGrid.buttons)
        EXPECT_TRUE(!b.shown || (b.type == 11 ? b.y == 5 + 65 : b.y == 5)) << b.type;
    EXPECT_EQ(noGrid.height, 5 + 135);
}

// A command that stands for no room type gives 0, as 32828, 32835 and 1 do, so 0 cannot serve as a
// real type here.
TEST(ShareTables, RoomTypeOfMenuCommand) {
    const struct {
        uint16_t command, type;
    } rows[] = {{32826, 1},  {32849, 12}, {32854, 27}, {33013, 34},
                {32843, 50}, {32828, 0},  {32835, 0},  {1, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.command);
        EXPECT_EQ(RoomTypeOfCommand(row.command), row.type);
    }
    // The count can be either end of the 16-bit range: 65535 for type 9 and 0 for type 8.
    EXPECT_EQ(VideoPaneCount(9), 65535);
    EXPECT_EQ(VideoPaneCount(8), 0);
}

} // namespace
