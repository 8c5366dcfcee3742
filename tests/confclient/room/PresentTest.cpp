// Presenting in a room: the frame's full-screen geometry on injected monitors, the about box,
// the room-type list and change, the presenter button, the board drawing tools against the
// board's journal, the share targets over a fake window list, the capture hooks with
// synthesised input and the capture overlay's clipboard picture.
#include "ConnectedRoomFixture.h"
#include "RoomFixture.h"

#include "board/CaptureWnd.h"
#include "board/RoomAgendaListDlg.h"
#include "room/ManageToolDlg.h"
#include "room/RoomDrawTools.h"
#include "room/RoomPresentation.h"
#include "room/RoomSecondVideoDlg.h"
#include "room/ShareTargets.h"
#include "session/RoomTypeTable.h"
#include "shell/WindowMessages.h"

#include "classlib/WinApp.h"

#include <string>
#include <thread>
#include <utility>
#include <vector>

using roomtest::ConnectedRoomFixture;
using roomtest::RoomFixture;

namespace {

using presentation::PanePlace;
using presentation::ScreenTable;

// Two 1920 x 1080 monitors side by side, the primary on the left.
ScreenTable TwoMonitors() {
    // The second monitor begins where the first ends, at x = 1920. Both work areas are 40 pixels
    // shorter than their monitors, so a result shows which of the two heights was used.
    ScreenTable t;
    t.monitors = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
    t.workAreas = {{0, 0, 1920, 1040}, {1920, 0, 3840, 1040}};
    t.virtualScreen = {0, 0, 3840, 1080};
    return t;
}

// The search resumes one character after the last hit, so overlapping matches are counted as well.
size_t Count(const std::wstring &text, const std::wstring &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The board's SetViewRect line as the journal writes it.
std::wstring ViewRect(const PanePlace &p) {
    // {208, 0, 1708, 1080, 0} becomes "36: ref i4 null, i4 208, i4 0, i4 1708, i4 1080, i4 0". No
    // line end is added, because the tests search for it as a part of the journal.
    return L"36: ref i4 null, i4 " + std::to_wstring(p.x) + L", i4 " + std::to_wstring(p.y) + L", i4 " +
           std::to_wstring(p.cx) + L", i4 " + std::to_wstring(p.cy) + L", i4 " + std::to_wstring(p.flags);
}

// Serves both as the EnumChildWindows callback and for a direct call. The LPARAM points to the
// wanted text and a found flag; returning FALSE stops the enumeration at the first hit.
BOOL CALLBACK MatchText(HWND w, LPARAM p) {
    auto *want = reinterpret_cast<std::pair<const wchar_t *, bool> *>(p);
    wchar_t text[512] = {};
    ::GetWindowTextW(w, text, 511);
    if (std::wstring(text).find(want->first) != std::wstring::npos) {
        want->second = true;
        return FALSE;
    }
    return TRUE;
}

// The window or one of its children shows a text containing part.
bool ShowsText(HWND window, const wchar_t *part) {
    // EnumChildWindows visits the descendants but not the window itself, which is therefore tried
    // first.
    std::pair<const wchar_t *, bool> want{part, false};
    MatchText(window, reinterpret_cast<LPARAM>(&want));
    if (!want.second)
        ::EnumChildWindows(window, &MatchText, reinterpret_cast<LPARAM>(&want));
    return want.second;
}

// Puts a made-up monitor table in place for one scope. The destructor takes it out again even when
// a failed ASSERT leaves the test early, so later tests do not inherit it.
struct ScreenSourceGuard {
    explicit ScreenSourceGuard(ScreenTable table) {
        // The lambda holds its own copy of the table, so the source stays valid after the
        // constructor's argument is gone.
        presentation::SetScreenSource([table] { return table; });
    }
    ~ScreenSourceGuard() { presentation::SetScreenSource(nullptr); }
};

} // namespace

// The panes are placed relative to the frame, not the screen: the monitor starts at 1920, yet the
// board expects x = 212. The width is what the side pane leaves, 1920 - 212 = 1708.
TEST(PresentationGeometry, PanesBesideTheSidePaneFullAndWindowed) {
    const RECT monitor{1920, 0, 3840, 1080}, frame{100, 50, 1100, 750};
    // In these rows show adds 0x40 to the board's flags, while the grid carries 0x40 throughout.
    // The frame is 1000 wide: without the side pane the board gets 1000 - 2 * 6 = 988, with it 988
    // - 207 = 781. Presentation moves the board 4 pixels to the left, from 212 to 208 or from 0 to
    // -4, without changing its width.
    struct Row {
        const char *name;
        bool full, side, presentation, show;
        PanePlace board, grid;
    } rows[] = {
        {"full, side pane: board at 212",
         true,
         true,
         false,
         false,
         {212, 0, 1708, 1080, 0},
         {212, 0, 1708, 1080, 0x40}},
        {"presentation, side pane: board at 208",
         true,
         true,
         true,
         true,
         {208, 0, 1708, 1080, 0x44},
         {212, 0, 1708, 1080, 0x40}},
        {"full without side pane",
         true,
         false,
         true,
         false,
         {-4, 0, 1920, 1080, 0},
         {0, 0, 1920, 1080, 0x40}},
        {"windowed, side pane: 6 + 207",
         false,
         true,
         false,
         false,
         {213, 61, 781, 635, 4},
         {212, 60, 781, 637, 0x40}},
        {"windowed, floating grid shown",
         false,
         false,
         false,
         true,
         {6, 61, 988, 635, 0x44},
         {5, 60, 988, 637, 0x40}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const presentation::PaneLayout panes =
            row.full ? presentation::FullScreenPanes(monitor, row.side, row.presentation, row.show)
                     : presentation::WindowedPanes(frame, row.side, row.show);
        EXPECT_EQ(panes.board, row.board);
        EXPECT_EQ(panes.grid, row.grid);
    }
}

TEST(PresentationGeometry, PreMoveAndSecondMonitorMove) {
    const ScreenTable two = TwoMonitors();
    // The second monitor lies left of the primary, so its coordinates are negative, and it is
    // smaller, 1280 x 1024. The work areas stay empty, as this table is used for the pre-move
    // alone.
    ScreenTable leftSecond;
    leftSecond.monitors = {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}};
    leftSecond.virtualScreen = {-1280, 0, 1920, 1080};
    // The table is held by reference, so both tables have to outlive the rows. x is the expected
    // left edge: -1 is the primary with its one-pixel overhang, while another monitor gives its
    // exact left edge.
    struct PreRow {
        const char *name;
        const ScreenTable &screens;
        RECT saved;
        LONG x;
    } pre[] = {
        {"saved on the right half: the right monitor first", two, {2100, 100, 3100, 800}, 1920},
        {"saved on the left half", two, {100, 100, 1100, 800}, -1},
        {"saved left of the primary", leftSecond, {-1000, 100, -200, 700}, -1280},
        {"one monitor", leftSecond, {100, 100, 900, 700}, -1},
    };
    for (const PreRow &row : pre) {
        SCOPED_TRACE(row.name);
        const RECT r = presentation::FullScreenPreMove(row.screens, row.saved);
        EXPECT_EQ(r.left, row.x);
        EXPECT_EQ(r.top, -1);
        // The size is that of the primary plus a pixel on either side, 1920 + 2 by 1080 + 2, even
        // where the move goes to the 1280 x 1024 monitor.
        EXPECT_EQ(r.right - r.left, 1922);
        EXPECT_EQ(r.bottom - r.top, 1082);
    }
    // A 1000 x 700 frame on the primary is centred on the second; one already there stays.
    const auto moved = presentation::SecondMonitorTarget(two, {100, 100, 1100, 800}, false);
    ASSERT_TRUE(moved.has_value());
    // (1920 - 1000) / 2 = 460 from the second monitor's left edge. Vertically it is (1080 - 700) /
    // 2 = 190, so the whole monitor counts and not its work area, which would give 170.
    EXPECT_EQ(moved->left, 1920 + 460);
    EXPECT_EQ(moved->top, 190);
    // No value means that no move is needed.
    EXPECT_FALSE(presentation::SecondMonitorTarget(two, {2000, 100, 3000, 800}, false).has_value());
    // A maximised frame is not centred at its old size but gets the full width of the second
    // monitor.
    const auto maximised = presentation::SecondMonitorTarget(two, {0, 0, 1920, 1040}, true);
    ASSERT_TRUE(maximised.has_value());
    EXPECT_EQ(maximised->right - maximised->left, 1920);
    // From 1800 to 2800 the rectangle has 120 pixels on the first monitor and 880 on the second,
    // hence index 1.
    EXPECT_EQ(presentation::MonitorHoldingMost(two, {1800, 0, 2800, 700}), 1u);
}

// The frame covers the monitor that holds most of it, grown by a pixel on every side; the
// board in full screen starts right of the side pane, 4 pixels further left in presentation.
TEST_F(RoomFixture, FullScreenCoversTheMonitorHoldingMostOfTheFrame) {
    CreateRoom();
    ASSERT_TRUE(frame->board.HasControl());
    // The table has to be in place before the frame is moved and measured, otherwise the real
    // screens of the test machine would decide the result.
    ScreenSourceGuard screens(TwoMonitors());
    ::SetWindowPos(frame->m_hWnd, nullptr, 1700, 100, 1000, 700, SWP_NOZORDER);
    session->sidePaneShown = 1;
    session->fullScreen = 1;
    session->viewMode = 1;
    // Emptying the journal first ties the rectangle found below to this one call of SetFullScreen.
    ClearJournal(frame->board);
    frame->SetFullScreen(TRUE, FALSE, TRUE);
    EXPECT_NE(Journal(frame->board).find(ViewRect({208, 0, 1708, 1080, 0})), std::wstring::npos)
        << Journal(frame->board);

    frame->SetFullScreen(TRUE, TRUE, FALSE);
    RECT r{};
    ::GetWindowRect(frame->m_hWnd, &r);
    // The frame was put at 1700 with a width of 1000, so 220 pixels lie on the left monitor and
    // 780 on the right. The right one, 1920 to 3840, is covered and grown to 1919 to 3841.
    EXPECT_EQ(r.left, 1919);
    EXPECT_EQ(r.top, -1);
    EXPECT_EQ(r.right, 3841);
    EXPECT_EQ(r.bottom, 1081);
}

// The about box's text is the library's, filled with the name and the version; a second
// request while it is open adds no box.
TEST_F(RoomFixture, OneAboutBoxAtATime) {
    CreateRoom();
    // The name is set before the box opens, because the text is filled in at that moment.
    session->appName = L"Velmora";
    // The state is asked of the class and not of a frame, so a box left open by another test would
    // count here too.
    ASSERT_FALSE(CRoomMainViewDlg::AboutBoxOpen());
    ::SendMessageW(frame->m_hWnd, WM_SYSCOMMAND, CRoomMainViewDlg::kAboutCommand, 0);
    ASSERT_TRUE(CRoomMainViewDlg::AboutBoxOpen());
    ::SendMessageW(frame->m_hWnd, WM_SYSCOMMAND, CRoomMainViewDlg::kAboutCommand, 0);
    size_t boxes = 0;
    HWND box = nullptr;
    // Walks the top-level windows and keeps those of this process. ShowsText looks into the
    // children as well, since the wording may sit in a label inside the box.
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(w, &process);
        if (process == ::GetCurrentProcessId() && ShowsText(w, L"Velmora, version ")) {
            ++boxes;
            box = w;
        }
    }
    EXPECT_EQ(boxes, 1u);
    ASSERT_NE(box, nullptr);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    // OK is posted, not sent, so the box gets it while messages are pumped here.
    EXPECT_TRUE(PumpUntil([] { return !CRoomMainViewDlg::AboutBoxOpen(); }, 3000));
    // The close command goes to the control window, never straight to the frame.
    ::SendMessageW(frame->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(::IsWindow(frame->m_hWnd));
}

// ----------------------------------------------------------------------- room types, presenter

TEST_F(ConnectedRoomFixture, RoomTypeListAndChangeBySeats) {
    CreateRoom();
    Connect();
    // The server allows types 6 and 4 (in its own order) with 9 and 10 seats.
    session->confOption.SetU16(62, 6);
    // A type and its seats form a pair: 62 and 64 for type 6, 68 and 70 for type 4.
    session->confOption.SetU16(64, 9);
    session->confOption.SetU16(68, 4);
    session->confOption.SetU16(70, 10);
    // Has to follow the options above, since the list is built from them.
    ctrl->BuildRoomTypeMenu();
    ASSERT_EQ(ctrl->roomTypeMenus.size(), 2u);
    // The list does not keep the server's order: 4 comes before 6. The ids go with the type, 32829
    // for type 4 and 32831 for type 6.
    EXPECT_EQ(ctrl->roomTypeMenus[0].type, 4u);
    EXPECT_EQ(ctrl->roomTypeMenus[1].type, 6u);
    EXPECT_EQ(ctrl->roomTypeMenus[0].menuId, 32829u);
    EXPECT_EQ(ctrl->balloonTip.roomTypeNames[3], L"4 videos");

    // Type 4 is the current one, and ten users are one too many for the nine seats of type 6.
    session->roomType = 4;
    session->roomUserCount = 10;
    struct Row {
        const char *name;
        UINT command;
        bool refused;
        bool sent;
    } rows[] = {
        {"the current type sends nothing", 32829, false, false},
        {"ids of no type send nothing", 32828, false, false},
        {"9 seats for 10 users", 32831, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->modalTexts.clear();
        ctrl->OnRoomTypeCommand(row.command);
        EXPECT_EQ(session->modalTexts.size(), row.refused ? 1u : 0u);
    }
    // One wait after the loop covers the three commands together.
    EXPECT_FALSE(server.WaitForPacket(wire::CMD_CONF_CONFTYPE, 300));
    // The menu is not built again, so the seats must be read from the options when the command
    // comes. Ten seats for ten users is just enough.
    session->confOption.SetU16(64, 10);
    ctrl->OnRoomTypeCommand(32831);
    standin::ServerPacket change;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_CONFTYPE, 3000, &change));
    ASSERT_EQ(change.body.size(), 26u);
    // Byte 14 carries the type. The seats are a 16-bit number with the low byte first, in bytes 6
    // and 7.
    EXPECT_EQ(change.body[14], 6);
    EXPECT_EQ(change.body[6] | change.body[7] << 8, 10);
}

