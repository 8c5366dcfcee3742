// The floating board palette and its figure pickers from their real templates in the stand-in
// language library, in-process with a session: where each tool choice goes, the layout with and
// without the figure tools and in web mode, the page buttons, the selected tool pressed again,
// and the pickers' choices, keys, placement and replayed click.
#include "DialogsFixture.h"

#include "TestSupport.h"
#include "board/DrawFigure.h"
#include "board/FloatingBoardToolDlg.h"
#include "room/RoomMainViewDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The room control window as the palette sees it: every call recorded; menus answer the id the
// test chose.
struct ToolRecorder : CBoardToolTarget {
    // One recorded call. The defaulted equality lets whole lists be compared, so a test checks the
    // order and number of calls as well as their ids.
    struct Call {
        char kind; // b board tool, d draw tool, z zoom, c pen colour
        UINT value;
        bool operator==(const Call &) const = default;
    };
    // A test can set this to null to play the case of a missing room control window.
    HWND Window() const override { return window; }
    void OnBoardToolCommand(UINT id) override { calls.push_back({'b', id}); }
    void OnDrawToolCommand(UINT id) override { calls.push_back({'d', id}); }
    void OnZoomCommand(UINT id) override { calls.push_back({'z', id}); }
    void SetPenColour(COLORREF colour) override { calls.push_back({'c', colour}); }
    HMENU ZoomMenu() const override { return zoomMenu; }
    HMENU WidthMenu() const override { return widthMenu; }
    // Answers at once with the id set beforehand and shows no popup, so no menu loop waits for a
    // user. The handle is kept to tell which menu was asked for.
    UINT TrackMenu(HMENU menu, int, int, HWND) override {
        tracked.push_back(menu);
        return menuAnswer;
    }

    HWND window = nullptr;
    // Real but empty menus: only their handles matter, which differ, so the tracked list can tell
    // zoom from width. The recorder owns both and destroys them in its destructor.
    HMENU zoomMenu = ::CreatePopupMenu();
    HMENU widthMenu = ::CreatePopupMenu();
    UINT menuAnswer = 0;
    std::vector<Call> calls;
    std::vector<HMENU> tracked;
    ~ToolRecorder() override {
        ::DestroyMenu(zoomMenu);
        ::DestroyMenu(widthMenu);
    }
};

// Global because the injector is a plain function with no access to the fixture. SetUp puts it
// back to zero for each test.
int g_injected = 0;
// Takes the place of real mouse input: it only counts, so no test clicks on the desktop through a
// picker.
void CountClick(ULONG_PTR) {
    ++g_injected;
}

