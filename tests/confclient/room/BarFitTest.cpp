// The room control bar's fitting: which right-hand buttons and web controls fit at a width, from
// a table of widths and room flags, and the real bar placing its controls when it is resized.
#include "RoomFixture.h"

#include "room/RoomCtrlLayout.h"

#include <gtest/gtest.h>

namespace {

// The widths each case starts from; cx is left for the case to choose. The right edges (300, 480,
// 500, 530) stand for controls placed from the left, which the buttons placed from the right run
// into as the bar narrows.
BarFitInput BaseInput() {
    BarFitInput in;
    in.layoutWidth = 60;
    in.presenterWidth = in.recordWidth = in.openWidth = 30;
    in.videoTop = 28;
    in.boardTop = 30;
    in.confCallRight = 300;
    in.boardWebRight = 500;
    in.webDrawRight = 530;
    in.shareRight = 480;
    in.presenterMode = in.localRecord = in.desktopShare = true;
    return in;
}

TEST(BarFitTest, ButtonsDropWhenTheBarIsNarrow) {
    struct Row {
        const char *name;
        // A plain function pointer, so the lambdas below cannot capture anything; each one only
        // changes the input it is handed.
        void (*change)(BarFitInput &);
        bool presenter, record, open;
        int addressWidth;
        int presenterX; // -1: not placed
    } rows[] = {
        {"wide, no web page", [](BarFitInput &in) { in.cx = 1300; }, true, true, true, 0, 1300 - 68 - 32},
        {"narrow with the address box: buttons go, the box is narrowed",
         [](BarFitInput &in) {
             // The layout button starts at 850 - 68 = 782. A full 272 box from 530 + 2 would end
             // at 804, so it is cut to 248 and ends at 780.
             in.cx = 850;
             in.boardView = in.webBoard = in.drawOrControl = true;
         },
         false, false, false, 850 - 532 - 60 - 10, 850 - 68 - 32},
        {"1240 wide: buttons go, the box keeps 272",
         [](BarFitInput &in) {
             // The sum of the row above would leave 1240 - 1102 - 70 = 68 here, so expecting 272
             // pins that the box is not cut at this width.
             in.cx = 1240;
             in.webDrawRight = 1100;
             in.boardView = in.webBoard = in.drawOrControl = true;
         },
         false, false, false, 272, 1240 - 68 - 32},
        {"no presenter mode: room for the box and every button",
         [](BarFitInput &in) {
             // The box ends at 102 + 272 = 374, far left of the layout button at 762, so record
             // and open both fit between them.
             in.cx = 830;
             in.presenterMode = false;
             in.webDrawRight = 100;
             in.boardView = in.webBoard = in.drawOrControl = true;
         },
         false, true, true, 272, -1},
        {"no layout button: the presenter takes its place",
         [](BarFitInput &in) {
             // The presenter takes the layout button's x, 932, although it is only 30 wide itself.
             in.cx = 1000;
             in.noLayoutButton = true;
         },
         true, true, true, 0, 1000 - 68},
        {"share button reaches the record button",
         [](BarFitInput &in) {
             // The presenter at 800 clears the share button's edge at 780; the record button, 32
             // further left at 768, would overlap it.
             in.cx = 900;
             in.shareRight = 780;
         },
         true, false, false, 0, 900 - 68 - 32},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BarFitInput in = BaseInput();
        row.change(in);
        const BarFit f = FitControlBar(in);
        EXPECT_EQ(f.presenter.shown, row.presenter);
        EXPECT_EQ(f.record.shown, row.record);
        EXPECT_EQ(f.open.shown, row.open);
        EXPECT_EQ(f.addressWidth, row.addressWidth);
        // Shown and placed are separate answers: the narrow rows expect a hidden presenter that
        // still has its x.
        EXPECT_EQ(f.presenter.placed ? f.presenter.x : -1, row.presenterX);
        EXPECT_EQ(f.layout.shown, !in.noLayoutButton);
        EXPECT_EQ(f.layout.y, in.noLayoutButton ? in.boardTop : in.videoTop);
    }
}

TEST(BarFitTest, TitleLampAndPlayerMode) {
    BarFitInput in = BaseInput();
    in.cx = 1000;
    BarFit f = FitControlBar(in);
    EXPECT_EQ(f.closeX, 979);
    EXPECT_EQ(f.titleX, 301);
    EXPECT_EQ(f.titleY, 9);
    EXPECT_EQ(f.titleHeight, 12);
    // The title runs from 301 to 886, short of a lamp standing 100 from the right edge.
    EXPECT_EQ(f.titleWidth, 1000 - 300 - 115);
    EXPECT_TRUE(f.shareShown);
    // The western title is two pixels taller and starts two higher, so its bottom stays at 21.
    in.western = true;
    f = FitControlBar(in);
    EXPECT_EQ(f.titleY, 7);
    EXPECT_EQ(f.titleHeight, 14);
    in.player = true;
    f = FitControlBar(in);
    EXPECT_FALSE(f.lampShown);
    EXPECT_TRUE(f.playerOnly);
    EXPECT_EQ(f.layout.x, 1000 - 68);
    EXPECT_FALSE(f.open.placed);
    // A share button reaching the layout button's place is hidden, and shown again with room.
    in = BaseInput();
    // The layout button would start at 540 - 68 = 472, left of the share button's edge at 480; at
    // 700 it starts at 632.
    in.cx = 540;
    EXPECT_FALSE(FitControlBar(in).shareShown);
    in.cx = 700;
    EXPECT_TRUE(FitControlBar(in).shareShown);
}

using roomtest::RoomFixture;

// The real bar: a size change places the window buttons from the right edge.
TEST_F(RoomFixture, BarPlacesItsButtonsWhenResized) {
    CreateRoom();
    for (int cx : {900, 1300}) {
        SCOPED_TRACE(cx);
        ::SetWindowPos(ctrl->m_hWnd, nullptr, 0, 0, cx, 60, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        // The resize is handled before SetWindowPos returns, so the places can be read without
        // pumping messages.
        RECT client{}, close{}, lamp{};
        ::GetClientRect(ctrl->m_hWnd, &client);
        ::GetWindowRect(::GetDlgItem(ctrl->m_hWnd, IDC_RC_CLOSE), &close);
        ::GetWindowRect(::GetDlgItem(ctrl->m_hWnd, IDC_RC_NETLAMP), &lamp);
        ::MapWindowPoints(nullptr, ctrl->m_hWnd, reinterpret_cast<POINT *>(&close), 2);
        ::MapWindowPoints(nullptr, ctrl->m_hWnd, reinterpret_cast<POINT *>(&lamp), 2);
        // Measured from the client width, the same 21 as closeX above (1000 - 979).
        EXPECT_EQ(close.left, client.right - 21);
        EXPECT_EQ(close.top, 6);
        EXPECT_EQ(lamp.left, client.right - 100);
    }
}

} // namespace
