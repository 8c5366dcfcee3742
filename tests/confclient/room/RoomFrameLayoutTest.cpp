// The room frame's layout (the bar on top, the board's place as the board control is told it),
// its view-mode substitutions, its border drag, and a view-mode click on the bar reaching the
// server through the program's own message routing.
#include "ConnectedRoomFixture.h"
#include "RoomFixture.h"

#include "classlib/Wnd.h"
#include "shell/WindowMessages.h"

#include <string>

using roomtest::ConnectedRoomFixture;
using roomtest::RoomFixture;

namespace {

// The board's SetViewRect line as its journal writes it; MoveBoard calls it twice.
std::wstring ViewRect(int x, int y, int cx, int cy, int flags) {
    const std::wstring line = L"36: ref i4 null, i4 " + std::to_wstring(x) + L", i4 " + std::to_wstring(y) +
                              L", i4 " + std::to_wstring(cx) + L", i4 " + std::to_wstring(cy) + L", i4 " +
                              std::to_wstring(flags) + L", i2 0\n";
    return line + line;
}

} // namespace

TEST_F(RoomFixture, PanesFollowSizeSidePanePresentationAndViewMode) {
    CreateRoom();
    ASSERT_TRUE(frame->board.HasControl());
    // Before the room is entered the bar is placed and shown; afterwards only placed.
    ::SendMessageW(frame->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    session->inRoom = 1;
    struct Row {
        const char *name;
        int cx, cy;
        bool side, presentation;
        uint32_t viewMode;
        std::wstring board; // the journal of the layout
    } rows[] = {
        {"windowed, board view", 1000, 700, false, false, 1, ViewRect(6, 61, 988, 635, 4)},
        {"the same place again: the board is not told", 1000, 700, false, false, 1, L""},
        {"side pane shown: 207 further right", 1000, 700, true, false, 1, ViewRect(213, 61, 781, 635, 4)},
        {"media-share view hides the board in place", 900, 650, false, false, 2,
         ViewRect(6, 61, 888, 585, 0x84)},
        {"video view without a video grid keeps the board", 900, 650, false, false, 0,
         ViewRect(6, 61, 888, 585, 4)},
        {"presentation: the whole height right of the side pane", 1000, 700, true, true, 1,
         ViewRect(207, 0, 793, 700, 4)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->sidePaneShown = row.side ? 1 : 0;
        session->fullScreen = row.presentation ? 1 : 0;
        session->viewMode = row.viewMode;
        ClearJournal(frame->board);
        ::SendMessageW(frame->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(row.cx, row.cy));
        EXPECT_EQ(Journal(frame->board), row.board);
        // The bar, owned by the frame, lies over its top edge: full width, 62 high.
        EXPECT_EQ(::GetWindow(ctrl->m_hWnd, GW_OWNER), frame->m_hWnd);
        EXPECT_NE(::GetWindowLongPtrW(ctrl->m_hWnd, GWL_STYLE) & WS_VISIBLE, 0);
        RECT bar{}, frameRect{};
        ::GetWindowRect(ctrl->m_hWnd, &bar);
        ::GetWindowRect(frame->m_hWnd, &frameRect);
        EXPECT_EQ(bar.left, frameRect.left);
        EXPECT_EQ(bar.top, frameRect.top);
        EXPECT_EQ(bar.right - bar.left, row.cx);
        EXPECT_EQ(bar.bottom - bar.top, 62);
    }
    // Minimised: a size of 0 lays out nothing.
    ClearJournal(frame->board);
    ::SendMessageW(frame->m_hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(Journal(frame->board), L"");
}

TEST_F(RoomFixture, ViewModeSubstitutionsShowTheBoard) {
    CreateRoom();
    struct Row {
        const char *name;
        uint32_t option0;
        uint16_t roomType;
        uint32_t mediaPolicy;
        int requested, shown;
    } rows[] = {
        {"room without video: video becomes board", 1u << 12, 3, 0, 0, 1},
        {"normal room: video stays", 0, 3, 0, 0, 0},
        {"document room with media policy 0: always the board", 0, 8, 0, 2, 1},
        {"seminar room with media policy 0: always the board", 0, 1, 0, 4, 1},
        {"document room with a media policy: the request stands", 0, 8, 3, 2, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->confOption.SetU32(0, row.option0);
        session->confOption.SetU32(44, row.mediaPolicy << 16);
        session->roomType = row.roomType;
        session->viewMode = 3;
        frame->SetViewMode(row.requested);
        EXPECT_EQ(static_cast<int>(session->viewMode), row.shown);
        for (UINT id : {IDC_RC_VIEW_VIDEO, IDC_RC_VIEW_BOARD, IDC_RC_VIEW_MEDIASHARE}) {
            const bool shownButton = id == (row.shown == 0   ? IDC_RC_VIEW_VIDEO
                                            : row.shown == 1 ? IDC_RC_VIEW_BOARD
                                                             : IDC_RC_VIEW_MEDIASHARE);
            EXPECT_EQ(::IsDlgButtonChecked(ctrl->m_hWnd, static_cast<int>(id)) == BST_CHECKED, shownButton)
                << id;
            EXPECT_EQ(MenuChecked(ctrl->menu, id), shownButton) << id;
        }
    }
}

// A drag on the frame's bottom-right corner by posted mouse messages: the frame follows the
// pointer but stops at 800 x 600, and no larger than the work area.
TEST_F(RoomFixture, BorderDragStopsAt800By600) {
    CreateRoom();
    ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    RECT placed{};
    ::GetWindowRect(frame->m_hWnd, &placed);
    ASSERT_EQ(placed.right - placed.left, 1000);
    EXPECT_EQ(::GetWindowLongPtrW(frame->m_hWnd, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0)
        << "borderless";
    ::PostMessageW(frame->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(998, 698));
    ASSERT_TRUE(PumpUntil([&] { return frame->resizeEdge != 0; }, 2000));
    EXPECT_EQ(frame->resizeEdge, HTBOTTOMRIGHT);
    ::PostMessageW(frame->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 400));
    RECT window{};
    ASSERT_TRUE(PumpUntil(
        [&] {
            ::GetWindowRect(frame->m_hWnd, &window);
            return window.right - window.left == 800;
        },
        2000))
        << window.right - window.left;
    EXPECT_EQ(window.bottom - window.top, 600);
    ::PostMessageW(frame->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(500, 400));
    ASSERT_TRUE(PumpUntil([&] { return frame->resizeEdge == 0; }, 2000));
    // A press inside, away from the edges, starts nothing.
    ::SendMessageW(frame->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 300));
    EXPECT_EQ(frame->resizeEdge, 0);
    // The drag rule on its own: each edge, the minimum and the work area.
    const RECT work = {0, 0, 1280, 1000};
    const RECT start = {100, 100, 1100, 800};
    struct Case {
        int edge;
        POINT cursor;
        RECT want;
    } cases[] = {
        {HTLEFT, {600, 0}, {300, 100, 1100, 800}},         {HTLEFT, {-900, 0}, {-180, 100, 1100, 800}},
        {HTRIGHT, {1200, 0}, {100, 100, 1200, 800}},       {HTTOP, {0, 500}, {100, 200, 1100, 800}},
        {HTBOTTOM, {0, 2000}, {100, 100, 1100, 1100}},     {HTTOPLEFT, {700, 500}, {300, 200, 1100, 800}},
        {HTBOTTOMRIGHT, {300, 300}, {100, 100, 900, 700}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.edge << " at " << c.cursor.x << "," << c.cursor.y);
        const RECT got = CRoomMainViewDlg::DragRect(start, c.edge, c.cursor, work);
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.top, c.want.top);
        EXPECT_EQ(got.right, c.want.right);
        EXPECT_EQ(got.bottom, c.want.bottom);
    }
}

TEST_F(RoomFixture, ObserverStartsWithTheTalkButtonDisabled) {
    session->localUser.userLevel = 24;
    CreateRoom();
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(ctrl->m_hWnd, IDC_RC_TALK)));
    ctrl->UpdateControlStates();
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(ctrl->m_hWnd, IDC_RC_TALK)));
}

