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

using neighbourtest::ListText;

// Runs the chat pane, the participant list and the menu builders against a neighbour session that
// stands in for the room. Each test sets fields of the session such as channels, rights and
// counts, calls the pane or builder, and then reads the result back from the real window or menu.
// The panes do not watch those fields, so a test changes the session first and calls the
// refreshing method after it. Panes are destroyed before their borrowed parent handle is cleared.
TEST(RoomPanes, ChatShowsItsLinesAndLocksTheInputOfThoseWhoMayNotType) {
    // Loading the library registers the rich edit window class. A dialog template that names an
    // unregistered class cannot be created, so this must come before Create.
    ASSERT_NE(::LoadLibraryW(L"riched20.dll"), nullptr);
    NeighbourSession session;
    classlib::CDialog column(0);
    // The column only borrows the session's window as a parent for the pane. The handle is taken
    // out again at the end, before the column goes out of scope.
    column.m_hWnd = session.window.Get();
    CRoomTxtChatDlg chat(&column);
    chat.AppendChatMessage(0, L"12:00 start", L"", 0); // before the window: kept for it
    ASSERT_TRUE(chat.Create());
    chat.AppendChatMessage(1, L"no camera", L"", 0);
    chat.AppendChatMessage(2, L"hello", L"Ann", RGB(255, 0, 0));
    const std::wstring shown = ItemText(chat.m_hWnd, IDC_CHAT_OUTPUT);
    for (const wchar_t *line : {L"[12:00 start]", L"[no camera]", L"Ann > hello"})
        EXPECT_NE(shown.find(line), std::wstring::npos) << testing::PrintToString(std::wstring(line));

    // With the own channel at 2, a chief of 2 means the local user. Being chief opens a closed
    // chat, but level 4 loses the right to type even as chief of an open chat.
    struct Case {
        const char *name;
        uint16_t level;
        int16_t chief;
        uint32_t chatForAll;
        BOOL canType;
    } cases[] = {
        {"chat open to all", 2, -1, 1, TRUE},
        {"chat closed, not chief", 2, -1, 0, FALSE},
        {"chat closed, chief", 2, 2, 0, TRUE},
        {"observer as chief", 4, 2, 1, FALSE},
    };
    session.myChannel = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.localUser.userLevel = c.level;
        session.chiefChannel = c.chief;
        session.chatForAll = c.chatForAll;
        chat.RefreshChatPermission();
        EXPECT_EQ(chat.canType, c.canType);
        // A user who may not type finds the input read-only.
        EXPECT_EQ((::GetWindowLongPtrW(chat.InputField(), GWL_STYLE) & ES_READONLY) ? FALSE : TRUE,
                  c.canType);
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
    // The count in the title comes from this session field and not from the number of rows, so it
    // is set before the rows change.
    session.roomUserCount = 3;
    list.AddUserRow(L"zoe", L"Zoe", 1, 0, TRUE, FALSE, 2, 5);
    list.AddUserRow(L"ann", L"Ann", 2, 0, TRUE, FALSE, 2, 9);
    list.AddUserRow(L"max", L"Max", 3, 0, TRUE, FALSE, 2, 7);
    const HWND control = ::GetDlgItem(list.m_hWnd, IDC_USERLIST_LIST);
    EXPECT_EQ(::SendMessageW(control, LVM_GETITEMCOUNT, 0, 0), 3);
    // By name below the first row (the chief's place).
    list.SortRows(CRoomUserListDlg::kByNameAscending);
    EXPECT_EQ(ListText(control, 0, CRoomUserListDlg::kColName), L"Zoe");
    EXPECT_EQ(ListText(control, 1, CRoomUserListDlg::kColName), L"Ann");
    // Max is the last by name and was added with channel 3, which shows that a row's columns move
    // together.
    EXPECT_EQ(ListText(control, 2, CRoomUserListDlg::kColChannel), L"3");
    session.presenter = 7;
    // The argument is a channel: Max on channel 3 moves up to row 1, directly below the chief's
    // place.
    list.MoveSpeakerRow(3);
    EXPECT_EQ(ListText(control, 1, CRoomUserListDlg::kColName), L"Max");
    session.roomUserCount = 2;
    // Takes out Ann by channel 2, not the row with index 2, and writes the title anew with the
    // count set just before.
    list.RemoveUserRow(2);
    EXPECT_EQ(::SendMessageW(control, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(neighbourtest::WindowText(::GetDlgItem(list.m_hWnd, IDC_USERLIST_TITLE)),
              session.LoadText(L"IDMS_USERLIST") + L" (2/10)");
    list.DestroyWindow();
    column.m_hWnd = nullptr;
}

TEST(RoomPanes, OwnerDrawnMenuItemsTakeTheirTextFromTheTable) {
    NeighbourSession session;
    CMenuCH menu;
    ASSERT_TRUE(session.AppendMenuText(&menu, 32820, L"IDMS_VIDEO_SENDSTOP", IDB_KIT_MENU_PICTURE));
    ASSERT_TRUE(session.AppendMenuText(&menu, 32999, L"IDMS_NO_SUCH_KEY"));
    // A null menu is refused, and the count of two below shows that it added nothing.
    EXPECT_FALSE(session.AppendMenuText(static_cast<CMenuCH *>(nullptr), 1, L"IDMS_CAM_CTRL"));
    ASSERT_EQ(menu.Items().size(), 2u);
    EXPECT_STREQ(menu.Items()[0]->text, session.LoadText(L"IDMS_VIDEO_SENDSTOP").c_str());
    EXPECT_FALSE(session.LoadText(L"IDMS_VIDEO_SENDSTOP").empty());
    EXPECT_TRUE(menu.Items()[0]->bitmap.IsValid());
    EXPECT_STREQ(menu.Items()[1]->text, L""); // a missing key gives an empty item
    EXPECT_FALSE(menu.Items()[1]->bitmap.IsValid());
    MENUITEMINFOW info = {};
    // Windows checks the structure by its size, so this must be set before the call. The item is
    // then asked for by position 0, not by id.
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
        // Bit 12 of option word 0 forbids the own camera; the builder then leaves the menu empty.
        uint32_t word0;
        int items;
    } cases[] = {{"own camera allowed", 0, 2}, {"own camera forbidden", 1u << 12, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        session.confOption.SetU32(0, c.word0);
        // A fresh menu for each case keeps the items of the one before out of the count.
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