class BoardTools : public ::testing::Test {
protected:
    // The target is filled in and attached before the palette window is created, so it is already
    // there for whatever runs during creation.
    void SetUp() override {
        target.window = session.window.Get();
        palette.SetToolTarget(&target);
        ASSERT_TRUE(palette.Create(CFloatingBoardToolDlg::kTemplate, &session.host));
        CDrawFigure::SetClickInjector(CountClick);
        g_injected = 0;
    }
    // Also runs when SetUp stopped at its assertion, so the palette window may not exist. The
    // injector is static and would outlast this test if it were not cleared here.
    void TearDown() override {
        CDrawFigure::SetClickInjector(nullptr);
        if (palette.m_hWnd)
            palette.DestroyWindow();
        // The layout test points this at a frame local to its own body, which is gone by now.
        // Clearing it leaves the session no dangling pointer when it is destroyed after this.
        session.roomFrame = nullptr;
    }
    HWND Button(int id) const { return ::GetDlgItem(palette.m_hWnd, id); }
    bool Checked(int id) const { return ::SendMessageW(Button(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // Reads the button's own style bit. IsWindowVisible would also ask whether the parents are
    // visible, and most tests here do not show the palette themselves.
    bool Shown(int id) const { return (::GetWindowLongPtrW(Button(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    // The button's rectangle in palette client coordinates, so the gaps measured do not depend on
    // where the palette stands. A RECT is mapped as two points.
    RECT Place(int id) const {
        RECT r{};
        ::GetWindowRect(Button(id), &r);
        ::MapWindowPoints(nullptr, palette.m_hWnd, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }
    // Changes only bit 26 of the option word at 20 and keeps the other bits as they were. Call it
    // before arranging the buttons.
    void SetFigureTools(bool on) {
        uint32_t word = session.confOption.U32(20);
        word = on ? word | (1u << 26) : word & ~(1u << 26);
        session.confOption.SetU32(20, word);
    }

    // Members are destroyed in reverse order: the palette goes first, while its target and the
    // session still exist. Keep this order.
    dialogstest::DialogSession session;
    ToolRecorder target;
    CFloatingBoardToolDlg palette{nullptr};
};

TEST_F(BoardTools, EachToolReachesTheRoomControlWindowAsItsCommand) {
    using Call = ToolRecorder::Call;
    struct Row {
        int id;
        std::vector<Call> calls;
        int selected; // the selected tool afterwards
    };
    // The rows run in sequence on one palette, so the order matters. 1398, 1399 and 1406 send a
    // command without becoming the tool, which leaves 1395 from the row before. 1522 to 1527
    // select the figure button 1397, 1530 and 1531 the line button 1396, and the last two rows
    // send nothing and keep 1396.
    const Row rows[] = {
        {1389, {{'b', 32964}}, 1389},
        {1390, {{'b', 32939}}, 1390},
        {1391, {{'b', 32940}}, 1391},
        {1393, {{'b', 32930}}, 1393},
        {1392, {{'b', 32928}}, 1392},
        {1394, {{'b', 1394}}, 1394},
        {1395, {{'b', 1395}}, 1395},
        {1398, {{'b', 1398}}, 1395},
        {1399, {{'b', 1399}}, 1395},
        {1406, {{'d', 32932}}, 1395},
        {1522, {{'d', 32989}}, 1397},
        {1523, {{'d', 32990}}, 1397},
        {1524, {{'d', 32991}}, 1397},
        {1525, {{'d', 32992}}, 1397},
        {1526, {{'d', 32993}}, 1397},
        {1527, {{'d', 32994}}, 1397},
        {1530, {{'d', 32929}}, 1396},
        {1531, {{'d', 33005}}, 1396},
        {1388, {}, 1396},
        {1542, {}, 1396},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        // Emptied for each row so that the comparison covers this row's calls alone.
        target.calls.clear();
        palette.OnToolCommand(row.id, CLR_INVALID);
        EXPECT_EQ(target.calls, row.calls);
        EXPECT_EQ(palette.SelectedToolId(), row.selected);
        const HWND pressed = row.selected == 1396 || row.selected == 1397 ? nullptr : Button(row.selected);
        EXPECT_EQ(palette.SelectedToolWindow(), pressed) << "a picker is no pressed tool window";
        // Walks all nine tool buttons, which proves that the new one is pressed and that the
        // previous one was released.
        for (int tool = 1389; tool <= 1397; ++tool)
            EXPECT_EQ(Checked(tool), tool == row.selected) << "button " << tool;
    }
    // Without the room control window nothing happens.
    target.calls.clear();
    target.window = nullptr;
    palette.OnToolCommand(1389, CLR_INVALID);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(BoardTools, ColourButtonsSendTheirPenColourAndMenusPassTheChosenItem) {
    using Call = ToolRecorder::Call;
    // A COLORREF holds blue in its high byte and red in its low one: 0xFF0000 for 1403 is blue and
    // 0x0000FF for 1404 is red.
    const struct {
        int id;
        COLORREF colour;
    } colours[] = {{1402, 0x00FF00}, {1403, 0xFF0000}, {1404, 0x0000FF}, {1405, 0x000000}, {1541, 0xFFFFFF}};
    // These go in as button clicks through the dialog's own WM_COMMAND handling, where the tool
    // table calls OnToolCommand directly.
    for (const auto &c : colours) {
        SCOPED_TRACE(c.id);
        target.calls.clear();
        ::SendMessageW(palette.m_hWnd, WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(Button(c.id)));
        EXPECT_EQ(target.calls, (std::vector<Call>{{'c', c.colour}}));
    }
    target.calls.clear();
    target.menuAnswer = 32944;
    palette.OnToolCommand(1400, CLR_INVALID);
    target.menuAnswer = 32935;
    palette.OnToolCommand(1401, CLR_INVALID);
    target.menuAnswer = 0; // dismissed
    palette.OnToolCommand(1401, CLR_INVALID);
    // Three menus were opened but only two calls came out: the answer 0 sends nothing. A zoom
    // choice goes out as a zoom command, a width choice as a draw command.
    EXPECT_EQ(target.calls, (std::vector<Call>{{'z', 32944}, {'d', 32935}}));
    EXPECT_EQ(target.tracked, (std::vector<HMENU>{target.zoomMenu, target.widthMenu, target.widthMenu}));
}

TEST_F(BoardTools, TheSelectedToolPressedAgainDoesNothing) {
    palette.OnToolCommand(1392, CLR_INVALID); // the pen
    target.calls.clear();
    // Posted, not sent, because a sent message goes straight to the window procedure and would
    // bypass the message loop where the press is filtered.
    auto click = [&](int id) {
        const HWND button = Button(id);
        ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        // The condition is never true, so the pump runs to its full limit. The test expects that
        // nothing happens, and that can only be seen by waiting.
        testsupport::PumpRoutedUntil([] { return false; }, 100);
    };
    click(1392);
    EXPECT_TRUE(target.calls.empty()) << "the pressed pen takes no second press";
    // The counter-check: it shows that posted clicks do reach the palette, so the empty list above
    // comes from the selected tool and not from lost messages.
    click(1389);
    ASSERT_EQ(target.calls.size(), 1u) << "another tool's press goes through the same loop";
    EXPECT_EQ(target.calls[0].value, 32964u);
}

TEST_F(BoardTools, LayoutFollowsTheFigureToolsOptionAndWebMode) {
    CRoomMainViewDlg frame(nullptr);
    session.roomFrame = &frame;
    // Without the figure tools the palette is 62 pixels lower, 579 against 517, since 1396 and
    // 1397 are gone. The web row turns the option on again and still expects both hidden.
    struct Row {
        const char *name;
        bool figures;
        int boardMode;
        int height;
    } rows[] = {{"with figure tools", true, 0, 579}, {"without", false, 0, 517}, {"web page", true, 1, 156}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetFigureTools(row.figures);
        frame.boardMode = row.boardMode;
        // The option and the board mode are both set before these two calls, and the height and
        // places are read only after them.
        palette.Reposition(0, 0, 0);
        palette.ArrangeButtons(FALSE);
        EXPECT_EQ(palette.height, row.height);
        const bool web = row.boardMode == 1;
        for (int id : {1528, 1407, 1408})
            EXPECT_TRUE(Shown(id)) << id;
        for (int id : {1542, 1543, 1544})
            EXPECT_EQ(Shown(id), web) << id;
        for (int id :
             {1389, 1390, 1391, 1392, 1393, 1394, 1395, 1398, 1399, 1400, 1401, 1403, 1404, 1405, 1406, 1541})
            EXPECT_EQ(Shown(id), !web) << id;
        EXPECT_EQ(Shown(1396), row.figures && !web);
        EXPECT_EQ(Shown(1397), row.figures && !web);
        EXPECT_FALSE(Shown(1402)) << "green never shows";
        // The tool buttons are hidden on a web page, so their places are not checked there.
        if (web)
            continue;
        // Groups open 14 pixels below the previous button, the rest follow 6 below.
        EXPECT_EQ(Place(1389).top - Place(1408).bottom, 14);
        EXPECT_EQ(Place(1392).top - Place(1391).bottom, 14);
        // With the figure tools off, 1394 moves up to follow 1393 directly, so the hidden buttons
        // leave no hole.
        EXPECT_EQ(Place(1394).top - Place(row.figures ? 1397 : 1393).bottom, 6);
        EXPECT_EQ(Place(1400).top - Place(1398).bottom, 14);
        // The four colours make a 2 x 2 grid under the colour popup.
        const RECT blue = Place(1403), white = Place(1541), red = Place(1404), black = Place(1405);
        EXPECT_EQ(blue.top - Place(1406).bottom, 6);
        EXPECT_EQ(white.left, blue.right + 2);
        EXPECT_EQ(white.top, blue.top);
        EXPECT_EQ(red.left, blue.left);
        EXPECT_EQ(red.top, white.bottom + 2);
        EXPECT_EQ(black.left, red.right + 2);
        EXPECT_EQ(black.top, red.top);
    }
}

TEST(BoardToolPages, PageButtonsFollowThePageCountAndTheSelection) {
    // On a board, back needs a selection above 0 and forward needs a page after it: page 4 of 5
    // has none, since 4 + 1 is not below 5. With no pages and selection -1 both are off. A web
    // page has both on whatever the counts.
    const struct {
        const char *name;
        bool web;
        int pages, selected;
        BOOL back, forward;
    } rows[] = {
        {"one page", false, 1, 0, FALSE, FALSE},   {"no page", false, 0, -1, FALSE, FALSE},
        {"page 0 of 5", false, 5, 0, FALSE, TRUE}, {"page 2 of 5", false, 5, 2, TRUE, TRUE},
        {"last of 5", false, 5, 4, TRUE, FALSE},   {"web page", true, 0, -1, TRUE, TRUE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto states = CFloatingBoardToolDlg::PageButtonStates(row.web, row.pages, row.selected);
        EXPECT_EQ(states.back, row.back);
        EXPECT_EQ(states.forward, row.forward);
    }
}

TEST_F(BoardTools, AShapeChosenSelectsTheFigureButtonAndEscKeepsTheTool) {
    palette.OnToolCommand(1393, CLR_INVALID); // the highlighter
    palette.OnToolCommand(1397, CLR_INVALID); // opens the shapes
    CDrawFigure *shapes = palette.ShapePicker();
    ASSERT_NE(shapes, nullptr);
    ASSERT_NE(shapes->m_hWnd, nullptr);
    EXPECT_TRUE(::IsWindowVisible(shapes->m_hWnd));
    // The button looks pressed while the strip is open although the selected tool is still 1393:
    // the two are separate states.
    EXPECT_TRUE(Checked(1397));
    EXPECT_EQ(palette.SelectedToolId(), 1393) << "opening the strip chooses nothing yet";

    // Esc: the strip goes, the highlighter stays chosen and the figure button is released.
    ::PostMessageW(shapes->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    // The key was posted, so the strip closes only once the loop has run. If it never does, the
    // test stops here.
    ASSERT_TRUE(testsupport::PumpRoutedUntil([&] { return !::IsWindowVisible(shapes->m_hWnd); }, 2000));
    EXPECT_EQ(palette.SelectedToolId(), 1393);
    EXPECT_TRUE(Checked(1393));
    EXPECT_FALSE(Checked(1397));

    // A circle: the board gets the circle, the figure button is the tool, the strip marks it.
    palette.OnToolCommand(1397, CLR_INVALID);
    // Choosing the highlighter already recorded a call, which must go before the circle's single
    // call is counted.
    target.calls.clear();
    ::SendMessageW(shapes->m_hWnd, WM_COMMAND, MAKEWPARAM(1523, BN_CLICKED), 0);
    // The command was sent, not posted, so its results can be checked without pumping.
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].value, 32990u);
    EXPECT_EQ(palette.SelectedToolId(), 1397);
    EXPECT_TRUE(shapes->IsChecked(1523));
    EXPECT_FALSE(::IsWindowVisible(shapes->m_hWnd));

    // Choosing the pen clears the strip's mark.
    palette.OnToolCommand(1392, CLR_INVALID);
    EXPECT_FALSE(shapes->IsChecked(1523));
}

TEST_F(BoardTools, APickerLeftOfTheScreenOpensAtThePalettesRightEdge) {
    palette.OnToolCommand(1396, CLR_INVALID); // the lines
    CDrawFigure *lines = palette.LinePicker();
    ASSERT_NE(lines, nullptr);
    RECT strip{}, owner{};
    // Far left of the screen: the horizontal position is replaced by the palette's right edge,
    // while the vertical one, 40, is kept.
    lines->ShowAt(-4000, 40);
    ::GetWindowRect(lines->m_hWnd, &strip);
    ::GetWindowRect(palette.m_hWnd, &owner);
    EXPECT_EQ(strip.left, owner.right);
    EXPECT_EQ(strip.top, 40);
    EXPECT_EQ(strip.right - strip.left, 66);
    EXPECT_EQ(strip.bottom - strip.top, 30);
    lines->ShowAt(300, 40);
    ::GetWindowRect(lines->m_hWnd, &strip);
    // A position on the screen is used as given, which limits the move to the case above.
    EXPECT_EQ(strip.left, 300);
}

TEST_F(BoardTools, TheClickThatClosesAPickerIsReplayedOnceOnAnotherPaletteButtonOnly) {
    ::SetWindowPos(session.window.Get(), HWND_TOPMOST, 0, 0, 200, 700, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ::ShowWindow(palette.m_hWnd, SW_SHOWNA);
    ::SetWindowPos(palette.m_hWnd, nullptr, 0, 0, 40, 579, SWP_NOZORDER | SWP_NOACTIVATE);
    palette.ArrangeButtons(FALSE);
    palette.OnToolCommand(1397, CLR_INVALID);
    CDrawFigure *shapes = palette.ShapePicker();
    ASSERT_NE(shapes, nullptr);
    shapes->ShowAt(400, 400);
    // Puts the pointer on the middle of a button, opens the strip again, because the previous
    // round closed it, then deactivates it as a click elsewhere would.
    auto deactivateOver = [&](int id) {
        RECT r{};
        ::GetWindowRect(Button(id), &r);
        ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        shapes->ShowAt(400, 400);
        ::SendMessageW(shapes->m_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    };
    POINT probe{};
    RECT scroll{};
    ::GetWindowRect(Button(1389), &scroll);
    probe = {(scroll.left + scroll.right) / 2, (scroll.top + scroll.bottom) / 2};
    ::SetCursorPos(probe.x, probe.y);
    // The replay depends on what lies under the pointer. Where the display cannot tell that, the
    // test is skipped, not failed.
    if (::WindowFromPoint(probe) != Button(1389))
        GTEST_SKIP() << "this display finds no window under the pointer";
    deactivateOver(1389);
    EXPECT_EQ(g_injected, 1) << "one press and release on the scroll button";
    EXPECT_FALSE(::IsWindowVisible(shapes->m_hWnd));
    deactivateOver(1397);
    // The count runs on from the first round, so 1 means that nothing was added. A click here
    // would open again the strip that was just closed.
    EXPECT_EQ(g_injected, 1) << "the picker's own button is not clicked again";
}

// The replayed pair carries the palette's mark; the palette lets only the button that was
// clicked take it, so a pointer moved off meanwhile clicks nothing. Unmarked input is untouched.
TEST_F(BoardTools, AReplayedClickIsTakenOnlyByTheButtonItWasMeantFor) {
    // The mark travels in the thread's message extra info, which holds until it is set again. So
    // each row sets its own value, and the test ends by putting back 0.
    const ULONG_PTR mark = CFloatingBoardToolDlg::kReplayMark;
    struct Row {
        const char *name;
        int expected; // the button recorded by the picker, 0 none
        int at;       // the button the pair reaches
        ULONG_PTR extra;
        bool dropped;
    } rows[] = {
        {"the pointer moved off to another button", 1389, 1390, mark, true},
        {"the recorded button", 1389, 1389, mark, false},
        {"no click recorded", 0, 1389, mark, true},
        {"real input elsewhere", 1389, 1390, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Recorded afresh for each row, since the release in the row before may have used up the
        // record.
        palette.ExpectReplayedClick(row.expected ? Button(row.expected) : nullptr);
        ::SetMessageExtraInfo(static_cast<LPARAM>(row.extra));
        // Press before release, as in real input: a release that comes first would end the replay,
        // and the press would then be judged without a record.
        for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
            const WPARAM keys = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
            // Built by hand and given straight to the filter, so neither the queue nor the real
            // pointer plays a part.
            MSG msg{Button(row.at), message, keys, MAKELPARAM(5, 5), 0, {}};
            EXPECT_EQ(palette.DropsReplayedClick(msg) != FALSE, row.dropped) << message;
        }
    }
    // The release ends the replay: a later marked press on the same button is dropped.
    palette.ExpectReplayedClick(Button(1389));
    ::SetMessageExtraInfo(static_cast<LPARAM>(mark));
    MSG up{Button(1389), WM_LBUTTONUP, 0, 0, 0, {}};
    MSG down{Button(1389), WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, {}};
    EXPECT_FALSE(palette.DropsReplayedClick(up));
    // Goes through PreTranslateMessage to show that the filter is part of the palette's message
    // path. A true result means the message is consumed and never reaches the button.
    EXPECT_TRUE(palette.PreTranslateMessage(&down));
    ::SetMessageExtraInfo(0);
}

} // namespace
