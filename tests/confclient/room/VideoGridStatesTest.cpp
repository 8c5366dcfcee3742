// The video grid as a window on real windows under the null driver, with a real connection to the
// stand-in server: floating and docking with what the server hears (536, 546), the board told
// which view is active, pop-out opacity from the slider, collapse and expand, the edge drag kept
// between the minimum and the work area, the saved "Floating_Video", and the panes where the
// layout function says for the grid's client size.
#include "ConnectedRoomFixture.h"
#include "TestSupport.h"

#include "media/GridLayout.h"
#include "media/RoomVideoViewDlg.h"
#include "media/RoomVideoViewTopDlg.h"
#include "net/RegistryHelpers.h"
#include "net/wire/WireBytes.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// This name ends the per-user registry key that AppKey builds, and the fixture deletes that whole
// tree before and after a test. It must stay a name that no other program or test keeps settings
// under.
constexpr wchar_t kApp[] = L"VelmoraGridStatesTest";
constexpr uint16_t kOwnChannel = 2;

// Screen coordinates, frame included. If the call fails, the rectangle stays zeroed.
RECT WindowRect(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return r;
}

// Gives each test a connected room in board mode with a docked grid. Tests drive the grid through
// its own methods or window messages, then look at four places for the effect: the real window,
// the session, the registry, and what the server or the board's journal recorded.
class GridStates : public roomtest::ConnectedRoomFixture {
protected:
    // The registry is emptied before the session gets its application name, so no place saved by
    // an earlier run can reach the new grid. The journal and the server's list are cleared last,
    // so that a test finds there what it caused itself and not the traffic of connecting.
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, AppKey().c_str());
        session->appName = kApp;
        ASSERT_TRUE(session->LoadLayoutIni());
        CreateRoom();
        Connect(kOwnChannel);
        session->roomType = 4;
        session->viewMode = 1;
        session->myChannel = kOwnChannel;
        session->roomReady = 1;
        // Kept on the heap because one test destroys the grid and builds a second in its place.
        // The fixture owns whichever object this pointer holds at the end.
        grid = new CRoomVideoViewDlg(frame.get());
        ASSERT_TRUE(grid->Create(CRoomVideoViewDlg::kTemplate, nullptr));
        session->videoView = grid;
        grid->CreatePanes(static_cast<uint16_t>(session->GetVideoCount(0)));
        ClearJournal(frame->board);
        server.ClearReceived();
    }
    // The session lets go of the grid before the window is destroyed. The registry tree is deleted
    // after that, because a grid destroyed while floating writes its place then, and the value
    // would otherwise outlive the test. The grid is null when SetUp stopped early.
    void TearDown() override {
        session->videoView = nullptr;
        if (grid) {
            grid->DestroyWindow();
            delete grid;
        }
        ::RegDeleteTreeW(HKEY_CURRENT_USER, AppKey().c_str());
        ConnectedRoomFixture::TearDown();
    }
    static std::wstring AppKey() { return std::wstring(L"Software\\BrenloSoft\\") + kApp; }
    // Makes the grid a popped-out top-level window at the rectangle, as the room arrangement does.
    void PopOutAt(int x, int y, int cx, int cy) {
        const HWND w = grid->m_hWnd;
        ::SetParent(w, nullptr);
        // SetParent leaves the style bits alone, so WS_CHILD has to be swapped for WS_POPUP by
        // hand. The new frame takes effect with SWP_FRAMECHANGED in the call that also places the
        // window.
        const LONG_PTR style = ::GetWindowLongPtrW(w, GWL_STYLE);
        ::SetWindowLongPtrW(w, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_CHILD)) | WS_POPUP | WS_BORDER);
        ::SetWindowPos(w, nullptr, x, y, cx, cy,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
        grid->SetPopup(TRUE);
    }
    // The last body the server got for the code; empty when none came within the wait.
    std::vector<uint8_t> Last(uint16_t code) {
        // Pumps messages for up to 3 seconds and stops at the first body with this code, even one
        // that came earlier. A test with two phases must therefore clear the server's list in
        // between, or the old body ends the wait at once.
        if (!PumpUntil([&] { return server.CountOf(code) > 0; }, 3000))
            return {};
        std::vector<uint8_t> body;
        // Later matches overwrite earlier ones, so the newest body wins when several came.
        for (const auto &p : server.Received())
            if (p.code == code)
                body = p.body;
        return body;
    }
    void SendMouse(UINT message, POINT screen) {
        // Mouse messages carry client coordinates, and a drag moves the window's origin. The
        // conversion is therefore repeated for each message and not done once for the whole drag.
        POINT client = screen;
        ::ScreenToClient(grid->m_hWnd, &client);
        ::SendMessageW(grid->m_hWnd, message, message == WM_MOUSEMOVE ? MK_LBUTTON : 0,
                       MAKELPARAM(client.x, client.y));
    }

    CRoomVideoViewDlg *grid = nullptr;
};

