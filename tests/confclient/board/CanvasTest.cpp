// The screen annotation canvas on real tiles and a real surface, its hook procedures called
// with synthesised hook records (Wine's null driver gives no real input): the tile grid, the
// tiles a stroke refreshes, the mouse and keyboard tables, the alpha strokes leave, the
// eraser's width, the hooks installed once and the system cursors put back on every way out.
#include "DrawToolFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using drawtest::FakeOwner;
using drawtest::FakeSystem;
using drawtest::Key;
using drawtest::Mouse;
using drawtest::Recorder;
using drawtest::SystemRecorder;

// The pixel is 0xAARRGGBB, so the shift leaves just the top byte: 0xFFFF0000 gives 255.
uint8_t Alpha(uint32_t pixel) {
    return static_cast<uint8_t>(pixel >> 24);
}

// The expected grid is the size divided by 256, rounded up, with the remainder in the last column
// and row. 1920 is 7 * 256 + 128, so 8 columns with the last 128 wide; 1080 is 4 * 256 + 56, so 5
// rows. 2560 divides evenly: the tenth column stays 256 wide and no empty eleventh follows. The
// negative origin stands for a monitor left of the primary one.
TEST(ScreenDrawCanvas, TilesCoverTheMonitorInPiecesOf256) {
    FakeSystem system;
    FakeOwner owner;
    struct Row {
        int x, y, width, height;
        int columns, rows, lastWidth, lastHeight;
    } rows[] = {{0, 0, 1920, 1080, 8, 5, 128, 56},
                {-2560, 100, 2560, 1536, 10, 6, 256, 256},
                {5, 7, 300, 1, 2, 1, 44, 1}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.width);
        ScreenDrawCanvas canvas(r.x, r.y, r.width, r.height, &owner, nullptr);
        ASSERT_EQ(canvas.Columns(), r.columns);
        ASSERT_EQ(canvas.Rows(), r.rows);
        for (int row = 0; row < r.rows; ++row)
            for (int column = 0; column < r.columns; ++column) {
                CCanvasTileWindow *tile = canvas.Tile(row, column);
                ASSERT_NE(tile->m_hWnd, nullptr);
                RECT w = {};
                ::GetWindowRect(tile->m_hWnd, &w);
                const int cx = column + 1 == r.columns ? r.lastWidth : 256;
                const int cy = row + 1 == r.rows ? r.lastHeight : 256;
                ASSERT_EQ(w.left, r.x + 256 * column);
                ASSERT_EQ(w.top, r.y + 256 * row);
                ASSERT_EQ(w.right - w.left, cx);
                ASSERT_EQ(w.bottom - w.top, cy);
                ASSERT_FALSE(::IsWindowVisible(tile->m_hWnd)); // built hidden
                const LONG_PTR ex = ::GetWindowLongPtrW(tile->m_hWnd, GWL_EXSTYLE);
                // 0x80080 is WS_EX_LAYERED (0x80000) with WS_EX_TOOLWINDOW (0x80). A tile that
                // reports itself as not layered must lack the first bit but still be a tool
                // window.
                ASSERT_EQ(ex & (WS_EX_LAYERED | WS_EX_TOOLWINDOW), tile->IsLayered() ? 0x80080 : 0x80);
            }
        // Building a canvas must leave the input hooks alone; they come with Start or
        // InstallHooks.
        EXPECT_EQ(Recorder().hooksSet, 0);
    }
}

