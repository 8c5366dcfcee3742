// The video grid's geometry as a pure function: the room-type layouts, the board column and the
// floating grid's saved place, each against rectangles worked out by hand from the layout rules.
#include "media/GridLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gridlayout::Input;
using gridlayout::Record;
using gridlayout::Rect;

// In the layout tests the four numbers are x, y, width and height, as ExpectPanes compares them;
// the floating-place rows further down fill the same Rect type with edges instead.
struct Expect {
    int pane;
    Rect rect;
};

// Files the record under the room type itself and makes the view as large as the window. A layout
// that also draws on other types' records, such as 23, needs those added by the caller. The
// remaining fields keep the defaults of Input, so a case that is floating, in presentation or has
// an own channel sets that afterwards.
Input Docked(uint16_t type, Record record, int videoCount, int w, int h) {
    Input in;
    in.roomType = type;
    in.records[type] = record;
    in.videoCount = videoCount;
    in.viewWidth = in.windowWidth = w;
    in.viewHeight = in.windowHeight = h;
    return in;
}

// The last rectangle the layout gave each expected pane.
void ExpectPanes(const gridlayout::Result &out, const std::vector<Expect> &want) {
    // Panes the caller does not list go unchecked, so a row may name just the panes that matter to
    // it. The number of panes is a separate check where it counts.
    for (const Expect &e : want) {
        SCOPED_TRACE("pane " + std::to_string(e.pane));
        const Rect *got = nullptr;
        // The search runs on after a match, so a pane that was placed twice is judged by its later
        // rectangle.
        for (const auto &p : out.panes)
            if (p.pane == e.pane)
                got = &p.rect;
        // Guards the dereferences below. A failure leaves this helper alone: the remaining
        // expected panes are skipped, but the calling test carries on.
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->x, e.rect.x);
        EXPECT_EQ(got->y, e.rect.y);
        EXPECT_EQ(got->cx, e.rect.cx);
        EXPECT_EQ(got->cy, e.rect.cy);
    }
}

