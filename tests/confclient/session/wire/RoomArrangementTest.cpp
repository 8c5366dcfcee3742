// The room frame's arrangement as a computation: the docked video list's height, the floating
// video window's size, the side column on its command and in full screen, panes reopened when
// none is open, the views beside the column and the floating window's re-placing.
#include "session/wire/RoomArrangement.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>

namespace wire {
// GoogleTest finds this by the namespace of its argument, so it has to stand in `wire` beside
// ArrangePlace; elsewhere a failed comparison would not use it.
void PrintTo(const ArrangePlace &p, std::ostream *os) {
    *os << "(" << p.x << ", " << p.y << ", " << p.cx << " x " << p.cy << ")";
}
} // namespace wire

namespace {

using wire::ArrangePlace;
using wire::RoomArrangeInput;
using wire::RoomArrangement;
using VideoAction = RoomArrangement::VideoAction;

// A 1024 x 738 frame on a 1920 x 1080 monitor, board view in a 16-pane room showing 4 videos,
// the column shown with every pane docked and open, the video list docked and expanded.
RoomArrangeInput Base() {
    // Fields not set here keep the defaults of RoomArrangeInput, and the rows below count on them:
    // the column shown, the panes open and the video list expanded. A changed default therefore
    // shows up as failures in many rows.
    RoomArrangeInput in;
    // Boxes are left, top, right, bottom, while the expected places are x, y, width, height. 1124
    // - 100 = 1024 and 788 - 50 = 738; the column takes 738 - 65 = 673 of that height.
    in.frame = {100, 50, 1124, 788};
    in.monitor = {0, 0, 1920, 1080};
    // 40 less than the monitor's 1080, so a place worked out from the work area can be told from
    // one worked out from the screen.
    in.workAreaHeight = 1040;
    in.virtualScreen = {0, 0, 1920, 1080};
    in.screenHeight = 1080;
    // The tests use 0 for the video view, 1 for the board, 2 for media share and 4 for the second
    // video.
    in.viewMode = 1;
    // Type 6 gives the ordinary tile heights; 21 and 22 are used below for 16:9 rooms and 8 for a
    // document room.
    in.roomType = 6;
    in.visibleCount = 4;
    for (auto &pane : in.panes)
        pane.exists = true;
    in.frameExists = in.columnExists = in.roomCtrlExists = true;
    in.mediaShareExists = in.secondVideoExists = true;
    in.video.exists = true;
    // A view whose parent is the column is docked. The floating window test turns this off.
    in.video.parentIsColumn = true;
    in.video.hasParent = true;
    return in;
}

// The expected heights are a 17 pixel strip plus rows of 151 for a single video or 75 for a pair.
// Two videos still stand one above the other, 2 * 151 + 17 = 319, while four make two pairs, 2 *
// 75 + 17 = 167, so the height falls as the count grows. Nine is one single and four pairs: 151 +
// 4 * 75 + 17 = 468. In a 16:9 room the rows are 111 and 55.
TEST(RoomArrangement, DockedVideoListHeight) {
    struct Row {
        int32_t n;
        bool wide;
        int32_t height;
    } rows[] = {
        {0, false, 17},  {1, false, 168}, {2, false, 319},  {3, false, 243},
        {4, false, 167}, {9, false, 468}, {10, false, 392}, {3, true, 183}, // 55 + 111 + 17 in a 16:9 room
        {2, true, 239},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "n " << row.n << (row.wide ? " wide" : ""));
        EXPECT_EQ(wire::DockedVideoListHeight(row.n, row.wide), row.height);
    }
}