// The ranges in the rows are half open. The pen's width of 3 decides the border cases: 252 + 3 is
// 255, still in column 0, while 254 + 3 is 257, which reaches the second column and row and so
// refreshes four tiles. Right to left, x from 500 to 1000 widens to 497 to 1003, columns 1 to 3,
// whichever end comes first. Negative coordinates must clip to tile 0,0.
TEST(ScreenDrawCanvas, AStrokeRefreshesTheTilesOfItsWidenedBoxOnly) {
    FakeSystem system;
    FakeOwner owner;
    ScreenDrawCanvas canvas(0, 0, 1024, 768, &owner, nullptr); // 4 x 3 tiles, pen 3 wide
    struct Row {
        const char *name;
        int x1, y1, x2, y2;
        int firstRow, endRow, firstColumn, endColumn;
    } rows[] = {
        {"inside one tile", 10, 10, 100, 100, 0, 1, 0, 1},
        {"across a column border", 250, 10, 260, 10, 0, 1, 0, 2},
        {"the pen's width reaches over a corner", 254, 254, 254, 254, 0, 2, 0, 2},
        {"one short of the border with the width", 252, 100, 252, 100, 0, 1, 0, 1},
        {"right to left, bottom row", 1000, 700, 500, 760, 2, 3, 1, 4},
        {"from beyond the surface", -40, -40, 5, 5, 0, 1, 0, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The rows share one canvas and its refresh counts keep growing, so each row compares with
        // a snapshot taken just before its stroke. Tiles are stored row by row, hence the index
        // row * 4 + column below.
        std::vector<int> before;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                before.push_back(canvas.Tile(row, column)->RefreshCount());
        canvas.DrawLine(r.x1, r.y1, r.x2, r.y2);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) {
                const bool inside =
                    row >= r.firstRow && row < r.endRow && column >= r.firstColumn && column < r.endColumn;
                // Exactly one refresh is expected, so a tile refreshed twice for the same stroke
                // fails as well as one missed.
                EXPECT_EQ(canvas.Tile(row, column)->RefreshCount() -
                              before[static_cast<size_t>(row * 4 + column)],
                          inside ? 1 : 0)
                    << "tile " << row << "," << column;
            }
    }
}

// The surface keeps the pen's alpha: strokes replace pixels instead of blending them.
TEST(ScreenDrawCanvas, PenHighlighterAndEraserLeaveAlpha255And127And0) {
    FakeSystem system;
    FakeOwner owner;
    ScreenDrawCanvas canvas(0, 0, 400, 300, &owner, nullptr);
    ASSERT_TRUE(canvas.Drawable());
    EXPECT_EQ(canvas.PixelAt(50, 50), 0u); // untouched pixels are transparent

    canvas.DrawLine(20, 50, 200, 50); // a fresh canvas draws red with the pen
    EXPECT_EQ(canvas.PixelAt(100, 50), 0xFFFF0000u);

    canvas.SetAlpha(127);
    canvas.SetMode(ScreenDrawCanvas::kHighlighter);
    canvas.SetRgb(0, 0, 255);
    // A stroke that crosses itself, and crosses the pen's line.
    canvas.DrawLine(100, 100, 300, 200);
    canvas.DrawLine(300, 100, 100, 200);
    canvas.DrawLine(150, 20, 150, 250);
    // (200, 150) is where the two diagonals meet, (150, 50) where the vertical stroke covers the
    // red line, and (150, 125) where it covers the first diagonal. Blending would show here: 127
    // over 127 would give about 191, and 127 over the opaque red would give 255.
    for (const POINT p : {POINT{200, 150}, POINT{150, 50}, POINT{150, 125}}) {
        // Packs the point into one number for the failure message: (200, 150) reads 200150.
        SCOPED_TRACE(p.x * 1000 + p.y);
        const uint32_t px = canvas.PixelAt(p.x, p.y);
        EXPECT_EQ(Alpha(px), 127);
        EXPECT_EQ(px & 0xFFu, 127u); // blue, premultiplied by the alpha
        // No red or green may remain; at (150, 50) this shows that the pen's red was replaced, not
        // mixed in.
        EXPECT_EQ(px & 0x00FFFF00u, 0u);
    }

    canvas.SetAlpha(0);
    canvas.SetMode(ScreenDrawCanvas::kEraser);
    // The eraser is 30 wide, so at x = 60 it clears about 45 to 75. The point at 40 lies just
    // outside and must stay red.
    canvas.DrawLine(60, 30, 60, 70); // across the red line
    EXPECT_EQ(canvas.PixelAt(60, 50), 0u);
    EXPECT_EQ(canvas.PixelAt(40, 50), 0xFFFF0000u);

    canvas.ClearAll();
    EXPECT_EQ(canvas.PixelAt(40, 50), 0u);
    EXPECT_EQ(canvas.PixelAt(200, 150), 0u);
}

