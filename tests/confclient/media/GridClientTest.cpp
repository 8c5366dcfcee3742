// Through the real program: Velmora.exe in a room of its own on the stand-in server. The View
// item that floats the video grid makes it a top-level popup with its title strip, the server
// hears 536 and 546, the board is told it is the active view; the panes stand where the layout
// function says for the grid's client size in two room types; a room left while the grid floats
// keeps "Floating_Video", and the next room's grid floats at that place.
#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"

#include "media/GridLayout.h"
#include "net/RegistryHelpers.h"
#include "net/wire/WireBytes.h"
#include "room/RoomResourceIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 20000;
constexpr int kStripPresentation = 1414;

// The stand-in language library's layout records of the room types tried here.
const gridlayout::Record kType17{5, 5, 0, 0}, kType30{2, 2, 0, 0};

RECT WindowRect(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return r;
}

class GridClient : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Floating_Video");
        journal = program.Path() + L"\\board.journal";
        client.SetEnvironment(L"VELMORA_STANDIN_JOURNAL", journal);
        lobby.Install();
        rooms.Install();
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }

    // Opens a room and waits for the n-th entry; answers the grid (the parent of pane 0).
    HWND EnterRoom(size_t entry) {
        page.SendCommand(main, 400, L"2\nG-1\nGrid room\n");
        if (!page.WaitFor(
                [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) >= entry; },
                kTimeout))
            return nullptr;
        HWND pane = nullptr;
        page.WaitFor(
            [&] { return (pane = ClientProcess::FindWindowWithText(client.Id(), L"RVideo0")) != nullptr; },
            kTimeout);
        return pane ? ::GetParent(pane) : nullptr;
    }
    bool Floats(HWND grid) const {
        const LONG_PTR style = ::GetWindowLongPtrW(grid, GWL_STYLE);
        return (style & WS_POPUP) && !(style & WS_CHILD) && ::IsWindowVisible(grid) &&
               ::GetAncestor(grid, GA_PARENT) == ::GetDesktopWindow();
    }
    // The panes' rectangles in the grid against the layout of the type for its client size.
    bool PanesMatch(HWND grid, uint16_t type, const gridlayout::Record &record, int videoCount,
                    std::string &why) {
        RECT client{};
        ::GetClientRect(grid, &client);
        gridlayout::Input in;
        in.roomType = type;
        in.records[type] = record;
        in.videoCount = videoCount;
        in.viewWidth = client.right;
        in.viewHeight = client.bottom;
        in.floating = true;
        const gridlayout::Result want = gridlayout::Layout(in);
        if (want.stopped || want.panes.size() != static_cast<size_t>(videoCount)) {
            why = "the layout gave " + std::to_string(want.panes.size()) + " panes";
            return false;
        }
        for (const auto &place : want.panes) {
            const HWND pane =
                ::FindWindowExW(grid, nullptr, L"#32770", (L"RVideo" + std::to_wstring(place.pane)).c_str());
            if (!pane) {
                why = "no pane " + std::to_string(place.pane);
                return false;
            }
            RECT r = WindowRect(pane);
            ::MapWindowPoints(nullptr, grid, reinterpret_cast<POINT *>(&r), 2);
            const gridlayout::Rect got{r.left, r.top, r.right - r.left, r.bottom - r.top};
            if (!(got == place.rect)) {
                why = "pane " + std::to_string(place.pane) + " at " + std::to_string(got.x) + "," +
                      std::to_string(got.y) + " " + std::to_string(got.cx) + "x" + std::to_string(got.cy) +
                      ", the layout says " + std::to_string(place.rect.x) + "," +
                      std::to_string(place.rect.y) + " " + std::to_string(place.rect.cx) + "x" +
                      std::to_string(place.rect.cy);
                return false;
            }
        }
        return true;
    }
    // Changes the room's type on the server and sizes the grid from outside, then waits for the
    // panes to stand where the layout says.
    void ExpectLayoutOf(HWND grid, uint8_t type, const gridlayout::Record &record, int videoCount, int cx,
                        int cy) {
        SCOPED_TRACE("room type " + std::to_string(type));
        ASSERT_TRUE(rooms.ChangeRoomType(rooms.Snapshot().at(0).roomIndex, type));
        // Pane n exists once the type's panes are made.
        ASSERT_TRUE(page.WaitFor(
            [&] {
                return ::FindWindowExW(grid, nullptr, L"#32770",
                                       (L"RVideo" + std::to_wstring(videoCount - 1)).c_str()) != nullptr;
            },
            kTimeout));
        // Sized from outside until the client has taken the new type: each try a new size, so
        // each one reaches the grid's size handling.
        std::string why;
        int nudge = 0;
        ASSERT_TRUE(page.WaitFor(
            [&] {
                nudge = 1 - nudge;
                ::SetWindowPos(grid, nullptr, 0, 0, cx, cy + nudge,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                return PanesMatch(grid, type, record, videoCount, why);
            },
            kTimeout))
            << why;
    }

    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    testsupport::RegistryValueGuard floatingGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey,
                                                  L"Floating_Video"};
    std::wstring journal;
    HWND main = nullptr;
};