// Panes are drawn one pixel larger than their cells, so neighbours overlap by a pixel. In the 2 x
// 2 row the cells step by 200 and 149: pane 0 runs from -1 to 200 and pane 1 starts at 199. Keep
// this in mind when working out a new row by hand.
TEST(GridLayout, RoomTypesPlaceTheirPanesWhereTheRulesSay) {
    struct Row {
        const char *name;
        Input in;
        std::vector<Expect> want;
        // The pane that must lie above the others, or -1 where none is named. The two rows of type
        // 50 name one, because their inset lies inside the large pane.
        int topPane;
    };
    std::vector<Row> rows;
    // 2 x 2 general grid: 4:3 content 401 x 300, cells 200 x 149, margin 0 drawn at -1.
    rows.push_back({"general 2x2",
                    Docked(4, {2, 2, 0, 0}, 4, 401, 301),
                    {{0, {-1, 0, 201, 150}},
                     {1, {199, 0, 201, 150}},
                     {2, {-1, 149, 201, 150}},
                     {3, {199, 149, 201, 150}}},
                    -1});
    // A big pane: 2 x 2 cells under it, the rest start after it (BigVideoCount 1, none beside).
    rows.push_back({"general with a big pane",
                    Docked(6, {3, 3, 1, 0}, 4, 601, 451),
                    {{0, {-1, 0, 401, 299}},
                     {1, {199, 298, 201, 150}},
                     {2, {399, 298, 201, 150}},
                     {3, {-1, 447, 201, 150}}},
                    -1});
    // Type 21, columns equal to rows: the full width at once (801 x 450), B = 2.
    rows.push_back({"21 with two big panes",
                    Docked(21, {4, 4, 2, 8}, 4, 801, 600),
                    {{0, {-1, 17, 801, 449}},
                     {1, {-1, 17, 801, 449}},
                     {2, {-1, 465, 201, 113}},
                     {3, {199, 465, 201, 113}}},
                    -1});
    // With the record's third value down from 2 to 1, pane 1 no longer shares the big rectangle.
    // It becomes the first small pane at x -1, and pane 2 moves on from -1 to 199.
    rows.push_back({"21 with one big pane",
                    Docked(21, {4, 4, 1, 9}, 4, 801, 600),
                    {{0, {-1, 17, 801, 449}},
                     {1, {-1, 465, 201, 113}},
                     {2, {199, 465, 201, 113}},
                     {3, {399, 465, 201, 113}}},
                    -1});
    // The 1000 x 400 view is wider than 2 x 400. The big pane is then wider than the view and
    // hangs over on both sides, from -24 to -24 + 1045 = 1021. The small pane starts at 4 cells of
    // 149, which is 596.
    Input presentation = Docked(21, {4, 4, 2, 8}, 3, 1000, 400);
    presentation.presentation = true;
    rows.push_back({"21 in presentation, wider than twice its height",
                    presentation,
                    {{0, {-24, 0, 1045, 597}}, {2, {-24, 596, 262, 150}}},
                    -1});
    // Type 23 is put together from two other layouts, so it needs the records of 22 and 4 as well.
    // Each half is 400 wide; a 16:9 pane of that width is 225 high, and (300 - 225) / 2 gives the
    // top of 37.
    Input halves = Docked(23, {4, 4, 1, 9}, 3, 800, 300);
    halves.records[22] = {1, 1, 0, 0};
    halves.records[4] = {2, 2, 0, 0};
    rows.push_back({"23: pane 0 on the left by 22, the rest on the right by 4",
                    halves,
                    {{0, {-1, 37, 400, 225}}, {1, {398, 37, 200, 113}}, {2, {597, 37, 200, 113}}},
                    -1});
    // The single upper pane is centred over the pair: (401 - 201) / 2 = 100. The lower two stand
    // where a 2 x 2 grid has its second row.
    rows.push_back({"11: one on top, two below",
                    Docked(11, {2, 2, 0, 0}, 3, 401, 301),
                    {{0, {100, 0, 201, 150}}, {1, {-1, 149, 201, 150}}, {2, {199, 149, 201, 150}}},
                    -1});
    // The lower row is not in index order: pane 2 takes the right end at x 399, while panes 3 and
    // 4 stand at 0 and 201.
    rows.push_back({"30: two on top, three below, the last two side-cropped",
                    Docked(30, {2, 2, 0, 0}, 5, 601, 451),
                    {{0, {-1, 0, 301, 225}},
                     {1, {299, 0, 301, 225}},
                     {2, {399, 224, 201, 225}},
                     {3, {0, 224, 201, 225}},
                     {4, {201, 224, 201, 225}}},
                    -1});
    rows.push_back({"31: a wide first pane and narrowed side panes",
                    Docked(31, {4, 3, 1, 6}, 3, 801, 601),
                    {{0, {-1, 0, 604, 399}}, {1, {602, 0, 199, 200}}, {2, {2, 199, 199, 200}}},
                    -1});
    // The inset measures a fifth of the 640 x 480 picture, 128 x 96. It ends at 487 + 128 = 615
    // and 359 + 96 = 455, which keeps it about 25 pixels off the lower right corner.
    Input pipTwo = Docked(50, {1, 1, 0, 0}, 2, 641, 481);
    pipTwo.participants = 2;
    pipTwo.ownChannel = 0;
    rows.push_back({"50 with 2 and own channel 0: pane 0 is the inset, pane 1 large",
                    pipTwo,
                    {{0, {487, 359, 128, 96}}, {1, {-1, 0, 641, 480}}},
                    0});
    // Just the participant count changes, yet the two panes swap roles. The inset therefore
    // depends on how many people are present as well as on the own channel.
    Input pipThree = pipTwo;
    pipThree.participants = 3;
    rows.push_back(
        {"50 with 3: pane 1 is the inset", pipThree, {{0, {-1, 0, 641, 480}}, {1, {487, 359, 128, 96}}}, 1});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const gridlayout::Result out = gridlayout::Layout(row.in);
        ASSERT_FALSE(out.stopped) << out.why;
        ExpectPanes(out, row.want);
        EXPECT_EQ(out.topPane, row.topPane);
        // Hiding starts at the index after the last video, so pane windows left over from a larger
        // layout do not stay on screen.
        EXPECT_EQ(out.hideFrom, row.in.videoCount);
    }
}

// The height of 328 is the docked 301 plus the strip of 27, so the cell sizes stay as they were
// and just the tops move: pane 3 goes from 149 to 176.
TEST(GridLayout, AFloatingGridKeepsItsTitlePadAndTheOwnWindowTakesItsPane) {
    Input in = Docked(4, {2, 2, 0, 0}, 4, 401, 328);
    in.floating = true;
    in.viewMode = 1; // floating: the room layout, not the board column
    in.ownChannel = 2;
    const gridlayout::Result out = gridlayout::Layout(in);
    ASSERT_FALSE(out.boardStrip);
    // 301 high below the 27-pixel strip: the same cells as docked, 27 lower.
    ExpectPanes(out, {{0, {-1, 27, 201, 150}}, {3, {199, 176, 201, 150}}});
    EXPECT_EQ(out.ownPane, 2);
    in.ownChannel = 7; // beyond the panes: the own window is hidden
    EXPECT_EQ(gridlayout::Layout(in).ownPane, -1);
}