TEST_F(ConnectedRoomFixture, PresenterButtonByPresenterMode) {
    CreateRoom();
    Connect();
    session->localUser.userIndex = 7;
    session->localUser.userLevel = 2;
    // The two channels differ, so the local user is not the chairman and has to ask in mode 1.
    session->myChannel = 2;
    session->chiefChannel = 5;
    const HWND button = ::GetDlgItem(ctrl->m_hWnd, IDC_RC_PRESENTER);
    ASSERT_NE(button, nullptr);
    // A check button keeps its own enabled flag: -1 while it is off.
    const auto enabled = [&] { return ctrl->CheckButton(IDC_RC_PRESENTER)->GetCheck() != -1; };
    // The mode starts at bit 6 of the option word at 20, so mode 3 is stored as 3 << 6 = 0xC0. The
    // flag byte is compared in bit 0 alone.
    struct Row {
        const char *name;
        uint32_t mode;
        uint16_t code; // 0: nothing sent
        uint8_t flagByte;
    } rows[] = {
        {"mode 1 asks the chairman", 1, wire::CMD_CONF_PRESENTER, 0},
        {"mode 2 takes the role", 2, wire::CMD_CONF_SET_PRESENTER, 1},
        {"mode 3 takes the role", 3, wire::CMD_CONF_SET_PRESENTER, 1},
        {"mode 0: no presenter", 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server.ClearReceived();
        // A row can leave a pending request or a presenter behind, and either one could turn the
        // button off for the next row. 0xFFFF stands for no presenter.
        session->presenterRequestPending = 0;
        session->presenter = 0xFFFF;
        session->confOption.SetU32(20, row.mode << 6);
        ctrl->EnablePresenterButton(TRUE, FALSE);
        ASSERT_TRUE(enabled());
        ::SendMessageW(button, BM_CLICK, 0, 0);
        if (row.code == 0) {
            // The wait gives a packet of either kind time to arrive, so the second code needs just
            // a count.
            EXPECT_FALSE(server.WaitForPacket(wire::CMD_CONF_PRESENTER, 200));
            EXPECT_EQ(server.CountOf(wire::CMD_CONF_SET_PRESENTER), 0u);
            continue;
        }
        standin::ServerPacket packet;
        ASSERT_TRUE(server.WaitForPacket(row.code, 3000, &packet));
        ASSERT_EQ(packet.body.size(), 6u);
        // The user index, 7, comes first in the body with its low byte first.
        EXPECT_EQ(packet.body[0] | packet.body[1] << 8, 7);
        EXPECT_EQ(packet.body[2] & 1, row.flagByte);
    }
    // Mode 1 left the request pending: the button stays off until the chairman answers.
    session->confOption.SetU32(20, 1u << 6);
    session->presenterRequestPending = 1;
    ctrl->EnablePresenterButton(TRUE, FALSE);
    EXPECT_FALSE(enabled());
    // Mode 3 keeps the button for the presenter while another user presents.
    session->presenterRequestPending = 0;
    session->confOption.SetU32(20, 3u << 6);
    session->presenter = 9;
    ctrl->EnablePresenterButton(TRUE, FALSE);
    EXPECT_FALSE(enabled());
    session->presenter = 7;
    // The local user is number 7, so the role is now their own. The second argument sets the check
    // mark, which makes the next click an uncheck.
    ctrl->EnablePresenterButton(TRUE, TRUE);
    EXPECT_TRUE(enabled());
    // Unchecking gives the role back: 553 with no user and bit 0 clear.
    server.ClearReceived();
    ::SendMessageW(button, BM_CLICK, 0, 0);
    standin::ServerPacket back;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_SET_PRESENTER, 3000, &back));
    ASSERT_EQ(back.body.size(), 6u);
    EXPECT_EQ(back.body[0] | back.body[1] << 8, 0xFFFF);
    EXPECT_EQ(back.body[2] & 1, 0);
    EXPECT_EQ(session->presenter, 0xFFFF);
}