TEST_F(GridClient, TheGridFloatsWithItsStripLaysOutByRoomTypeAndComesBackWhereItWasLeft) {
    main = LogIn(kTimeout);
    ASSERT_NE(main, nullptr) << Log();
    const HWND grid = EnterRoom(1);
    ASSERT_NE(grid, nullptr) << Log();
    EXPECT_FALSE(Floats(grid));
    const HWND roomCtrl = ClientProcess::FindHolderOf(client.Id(), IDC_RC_VIEWMENU);
    ASSERT_NE(roomCtrl, nullptr);

    // View item 32971: a top-level popup with its title strip; 536 and 546 on the server.
    server.ClearReceived();
    const size_t journalBefore = testsupport::ReadFileBytes(journal).size();
    ::PostMessageW(roomCtrl, WM_COMMAND, IDM_RC_FLOATINGVIDEO, 0);
    ASSERT_TRUE(page.WaitFor([&] { return Floats(grid); }, kTimeout)) << Log();
    HWND strip = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            for (HWND child = ::GetWindow(grid, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                if (::GetDlgItem(child, kStripPresentation))
                    strip = child;
            return strip && ::GetParent(strip) == grid && ::IsWindowVisible(strip);
        },
        kTimeout));
    EXPECT_EQ(WindowRect(strip).top, WindowRect(grid).top + 1); // inside the grid's 1-pixel border
    standin::ServerPacket popup, state;
    ASSERT_TRUE(server.WaitForPacket(536, kTimeout, &popup));
    ASSERT_TRUE(server.WaitForPacket(546, kTimeout, &state));
    ASSERT_EQ(popup.body.size(), 3u);
    ASSERT_EQ(state.body.size(), 9u);
    EXPECT_EQ(popup.body[0], 1);
    EXPECT_EQ(wire::LoadLE16(popup.body.data() + 1), wire::LoadLE16(state.body.data() + 4))
        << "the own channel";
    EXPECT_EQ(wire::LoadLE16(state.body.data() + 6), 3);
    EXPECT_EQ(state.body[8], 1);
    // The board journal shows the active view set.
    EXPECT_TRUE(page.WaitFor(
        [&] {
            return testsupport::ReadFileBytes(journal).find("51: bool 1", journalBefore) != std::string::npos;
        },
        kTimeout))
        << testsupport::ReadFileBytes(journal);

    // The panes of two room types, for the client size the grid has.
    ExpectLayoutOf(grid, 17, kType17, 25, 760, 600);
    ExpectLayoutOf(grid, 30, kType30, 5, 700, 560);

    // Left while floating: "Floating_Video" keeps the six numbers of the place.
    ::SetWindowPos(grid, nullptr, 140, 110, 720, 540, SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT left = WindowRect(grid);
    ASSERT_TRUE(rooms.DeleteRoom(rooms.Snapshot().at(0).roomIndex, 0));
    ASSERT_TRUE(page.WaitFor([&] { return !::IsWindow(grid); }, kTimeout)) << Log();
    const std::wstring saved =
        ReadRegString(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"Floating_Video", L"");
    EXPECT_EQ(saved, L"1,0,140,110,720,540") << "left at " << left.left << "," << left.top;

    // The next room's grid floats there.
    const HWND next = EnterRoom(2);
    ASSERT_NE(next, nullptr) << Log();
    ASSERT_TRUE(page.WaitFor([&] { return Floats(next); }, kTimeout)) << Log();
    const RECT again = WindowRect(next);
    EXPECT_EQ(again.left, 140);
    EXPECT_EQ(again.top, 110);
    EXPECT_EQ(again.right - again.left, 720);
    EXPECT_EQ(again.bottom - again.top, 540);
}

} // namespace
