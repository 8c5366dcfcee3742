// The bar's window buttons and mouse: maximise and restore for the chief (every participant's
// window, command 538) and for others (only the own), the chief's choice of the SyncMenu on a
// right-button release, the top strip that drags and maximises the frame, the room-type
// balloon of highlighted menu items, and arrow keys in the address box, all through the
// window's own messages and message loop against the in-process stand-in server.
#include "ConnectedRoomFixture.h"

#include "room/BalloonTip.h"

#include "classlib/WinApp.h"

#include <commctrl.h>

#include <vector>

using roomtest::ConnectedRoomFixture;

namespace {

// The maximise states the server received, in order.
std::vector<int> MaximizeStates(standin::ConfServer &server) {
    std::vector<int> states;
    for (const standin::ServerPacket &p : server.Received())
        if (p.code == wire::CMD_CONF_MAXIMIZE && p.body.size() == 3 && p.body[0] == 1 && p.body[1] == 0)
            states.push_back(p.body[2]);
    return states;
}

// Records the caption presses the frame is sent and keeps them from starting the system's
// move loop, which would wait for a real mouse.
struct CaptionPresses {
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
        if (m == WM_NCLBUTTONDOWN && wp == HTCAPTION) {
            reinterpret_cast<CaptionPresses *>(data)->points.push_back(
                {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
            return 0;
        }
        return ::DefSubclassProc(w, m, wp, lp);
    }
    CaptionPresses(HWND w) : window(w) {
        ::SetWindowSubclass(window, &Proc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~CaptionPresses() { ::RemoveWindowSubclass(window, &Proc, 1); }
    HWND window;
    std::vector<POINT> points;
};

class BarButtons : public ConnectedRoomFixture {
protected:
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        CreateRoom();
        Connect();
        session->myChannel = 2;
        session->localUser.userLevel = 2; // a participant: the control right only as the chief
        session->inRoom = 1;
        ::SetWindowPos(frame->m_hWnd, nullptr, 30, 40, 500, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
        ::ShowWindow(ctrl->m_hWnd, SW_SHOWNA);
    }
    void SetChief(bool chief) { session->chiefChannel = chief ? 2 : 5; }
    void Click(UINT id) { ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    bool Shown(UINT id) { return ::IsWindowVisible(::GetDlgItem(ctrl->m_hWnd, id)) != FALSE; }
    bool Zoomed() { return ::IsZoomed(frame->m_hWnd) != FALSE; }
    // A chief's maximise as the last step: once its 538 arrives every earlier one has too.
    std::vector<int> StatesAfterAMarker() {
        SetChief(true);
        if (Zoomed())
            ctrl->RestoreMainView();
        const size_t before = MaximizeStates(server).size();
        Click(IDC_RC_MAXIMIZE);
        EXPECT_TRUE(PumpUntil([&] { return MaximizeStates(server).size() > before; }, 3000));
        std::vector<int> states = MaximizeStates(server);
        if (!states.empty())
            states.pop_back();
        return states;
    }
};

} // namespace

// The maximise and restore buttons change the own frame for everyone; only a chief's reach the
// server, and the kept room rectangle is the unmaximised one however often it is maximised.
TEST_F(BarButtons, MaximizeAndRestoreButtonsByRole) {
    SetChief(false);
    Click(IDC_RC_MAXIMIZE);
    EXPECT_TRUE(Zoomed());
    EXPECT_TRUE(Shown(IDC_RC_RESTORE));
    EXPECT_FALSE(Shown(IDC_RC_MAXIMIZE));
    Click(IDC_RC_RESTORE);
    EXPECT_FALSE(Zoomed());
    EXPECT_TRUE(Shown(IDC_RC_MAXIMIZE));
    EXPECT_FALSE(Shown(IDC_RC_RESTORE));

    SetChief(true);
    Click(IDC_RC_MAXIMIZE);
    ctrl->MaximizeMainView(); // a second maximise (the server's 538 coming back) keeps the rectangle
    EXPECT_EQ(session->roomRect.left, 30);
    EXPECT_EQ(session->roomRect.right, 530);
    Click(IDC_RC_RESTORE);
    EXPECT_FALSE(Zoomed());
    ASSERT_TRUE(PumpUntil([&] { return MaximizeStates(server).size() >= 2; }, 3000));
    EXPECT_EQ(MaximizeStates(server), (std::vector<int>{1, 0}));
    Click(IDC_RC_MINIMIZE);
    EXPECT_TRUE(::IsIconic(frame->m_hWnd));
}

// A right-button release on a window button lets the chief choose everyone's windows or only
// his own; the menu is the session's, hung at the button's lower left corner. Others get no menu.
TEST_F(BarButtons, SyncMenuChoosesBetweenEveryoneAndOnlyHere) {
    session->roomMenus[1] = ::CreatePopupMenu();
    ::AppendMenuW(session->roomMenus[1], MF_STRING, IDM_SINKMENU_SINK, L"everyone");
    ::AppendMenuW(session->roomMenus[1], MF_STRING, IDM_SINKMENU_PERSONAL, L"only here");
    UINT answer = 0;
    std::vector<POINT> asked;
    ctrl->trackSyncMenu = [&](HMENU menu, POINT at) {
        EXPECT_EQ(menu, session->roomMenus[1]);
        asked.push_back(at);
        return answer;
    };
    const auto releaseRight = [&](UINT id) {
        const size_t before = asked.size();
        ::PostMessageW(::GetDlgItem(ctrl->m_hWnd, id), WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
        // Until the menu was asked for or the release has gone through the loop unanswered.
        testsupport::PumpRoutedUntil(
            [&] {
                return asked.size() > before ||
                       (HIWORD(::GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) == 0;
            },
            3000);
    };
    SetChief(false);
    releaseRight(IDC_RC_MAXIMIZE);
    EXPECT_TRUE(asked.empty());

    SetChief(true);
    answer = IDM_SINKMENU_PERSONAL;
    RECT button{}; // before the maximised frame lays the bar out again
    ::GetWindowRect(::GetDlgItem(ctrl->m_hWnd, IDC_RC_MAXIMIZE), &button);
    releaseRight(IDC_RC_MAXIMIZE);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].x, button.left);
    EXPECT_EQ(asked[0].y, button.bottom);
    EXPECT_TRUE(Zoomed());
    answer = 0; // nothing chosen: nothing changes
    releaseRight(IDC_RC_RESTORE);
    EXPECT_TRUE(Zoomed());
    answer = IDM_SINKMENU_SINK;
    releaseRight(IDC_RC_RESTORE);
    EXPECT_FALSE(Zoomed());
    ASSERT_TRUE(PumpUntil([&] { return !MaximizeStates(server).empty(); }, 3000));
    ctrl->trackSyncMenu = nullptr;
    // Only the restore for everyone was sent, not the personal maximise.
    EXPECT_EQ(StatesAfterAMarker(), (std::vector<int>{0}));
}

// The top strip (1 <= x < width, 1 <= y <= 31): a double click maximises or restores the frame
// locally; a press drags the frame by its caption unless it is maximised or presenting.
TEST_F(BarButtons, TopStripDragsAndDoubleClickMaximizes) {
    SetChief(true);
    RECT client{};
    ::GetClientRect(ctrl->m_hWnd, &client);
    const int w = client.right;
    ASSERT_GT(w, 40);
    struct Row {
        const char *name;
        int x, y;
        bool inside;
    } rows[] = {
        {"top left corner", 1, 1, true},  {"left edge", 0, 10, false},
        {"top edge", 10, 0, false},       {"last column", w - 1, 31, true},
        {"past the right", w, 10, false}, {"below the strip", 10, 32, false},
    };
    CaptionPresses presses(frame->m_hWnd);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ::SendMessageW(ctrl->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(row.x, row.y));
        EXPECT_EQ(Zoomed(), row.inside);
        if (Zoomed())
            ctrl->RestoreMainView();
        presses.points.clear();
        ::SendMessageW(ctrl->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.x, row.y));
        ASSERT_EQ(presses.points.size(), row.inside ? 1u : 0u);
        if (row.inside) {
            POINT screen{row.x, row.y};
            ::ClientToScreen(ctrl->m_hWnd, &screen);
            EXPECT_EQ(presses.points[0].x, screen.x);
            EXPECT_EQ(presses.points[0].y, screen.y);
        }
    }
    // No drag of a maximised frame; no drag and no double click in presentation mode.
    presses.points.clear();
    ctrl->MaximizeMainView();
    ::SendMessageW(ctrl->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ctrl->RestoreMainView();
    session->fullScreen = 1;
    ::SendMessageW(ctrl->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(ctrl->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_FALSE(Zoomed());
    session->fullScreen = 0;
    EXPECT_TRUE(presses.points.empty());
    // The double clicks were the own window's only.
    EXPECT_TRUE(StatesAfterAMarker().empty());
}

// Highlighting a room-type item names it in the balloon at the item (5VIDEO like any other);
// another item, a closed menu or a user without the control right ends or shows nothing.
TEST_F(BarButtons, RoomTypeBalloonFollowsTheHighlightedItem) {
    SetChief(true);
    ctrl->BuildRoomTypeMenu();
    ASSERT_NE(ctrl->balloonTip.Window(), nullptr);
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, 32916, L"open");
    ::AppendMenuW(menu, MF_STRING, 32857, L"five");
    ::AppendMenuW(menu, MF_STRING, 32833, L"document");
    const auto select = [&](UINT id, UINT flags) {
        ::SendMessageW(ctrl->m_hWnd, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(menu));
    };
    const std::wstring five = session->LoadText(L"IDS_ROOMTYPE_5VIDEO");
    ASSERT_FALSE(five.empty());
    select(32857, MF_HILITE);
    EXPECT_TRUE(ctrl->balloonTip.Tracking());
    EXPECT_EQ(std::wstring(ctrl->balloonTip.Text()), five);
    select(32916, MF_HILITE);
    EXPECT_FALSE(ctrl->balloonTip.Tracking());
    select(32833, MF_HILITE);
    EXPECT_EQ(std::wstring(ctrl->balloonTip.Text()), session->LoadText(L"IDS_ROOMTYPE_DOCUMENT"));
    select(0xFFFF, 0xFFFF); // the menu closed
    EXPECT_FALSE(ctrl->balloonTip.Tracking());
    SetChief(false);
    select(32857, MF_HILITE);
    EXPECT_FALSE(ctrl->balloonTip.Tracking());
    ::DestroyMenu(menu);
}

// Arrow keys in the address box move its caret (the room's page keys are skipped there).
TEST_F(BarButtons, ArrowKeysInTheAddressBoxMoveTheCaret) {
    const HWND box = ::GetDlgItem(ctrl->m_hWnd, IDC_RC_URLBOX);
    ASSERT_NE(box, nullptr);
    const HWND edit = ::FindWindowExW(box, nullptr, L"Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    ::SetWindowTextW(edit, L"abc");
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 3, 3);
    ::PostMessageW(edit, WM_KEYDOWN, VK_LEFT, 1);
    DWORD start = 3;
    EXPECT_TRUE(testsupport::PumpRoutedUntil(
        [&] {
            ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
            return start == 2;
        },
        3000))
        << start;
}

namespace {

// The picture's pixels as 32-bit rows.
std::vector<uint32_t> Pixels(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof info, &info))
        return {};
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = info.bmWidth;
    header.bmiHeader.biHeight = info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    const HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, bitmap, 0, info.bmHeight, pixels.data(), &header, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

} // namespace

// The menus' items show the library's picture of their image id; items without one show none,
// and every picture the menus ask for is in the library.
using roomtest::RoomFixture;

TEST_F(RoomFixture, MenuItemsCarryTheLibrarysPictures) {
    CreateRoom();
    struct Row {
        UINT id;
        UINT image; // 0: none
    } rows[] = {
        {32916, 10947}, {32963, 10948}, {32904, 10950}, {1003, 0},      {1142, 10951}, {1038, 11029},
        {32918, 10953}, {1368, 10986},  {32964, 10957}, {32935, 10912}, {1398, 10916}, {32941, 0},
    };
    HBITMAP first = nullptr;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_BITMAP;
        ASSERT_TRUE(::GetMenuItemInfoW(ctrl->menu, row.id, FALSE, &info));
        if (!row.image) {
            EXPECT_EQ(info.hbmpItem, nullptr);
            continue;
        }
        ASSERT_NE(info.hbmpItem, nullptr);
        EXPECT_NE(info.hbmpItem, first); // one picture per image id
        first = first ? first : info.hbmpItem;
        classlib::UniqueBitmap library(
            static_cast<HBITMAP>(::LoadImageW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(row.image),
                                              IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        const std::vector<uint32_t> want = Pixels(library.Get());
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(Pixels(info.hbmpItem), want);
    }
    EXPECT_EQ(LogText().find("is not in the resource library"), std::string::npos) << LogText();
}