// The row height is that of a full row, and pairs take half of it in whole pixels: three videos
// give 163 + 81 = 244, ten give 5 * 79 = 395. Above ten the total is the count times the row
// height: 11 * 43 = 473 and 15 * 42 = 630. That agrees with six and eight rows of 79, 474 and 632,
// shared out among the videos with the remainder dropped.
TEST(RoomArrangement, FloatingVideoWindowHeight) {
    struct Row {
        const char *name;
        int32_t n;
        bool presenterOnly;
        uint16_t type;
        int32_t rowHeight, total;
    } rows[] = {
        {"one", 1, false, 6, 168, 168},
        {"two stacked", 2, false, 6, 160, 320},
        {"three: a full row and a half row", 3, false, 6, 163, 244},
        {"four: two half rows", 4, false, 6, 166, 166},
        {"nine", 9, false, 34, 157, 78 * 4 + 157},
        {"ten", 10, false, 34, 158, 395},
        {"none", 0, false, 6, 0, 0},
        {"eleven: six rows of 10-pane tiles", 11, false, 34, 43, 473},
        {"fifteen: eight rows", 15, false, 34, 42, 630},
        {"presenter only", 2, true, 6, 160, 320},
        {"16:9 single", 1, false, 22, 130, 130},
        {"16:9 ten", 10, false, 21, 120, 300},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The two functions work as a pair: the row height depends on the count, the presenter
        // setting and the room type, and the total is built from that result, so the total needs
        // no room type of its own.
        const int32_t h = wire::FloatingVideoRowHeight(row.n, row.presenterOnly, row.type);
        EXPECT_EQ(h, row.rowHeight);
        EXPECT_EQ(wire::FloatingVideoHeight(row.n, h), row.total);
    }
}

