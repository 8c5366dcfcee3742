// The message window's skin from the language library: its buttons take the size of their
// pictures, the narrowest width counts the shown action buttons and the transfer bar's picture,
// the title buttons carry their tool tips; and a peer who is not there is named in the line.
#include "NeighbourFixture.h"

#include "TestSupport.h"

#include "people/MessangeDlg.h"
#include "people/PeopleResourceIds.h"

#include <commctrl.h>

#include <gtest/gtest.h>

using neighbourtest::NeighbourSession;

namespace {

constexpr uint16_t kOwn = 1, kAnn = 7, kBob = 8;

class MessengerSkin : public ::testing::Test {
protected:
    void SetUp() override {
        session.localUser.userIndex = kOwn;
        session.AddLobbyUserRecord(kAnn, L"ann", L"Ann Berg");
        session.AddLobbyUserRecord(kBob, L"bob", L"Bob Marsh");
    }
    void TearDown() override {
        for (CMessangeDlg *window : session.messengers)
            if (window)
                window->CloseOnShutdown();
    }
    CMessangeDlg *Open(uint16_t user = kAnn) {
        session.DeliverToMessenger(3, user, L"", FALSE);
        for (CMessangeDlg *window : session.messengers)
            if (window && window->peerIndex == user)
                return window;
        return nullptr;
    }
    static SIZE SizeOf(HWND control) {
        RECT r{};
        ::GetWindowRect(control, &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    NeighbourSession session;
};

TEST_F(MessengerSkin, ButtonsAndTheNarrowestWidthFollowThePictures) {
    struct Case {
        const char *name;
        bool invitationsHidden;
        uint16_t peer; // a window of its own for each case
        int minWidth;  // the shown 75-wide action buttons and the 100-wide transfer bar
    } cases[] = {{"invitations shown", false, kAnn, 3 * 75 + 100},
                 {"invitations hidden", true, kBob, 2 * 75 + 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t word20 = session.confOption.U32(20);
        session.confOption.SetU32(20, c.invitationsHidden ? word20 | (1u << 21) : word20 & ~(1u << 21));
        CMessangeDlg *w = Open(c.peer);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->minWidth, c.minWidth);
        for (const int id : {IDC_MSG_SAVE, IDC_MSG_FILESEND, IDC_MSG_INVITE}) {
            const SIZE size = SizeOf(::GetDlgItem(w->m_hWnd, id));
            EXPECT_EQ(size.cx, 75) << id;
            EXPECT_EQ(size.cy, 49) << id;
        }
        EXPECT_TRUE(w->titleLoaded);
        RECT window{};
        ::GetWindowRect(w->m_hWnd, &window);
        EXPECT_GE(window.right - window.left, c.minWidth); // no saved place: the narrowest width
    }
}

TEST_F(MessengerSkin, TheTitleButtonsCarryTheirToolTips) {
    CMessangeDlg *w = Open();
    ASSERT_NE(w, nullptr);
    // The library's window icon, which the minimised window draws.
    EXPECT_NE(::SendMessageW(w->m_hWnd, WM_GETICON, ICON_BIG, 0), 0);
    const HWND tip = testsupport::FindToolTipOf(w->m_hWnd);
    ASSERT_EQ(tip, w->toolTip.m_hWnd);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 4);
    for (const auto &[id, key] :
         {std::pair{IDC_MSG_MINIMIZE, L"IDCT_BTN_MINIMIZE"},
          std::pair{IDC_MSG_MAXIMIZE, L"IDCT_BTN_MAXIMIZE"}, std::pair{IDC_MSG_CLOSE, L"IDCT_BTN_ROOMCLOSE"},
          std::pair{IDC_MSG_RESTORE, L"IDCT_BTN_RESTORE"}}) {
        const std::wstring text = testsupport::ToolTipText(tip, ::GetDlgItem(w->m_hWnd, id));
        EXPECT_EQ(text, session.LoadText(key)) << id;
        EXPECT_FALSE(text.empty()) << id;
    }
}

TEST_F(MessengerSkin, APeerWhoIsNotThereIsNamedAndHisNameIsNoFormat) {
    session.AddLobbyUserRecord(9, L"odd", L"100%s %d");
    CMessangeDlg *w = Open(9);
    ASSERT_NE(w, nullptr);
    w->ShowIncomingEvent(CMessangeDlg::kPeerAbsent, session.LoadText(L"IDS_MSG_NONUSER"), L"", 0xFFFF);
    ASSERT_FALSE(w->lines.empty());
    EXPECT_EQ(w->lines.back(), L"100%s %d is not online.");
}

} // namespace