// ----------------------------------------------------------------------- drawing tools

TEST_F(RoomFixture, DrawToolsReachTheBoard) {
    CreateRoom();
    ASSERT_TRUE(frame->board.HasControl());
    const HMENU draw = ctrl->popups[2];
    ASSERT_NE(draw, nullptr);

    // The highlighter keeps its own width; the pen gets its 5 px back.
    ctrl->OnDrawToolCommand(TRUE, 32930);
    ctrl->UpdateDrawMenuChecks(32930);
    ClearJournal(frame->board);
    ctrl->OnDrawToolCommand(TRUE, 32937); // 20 px
    // 20 pixels went to the highlighter, the current tool; the pen still has 32935, its 5 pixels.
    EXPECT_EQ(ctrl->highlighterWidthItem, 32937u);
    EXPECT_EQ(ctrl->penWidthItem, 32935u);
    ClearJournal(frame->board);
    ctrl->OnDrawToolCommand(TRUE, 32928);
    std::wstring journal = Journal(frame->board);
    EXPECT_NE(journal.find(L"22: i2 0\n"), std::wstring::npos) << journal;
    EXPECT_NE(journal.find(L"27: i2 5\n"), std::wstring::npos) << journal;
    // The menu follows the tool: the check moves to the pen's width item and leaves the
    // highlighter's.
    EXPECT_TRUE(MenuChecked(draw, 32935));
    EXPECT_FALSE(MenuChecked(draw, 32937));
    ClearJournal(frame->board);
    ctrl->OnDrawToolCommand(TRUE, 32930);
    EXPECT_NE(Journal(frame->board).find(L"27: i2 20\n"), std::wstring::npos) << Journal(frame->board);

    // The pointer on a slide-show page turns the laser on and off and leaves the tool.
    BOOL slideShow = TRUE;
    // The lambda holds a reference, so changing slideShow further down changes the answer without
    // setting the hook again.
    ctrl->slideShowPage = [&slideShow] { return slideShow; };
    ClearJournal(frame->board);
    ctrl->OnCheckPointCommand(32940);
    ctrl->OnCheckPointCommand(32940);
    journal = Journal(frame->board);
    EXPECT_EQ(Count(journal, L"35: "), 2u) << journal;
    EXPECT_EQ(Count(journal, L"22: "), 0u) << journal;
    EXPECT_FALSE(ctrl->laserPointer);
    // On an ordinary page it is tool 4 with the laser off.
    slideShow = FALSE;
    ClearJournal(frame->board);
    ctrl->OnCheckPointCommand(32940);
    EXPECT_NE(Journal(frame->board).find(L"22: i2 4\n"), std::wstring::npos) << Journal(frame->board);
    EXPECT_EQ(ctrl->lastPaletteSelection, (drawtools::PaletteSelection{1391, 0}));

    // Erase-all erases, keeps the tool and stays the draw item.
    ClearJournal(frame->board);
    ctrl->OnEraserCommand(1398);
    ctrl->UpdateDrawMenuChecks(1398);
    journal = Journal(frame->board);
    EXPECT_NE(journal.find(L"23:\n"), std::wstring::npos) << journal;
    EXPECT_EQ(Count(journal, L"22: "), 0u) << journal;
    EXPECT_EQ(ctrl->drawItem, 1398u);
    EXPECT_TRUE(MenuChecked(draw, 1398));
    EXPECT_FALSE(MenuChecked(draw, 32940));

    // 100 % chosen twice zooms once.
    ctrl->OnZoomCommand(32942);
    ClearJournal(frame->board);
    // Another zoom was chosen just before, so the first 100 % is a real change. The second finds
    // the value already set and sends nothing.
    ctrl->OnZoomCommand(32944);
    ctrl->OnZoomCommand(32944);
    EXPECT_EQ(Count(Journal(frame->board), L"24: i2 100\n"), 1u) << Journal(frame->board);

    // The colour picker from the menu opens at the bar's client point (214, 59).
    ctrl->OnDrawToolCommand(TRUE, 32932);
    // The point is converted with the bar's real position, so the test does not depend on where
    // the window stands.
    POINT expected{214, 59};
    ::ClientToScreen(ctrl->m_hWnd, &expected);
    EXPECT_EQ(ctrl->colourPickerAt.x, expected.x);
    EXPECT_EQ(ctrl->colourPickerAt.y, expected.y);
}