// The chief presses the board button: the press and release go through the program's routing
// (the bar's filter lets them pass), and the server receives command 430 for the board view in
// room 3 with the presentation bit clear.
TEST_F(ConnectedRoomFixture, BoardButtonClickSendsTheViewModeToTheServer) {
    Connect(2, 3);
    CreateRoom();
    session->myChannel = 2;
    session->chiefChannel = 2;
    session->viewMode = 0;
    ctrl->UpdateViewModeButtons();
    const HWND board = ::GetDlgItem(ctrl->m_hWnd, IDC_RC_VIEW_BOARD);
    ASSERT_NE(board, nullptr);
    // A press on the button of the current mode is eaten by the bar's filter.
    ::PostMessageW(::GetDlgItem(ctrl->m_hWnd, IDC_RC_VIEW_VIDEO), WM_LBUTTONDOWN, MK_LBUTTON,
                   MAKELPARAM(3, 3));
    ::PostMessageW(::GetDlgItem(ctrl->m_hWnd, IDC_RC_VIEW_VIDEO), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ::PostMessageW(board, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::PostMessageW(board, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ASSERT_TRUE(
        testsupport::PumpRoutedUntil([&] { return server.CountOf(wire::CMD_CONF_VIEWMODE) > 0; }, 5000));
    standin::ServerPacket packet;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_VIEWMODE, 1000, &packet));
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_VIEWMODE), 1u) << "the video button's press was eaten";
    // 26 bytes: room index 3 at 4; 0x02000000 at 14; 0x90 at 18; 0x688 with mode 1 in bits 12..14 at 22.
    const std::vector<uint8_t> golden = {0, 0,    0,    0,    3,    0,    0, 0, 0, 0,    0,    0, 0,
                                         0, 0x00, 0x00, 0x00, 0x02, 0x90, 0, 0, 0, 0x88, 0x16, 0, 0};
    EXPECT_EQ(packet.body, golden);
    EXPECT_EQ(session->viewMode, 1u);
    EXPECT_EQ(::IsDlgButtonChecked(ctrl->m_hWnd, IDC_RC_VIEW_BOARD), BST_CHECKED);
}