TEST(ScreenDrawCanvas, TheEraserStays30WideWhateverWidthIsChosen) {
    FakeSystem system;
    FakeOwner owner;
    ScreenDrawCanvas canvas(0, 0, 256, 256, &owner, nullptr);
    EXPECT_EQ(canvas.GetAppliedWidth(), 3.0f);
    canvas.SetMode(ScreenDrawCanvas::kEraser);
    // Both widths are set while the eraser is active. They must not change its 30, yet must be
    // remembered for their own tools, as the two mode changes below show.
    canvas.SetPenWidth(10);
    canvas.SetHighlighterWidth(5);
    EXPECT_EQ(canvas.GetAppliedWidth(), 30.0f);
    canvas.SetMode(ScreenDrawCanvas::kPen);
    EXPECT_EQ(canvas.GetAppliedWidth(), 10.0f);
    canvas.SetMode(ScreenDrawCanvas::kHighlighter);
    EXPECT_EQ(canvas.GetAppliedWidth(), 5.0f);
}

// Gives each test a started canvas with the pen, the tool of a fresh canvas. The member order
// matters: system comes first, so the recorder is in place before the canvas exists and is removed
// only after the canvas's destructor has made its last system calls.
class CanvasHooks : public ::testing::Test {
protected:
    void SetUp() override {
        // The area is smaller than the 512 x 512 canvas and starts at y = 100, so tests can point
        // at places on the tiles but outside the drawing area.
        canvas.drawingArea = {0, 100, 500, 400};
        canvas.Start();
        canvas.enabled = 5;
    }
    FakeSystem system;
    FakeOwner owner;
    ScreenDrawCanvas canvas{0, 0, 512, 512, &owner, nullptr};
};

TEST_F(CanvasHooks, StartInstallsOneHookPairAndStopTakesItAwayWithTheCursors) {
    EXPECT_EQ(owner.canvasActive, 1);
    // Two calls make the pair: one hook for the mouse and one for the keyboard.
    EXPECT_EQ(Recorder().hooksSet, 2);
    EXPECT_TRUE(::IsWindowVisible(canvas.Tile(0, 0)->m_hWnd));
    canvas.Start(); // started already: no second pair
    EXPECT_EQ(Recorder().hooksSet, 2);
    // A plain move inside the area draws nothing and is passed on, but it does install the pen's
    // cursor. Stop needs that state to have something to restore.
    EXPECT_EQ(Mouse(WM_MOUSEMOVE, 50, 150), SystemRecorder::kPassedOn);
    EXPECT_EQ(canvas.CursorState(), 1);
    canvas.Stop();
    EXPECT_EQ(owner.canvasActive, 0);
    EXPECT_EQ(Recorder().hooksRemoved, 2);
    EXPECT_EQ(Recorder().cursorsRestored, 1);
    EXPECT_EQ(canvas.CursorState(), 0);
    EXPECT_EQ(canvas.GetMode(), ScreenDrawCanvas::kNoTool);
    EXPECT_FALSE(::IsWindowVisible(canvas.Tile(0, 0)->m_hWnd));
    // Stopped, the hook procedures reach no canvas.
    EXPECT_EQ(Mouse(WM_LBUTTONDOWN, 50, 150), SystemRecorder::kPassedOn);
    EXPECT_FALSE(canvas.StrokeInProgress());
}