// Floating starts from the popped-out state here, so the window must keep its rectangle while its
// role changes. Docking then undoes the style, the menu mark and the state held by the server.
TEST_F(GridStates, FloatingWhilePoppedOutKeepsThePlaceTellsTheServerAndDockingSavesIt) {
    // Four different numbers, so that a swapped coordinate or size shows up in the checks below.
    PopOutAt(150, 120, 500, 450);
    grid->SetFloating(TRUE);

    const HWND w = grid->m_hWnd;
    const RECT r = WindowRect(w);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.bottom - r.top, 450);
    // Floating replaces the popped-out state and does not add to it: the flag falls although the
    // window is still a parentless popup.
    EXPECT_FALSE(grid->poppedOut);
    const LONG_PTR style = ::GetWindowLongPtrW(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CHILD);
    EXPECT_EQ(::GetParent(w), nullptr);
    EXPECT_TRUE(::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    ASSERT_NE(grid->topBar, nullptr);
    EXPECT_TRUE(::IsWindowVisible(grid->topBar->m_hWnd));
    // The menu mark of command 32971 follows the floating state: set here, cleared after docking.
    EXPECT_TRUE(MenuChecked(ctrl->menu, 32971));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(w, CRoomVideoViewDlg::kCountButton)));
    // 536: floating, own channel; 546: kind 3, on.
    EXPECT_EQ(Last(536), (std::vector<uint8_t>{1, kOwnChannel, 0}));
    const std::vector<uint8_t> state = Last(546);
    // The size check must stop the test, since the lines below read up to offset 8. The channel
    // lies at 4 and the kind at 6, both 16-bit little-endian, and the on flag is the last byte.
    ASSERT_EQ(state.size(), 9u);
    EXPECT_EQ(wire::LoadLE16(state.data() + 4), kOwnChannel);
    EXPECT_EQ(wire::LoadLE16(state.data() + 6), 3);
    EXPECT_EQ(state[8], 1);
    // The board is the active view beside the floating grid in board mode.
    EXPECT_NE(Journal(frame->board).find(L"51: bool 1"), std::wstring::npos) << Journal(frame->board);

    // Docking: a child again, the place saved as six numbers, and the server told.
    server.ClearReceived();
    grid->SetFloating(FALSE);
    EXPECT_TRUE(::GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(MenuChecked(ctrl->menu, 32971));
    // The last four numbers are left, top, width and height, not right and bottom. The first is 0
    // after docking and 1 for a grid that is to float again.
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, AppKey().c_str(), L"Floating_Video", L""),
              L"0,0,150,120,500,450");
    EXPECT_EQ(Last(536), (std::vector<uint8_t>{0, kOwnChannel, 0}));
    EXPECT_EQ(Last(546).back(), 0);
}

// The saved text is written before LoadFloatingVideoPos runs, so the grid acts on it as it would
// on what an earlier room left.
TEST_F(GridStates, ASavedPlaceFloatsTheNextGridThereAndNonsenseGivesTheDefault) {
    WriteRegString(HKEY_CURRENT_USER, AppKey().c_str(), L"Floating_Video", L"1,0,130,90,640,480");
    grid->LoadFloatingVideoPos();
    EXPECT_TRUE(grid->floating);
    const RECT r = WindowRect(grid->m_hWnd);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 90);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    // Destroyed while floating, it keeps the place for the next room.
    grid->DestroyWindow();
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, AppKey().c_str(), L"Floating_Video", L""),
              L"1,0,130,90,640,480");

    // A second object stands for the next room's grid. The member takes the new pointer so that
    // TearDown destroys and frees this one.
    delete grid;
    grid = new CRoomVideoViewDlg(frame.get());
    ASSERT_TRUE(grid->Create(CRoomVideoViewDlg::kTemplate, nullptr));
    session->videoView = grid;
    // The leading 1 asks for floating, but the text breaks off at the fourth value. The whole
    // entry is then refused: no floating, the default rectangle 924 wide, and a log line naming
    // the value.
    WriteRegString(HKEY_CURRENT_USER, AppKey().c_str(), L"Floating_Video", L"1,0,130,garbage");
    grid->LoadFloatingVideoPos();
    EXPECT_FALSE(grid->floating);
    EXPECT_EQ(grid->savedFloatRect.right - grid->savedFloatRect.left, 924);
    EXPECT_NE(LogText().find("Floating_Video"), std::string::npos);
}