TEST(DrawTools, ColourPickerBesideThePalette) {
    const RECT desktop{0, 0, 1920, 1080};
    // The side follows from the half of the desktop the palette is in. On the left the picker
    // starts at the palette's right edge, 150. On the right it ends at the palette's left edge,
    // 1800 - 148 = 1652. For a palette at negative coordinates it also goes to the left, -300 -
    // 148 = -448, but besideRight stays TRUE.
    struct Row {
        const char *name;
        RECT palette;
        LONG x;
        BOOL besideRight;
    } rows[] = {
        {"left half: right of the palette", {100, 200, 150, 700}, 150, TRUE},
        {"left half, negative: left of it", {-300, 200, -250, 700}, -448, TRUE},
        {"right half: left of the palette", {1800, 200, 1850, 700}, 1652, FALSE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const drawtools::ColourPickerPlace p = drawtools::ColourPickerPosition(desktop, row.palette);
        EXPECT_EQ(p.at.x, row.x);
        // One height serves for all rows, as the three palettes share their top and bottom edges.
        EXPECT_EQ(p.at.y, 550);
        EXPECT_EQ(p.customBesideRight, row.besideRight);
        EXPECT_FALSE(p.customBelow);
    }
    EXPECT_EQ(drawtools::PaletteButtonsOf(32991), (drawtools::PaletteSelection{1397, 1524}));
    EXPECT_EQ(drawtools::PaletteButtonsOf(33005), (drawtools::PaletteSelection{1396, 1531}));
    // Erase-all has no palette button to press in, which is expressed as a pair of zeros.
    EXPECT_EQ(drawtools::PaletteButtonsOf(1398), (drawtools::PaletteSelection{0, 0}));
    // An id that is not a width item gives no value, so a caller can tell it from a width.
    EXPECT_FALSE(drawtools::WidthPixels(32939).has_value());
}

// ----------------------------------------------------------------------- share targets, capture

TEST_F(RoomFixture, ShareTargetsLeaveOutTheClientsOwnWindows) {
    CreateRoom();
    // The name carries a suffix here, yet the window titled just "Velmora" has to be left out as
    // the client's own.
    session->appName = L"Velmora_D";
    // The handles are made-up numbers that tell the entries apart. The two flags are visible and
    // child. Of these nine windows Notes alone is offered: the others are hidden, a child,
    // untitled, the shell's desktop window or the client's own.
    std::vector<sharetargets::WindowFacts> windows = {
        {reinterpret_cast<HWND>(0x10), true, false, L"Notes"},
        {reinterpret_cast<HWND>(0x11), false, false, L"Hidden"},
        {reinterpret_cast<HWND>(0x12), true, true, L"Child"},
        {reinterpret_cast<HWND>(0x13), true, false, L""},
        {reinterpret_cast<HWND>(0x14), true, false, L"Program Manager"},
        {reinterpret_cast<HWND>(0x15), true, false, L"Velmora"},
        {reinterpret_cast<HWND>(0x16), true, false, L"Participants"},
        {reinterpret_cast<HWND>(0x17), true, false, L"Chat"},
        {reinterpret_cast<HWND>(0x18), true, false, L"Screen drawing"},
    };
    // Together with Notes this makes 251 eligible windows, well over the limit of 200.
    for (int i = 0; i < 250; ++i)
        windows.push_back({reinterpret_cast<HWND>(static_cast<INT_PTR>(0x100 + i)), true, false,
                           L"Window " + std::to_wstring(i)});
    ctrl->shareWindowSource = [&windows] { return windows; };
    ctrl->ShowShareTargetMenu(FALSE, FALSE);
    const std::vector<S_DSLIST> &targets = ctrl->shareTargets.Targets();
    ASSERT_EQ(targets.size(), 201u) << "the desktop and 200 windows, the 202nd is left out";
    EXPECT_EQ(targets[0].menuId, 1234u);
    EXPECT_EQ(targets[0].title, L"Whole desktop");
    EXPECT_EQ(targets[0].window, nullptr);
    EXPECT_EQ(targets[1].title, L"Notes");
    EXPECT_EQ(targets[1].window, reinterpret_cast<HWND>(0x10));
    EXPECT_EQ(targets[2].title, L"Window 0");
    // Notes takes one of the 200 places, so the numbered windows run from 0 to 198. The ids count
    // up from the desktop's 1234, which makes the last one 1234 + 200 = 1434.
    EXPECT_EQ(targets[200].title, L"Window 198");
    EXPECT_EQ(targets[200].menuId, 1434u);
    // Two monitors name the sharing one.
    ScreenSourceGuard screens(TwoMonitors());
    // The monitors are read again when the menu is built, so showing it a second time is enough to
    // change the title.
    ctrl->ShowShareTargetMenu(FALSE, FALSE);
    EXPECT_EQ(ctrl->shareTargets.Targets()[0].title, L"Whole desktop (Main monitor)");
    EXPECT_EQ(ctrl->shareTargets.Targets()[0].menuId, 1234u);
    // Dismissing the popup (0) finds no target and does nothing.
    ctrl->StartShare(0);
    EXPECT_EQ(session->shareArea, 0u);
}

// A chosen program window becomes the session's shared window (what the desktop video
// captures); the whole desktop clears it again.
TEST_F(RoomFixture, AChosenWindowBecomesTheSharedWindowAndTheDesktopClearsIt) {
    CreateRoom();
    session->myChannel = 0;
    session->chiefChannel = 0;
    ::ShowWindow(frame->m_hWnd, SW_SHOWNA);
    const HWND shared = frame->m_hWnd;
    // A real window is needed here, so the frame's own handle is offered. Its made-up title is not
    // one of the client's, so the filter lets it through.
    ctrl->shareWindowSource = [shared] {
        return std::vector<sharetargets::WindowFacts>{{shared, true, false, L"Shared notes"}};
    };
    ctrl->ShowShareTargetMenu(FALSE, FALSE);
    ASSERT_EQ(ctrl->shareTargets.Targets().size(), 2u);
    // The ids come from the list that ShowShareTargetMenu has just built, so the menu has to be
    // shown before StartShare can find its target.
    ctrl->StartShare(ctrl->shareTargets.Targets()[1].menuId);
    EXPECT_EQ(session->sharedWindow, shared);
    // shareArea holds the handle cut to 32 bits, and sharedWindow the full handle.
    EXPECT_EQ(session->shareArea, static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(shared)));
    // Entry 0 is the desktop. Its window is null, and that clears both fields.
    ctrl->StartShare(ctrl->shareTargets.Targets()[0].menuId);
    EXPECT_EQ(session->sharedWindow, nullptr);
    EXPECT_EQ(session->shareArea, 0u);
}