// The results tell three cases apart: 1 swallows the event, 0 lets the window have it but skips
// the next hook, and kPassedOn means the next hook was called.
TEST_F(CanvasHooks, TheMouseTable) {
    owner.pointerOver = 0;
    // A stroke: the press is swallowed, moves draw and go on to the window below but no further
    // hook, the release is swallowed and brings the palette up.
    EXPECT_EQ(Mouse(WM_LBUTTONDOWN, 50, 150), 1);
    EXPECT_TRUE(canvas.StrokeInProgress());
    EXPECT_EQ(canvas.LastPoint().x, 50);
    EXPECT_EQ(Mouse(WM_MOUSEMOVE, 150, 150), 0);
    // The canvas starts at (0, 0), so screen and surface coordinates agree; (100, 150) is halfway
    // along the stroke and was never itself a mouse position.
    EXPECT_EQ(Alpha(canvas.PixelAt(100, 150)), 255);
    EXPECT_EQ(canvas.LastPoint().x, 150);
    EXPECT_EQ(Mouse(WM_LBUTTONUP, 150, 150), 1);
    EXPECT_FALSE(canvas.StrokeInProgress());
    EXPECT_EQ(Mouse(WM_LBUTTONUP, 150, 150), SystemRecorder::kPassedOn); // no stroke to end

    struct Row {
        const char *name;
        WPARAM message;
        int x, y;
        LRESULT result;
        bool stroke;
    } rows[] = {
        {"the top edge moved 2 up is inside", WM_LBUTTONDOWN, 50, 98, 1, true},
        {"3 above it is outside: the stroke ends", WM_MOUSEMOVE, 50, 97, SystemRecorder::kPassedOn, false},
        {"right of the area", WM_LBUTTONDOWN, 500, 150, SystemRecorder::kPassedOn, false},
        {"a right press", WM_RBUTTONDOWN, 50, 150, SystemRecorder::kPassedOn, false},
        {"the wheel", WM_MOUSEWHEEL, 50, 150, SystemRecorder::kPassedOn, false},
    };
    // The rows run in order on one canvas: the stroke begun by the first is the one the second
    // ends. The area's top is 100, so 98 is still inside and 97 is not; its right edge, 500, is
    // already outside.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Mouse(r.message, r.x, r.y), r.result);
        EXPECT_EQ(canvas.StrokeInProgress() != 0, r.stroke);
    }
    // Leaving the area mid-stroke ends it and puts the arrow back; the release there is the window's.
    Mouse(WM_MOUSEMOVE, 60, 160);
    EXPECT_EQ(canvas.CursorState(), 1);
    EXPECT_EQ(Mouse(WM_LBUTTONDOWN, 60, 160), 1);
    EXPECT_EQ(Mouse(WM_LBUTTONUP, 700, 160), SystemRecorder::kPassedOn);
    EXPECT_FALSE(canvas.StrokeInProgress());
    EXPECT_EQ(canvas.CursorState(), 0);
    // Windows requires a hook procedure to pass on a negative code without handling it, even for a
    // press that would otherwise start a stroke.
    EXPECT_EQ(Mouse(WM_LBUTTONDOWN, 60, 160, -1), SystemRecorder::kPassedOn); // negative code
    EXPECT_FALSE(canvas.StrokeInProgress());
}

