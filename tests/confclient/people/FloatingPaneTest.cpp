// The side panes leaving the side pane host: where a first float goes, the limits of a resize,
// the collapsed height; then the real participant list and chat from their templates flipping
// between child and popup, taking the slider's opacity, docking on the close command, and the
// only open pane refusing to collapse.
#include "NeighbourFixture.h"

#include "TestSupport.h"

#include "people/PeopleResourceIds.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserListDlg.h"
#include "room/FloatingPane.h"
#include "session/wire/RoomArrangement.h"
#include "shell/BitmapSlider.h"

#include <commctrl.h>

#include <gtest/gtest.h>

using neighbourtest::NeighbourSession;

namespace {

using floatingpane::DragRect;
using floatingpane::EdgeCursor;
using floatingpane::EdgeResizes;

::testing::AssertionResult SameRect(const RECT &got, const RECT &want) {
    if (EqualRect(&got, &want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << got.left << "," << got.top << "," << got.right << "," << got.bottom << " want "
           << want.left << "," << want.top << "," << want.right << "," << want.bottom;
}

TEST(FloatingPaneRules, FirstFloatCollapsedHeightAndResizeLimits) {
    // 225 to 17 pixels left of the anchor, 150 high, as far below it as the pane asks.
    EXPECT_TRUE(SameRect(floatingpane::FirstFloatRect({1000, 80}, 299), {775, 379, 983, 529}));
    EXPECT_TRUE(SameRect(floatingpane::FirstFloatRect({1000, 80}, 149), {775, 229, 983, 379}));
    EXPECT_TRUE(SameRect(floatingpane::ShownRect({10, 20, 300, 400}, false), {10, 20, 300, 39}));
    EXPECT_TRUE(SameRect(floatingpane::ShownRect({10, 20, 300, 400}, true), {10, 20, 300, 400}));

    const RECT work{0, 0, 1024, 700};
    const RECT window{100, 100, 400, 300};
    const SIZE least{floatingpane::kMinWidth, floatingpane::kMinHeight};
    struct Case {
        const char *name;
        int edge;
        POINT cursor;
        RECT want;
    } cases[] = {
        {"left edge past the right edge stops at 208 wide", HTLEFT, {500, 150}, {192, 100, 400, 300}},
        {"left edge to 100 wide stops at 208", HTLEFT, {300, 150}, {192, 100, 400, 300}},
        {"left edge within the limits follows", HTLEFT, {50, 150}, {50, 100, 400, 300}},
        {"bottom above the top stops at 150 high", HTBOTTOM, {200, 20}, {100, 100, 400, 250}},
        {"right edge past the work area's width", HTRIGHT, {2000, 150}, {100, 100, 1124, 300}},
        {"top edge past the work area's height", HTTOP, {200, -900}, {100, -400, 400, 300}},
        {"bottom-right corner moves both", HTBOTTOMRIGHT, {500, 450}, {100, 100, 500, 450}},
        {"top-left corner at the minimum", HTTOPLEFT, {399, 299}, {192, 150, 400, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameRect(DragRect(window, c.edge, c.cursor, work, least), c.want));
    }

    // A collapsed pane only widens or narrows, and shows only the horizontal sizing cursor.
    for (int edge = HTLEFT; edge <= HTBOTTOMRIGHT; ++edge) {
        SCOPED_TRACE(edge);
        const bool sideways = edge == HTLEFT || edge == HTRIGHT;
        EXPECT_TRUE(EdgeResizes(edge, true));
        EXPECT_EQ(EdgeResizes(edge, false), sideways);
        EXPECT_EQ(EdgeCursor(edge, false) != nullptr, sideways);
        EXPECT_NE(EdgeCursor(edge, true), nullptr);
    }
    EXPECT_FALSE(EdgeResizes(HTCLIENT, true));
    EXPECT_EQ(EdgeCursor(HTTOPRIGHT, true), IDC_SIZENESW);
    EXPECT_EQ(EdgeCursor(HTBOTTOMRIGHT, true), IDC_SIZENWSE);
    EXPECT_EQ(EdgeCursor(HTTOP, true), IDC_SIZENS);
}

RECT WindowRect(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return r;
}

bool IsPopupWithoutParent(HWND w) {
    const LONG_PTR style = ::GetWindowLongPtrW(w, GWL_STYLE);
    return (style & WS_POPUP) && !(style & WS_CHILD) && ::GetAncestor(w, GA_PARENT) == ::GetDesktopWindow();
}

BYTE LayeredAlpha(HWND w) {
    BYTE alpha = 0;
    COLORREF key = 0;
    DWORD flags = 0;
    if (!(::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYERED) ||
        !::GetLayeredWindowAttributes(w, &key, &alpha, &flags))
        return 255;
    return alpha;
}

class FloatingPanes : public ::testing::Test {
protected:
    void SetUp() override {
        column.m_hWnd = session.window.Get();
        session.paneStates = {1, 1, 1, 1};
        session.roomReady = 1;
    }
    void TearDown() override { column.m_hWnd = nullptr; }
    // The point a first float goes from without a room frame: the screen's right less 150.
    RECT FirstFloat(int below) const {
        return floatingpane::FirstFloatRect({::GetSystemMetrics(SM_CXSCREEN) - 150, 0}, below);
    }

    NeighbourSession session;
    classlib::CDialog column{0};
};

TEST_F(FloatingPanes, TheListFloatsCollapsesTakesTheSliderAndDocksOnClose) {
    CRoomUserListDlg list(&column);
    ASSERT_TRUE(list.Create());
    session.userList = &list;
    const HWND w = list.m_hWnd;
    ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDC_USERLIST_FLOAT, BN_CLICKED), 0);
    EXPECT_TRUE(IsPopupWithoutParent(w));
    EXPECT_TRUE(::GetWindowLongPtrW(w, GWL_STYLE) & WS_BORDER);
    EXPECT_TRUE(list.poppedOut);
    EXPECT_TRUE(SameRect(WindowRect(w), FirstFloat(149)));

    ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDC_USERLIST_EXPAND, BN_CLICKED), 0);
    EXPECT_EQ(session.paneStates[wire::kPaneUserList], 0u);
    EXPECT_EQ(WindowRect(w).bottom - WindowRect(w).top, floatingpane::kCollapsedHeight);
    ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDC_USERLIST_EXPAND, BN_CLICKED), 0);
    EXPECT_EQ(WindowRect(w).bottom - WindowRect(w).top, floatingpane::kMinHeight) << "its former height";

    // The slider's move sets the layered alpha of the floating window.
    const HWND slider = ::GetDlgItem(w, IDC_USERLIST_ALPHA);
    ::SendMessageW(slider, TBM_SETPOS, TRUE, 120);
    ::SendMessageW(w, CBitmapSlider::kMsgMoving, IDC_USERLIST_ALPHA, 120);
    EXPECT_EQ(LayeredAlpha(w), 120);

    // Moved, then closed from its system menu: docked, opaque, a child of the host again.
    ::SetWindowPos(w, nullptr, 40, 60, 300, 200, SWP_NOZORDER);
    ::SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(::IsWindow(w));
    EXPECT_TRUE(::GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(::GetParent(w), column.m_hWnd);
    EXPECT_EQ(LayeredAlpha(w), 255);
    EXPECT_FALSE(list.poppedOut);
    // Docked, the close command does nothing.
    ::SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(::GetParent(w), column.m_hWnd);

    // The next float returns to where it was, with its opacity.
    ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDC_USERLIST_FLOAT, BN_CLICKED), 0);
    EXPECT_TRUE(SameRect(WindowRect(w), {40, 60, 340, 260}));
    EXPECT_EQ(LayeredAlpha(w), 120);
    session.userList = nullptr;
    list.DestroyWindow();
}

