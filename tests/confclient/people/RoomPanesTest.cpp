// The room's participant panes as real windows from their templates: the chat shows its lines and
// locks its input by the right to type; the list shows its rows in their order; the owner-drawn
// menus take their texts from the text table.
#include "NeighbourFixture.h"

#include "people/PeopleResourceIds.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserListDlg.h"
#include "shell/KitResourceIds.h"
#include "shell/MenuCH.h"

#include <commctrl.h>

#include <gtest/gtest.h>

using neighbourtest::ItemText;
using neighbourtest::NeighbourSession;

namespace {

std::wstring ListText(HWND list, int row, int column) {
    wchar_t buffer[64] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 64;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

TEST(RoomPanes, ChatShowsItsLinesAndLocksTheInputOfThoseWhoMayNotType) {
    NeighbourSession session;
    classlib::CDialog column(0);
    column.m_hWnd = session.window.Get();
    CRoomTxtChatDlg chat(&column);
    chat.AppendChatMessage(0, L"12:00 ", L"start", 0); // before the window: kept for it
    ASSERT_TRUE(chat.Create());
    chat.AppendChatMessage(1, L"Ann: hello", L"Ann", RGB(255, 0, 0));
    EXPECT_EQ(ItemText(chat.m_hWnd, IDC_CHAT_OUTPUT), L"[12:00 start]\r\nAnn: hello\r\n");

    struct Case {
        const char *name;
        uint16_t level;
        int16_t chief;
        uint32_t chatForAll;
        BOOL canType;
    } cases[] = {
        {"chat open to all", 0, -1, 1, TRUE},
        {"chat closed, not chief", 0, -1, 0, FALSE},
        {"chat closed, chief", 0, 2, 0, TRUE},
        {"observer as chief", 4, 2, 1, FALSE},
    };
    session.myChannel = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.localUser.userLevel = c.level;
        session.chiefChannel = c.chief;
        session.chatForAll = c.chatForAll;
        chat.RefreshChatPermission();
        EXPECT_EQ(::IsWindowEnabled(chat.InputField()) ? TRUE : FALSE, c.canType);
    }
    chat.ClearChatText();
    EXPECT_EQ(ItemText(chat.m_hWnd, IDC_CHAT_OUTPUT), L"");
    chat.DestroyWindow();
    column.m_hWnd = nullptr;
}

TEST(RoomPanes, ParticipantListShowsRowsInOrderWithTheCountTitle) {
    NeighbourSession session;
    session.roomMaxUsers = 10;
    classlib::CDialog column(0);
    column.m_hWnd = session.window.Get();
    CRoomUserListDlg list(&column);
    ASSERT_TRUE(list.Create());
    list.AddUserRow(L"zoe", L"Zoe", 1, 0, TRUE, FALSE, 2, 5);
    list.AddUserRow(L"ann", L"Ann", 2, 0, TRUE, FALSE, 2, 9);
    list.AddUserRow(L"max", L"Max", 3, 0, TRUE, FALSE, 2, 7);
    const HWND control = ::GetDlgItem(list.m_hWnd, IDC_USERLIST_LIST);
    EXPECT_EQ(::SendMessageW(control, LVM_GETITEMCOUNT, 0, 0), 3);
    list.SortRows(0);
    EXPECT_EQ(ListText(control, 0, 0), L"Ann");
    EXPECT_EQ(ListText(control, 2, 1), L"zoe");
    list.MoveSpeakerRow(3);
    EXPECT_EQ(ListText(control, 0, 0), L"Max");
    list.RemoveUserRow(2);
    EXPECT_EQ(::SendMessageW(control, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(neighbourtest::WindowText(list.m_hWnd), session.LoadText(L"IDMS_USERLIST") + L" (2/10)");
    list.DestroyWindow();
    column.m_hWnd = nullptr;
}

TEST(RoomPanes, OwnerDrawnMenuItemsTakeTheirTextFromTheTable) {
    NeighbourSession session;
    CMenuCH menu;
    ASSERT_TRUE(session.AppendMenuText(&menu, 32820, L"IDMS_VIDEO_SENDSTOP", IDB_KIT_MENU_PICTURE));
    ASSERT_TRUE(session.AppendMenuText(&menu, 32999, L"IDMS_NO_SUCH_KEY"));
    EXPECT_FALSE(session.AppendMenuText(static_cast<CMenuCH *>(nullptr), 1, L"IDMS_CAM_CTRL"));
    ASSERT_EQ(menu.Items().size(), 2u);
    EXPECT_STREQ(menu.Items()[0]->text, session.LoadText(L"IDMS_VIDEO_SENDSTOP").c_str());
    EXPECT_FALSE(session.LoadText(L"IDMS_VIDEO_SENDSTOP").empty());
    EXPECT_TRUE(menu.Items()[0]->bitmap.IsValid());
    EXPECT_STREQ(menu.Items()[1]->text, L""); // a missing key gives an empty item
    EXPECT_FALSE(menu.Items()[1]->bitmap.IsValid());
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_ID;
    ASSERT_TRUE(::GetMenuItemInfoW(menu.m_hMenu, 0, TRUE, &info));
    EXPECT_EQ(info.wID, 32820u);
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
}

TEST(RoomPanes, TheOwnVideoMenuFollowsTheOwnCameraOption) {
    NeighbourSession session;
    struct Case {
        const char *name;
        uint32_t word0;
        int items;
    } cases[] = {{"own camera allowed", 0, 2}, {"own camera forbidden", 1u << 12, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.confOption.SetU32(0, c.word0);
        const HMENU menu = ::CreatePopupMenu();
        session.BuildUserControlMenu(menu, TRUE, TRUE);
        EXPECT_EQ(::GetMenuItemCount(menu), c.items);
        if (c.items) {
            EXPECT_EQ(::GetMenuItemID(menu, 1), 32915u);
        }
        ::DestroyMenu(menu);
    }
}

} // namespace