// Each row breaks one condition, expects the press to be passed on, then restores the condition
// and repeats the press. The second press proves that the broken condition alone was the cause.
TEST_F(CanvasHooks, NoStrokeStartsOverThePaletteTheBarWithoutAToolOrWhileHidden) {
    // Kept because one row clears owner.bar; its undo needs the handle, and the owner's destructor
    // destroys the window through that member.
    const HWND bar = owner.bar; // (200, 100) to (400, 130), inside the drawing area
    struct Row {
        const char *name;
        std::function<void()> arrange, undo;
    } rows[] = {
        {"pointer over the palette", [&] { owner.pointerOver = 1; }, [&] { owner.pointerOver = 0; }},
        {"the pointer over the notice bar", [&] { owner.barPointerOver = 1; }, [&] { owner.barPointerOver = 0; }},
        {"no notice bar", [&] { owner.bar = nullptr; }, [&] { owner.bar = bar; }},
        {"no tool", [&] { canvas.SetMode(ScreenDrawCanvas::kNoTool); },
         [&] { canvas.SetMode(ScreenDrawCanvas::kPen); }},
        {"palette hidden", [&] { canvas.enabled = 0; }, [&] { canvas.enabled = 5; }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        r.arrange();
        EXPECT_EQ(Mouse(WM_LBUTTONDOWN, 300, 110), SystemRecorder::kPassedOn);
        EXPECT_FALSE(canvas.StrokeInProgress());
        r.undo();
        EXPECT_EQ(Mouse(WM_LBUTTONDOWN, 300, 110), 1); // the same press draws once the cause is gone
        // Ends the stroke so that the next row starts without one.
        EXPECT_EQ(Mouse(WM_LBUTTONUP, 300, 110), 1);
    }
    // The bar's flag decides, not its rectangle: shown under the press but not pointed at, it
    // takes nothing.
    ::ShowWindow(bar, SW_SHOWNA);
    EXPECT_EQ(Mouse(WM_LBUTTONDOWN, 300, 110), 1);
    EXPECT_EQ(Mouse(WM_LBUTTONUP, 300, 110), 1);
    ::ShowWindow(bar, SW_HIDE);
}

TEST_F(CanvasHooks, TheKeyboardTableTakesKeysOnlyWhileShownWithATool) {
    struct Row {
        const char *name;
        WPARAM message;
        DWORD vk;
        bool control, alt;
        LRESULT result;
        WPARAM command;
    } rows[] = {
        {"Ctrl+1 is the pen", WM_KEYDOWN, '1', true, false, 1, 20032},
        {"Ctrl+2 the highlighter", WM_KEYDOWN, '2', true, false, 1, 20033},
        {"1 alone", WM_KEYDOWN, '1', false, false, SystemRecorder::kPassedOn, 0},
        {"Ctrl+1 released", WM_KEYUP, '1', true, false, SystemRecorder::kPassedOn, 0},
        {"Ctrl+3", WM_KEYDOWN, '3', true, false, SystemRecorder::kPassedOn, 0},
        {"Alt+F4 closes nothing", WM_SYSKEYDOWN, VK_F4, false, true, 1, 0},
        {"F4 alone", WM_KEYDOWN, VK_F4, false, false, SystemRecorder::kPassedOn, 0},
    };
    // The same keys run twice: first with the palette shown, then with enabled set to 0 at the end
    // of the first pass, when each key must be passed on.
    for (const bool shownWithTool : {true, false}) {
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.name) + (shownWithTool ? "" : ", palette hidden"));
            const size_t before = owner.Commands().size();
            // Key fills in just the virtual key code, so the hook procedure can learn of Ctrl only
            // by asking for the key state, which the recorder answers.
            Recorder().controlDown = r.control;
            Recorder().altDown = r.alt;
            EXPECT_EQ(Key(r.message, r.vk), shownWithTool ? r.result : SystemRecorder::kPassedOn);
            // No message loop runs in this test, so the command must have reached the owner's
            // window before Key returned; a posted one would not be counted.
            const std::vector<WPARAM> after = owner.Commands();
            // Alt+F4 takes the other branch: it is swallowed but has command 0, so the owner must
            // receive nothing.
            if (shownWithTool && r.command) {
                ASSERT_EQ(after.size(), before + 1);
                EXPECT_EQ(after.back(), r.command);
            } else {
                EXPECT_EQ(after.size(), before);
            }
        }
        canvas.enabled = 0;
    }
    // A shown palette with no tool chosen leaves the keys alone too.
    canvas.enabled = 5;
    canvas.SetMode(ScreenDrawCanvas::kNoTool);
    Recorder().controlDown = true;
    EXPECT_EQ(Key(WM_KEYDOWN, '1'), SystemRecorder::kPassedOn);
}

TEST(ScreenDrawCanvas, TheSystemCursorsComeBackWhenTheCanvasGoes) {
    FakeSystem system;
    FakeOwner owner;
    {
        ScreenDrawCanvas canvas(0, 0, 256, 256, &owner, nullptr);
        canvas.SetMode(ScreenDrawCanvas::kEraser);
        canvas.UpdateCursor(FALSE);
        canvas.UpdateCursor(FALSE); // installed already
        EXPECT_EQ(canvas.CursorState(), 2);
        canvas.SetMode(ScreenDrawCanvas::kPen);
        canvas.UpdateCursor(FALSE);
        EXPECT_EQ(canvas.CursorState(), 1);
        // Three updates but two installs: one for the eraser, none for its repeat, one for the
        // pen.
        EXPECT_EQ(Recorder().cursorsSet, 2);
        // The canvas leaves scope without Stop, so its destructor alone has to remove the hooks
        // and restore the cursors.
        canvas.InstallHooks();
    }
    EXPECT_EQ(Recorder().cursorsRestored, 1);
    EXPECT_EQ(Recorder().hooksRemoved, 2);
    // Nothing replaced: nothing to put back, also for the crash handler's call.
    ScreenDrawCanvas::RestoreSystemCursors();
    // Still 1: the destructor's restore also cleared the record of replaced cursors.
    EXPECT_EQ(Recorder().cursorsRestored, 1);
}

} // namespace