// One command toggles both ways, and the session's videoViewFullRect says which way comes next: 1
// is expanded, 0 is collapsed.
TEST_F(GridStates, APoppedOutGridCollapsesToNineteenPixelsAndExpandsToItsHeight) {
    PopOutAt(200, 100, 460, 430);
    ASSERT_EQ(session->videoViewFullRect, 1u);
    ::SendMessageW(grid->m_hWnd, WM_COMMAND, CRoomVideoViewDlg::kCollapseButton, 0);
    RECT r = WindowRect(grid->m_hWnd);
    EXPECT_EQ(session->videoViewFullRect, 0u);
    EXPECT_EQ(r.bottom - r.top, CRoomVideoViewDlg::kCollapsedHeight);
    // The top edge stays put, so the window shrinks from below.
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(grid->popupButtonBitmaps[0], 10879u);
    // Moved while collapsed, it expands where it is to the height it had.
    ::SetWindowPos(grid->m_hWnd, nullptr, 260, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(grid->m_hWnd, WM_COMMAND, CRoomVideoViewDlg::kCollapseButton, 0);
    r = WindowRect(grid->m_hWnd);
    EXPECT_EQ(session->videoViewFullRect, 1u);
    EXPECT_EQ(r.left, 260);
    EXPECT_EQ(r.top, 140);
    // The height comes back, not the old bottom edge: from 140 down the window now ends at 570,
    // where it ended at 530 before.
    EXPECT_EQ(r.bottom - r.top, 430);
    EXPECT_EQ(grid->popupButtonBitmaps[0], 10960u);
}

// The rows share one window and depend on their order, each starting from the rectangle the one
// before left. The window begins at 300..900 by 200..700. Pulled in to 400, the right edge stops
// at 300 + 420 = 720, and that 720 is the fixed right side of the second row.
TEST_F(GridStates, AnEdgeDragStaysBetweenTheMinimumAndTheWorkArea) {
    PopOutAt(300, 200, 600, 500);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    struct Row {
        const char *name;
        POINT press; // offset from the window's corner named by the edge
        POINT to;    // where the cursor goes, screen
        int edge;
        RECT want; // left, top, right, bottom
    };
    const Row rows[] = {
        {"the right edge dragged in stops at 420 wide",
         {599, 250},
         {400, 250},
         HTRIGHT,
         {300, 200, 720, 700}},
        {"the bottom-left corner dragged far out stops at the work area",
         {0, 499},
         {-5000, 5000},
         HTBOTTOMLEFT,
         {720 - (work.right - work.left), 200, 720, 200 + (work.bottom - work.top)}},
        // Far below, but within the 16 bits a mouse message carries.
        {"the top edge dragged down stops at 415 high", {200, 0}, {500, 3000}, HTTOP, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const RECT before = WindowRect(grid->m_hWnd);
        // The offset is added to the left and top whatever the edge, so 599 in a window 600 wide
        // is its last column and 499 in a height of 500 its last row.
        const POINT press{before.left + row.press.x, before.top + row.press.y};
        SendMouse(WM_LBUTTONDOWN, press);
        // Without a recognised edge the move would drag nothing, so the row ends here.
        ASSERT_EQ(grid->resizeEdge, row.edge);
        SendMouse(WM_MOUSEMOVE, row.to);
        SendMouse(WM_LBUTTONUP, row.to);
        EXPECT_EQ(grid->resizeEdge, 0);
        const RECT r = WindowRect(grid->m_hWnd);
        // This row has no rectangle of its own because its start depends on the work area. With
        // one 1040 high the bottom is at 1240, and the top stops at 1240 - 415 = 825.
        if (row.edge == HTTOP) {
            EXPECT_EQ(r.bottom, before.bottom);
            EXPECT_EQ(r.bottom - r.top, CRoomVideoViewDlg::kMinHeight);
        } else {
            // The work area limits the size and not the position: the corner opposite the dragged
            // one stays, so the left edge may lie far off the screen.
            EXPECT_EQ(r.left, row.want.left);
            EXPECT_EQ(r.top, row.want.top);
            EXPECT_EQ(r.right, row.want.right);
            EXPECT_EQ(r.bottom, row.want.bottom);
        }
    }
    // A press inside the window, off the edges, starts no drag.
    const RECT now = WindowRect(grid->m_hWnd);
    SendMouse(WM_LBUTTONDOWN, {now.left + 100, now.top + 100});
    EXPECT_EQ(grid->resizeEdge, 0);
}

// Setting a trackbar's position from code sends its parent no scroll message, so the test sends
// the grid's slider message itself after each change.
TEST_F(GridStates, TheSliderMakesAPoppedOutGridLayeredWithItsPositionAsAlpha) {
    const HWND slider = ::GetDlgItem(grid->m_hWnd, CRoomVideoViewDlg::kOpacitySlider);
    ASSERT_NE(slider, nullptr);
    ::SendMessageW(slider, TBM_SETPOS, TRUE, 150);
    // Docked, the slider changes nothing.
    ::SendMessageW(grid->m_hWnd, CRoomVideoViewDlg::kSliderMoving, CRoomVideoViewDlg::kOpacitySlider, 0);
    EXPECT_FALSE(::GetWindowLongPtrW(grid->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    PopOutAt(200, 100, 460, 430);
    ::SendMessageW(grid->m_hWnd, CRoomVideoViewDlg::kSliderMoving, CRoomVideoViewDlg::kOpacitySlider, 0);
    EXPECT_TRUE(::GetWindowLongPtrW(grid->m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    // The call fails for a layered window whose attributes were never set this way, so success
    // already shows that the grid applied an alpha and not just the style bit.
    ASSERT_TRUE(::GetLayeredWindowAttributes(grid->m_hWnd, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 150);
    EXPECT_TRUE(flags & LWA_ALPHA);
    // The range starts at 70: the grid never becomes invisible.
    ::SendMessageW(slider, TBM_SETPOS, TRUE, 10);
    ::SendMessageW(grid->m_hWnd, CRoomVideoViewDlg::kSliderMoving, CRoomVideoViewDlg::kOpacitySlider, 0);
    ASSERT_TRUE(::GetLayeredWindowAttributes(grid->m_hWnd, nullptr, &alpha, &flags));
    // The trackbar clamps 10 to the start of its range, and the grid uses the position it reads
    // back.
    EXPECT_EQ(alpha, 70);
}

// The expected places come from the layout function, fed with the grid's own input. What is tested
// is that the real windows follow it, not that its numbers are right.
TEST_F(GridStates, PanesStandWhereTheLayoutSaysForTheClientSize) {
    struct Row {
        const char *name;
        uint16_t type;
        uint32_t viewMode;
        int cx, cy;
    } rows[] = {
        {"room type 17 in the video view", 17, 0, 700, 520},
        {"room type 21 in the video view", 21, 0, 900, 500},
        {"the board column of four", 4, 1, 206, 420},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->roomType = row.type;
        session->viewMode = row.viewMode;
        // The video count depends on the room type, so the panes are made anew after the session
        // changes and before the size is applied.
        grid->CreatePanes(static_cast<uint16_t>(session->GetVideoCount(0)));
        ::SetWindowPos(grid->m_hWnd, nullptr, 0, 0, row.cx, row.cy,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        // The client size is read back because the grid may have a frame. WM_SIZE is then sent by
        // hand, so the panes are laid out even if the window already had this size.
        RECT client{};
        ::GetClientRect(grid->m_hWnd, &client);
        ::SendMessageW(grid->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        const gridlayout::Result want = gridlayout::Layout(grid->LayoutInput(client.right, client.bottom));
        ASSERT_FALSE(want.stopped) << want.why;
        // An empty result would let the loop below pass without comparing a single pane.
        ASSERT_FALSE(want.panes.empty());
        for (const auto &place : want.panes) {
            SCOPED_TRACE(place.pane);
            // The window rectangle is in screen coordinates and the layout in the grid's client
            // coordinates. Mapping the rectangle as two points brings both into one system.
            RECT r = WindowRect(grid->GetVideoWindow(static_cast<uint16_t>(place.pane))->m_hWnd);
            ::MapWindowPoints(nullptr, grid->m_hWnd, reinterpret_cast<POINT *>(&r), 2);
            EXPECT_EQ(r.left, place.rect.x);
            EXPECT_EQ(r.top, place.rect.y);
            EXPECT_EQ(r.right - r.left, place.rect.cx);
            EXPECT_EQ(r.bottom - r.top, place.rect.cy);
        }
    }
}

} // namespace
