// The room control window's tool choices shown on the real floating palette and its two pickers
// (templates from the stand-in library): the tool button of the chosen item, the picker button
// of a shape or line with the other picker's mark cleared, and items without a palette button
// leaving the palette as it was.
#include "RoomFixture.h"

#include "board/DrawFigure.h"
#include "board/FloatingBoardToolDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/RoomResourceIds.h"

#include <vector>

namespace roomtest {
namespace {

// A picker that loses activation replays the click under the pointer; none here.
void NoClick(ULONG_PTR) {}

class PaletteSelection : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        CDrawFigure::SetClickInjector(NoClick);
        CreateRoom();
        // Figure tools on, so the line and figure buttons exist in the layout.
        session->confOption.SetU32(20, session->confOption.U32(20) | (1u << 26));
        palette = std::make_unique<CFloatingBoardToolDlg>(frame.get());
        ASSERT_TRUE(palette->Create(CFloatingBoardToolDlg::kTemplate, frame.get()));
        session->floatingBoardTool = palette.get();
        // Both pickers made by their buttons, then put away with Esc.
        for (int button : {1396, 1397})
            palette->OnToolCommand(button, CLR_INVALID);
        ASSERT_NE(palette->ShapePicker(), nullptr);
        ASSERT_NE(palette->LinePicker(), nullptr);
        for (CDrawFigure *picker : {palette->ShapePicker(), palette->LinePicker()})
            ::ShowWindow(picker->m_hWnd, SW_HIDE);
    }
    void TearDown() override {
        if (session)
            session->floatingBoardTool = nullptr;
        if (palette && palette->m_hWnd)
            palette->DestroyWindow();
        palette.reset();
        CDrawFigure::SetClickInjector(nullptr);
        RoomFixture::TearDown();
    }
    bool ToolChecked(int id) const {
        return ::SendMessageW(::GetDlgItem(palette->m_hWnd, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // The checked tool buttons of the palette (1389-1397) and picker buttons of both pickers.
    std::vector<int> Marks() const {
        std::vector<int> marks;
        for (int id = 1389; id <= 1397; ++id)
            if (ToolChecked(id))
                marks.push_back(id);
        for (int id : {1522, 1523, 1524, 1525, 1526, 1527})
            if (palette->ShapePicker()->IsChecked(id))
                marks.push_back(id);
        for (int id : {1530, 1531})
            if (palette->LinePicker()->IsChecked(id))
                marks.push_back(id);
        return marks;
    }

    std::unique_ptr<CFloatingBoardToolDlg> palette;
};

TEST_F(PaletteSelection, ChosenItemsMarkTheirPaletteAndPickerButtons) {
    struct Row {
        UINT item;
        std::vector<int> marks; // after the row, in the order Marks() lists them
        int selectedTool;
    };
    // Each row follows the one before: an item without a palette button keeps the last marks.
    const Row rows[] = {
        {32991, {1397, 1524}, 1397}, // triangle: figure button and its shape
        {33005, {1396, 1531}, 1396}, // horizontal line: the shape's mark goes
        {32989, {1397, 1522}, 1397}, // rectangle: the line's mark goes
        {32964, {1389}, 1389},       // scroll: both pickers cleared
        {32930, {1393}, 1393},       // highlighter
        {32929, {1396, 1530}, 1396}, // line
        {32939, {1390}, 1390},       // check mark
        {1395, {1395}, 1395},        // eraser
        {1398, {1395}, 1395},        // erase all: no palette button, nothing changes
        {32936, {1395}, 1395},       // a width
        {1394, {1394}, 1394},        // text
        {32928, {1392}, 1392},       // pen
    };
    for (const Row &row : rows) {
        ctrl->UpdateDrawMenuChecks(row.item);
        EXPECT_EQ(Marks(), row.marks) << "item " << row.item;
        EXPECT_EQ(palette->SelectedToolId(), row.selectedTool) << "item " << row.item;
    }
}

TEST_F(PaletteSelection, AShapeFromTheDrawMenuReachesTheBoardAndThePalette) {
    ClearJournal(frame->board);
    ctrl->OnDrawToolCommand(TRUE, 32993); // filled circle
    EXPECT_NE(Journal(frame->board).find(L"22: i2 11\n"), std::wstring::npos) << Journal(frame->board);
    EXPECT_EQ(Marks(), (std::vector<int>{1397, 1526}));
    // The pointer from the palette: its own button, no picker marks.
    palette->OnToolCommand(1391, CLR_INVALID);
    EXPECT_EQ(Marks(), (std::vector<int>{1391}));
}

// The board's display mode reported by the board (event 13, then event 10 ending a pending web
// draw): the floating palette takes the web page's height or the documents' and shows the web
// group or the tools, and the room control window's bar is laid out again: the address box 272
// pixels wide beside the web buttons, or none.
TEST_F(PaletteSelection, TheBoardsModeResizesThePaletteAndLaysOutTheBar) {
    CRoomUserInfo users;
    S_ROOMUSERINFO own;
    own.channel = 2;
    own.drawRight = 1;
    users.Add(own);
    CRoomUserListDlg list{nullptr};
    struct Detach {
        RoomSession *s;
        ~Detach() { s->userList = nullptr, s->roomUsers = nullptr; }
    } detach{session.get()};
    session->roomUsers = &users;
    session->userList = &list;
    session->myChannel = 2;
    session->chiefChannel = 2;
    session->localUser.userLevel = 2;
    session->viewMode = CRoomMainViewDlg::kViewBoard;
    ::SetWindowPos(ctrl->m_hWnd, nullptr, 0, 0, 1100, 60, SWP_NOZORDER | SWP_NOACTIVATE);
    palette->OnDockButton();
    ASSERT_EQ(palette->floating, 1u);
    ASSERT_EQ(palette->height, 579);
    using classlib::DispArg;
    auto modeChanged = [&](short mode) {
        frame->board.CallVoid(0x6002, {DispArg::Long(13), DispArg::String(L""), DispArg::Short(mode)});
    };
    auto shown = [](HWND window) { return (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; };
    struct State {
        int height;
        bool tools, webGroup;
        int addressWidth;
    };
    const HWND box = ::GetDlgItem(ctrl->m_hWnd, IDC_RC_URLBOX);
    auto now = [&] {
        RECT r{}, address{};
        ::GetWindowRect(palette->m_hWnd, &r);
        ::GetWindowRect(box, &address);
        return State{r.bottom - r.top, shown(::GetDlgItem(palette->m_hWnd, 1389)),
                     shown(::GetDlgItem(palette->m_hWnd, 1542)),
                     static_cast<int>(address.right - address.left)};
    };
    auto expect = [&](const State &want) {
        const State got = now();
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.tools, want.tools);
        EXPECT_EQ(got.webGroup, want.webGroup);
        EXPECT_EQ(got.addressWidth, want.addressWidth);
    };
    // A width no layout gives, so that the first row shows the bar laid out again.
    ::SetWindowPos(box, nullptr, 0, 0, 50, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    struct Row {
        const char *name;
        short mode;
        State after;
    };
    const Row rows[] = {
        {"a web page", 1, {156, false, true, 272}},
        {"a document again", 0, {579, true, false, 0}},
        {"a web page again", 1, {156, false, true, 272}},
        {"a slide show after the web page", 6, {579, true, false, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        modeChanged(row.mode);
        EXPECT_EQ(frame->boardMode, row.mode);
        expect(row.after);
    }
    // While a web draw is pending the palette takes its height at once, but the tools and the
    // bar wait for the board's next agenda event.
    frame->webDrawPending = TRUE;
    modeChanged(1);
    expect({156, true, false, 0});
    frame->board.CallVoid(0x6002, {DispArg::Long(10), DispArg::Short(0), DispArg::Long(0)});
    EXPECT_FALSE(frame->webDrawPending);
    expect({156, false, true, 272});
}

} // namespace
} // namespace roomtest