TEST(ShareTargets, WindowLeftEdgeAgainstTheSharingMonitor) {
    // What counts is the left edge plus the frame width, and it must lie in 0 to 1919. -4 + 4 = 0
    // is still inside, -5 + 4 = -1 is outside, and 1916 + 4 = 1920 is already past the right end.
    const RECT monitor{0, 0, 1920, 1080};
    EXPECT_TRUE(sharetargets::NeedsMoveToMonitor(1920 - 4, 4, monitor)) << "at the right end";
    EXPECT_FALSE(sharetargets::NeedsMoveToMonitor(-4, 4, monitor)) << "frame width onto the left edge";
    EXPECT_TRUE(sharetargets::NeedsMoveToMonitor(-5, 4, monitor));
}

// Escape during the capture (a synthesised low-level key) ends it: the hooks go, the overlay
// goes and nothing is pasted; a right button picks only once.
TEST_F(RoomFixture, CaptureEndsOnEscapeWithoutPasting) {
    CreateRoom();
    ::ShowWindow(frame->m_hWnd, SW_SHOWNA);
    ctrl->BeginWindowCapture(TRUE);
    ASSERT_TRUE(ctrl->captureActive);
    ASSERT_NE(ctrl->captureOverlay, nullptr);
    // Both hooks must be in place at this point, or finding them null at the end would prove
    // nothing.
    EXPECT_TRUE(ctrl->keyboardHook && ctrl->mouseHook);
    ClearJournal(frame->board);

    MSLLHOOKSTRUCT mouse{};
    // The hook procedure is called directly and no mouse has moved, so the window under the
    // pointer is set by hand.
    ctrl->windowUnderMouse = frame->m_hWnd;
    // A result of 1 keeps the message from the window below, so picking a window does not also
    // open its context menu.
    EXPECT_EQ(CRoomCtrlDlg::CaptureMouseProc(HC_ACTION, WM_RBUTTONDOWN, reinterpret_cast<LPARAM>(&mouse)), 1);
    // The rectangle is copied before the window changes. If the button's release picked again,
    // pickedRect would turn into the bar's rectangle and the second comparison would fail.
    RECT picked = ctrl->pickedRect;
    ctrl->windowUnderMouse = ctrl->m_hWnd;
    EXPECT_EQ(CRoomCtrlDlg::CaptureMouseProc(HC_ACTION, WM_RBUTTONUP, reinterpret_cast<LPARAM>(&mouse)), 1);
    RECT frameRect{};
    ::GetWindowRect(frame->m_hWnd, &frameRect);
    EXPECT_TRUE(::EqualRect(&picked, &frameRect));
    EXPECT_TRUE(::EqualRect(&ctrl->pickedRect, &frameRect)) << "the second button message picks nothing";

    KBDLLHOOKSTRUCT key{};
    key.vkCode = VK_ESCAPE;
    EXPECT_EQ(CRoomCtrlDlg::CaptureKeyboardProc(HC_ACTION, WM_KEYDOWN, reinterpret_cast<LPARAM>(&key)), 1);
    // The capture need not be over when the hook procedure returns, so its end is awaited with
    // messages being pumped.
    ASSERT_TRUE(PumpUntil([&] { return !ctrl->captureActive; }, 3000));
    EXPECT_EQ(ctrl->keyboardHook, nullptr);
    EXPECT_EQ(ctrl->mouseHook, nullptr);
    EXPECT_EQ(ctrl->captureOverlay, nullptr);
    EXPECT_EQ(Journal(frame->board).find(L"1: "), std::wstring::npos) << Journal(frame->board);
}