// A layout that cannot go on reports that it stopped and gives a reason, instead of returning
// rectangles worked out from a useless record. The pane count shows how far it got.
TEST(GridLayout, MissingOrEmptyRecordsStopTheLayoutWithoutPlacingAnything) {
    struct Row {
        const char *name;
        Input in;
        // This is 1 for type 23 without the record of 4: the left half is placed by the record of
        // 22 before the right half finds its own missing.
        size_t placedBeforeStop;
    } rows[] = {
        {"no record for the room type", Docked(4, {2, 2, 0, 0}, 4, 400, 300), 0},
        {"a record with 0 columns", Docked(17, {0, 5, 0, 0}, 25, 400, 300), 0},
        {"a record with 0 rows", Docked(21, {4, 0, 2, 8}, 10, 400, 300), 0},
        {"23 without the record of 4", Docked(23, {4, 4, 1, 9}, 3, 800, 300), 1},
        {"23 whose record of 22 has no columns", Docked(23, {4, 4, 1, 9}, 3, 800, 300), 0},
    };
    // Docked can express just one record per row, so the special cases are edited in here by
    // index. Reordering the table without these lines would damage the wrong rows. The last row
    // gets a good record of 4, which leaves the one of 22 as the sole cause of its stop.
    rows[0].in.records.clear();
    rows[3].in.records[22] = {1, 1, 0, 0};
    rows[4].in.records[22] = {0, 1, 0, 0};
    rows[4].in.records[4] = {2, 2, 0, 0};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const gridlayout::Result out = gridlayout::Layout(row.in);
        EXPECT_TRUE(out.stopped);
        EXPECT_FALSE(out.why.empty());
        EXPECT_EQ(out.panes.size(), row.placedBeforeStop);
    }
}