// The panes of the column from the video list down, for the view mode and the panes' states.
TEST(RoomArrangement, SideColumnPanes) {
    // An empty place means that the pane is not placed at all; expectPane below turns it into a
    // check of the `place` flag.
    struct Row {
        const char *name;
        std::function<void(RoomArrangeInput &)> change;
        VideoAction video;
        ArrangePlace videoPlace;
        // In pane order: the agenda is first, the participant list third and the chat last. The
        // second state stays 0 when the others are reopened.
        std::array<uint32_t, 4> paneStates; // after the call
        ArrangePlace agenda, userList, chat;
        bool shrunk;
    } rows[] = {
        {"board view: the expanded list above three open panes",
         [](RoomArrangeInput &) {},
         VideoAction::Dock,
         {0, 0, 199, 167},
         {1, 1, 1, 1},
         {1, 166, 199, 168},
         {1, 334, 199, 168},
         {1, 502, 199, 170},
         false},
        {"video view mode never docks the video view",
         [](RoomArrangeInput &in) { in.viewMode = 0; },
         VideoAction::None,
         {},
         {1, 1, 1, 1},
         {1, 0, 199, 224},
         {1, 224, 199, 224},
         {1, 448, 199, 224},
         false},
        {"every docked pane collapsed: chat, list and agenda open again",
         [](RoomArrangeInput &in) {
             // With nothing open the column would be mostly empty, so the call changes the states
             // it was given. The list is down to its 17 pixel strip, and (1 + 4) * 17 - 17 + 673 -
             // 86 = 655 over 3 gives 218 for each pane. The chat takes what is left down to 672:
             // 672 - 452 = 220.
             in.paneStates = {0, 0, 0, 0};
             in.videoFullRect = 0;
         },
         VideoAction::Dock,
         {0, 0, 199, 17},
         {1, 0, 1, 1},
         {1, 16, 199, 218},
         {1, 234, 199, 218},
         {1, 452, 199, 220},
         false},
        {"chat popped out, list collapsed: the list opens and reaches the bottom",
         [](RoomArrangeInput &in) {
             // A popped-out chat cannot fill the column, so only the participant list is reopened
             // and the agenda stays collapsed. The list begins at 33, 17 below the agenda, and
             // gets 672 - 33 = 639.
             in.paneStates = {0, 0, 0, 0};
             in.videoFullRect = 0;
             in.panes[wire::kPaneChat].poppedOut = true;
         },
         VideoAction::Dock,
         {0, 0, 199, 17},
         {0, 0, 1, 0},
         // one open pane: (0 + 1) * 17 + 673 - 69; the collapsed agenda takes 17 more
         {1, 16, 199, 34},
         {1, 33, 199, 639},
         {},
         false},
        {"chat and list popped out: the agenda opens down to the bottom",
         [](RoomArrangeInput &in) {
             // The list and the chat are marked open, but being popped out they do not count as
             // filling the column. The agenda is the last docked pane, so it is opened and runs
             // from 16 to 672.
             in.paneStates = {0, 1, 1, 1};
             in.panes[wire::kPaneChat].poppedOut = true;
             in.panes[wire::kPaneUserList].poppedOut = true;
             in.videoFullRect = 0;
         },
         VideoAction::Dock,
         {0, 0, 199, 17},
         {1, 1, 1, 1},
         {1, 16, 199, 656},
         {},
         {},
         false},
        {"a short frame shrinks the list to leave the panes 230",
         [](RoomArrangeInput &in) { in.frame.bottom = in.frame.top + 400; },
         VideoAction::Dock,
         {0, 0, 199, 122},
         {1, 1, 1, 1},
         // (1 + 4) * 17 - 122 + 335 - 86 = 212, over 3
         {1, 121, 199, 70},
         {1, 191, 199, 70},
         {1, 261, 199, 73},
         true},
        {"the column hidden: panes at x 6",
         [](RoomArrangeInput &in) { in.sidePaneShown = 0; },
         VideoAction::Dock,
         {6, 0, 199, 167},
         {1, 1, 1, 1},
         {6, 166, 199, 168},
         {6, 334, 199, 168},
         {6, 502, 199, 170},
         false},
        {"document room: no video list",
         [](RoomArrangeInput &in) { in.roomType = 8; },
         VideoAction::None,
         {},
         {1, 1, 1, 1},
         {1, 0, 199, 224},
         {1, 224, 199, 224},
         {1, 448, 199, 224},
         false},
        {"no video in the conference (option word 0 bit 12)",
         [](RoomArrangeInput &in) { in.option0 = 1u << 12; },
         VideoAction::None,
         {},
         {1, 1, 1, 1},
         {1, 0, 199, 224},
         {1, 224, 199, 224},
         {1, 448, 199, 224},
         false},
        {"visible count 3 in a 16:9 room",
         [](RoomArrangeInput &in) {
             // Three videos in a 16:9 room give the 183 of DockedVideoListHeight. The first two
             // panes get 489 / 3 = 163 and the chat runs to the bottom, 672 - 508 = 164.
             in.roomType = 21;
             in.visibleCount = 3;
         },
         VideoAction::Dock,
         {0, 0, 199, 183},
         {1, 1, 1, 1},
         // (1 + 4) * 17 - 183 + 673 - 86 = 489, over 3
         {1, 182, 199, 163},
         {1, 345, 199, 163},
         {1, 508, 199, 164},
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh input for each row, so that a change made by one row cannot reach the next. In
        // the unchanged row the panes share (1 + 4) * 17 - 167 + 673 - 86 = 505, which gives 168
        // each; they start at 166, one pixel over the list's lower edge, and the chat takes the
        // remaining 170.
        RoomArrangeInput in = Base();
        row.change(in);
        const RoomArrangement out = wire::ArrangeRoom(in);
        EXPECT_EQ(out.videoAction, row.video);
        // Without a video action the rectangle has no meaning, so it is not compared.
        if (row.video != VideoAction::None) {
            EXPECT_EQ(out.video, row.videoPlace);
        }
        EXPECT_EQ(out.paneStates, row.paneStates);
        EXPECT_EQ(out.shrunk, row.shrunk);
        const auto expectPane = [&out](size_t pane, const ArrangePlace &want, const char *what) {
            SCOPED_TRACE(what);
            // The all-zero place is the table's sign for "not placed", so a row cannot ask for a
            // real rectangle of that value. The old rectangle of such a pane is not looked at.
            if (want == ArrangePlace{}) {
                EXPECT_FALSE(out.panes[pane].place);
                return;
            }
            EXPECT_TRUE(out.panes[pane].place);
            EXPECT_EQ(out.panes[pane].rect, want);
        };
        expectPane(wire::kPaneAgenda, row.agenda, "agenda");
        expectPane(wire::kPaneUserList, row.userList, "participant list");
        expectPane(wire::kPaneChat, row.chat, "chat");
    }
}

// The e-book takes its 150 pixels only for a user with the control right; without it the pane
// is hidden and the others share its room.
TEST(RoomArrangement, EbookNeedsTheControlRight) {
    // The offer alone is not enough: both flags must be set. The e-book then stands between the
    // agenda and the participant list, from 166 + 118 = 284 to 434.
    RoomArrangeInput in = Base();
    in.ebookOffered = true;
    in.controlRight = true;
    RoomArrangement out = wire::ArrangeRoom(in);
    // (0 + 5) * 17 - 150 - 167 + 673 - 86 = 355, over 5 - 1 - 1
    EXPECT_EQ(out.paneHeight, 118);
    EXPECT_EQ(out.panes[wire::kPaneEbook].rect, (ArrangePlace{1, 284, 199, 150}));
    EXPECT_TRUE(out.panes[wire::kPaneEbook].show);
    EXPECT_EQ(out.panes[wire::kPaneUserList].rect, (ArrangePlace{1, 434, 199, 118}));

    in.controlRight = false;
    out = wire::ArrangeRoom(in);
    EXPECT_FALSE(out.panes[wire::kPaneEbook].show);
    // Back to the numbers of the plain board view, 505 / 3 = 168 with the list at 166 + 168 = 334,
    // so a refused e-book leaves no gap.
    EXPECT_EQ(out.paneHeight, 168);
    EXPECT_EQ(out.panes[wire::kPaneUserList].rect.y, 334);
}

// The show/hide command and full screen: the column's state, its place, and the page's bits.
TEST(RoomArrangement, SideColumnCommandAndFullScreen) {
    // Bits 7 and 8 of option word 0 tell the page about the column: 1 shown, 2 hidden, while 3 is
    // left as it stands. A hidden column is not gone in a normal window: it keeps a 7 pixel edge
    // at x 0, where the shown one is 208 wide at x 5.
    struct Row {
        const char *name;
        std::function<void(RoomArrangeInput &)> change;
        uint32_t shown, saved, option0;
        ArrangePlace column;
        bool columnShown, frameSetFullScreen;
    } rows[] = {
        {"command hides the shown column",
         [](RoomArrangeInput &in) { in.sideColumnCommand = true; },
         0,
         1,
         2u << 7,
         {0, 59, 7, 673},
         true,
         true},
        {"command shows the hidden column",
         [](RoomArrangeInput &in) {
             // Outside full screen the column keeps its top at 59 and its height of 673 in both
             // states; the command changes its x and width.
             in.sideColumnCommand = true;
             in.sidePaneShown = 0;
         },
         1,
         1,
         1u << 7,
         {5, 59, 208, 673},
         true,
         true},
        {"keep: placed, not toggled",
         [](RoomArrangeInput &in) {
             // With the keep flag the command leaves the state at shown, but the page's bits are
             // still brought in line with it, here from 2 to 1.
             in.sideColumnCommand = in.keepSideColumn = true;
             in.option0 = 2u << 7;
         },
         1,
         1,
         1u << 7,
         {5, 59, 208, 673},
         true,
         true},
        {"the page's 3 in bits 7..8 is kept, other bits too",
         [](RoomArrangeInput &in) {
             // 0x78 is bits 3 to 6, directly below the pair, so a mask that is too wide would
             // show. The 3 stays although the column does go from shown to hidden.
             in.sideColumnCommand = true;
             in.option0 = (3u << 7) | 0x78;
         },
         0,
         1,
         (3u << 7) | 0x78,
         {0, 59, 7, 673},
         true,
         true},
        {"entering full screen hides the column entirely",
         [](RoomArrangeInput &in) { in.fullScreen = in.fullScreenChanged = true; },
         0,
         1,
         2u << 7,
         {0, 1, 7, 1075},
         false,
         false},
        {"leaving full screen restores the column",
         [](RoomArrangeInput &in) {
             // Leaving full screen takes the state from savedSidePaneShown, which entering had
             // filled with the state of that moment. The current 0 is only what full screen itself
             // had set.
             in.fullScreenChanged = true;
             in.sidePaneShown = 0;
             in.savedSidePaneShown = 1;
         },
         1,
         1,
         1u << 7,
         {5, 59, 208, 673},
         true,
         false},
        {"leaving full screen keeps a column hidden before",
         [](RoomArrangeInput &in) {
             // The counterpart of the row above: a saved 0 means that the user had hidden the
             // column before, so it comes back as the 7 pixel edge and is not opened.
             in.fullScreenChanged = true;
             in.sidePaneShown = 0;
             in.savedSidePaneShown = 0;
         },
         0,
         0,
         2u << 7,
         {0, 59, 7, 673},
         true,
         false},
        {"full screen, column shown by command: 208 wide from the top",
         [](RoomArrangeInput &in) {
             // In full screen the height comes from the screen and not from the frame, 1080 - 5 =
             // 1075, and the column starts at x 0 and y 1 without the margins of the normal
             // window.
             in.fullScreen = in.sideColumnCommand = true;
             in.sidePaneShown = 0;
         },
         1,
         1,
         1u << 7,
         {0, 1, 208, 1075},
         true,
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RoomArrangeInput in = Base();
        row.change(in);
        const RoomArrangement out = wire::ArrangeRoom(in);
        EXPECT_EQ(out.sidePaneShown, row.shown);
        EXPECT_EQ(out.savedSidePaneShown, row.saved);
        EXPECT_EQ(out.option0, row.option0);
        EXPECT_TRUE(out.placeColumn);
        EXPECT_EQ(out.column, row.column);
        // Not the same as sidePaneShown: a column hidden by command still has its edge window
        // visible, and only the row that enters full screen expects the window itself to be
        // hidden.
        EXPECT_EQ(out.columnShown, row.columnShown);
        EXPECT_EQ(out.frameSetFullScreen, row.frameSetFullScreen);
        EXPECT_TRUE(out.updateShowHideButton);
        // These calls ask for the show/hide button to be updated; the plain call in the next test
        // is the other way round, with the column redrawn and the button left alone.
        EXPECT_FALSE(out.redrawColumn);
        EXPECT_EQ(out.redrawBoard, row.shown != 0);
    }
}

// Any other call leaves the column's state and the page's bits alone and re-places the column
// when the frame, the column and the control window exist.
TEST(RoomArrangement, PlainCallReplacesTheColumnOnly) {
    // A hidden column with zero in the page's bits does not match what the command would write, 2
    // << 7, so the 0 expected below shows that a plain call does not touch them.
    RoomArrangeInput in = Base();
    in.sidePaneShown = 0;
    in.option0 = 0;
    RoomArrangement out = wire::ArrangeRoom(in);
    EXPECT_EQ(out.sidePaneShown, 0u);
    EXPECT_EQ(out.option0, 0u);
    EXPECT_TRUE(out.placeColumn);
    EXPECT_TRUE(out.redrawColumn);
    EXPECT_FALSE(out.updateShowHideButton);
    EXPECT_EQ(out.column, (ArrangePlace{0, 59, 7, 673}));

    // One of the three windows missing is enough to leave the column unplaced; the control window
    // stands for them here.
    in.roomCtrlExists = false;
    out = wire::ArrangeRoom(in);
    EXPECT_FALSE(out.placeColumn);
}

// The media-share and second-video views fill the area right of the column below the strip,
// each shown only in its own view mode.
TEST(RoomArrangement, ViewsBesideTheColumn) {
    // Both views get the same rectangle and only the show flags differ. Beside a shown column it
    // starts at 5 + 208 = 213 and is 1024 - 213 - 7 = 804 wide; with the column hidden it starts
    // at 5 and is 1012 wide. Full screen drops the margins: 1024 - 208 = 816.
    struct Row {
        const char *name;
        bool fullScreen, shown;
        uint32_t viewMode;
        ArrangePlace place;
        bool mediaShown, secondShown;
    } rows[] = {
        {"column shown, media-share view", false, true, 2, {213, 61, 804, 671}, true, false},
        {"column hidden, second-video view", false, false, 4, {5, 61, 1012, 671}, false, true},
        {"full screen, column shown", true, true, 1, {208, 0, 816, 735}, false, false},
        {"full screen, column hidden", true, false, 2, {0, 0, 1024, 735}, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RoomArrangeInput in = Base();
        // Only the full screen state is set, not its change, so the call does not switch the
        // column and the `shown` value of the row holds.
        in.fullScreen = row.fullScreen;
        in.sidePaneShown = row.shown;
        in.viewMode = row.viewMode;
        const RoomArrangement out = wire::ArrangeRoom(in);
        EXPECT_TRUE(out.mediaShare.place);
        EXPECT_EQ(out.mediaShare.rect, row.place);
        EXPECT_EQ(out.secondVideo.rect, row.place);
        EXPECT_EQ(out.mediaShare.show, row.mediaShown);
        // In the board view, mode 1, both flags are false, yet both views are still placed, so
        // they already have the right rectangle when their mode comes.
        EXPECT_EQ(out.secondVideo.show, row.secondShown);
    }
    RoomArrangeInput in = Base();
    in.mediaShareExists = false;
    EXPECT_FALSE(wire::ArrangeRoom(in).mediaShare.place);
}

// The popped-out video window is sized for the visible count and put back at the monitor's
// right edge when it has no place, lies off the screen, or was docked and the count changed.
TEST(RoomArrangement, FloatingVideoWindowRefit) {
    // 201 wide and 166 high, the size for four videos, and wholly on the 1920 x 1080 screen. A row
    // that expects this position therefore shows that the window was not moved.
    const wire::ArrangeBox kept = {1500, 300, 1701, 466};
    struct Row {
        const char *name;
        std::function<void(RoomArrangeInput &)> change;
        // True when the window has yet to become a popup; the rows that set hasPopupStyle expect
        // false.
        bool toPopup;
        ArrangePlace place;
        int32_t savedWidth, savedHeight;
    } rows[] = {
        {"never placed: at the right edge above the work area's bottom",
         [](RoomArrangeInput &in) { in.video.floatingRect.left = wire::kNoFloatingPosition; },
         true,
         {1702, 857, 201, 166},
         201,
         166},
        {"was docked and the count changed: placed again",
         [](RoomArrangeInput &in) { in.lastVisibleCount = 2; },
         true,
         {1702, 857, 201, 166},
         201,
         166},
        {"a popup of the same count keeps its place and size",
         [](RoomArrangeInput &in) { in.video.hasPopupStyle = true; },
         false,
         {1500, 300, 201, 166},
         7,
         8},
        {"a popup whose count changed keeps its place and takes the new height",
         [](RoomArrangeInput &in) {
             // Six videos instead of the four of the last call: the new height is 243, three pairs
             // of 81, while the left and top edges stay at 1500 and 300.
             in.video.hasPopupStyle = true;
             in.visibleCount = 6;
         },
         false,
         {1500, 300, 201, 243},
         201,
         243},
        {"collapsed: 19 high, the expanded height kept",
         [](RoomArrangeInput &in) {
             // The collapsed window is 19 high whatever the count, so the 243 that six videos
             // would take does not show in its place.
             in.video.hasPopupStyle = true;
             in.visibleCount = 6;
             in.videoFullRect = 0;
         },
         false,
         {1500, 300, 201, 19},
         201,
         17},
        {"right edge beyond the virtual screen",
         [](RoomArrangeInput &in) {
             // The right edge at 2001 lies beyond the 1920 of the virtual screen, which is enough
             // to give up the old position. The new one keeps 17 pixels from the monitor's right
             // and from the work area's bottom: 1920 - 17 - 201 = 1702 and 1040 - 17 - 166 = 857.
             in.video.hasPopupStyle = true;
             in.video.floatingRect = {1800, 300, 2001, 466};
         },
         false,
         {1702, 857, 201, 166},
         201,
         166},
        {"bottom below the screen",
         [](RoomArrangeInput &in) {
             // Here the width would fit, but 1166 is below the screen's 1080. The position is
             // given up as a whole, so x moves to 1702 too.
             in.video.hasPopupStyle = true;
             in.video.floatingRect = {1500, 1000, 1701, 1166};
         },
         false,
         {1702, 857, 201, 166},
         201,
         166},
        {"the conference window is recorded: hung from the room rectangle",
         [](RoomArrangeInput &in) {
             // The same 17 pixel distances, taken from the room rectangle in place of the monitor:
             // 1124 - 17 - 201 = 906 and 788 - 17 - 166 = 605.
             in.video.floatingRect.left = wire::kNoFloatingPosition;
             in.recordingConfWindow = true;
             in.roomRect = {100, 50, 1124, 788};
         },
         true,
         {906, 605, 201, 166},
         201,
         166},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RoomArrangeInput in = Base();
        in.refitVideo = true;
        in.video.poppedOut = true;
        in.video.parentIsColumn = false;
        in.video.floatingRect = kept;
        // Sizes no calculation would give, so the row that expects 7 and 8 back shows that an
        // unchanged popup does not write the saved size.
        in.video.savedWidth = 7;
        in.video.savedHeight = 8;
        // Equal to the visible count of Base, so a row sees a changed count only when it changes
        // one of the two itself.
        in.lastVisibleCount = 4;
        row.change(in);
        const RoomArrangement out = wire::ArrangeRoom(in);
        EXPECT_EQ(out.videoAction, VideoAction::Float);
        EXPECT_EQ(out.videoToPopup, row.toPopup);
        EXPECT_EQ(out.video, row.place);
        EXPECT_EQ(out.savedWidth, row.savedWidth);
        EXPECT_EQ(out.savedHeight, row.savedHeight);
        // The count is carried out with the result. Fed into the next call it makes the counts
        // equal, so the window is not fitted again until the number of videos changes.
        EXPECT_EQ(out.lastVisibleCount, in.visibleCount);
        // A detached view leaves the column to the panes.
        EXPECT_FALSE(out.listPresent);
        // 0 instead of the 166 below a docked list: the agenda moves up to the top of the column.
        EXPECT_EQ(out.panes[wire::kPaneAgenda].rect.y, 0);
    }
    // Without the refit request, or merely floating, the window is left where it is.
    RoomArrangeInput in = Base();
    // Popped out but without refitVideo: an ordinary arrangement must not move a window that the
    // user may have dragged.
    in.video.poppedOut = true;
    EXPECT_EQ(wire::ArrangeRoom(in).videoAction, VideoAction::None);
    in.refitVideo = true;
    in.video.poppedOut = false;
    // The opposite half: the request is there, but `floating` without `poppedOut` does not make
    // the window one to be placed.
    in.video.floating = true;
    EXPECT_EQ(wire::ArrangeRoom(in).videoAction, VideoAction::None);
}

} // namespace