// The overlay copies its rectangle of the screen to the clipboard as a bitmap of that size
// and reports 1; with the clipboard held elsewhere it reports 0.
// The reports the capture overlay posted to the test's window (lParam of each).
std::vector<LPARAM> g_captureReports;

// A window procedure has no object to write to, so the reports go into the global list. It runs on
// the test's own thread while that pumps messages, so no lock is needed.
LRESULT CALLBACK RecordCaptureReport(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CAPTURE_DONE) {
        g_captureReports.push_back(lParam);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST(CaptureWnd, CapturedRegionLeavesABitmapOfItsSize) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &RecordCaptureReport;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PresentTestCaptureReports";
    ::RegisterClassW(&wc);
    // A window without size that is not shown: it exists to receive the overlay's report.
    classlib::UniqueWindow notify(::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                                    nullptr, wc.hInstance, nullptr));
    ASSERT_TRUE(notify);
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "clipboard busy" : "clipboard free");
        CCaptureWnd overlay;
        ASSERT_TRUE(overlay.CreateOverlay(nullptr, notify.Get()));
        ::SendMessageW(overlay.m_hWnd, WM_CAPTURE_REGION, MAKEWPARAM(10, 20), MAKELPARAM(48, 36));
        // The message packs the corner, 10 and 20, into wParam and the size, 48 by 36, into
        // lParam. The overlay has taken over the size by the time the call returns.
        EXPECT_EQ(overlay.veilWidth, 48);
        RECT r{};
        ::GetWindowRect(overlay.m_hWnd, &r);
        EXPECT_EQ(r.right - r.left, 48);
        // Another thread holds the clipboard open until the report has come.
        classlib::UniqueHandle opened(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        // The events are declared before the thread that waits on them. Both are manual-reset, so
        // a signal given early is still seen by a later wait.
        classlib::UniqueHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        std::thread holder;
        if (busy) {
            // The clipboard belongs to the thread that opened it, so a second thread is needed to
            // make it busy. Its wait ends after five seconds even if release is not signalled.
            holder = std::thread([&] {
                if (::OpenClipboard(nullptr)) {
                    ::SetEvent(opened.Get());
                    ::WaitForSingleObject(release.Get(), 5000);
                    ::CloseClipboard();
                }
            });
            // The capture must not start before the clipboard is really held, otherwise it could
            // succeed and report 1.
            ASSERT_EQ(::WaitForSingleObject(opened.Get(), 3000), WAIT_OBJECT_0);
        }
        ::SendMessageW(overlay.m_hWnd, WM_CAPTURE_START, 0, 0);
        // The overlay hides itself as soon as the capture starts, so that its veil is not part of
        // the picture.
        EXPECT_FALSE(::IsWindowVisible(overlay.m_hWnd));
        // Removes the report of the previous round. The new one is not lost, as it is posted and
        // reaches the window only in the pumping below.
        g_captureReports.clear();
        const bool reported = testsupport::PumpUntil([] { return !g_captureReports.empty(); }, 3000);
        if (busy) {
            ::SetEvent(release.Get());
            // The thread is joined before the next assertion. An ASSERT that left the test with a
            // joinable std::thread would end the whole process.
            holder.join();
        }
        ASSERT_TRUE(reported);
        if (busy) {
            EXPECT_EQ(g_captureReports.front(), 0);
            continue;
        }
        EXPECT_EQ(g_captureReports.front(), 1);
        ASSERT_TRUE(::OpenClipboard(nullptr));
        // The bitmap belongs to the clipboard: it is not deleted here, and it has to be measured
        // before CloseClipboard.
        const HBITMAP bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
        BITMAP info{};
        // The outcome is kept in a variable so that the clipboard is closed before the ASSERT can
        // leave the test.
        const bool read = bitmap && ::GetObjectW(bitmap, sizeof(info), &info) == sizeof(info);
        ::CloseClipboard();
        ASSERT_TRUE(read);
        EXPECT_EQ(info.bmWidth, 48);
        EXPECT_EQ(info.bmHeight, 36);
    }
}