TEST_F(FloatingPanes, TheOnlyOpenDockedListRefusesToCollapse) {
    CRoomUserListDlg list(&column);
    ASSERT_TRUE(list.Create());
    session.userList = &list;
    CRoomTxtChatDlg chat(&column); // never created: only its saved state counts
    session.txtChat = &chat;
    const HWND expand = ::GetDlgItem(list.m_hWnd, IDC_USERLIST_EXPAND);
    struct Case {
        const char *name;
        uint32_t chatOpen;
        bool pressReachesButton;
    } cases[] = {{"the chat is open too", 1, true}, {"the list is the only open pane", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.paneStates = {0, 0, 1, c.chatOpen};
        // A press as the program's loop routes it: the button takes the mouse when it gets it.
        ::PostMessageW(expand, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        testsupport::PumpRoutedUntil([] { return false; }, 100);
        EXPECT_EQ(::GetCapture() == expand, c.pressReachesButton);
        ::ReleaseCapture();
        EXPECT_EQ(session.paneStates[wire::kPaneUserList], 1u);
    }
    session.txtChat = nullptr;
    session.userList = nullptr;
    list.DestroyWindow();
}

TEST_F(FloatingPanes, TheChatFloatsBelowTheListsPlaceAndKeepsItsMaximisedFlagWhenDocked) {
    CRoomTxtChatDlg chat(&column);
    ASSERT_TRUE(chat.Create());
    const HWND w = chat.m_hWnd;
    ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDC_CHAT_FLOAT, BN_CLICKED), 0);
    EXPECT_TRUE(IsPopupWithoutParent(w));
    EXPECT_TRUE(SameRect(WindowRect(w), FirstFloat(299)));
    ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDC_CHAT_POPUP, BN_CLICKED), 0);
    EXPECT_EQ(WindowRect(w).bottom - WindowRect(w).top, floatingpane::kCollapsedHeight);
    EXPECT_FALSE(::IsWindowVisible(chat.OutputField())) << "collapsed to its title strip";
    ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDC_CHAT_POPUP, BN_CLICKED), 0);
    EXPECT_TRUE(::IsWindowVisible(chat.OutputField()));

    ::SendMessageW(w, WM_COMMAND, 1061, 0);
    EXPECT_TRUE(chat.floatPane.maximized);
    ::SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(::GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(::IsZoomed(w));
    EXPECT_TRUE(chat.floatPane.maximized) << "the next float maximises again";
    ::SendMessageW(w, WM_COMMAND, 1063, 0);
    EXPECT_FALSE(chat.floatPane.maximized);
    chat.DestroyWindow();
}

} // namespace