// The column is centred in what the header leaves, 400 - 20 = 380. For n = 4 two rows of 75 make
// 150, and 20 + (380 - 150) / 2 = 135. For n = 5 the full-width row adds 150, so the top is 20 +
// (380 - 300) / 2 = 60.
TEST(GridLayout, TheBoardColumnStacksPairsAndCentresTheColumn) {
    Input in;
    in.roomType = 4;
    in.viewMode = 1;
    in.viewWidth = 200;
    in.viewHeight = 400;
    in.headerHeight = 20;
    struct Row {
        const char *name;
        int n;
        std::vector<Expect> want;
    } rows[] = {
        {"n = 4: pairs from the top",
         4,
         {{0, {0, 135, 102, 76}},
          {1, {100, 135, 102, 76}},
          {2, {0, 210, 102, 76}},
          {3, {100, 210, 102, 76}}}},
        {"n = 5: one full width, then pairs",
         5,
         {{0, {0, 60, 201, 151}},
          {1, {0, 210, 102, 76}},
          {2, {100, 210, 102, 76}},
          {3, {0, 285, 102, 76}},
          {4, {100, 285, 102, 76}}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        in.visibleCount = row.n;
        const gridlayout::Result out = gridlayout::Layout(in);
        ASSERT_TRUE(out.boardStrip);
        EXPECT_EQ(out.panes.size(), static_cast<size_t>(row.n));
        ExpectPanes(out, row.want);
        EXPECT_EQ(out.hideFrom, row.n);
    }
    // One open side pane trims the last row by a pixel; nothing open: no panes, no division by 0.
    in.visibleCount = 4;
    in.openSidePanes = 1;
    ExpectPanes(gridlayout::Layout(in), {{1, {100, 135, 102, 76}}, {3, {100, 210, 102, 75}}});
    in.visibleCount = 0;
    EXPECT_TRUE(gridlayout::Layout(in).panes.empty());
}

// The search for a fitting size is bounded, and its last candidate is used even though it does not
// fit. The pair is still centred on the view's middle at 100, so pane 0 starts far outside at
// -500, and the top stays at the header's lower edge.
TEST(GridLayout, AColumnTooSmallForEveryTryTakesTheHundredthHeightCandidate) {
    Input in;
    in.roomType = 4;
    in.viewMode = 2;
    in.viewWidth = 200;
    in.viewHeight = 1000;
    in.headerHeight = 990; // room for a column of 10 pixels only
    in.visibleCount = 4;
    // The 100th try (k = 99): ph = 1000 - 99 = 901, pw = 1201.33; halves 601 x 450.
    ExpectPanes(gridlayout::Layout(in), {{0, {-500, 990, 602, 451}}, {1, {100, 990, 602, 451}}});
}

// Presenter-only overrides the visible count, 9 here, and gives the own window pane 1 whatever its
// channel. Without it the own pane follows the channel number and must lie below the count.
TEST(GridLayout, ThePresenterOnlyColumnShowsTwoAndPutsTheOwnWindowInPaneOne) {
    Input in;
    in.roomType = 4;
    in.viewMode = 1;
    in.viewWidth = 200;
    in.viewHeight = 400;
    in.visibleCount = 9;
    in.presenterOnly = true;
    in.ownChannel = 5;
    const gridlayout::Result out = gridlayout::Layout(in);
    EXPECT_EQ(out.panes.size(), 2u);
    EXPECT_EQ(out.ownPane, 1);
    in.presenterOnly = false;
    in.visibleCount = 4;
    EXPECT_EQ(gridlayout::Layout(in).ownPane, -1); // own channel 5 is not among 4
}

// The value holds six numbers, of which the second comes back as the state and the last four are
// left, top, width and height. An unusable place falls back to the default rectangle but stays
// floating; text that does not parse as six numbers also loses the floating flag.
TEST(FloatingPlace, TheSavedValueIsReadAgainstTheScreensOfToday) {
    // The default is centred in the work area and then shifted by 50: (1920 - 924) / 2 + 50 = 548
    // and (1040 - 638) / 2 + 50 = 251. A work area exactly 924 wide leaves no sideways room, and
    // the left edge stays 0. A docked board tool moves the left edge on by 207, to 755.
    const gridlayout::Screens wide{0, 0, 1920, 1080, 1920, 1040};
    const gridlayout::Screens small{0, 0, 800, 600, 800, 600};
    const gridlayout::Screens exact{0, 0, 924, 700, 924, 700};
    struct Row {
        const char *name;
        std::wstring value;
        gridlayout::Screens screens;
        bool toolDocked;
        bool floating;
        int state;
        Rect rect; // left, top, right, bottom
    } rows[] = {
        {"a good place is kept", L"1,1,100,80,800,600", wide, false, true, 1, {100, 80, 900, 680}},
        {"left 0: the 924 x 638 default", L"1,0,0,80,800,600", wide, false, true, 0, {548, 251, 1472, 889}},
        {"top 0: the default", L"1,0,100,0,800,600", wide, false, true, 0, {548, 251, 1472, 889}},
        {"beyond the virtual screen: the default",
         L"1,0,1500,80,800,600",
         wide,
         false,
         true,
         0,
         {548, 251, 1472, 889}},
        {"the default beside a docked board tool", L"", wide, true, false, 0, {755, 251, 1679, 889}},
        {"an oversize default takes the whole work area",
         L"1,0,0,0,0,0",
         small,
         false,
         true,
         0,
         {0, 0, 800, 600}},
        {"a work area exactly as wide as the default", L"", exact, false, false, 0, {0, 81, 924, 719}},
        {"five fields: the default, not floating",
         L"1,0,100,80,800",
         wide,
         false,
         false,
         0,
         {548, 251, 1472, 889}},
        {"a word among the numbers: the default",
         L"1,0,100,x,800,600",
         wide,
         false,
         false,
         0,
         {548, 251, 1472, 889}},
        {"an empty field: the default", L"1,0,100,,800,600", wide, false, false, 0, {548, 251, 1472, 889}},
        {"seven fields: the default", L"1,0,100,80,800,600,9", wide, false, false, 0, {548, 251, 1472, 889}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const gridlayout::FloatingPlace place =
            gridlayout::ReadFloatingPlace(row.value, row.screens, false, row.toolDocked);
        EXPECT_EQ(place.floating, row.floating);
        EXPECT_EQ(place.state, row.state);
        EXPECT_EQ(place.rect, row.rect);
    }
    // The player never starts with the grid floating.
    EXPECT_FALSE(gridlayout::ReadFloatingPlace(L"1,0,100,80,800,600", wide, true, false).floating);
}

} // namespace