// ----------------------------------------------------------------------- second camera

TEST(SecondCamera, ChoiceAndFitting) {
    // 0xFFFFFFFF means that no choice was stored yet, 65535 that there is no second camera. A
    // stored camera is kept unless it is the main one; otherwise the first device other than the
    // main camera is taken, so main 1 gives 0. A stored 65535 does not stick: with two devices the
    // choice is made anew.
    struct Choice {
        const char *name;
        uint32_t stored, mainCamera;
        size_t devices;
        uint32_t chosen;
    } choices[] = {
        {"first run, main 0, two devices", 0xFFFFFFFFu, 0, 2, 1},
        {"first run, main 1", 0xFFFFFFFFu, 1, 2, 0},
        {"stored equal to the main camera", 1, 1, 3, 0},
        {"one device: none", 0xFFFFFFFFu, 0, 1, 65535},
        {"none stored, two devices now", 65535, 0, 2, 1},
        {"another camera is kept", 2, 0, 3, 2},
    };
    for (const Choice &c : choices) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(secondvideo::ChooseCamera(c.stored, c.mainCamera, c.devices), c.chosen);
    }
    // The picture keeps 4:3, or 16:9 when wide, and is centred. At 640 x 400 the height limits it:
    // 400 * 4 / 3 = 533, and (640 - 533) / 2 = 53. At 1280 x 600 wide it is 1066, from 107 to
    // 1173. At 400 x 600 the width limits it: 300 high from 150 to 450, with the left edge at -1.
    struct Fit {
        int cx, cy;
        bool wide;
        RECT picture;
    } fits[] = {
        {640, 400, false, {53, 0, 586, 400}},
        {400, 600, false, {-1, 150, 399, 450}},
        {1280, 600, true, {107, 0, 1173, 600}},
    };
    for (const Fit &f : fits) {
        SCOPED_TRACE(f.cx);
        const RECT r = secondvideo::FitPicture(f.cx, f.cy, f.wide);
        EXPECT_TRUE(::EqualRect(&r, &f.picture))
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(RoomFixture, AnObserverNeverGetsASecondCameraSender) {
    // Level 4 is the observer's. It is set before the pane is asked for a sender, and the request
    // itself is made with TRUE.
    session->localUser.userLevel = 4;
    CRoomSecondVideoDlg pane(nullptr);
    pane.CreateSender(TRUE);
    EXPECT_EQ(pane.sender, nullptr);
}

// In presentation the board's event 25 hides and shows the bar in place and the unpinned side
// pane as a strip at the left edge as high as the monitor; outside presentation, or with the side
// pane pinned, nothing changes.
TEST_F(RoomFixture, BoardEventShowsAndHidesTheBarsInPresentation) {
    CreateRoom();
    using classlib::DispArg;
    ScreenSourceGuard screens(TwoMonitors());
    CManageToolDlg side(frame.get(), &session->host);
    ASSERT_TRUE(side.Create());
    // The session gets a pointer to a local object, which has to be taken back before the test
    // ends.
    session->manageTool = &side;
    ::SetWindowPos(frame->m_hWnd, nullptr, 100, 100, 800, 600,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::ShowWindow(ctrl->m_hWnd, SW_SHOWNA);
    ::ShowWindow(side.m_hWnd, SW_SHOWNA);
    // Makes the board raise its event 25 with the two flags, so the frame is reached by the same
    // way as in a real presentation.
    const auto event25 = [&](BOOL showCtrl, BOOL showSide) {
        frame->board.CallVoid(0x6002, {DispArg::Long(25), DispArg::Bool(showCtrl), DispArg::Bool(showSide)});
    };
    // A window counts as visible only if its parents are, which is why the frame was shown first.
    // Comparing with FALSE turns the BOOL into a bool for the pair.
    const auto shown = [&] {
        return std::make_pair(::IsWindowVisible(ctrl->m_hWnd) != FALSE,
                              ::IsWindowVisible(side.m_hWnd) != FALSE);
    };
    session->fullScreen = 0;
    event25(FALSE, FALSE);
    EXPECT_EQ(shown(), std::make_pair(true, true)) << "not in presentation";

    session->fullScreen = 1;
    session->sidePaneShown = 0;
    event25(FALSE, FALSE);
    EXPECT_EQ(shown(), std::make_pair(false, false));
    event25(TRUE, TRUE);
    EXPECT_EQ(shown(), std::make_pair(true, true));
    RECT strip{};
    ::GetWindowRect(side.m_hWnd, &strip);
    // Coming back, the side pane has the width of the strip and not its own. Its height is 1080
    // plus the pixel by which the full-screen frame overlaps the monitor at the top and bottom.
    EXPECT_EQ(strip.right - strip.left, CRoomMainViewDlg::kAutoHideStripWidth);
    EXPECT_EQ(strip.bottom - strip.top, 1082);

    session->sidePaneShown = 1;
    event25(FALSE, FALSE);
    // The same event still hides the bar: pinning protects the side pane alone.
    EXPECT_EQ(shown(), std::make_pair(false, true)) << "a pinned side pane stays";
    // side is destroyed before the fixture's session, which would otherwise be left with a
    // dangling pointer.
    session->manageTool = nullptr;
}

// Without a test's answer the pointer asks the agenda list whether its current page is a slide
// show: there it toggles the laser, elsewhere it is tool 4 with the laser off.
TEST_F(RoomFixture, PointerAsksTheAgendaForASlideShow) {
    CreateRoom();
    CRoomAgendaListDlg agenda(frame.get());
    ASSERT_TRUE(agenda.Create());
    session->agendaList = &agenda;
    // Two pages: kind 15 is a slide show, kind 1 an ordinary page. They are added in this order,
    // so currentPage 0 and 1 below refer to them.
    for (const auto &[kind, file] : {std::pair<uint8_t, const char *>{15, "s_000_0"}, {1, "p_001_0"}}) {
        AgendaItemRecord record;
        record.bytes[8] = kind;
        // The name starts at byte 16 with two bytes per character. Only the low byte is written,
        // which is enough for these ASCII names as long as the high byte is zero.
        for (size_t i = 0; file[i]; ++i)
            record.bytes[16 + 2 * i] = static_cast<uint8_t>(file[i]);
        agenda.AddAgendaItems(0, &record);
    }
    // A hook set by a test would answer in place of the agenda, so it has to be empty here.
    ASSERT_EQ(ctrl->slideShowPage, nullptr);
    agenda.currentPage = 0;
    ClearJournal(frame->board);
    ctrl->OnCheckPointCommand(32940);
    EXPECT_TRUE(ctrl->laserPointer);
    EXPECT_EQ(Count(Journal(frame->board), L"22: "), 0u) << Journal(frame->board);
    agenda.currentPage = 1;
    ClearJournal(frame->board);
    // The laser is still on from the slide-show page. Choosing the pointer on an ordinary page has
    // to switch it off and select tool 4.
    ctrl->OnCheckPointCommand(32940);
    EXPECT_FALSE(ctrl->laserPointer);
    EXPECT_NE(Journal(frame->board).find(L"22: i2 4\n"), std::wstring::npos) << Journal(frame->board);
    // The agenda list is local to the test, so the session has to let go of it first.
    session->agendaList = nullptr;
}

// Every room type's pictures (normal, hover, selected) are in the language library at the
// picker's cell size.
TEST(RoomTypePictures, EveryTypeHasItsThreePictures) {
    size_t count = 0;
    const RoomTypeRow *rows = RoomTypeRows(count);
    // Without rows the loop would check nothing and the test would pass.
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i)
        for (const UINT id : rows[i].bitmaps) {
            // Width and height 0 without a default-size flag load the picture at its stored size,
            // so the comparison below is with the resource itself. The wrapper deletes the bitmap
            // after each round.
            classlib::UniqueBitmap picture(static_cast<HBITMAP>(
                ::LoadImageW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0)));
            ASSERT_TRUE(picture) << "type " << rows[i].code << ", picture " << id;
            const SIZE size = classlib::BitmapSize(picture.Get());
            // A wrong size is reported and the loop goes on, whereas a missing picture stops the
            // test, as there is nothing to measure.
            EXPECT_EQ(size.cx, kPickerCellWidth) << id;
            EXPECT_EQ(size.cy, kPickerCellHeight) << id;
        }
}
