/*
 * Checks the rules of the windows around the session: border hits, page turns, the participant
 * store and list, the phone book, the video grid and the setup dialog. Pure decisions are run from
 * tables, while the dialogs are built without a parent and driven by direct calls. Where a window
 * works through the session, the test creates a TestConfDlg first and then reads the outcome from
 * its fields or from the store it points to. Pointers to local objects placed in the session are
 * cleared before those objects go out of scope.
 */
#include "NetFixture.h"
#include "SessionFixture.h"

#include "board/BoardWindows.h"
#include "media/MediaWindows.h"
#include "media/PlayerDlg.h"
#include "net/NetMessages.h"
#include "people/PeopleWindows.h"
#include "people/RoomUserInfo.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomWindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

TEST(NeighbourWindows, ResizeBorderHitTest) {
    // The right and bottom edges lie outside the window, as usual for a RECT, so the last column
    // is 299 and the last row 199. The border is four pixels deep: x from 100 to 103 is left and
    // 104 is client, while 296 to 299 is right and 295 is client. Where two borders meet, the
    // corner code wins.
    const RECT window = {100, 100, 300, 200};
    struct Case {
        LONG x, y;
        LRESULT expected;
    } cases[] = {
        {100, 150, HTLEFT},
        {103, 150, HTLEFT},
        {104, 150, HTCLIENT},
        {299, 150, HTRIGHT},
        {296, 150, HTRIGHT},
        {295, 150, HTCLIENT},
        {200, 100, HTTOP},
        {200, 199, HTBOTTOM},
        {101, 101, HTTOPLEFT},
        {298, 102, HTTOPRIGHT},
        {102, 197, HTBOTTOMLEFT},
        {299, 199, HTBOTTOMRIGHT},
        {200, 150, HTCLIENT},
        // Outside the window: no code at all.
        {99, 150, 0},
        {300, 150, 0},
        {200, 99, 0},
        {200, 200, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(HitTestResizeBorderAt(window, {c.x, c.y}), c.expected);
    }
}

// Either the draw right or the control right is enough to send a page turn, but a player or an
// observer sends nothing even with both. Asking for the page already shown sends nothing unless it
// is forced or the board is showing a web page.
TEST(NeighbourWindows, AgendaPageTurnRules) {
    using R = CRoomAgendaListDlg::PageRequest;
    struct Case {
        const char *name;
        R request;
        BOOL expected;
    } cases[] = {
        {"draw right, other page", {FALSE, TRUE, FALSE, FALSE, FALSE, 3, 2, 0}, TRUE},
        {"control right, other page", {TRUE, FALSE, FALSE, FALSE, FALSE, 3, 2, 0}, TRUE},
        {"no right", {FALSE, FALSE, FALSE, FALSE, FALSE, 3, 2, 0}, FALSE},
        {"player", {TRUE, TRUE, TRUE, FALSE, FALSE, 3, 2, 0}, FALSE},
        {"observer", {TRUE, TRUE, FALSE, TRUE, FALSE, 3, 2, 0}, FALSE},
        {"current page", {TRUE, TRUE, FALSE, FALSE, FALSE, 2, 2, 0}, FALSE},
        {"current page, forced", {TRUE, TRUE, FALSE, FALSE, FALSE, 2, 2, 1}, TRUE},
        {"current page, board shows a web page", {TRUE, TRUE, FALSE, FALSE, TRUE, 2, 2, 0}, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CRoomAgendaListDlg::SelectPageSends(c.request), c.expected);
    }
}

TEST(NeighbourWindows, FolderTreeCountsPagesAndSelection) {
    // The tree view class has to be registered before a window of it can be created. The window is
    // a popup that is never shown, so it needs no parent.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    const HWND tree = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(tree, nullptr);
    CTreeCtrlFolder folders;
    ASSERT_TRUE(folders.SubclassWindow(tree));
    folders.Init(nullptr, nullptr, FALSE);
    // Two documents (folders) of two pages and one page, by the records' group roles.
    const uint8_t roles[] = {1, 2, 1};
    // Role 1 starts a new folder and role 2 adds a page to the folder before it, so 1, 2, 1 gives
    // two folders holding two pages and one page.
    for (const uint8_t role : roles) {
        AgendaItemRecord record;
        record.bytes[9] = role;
        folders.InsertRecord(&record, -1, TRUE);
    }
    EXPECT_EQ(folders.GetPageCount(), 3);
    // Indexes count pages from zero across the folders, so 1 is the second page. The root item is
    // a folder rather than a page, which is why focusing it gives -1.
    folders.SelectItemByIndex(1, FALSE);
    EXPECT_EQ(folders.GetSelectedItemId(), 1);
    folders.SetFocusedItem(TreeView_GetRoot(tree));
    EXPECT_EQ(folders.GetSelectedItemId(), -1);
    ::DestroyWindow(tree);
}

TEST(NeighbourWindows, ParticipantStoreStatesRightsAndVoice) {
    CRoomUserInfo store;
    for (uint16_t channel : {1, 2, 3}) {
        S_ROOMUSERINFO user;
        user.channel = channel;
        store.Add(user);
    }
    // The third state is the flag at index 2. Channel 2 is its sole holder, so the question
    // whether another participant has it is true for channel 1 and false for channel 2 itself.
    store.FindByChannel(2)->stateFlags[2] = 1;
    EXPECT_TRUE(store.OtherHasState3(1));
    EXPECT_FALSE(store.OtherHasState3(2)); // only the own record has it
    EXPECT_EQ(store.CountState3(), 1);
    // This pair of arguments grants drawing to everybody and leaves the talk right untouched, as
    // the two checks on channel 3 show.
    store.SetRightForAll(1, 1);
    EXPECT_EQ(store.GetDrawRight(3), 1);
    EXPECT_EQ(store.GetTalkRight(3), 0);
    // One word packs the channel into its low bits and the mute flag into bit 17, here 0x20003.
    const uint32_t voice = 3u | 1u << 17; // channel 3 muted, no voice error
    store.SetVoiceState(&voice);
    EXPECT_EQ(store.FindByChannel(3)->micMuted, 1u);
    EXPECT_EQ(store.FindByChannel(3)->voiceError, 0u);
    store.RemoveByChannel(2);
    EXPECT_FALSE(store.HasChannel(2));
    EXPECT_EQ(store.Count(), 2u);
}

TEST(NeighbourWindows, ParticipantListRightsReachTheStoreButSpareTheChief) {
    TestConfDlg session;
    CRoomUserInfo store;
    // The list has no store of its own passed in; it finds this one through the session.
    session.roomUsers = &store;
    CRoomUserListDlg list(nullptr);
    for (uint16_t channel : {1, 2}) {
        S_ROOMUSERINFO user;
        user.channel = channel;
        // Indexes 11 and 12 differ from channels 1 and 2, so code that mixed up the two numbers
        // would miss its record.
        user.userIndex = static_cast<uint16_t>(channel + 10);
        store.Add(user);
        list.AddUserRow(L"id", L"name", channel, 0, FALSE, FALSE, 0, channel);
    }
    session.chiefChannel = 1;
    list.ChangePresiderRow(1, 0xFFFF);
    EXPECT_EQ(store.GetDrawRight(1), 1); // the new chief may draw and talk
    // Granting first gives the next call something to take away: afterwards channel 2 has lost the
    // right and channel 1, the chief, still has it.
    list.ApplyRightToAll(TRUE, TRUE);
    EXPECT_EQ(store.GetDrawRight(2), 1);
    list.ApplyRightToAll(TRUE, FALSE);
    EXPECT_EQ(store.GetDrawRight(1), 1); // the chief's row keeps its own rights
    EXPECT_EQ(store.GetDrawRight(2), 0);
    list.SetUserRights(1, TRUE, FALSE, TRUE, FALSE, TRUE);
    EXPECT_EQ(store.GetTalkRight(1), 1);
    EXPECT_EQ(store.GetDesktopShareRight(1), 1);
    EXPECT_EQ(store.GetMediaShareRight(1), 1);
    list.RemoveUserRow(1);
    EXPECT_EQ(list.rows.size(), 1u);
    // The store was declared after the session and is destroyed before it, so the session must let
    // go of the pointer here.
    session.roomUsers = nullptr;
}

TEST(NeighbourWindows, PhoneBookReachesTheOpenCallDialog) {
    TestConfDlg session;
    CRoomMainViewDlg frame(nullptr);
    CCallToHTerminal call(nullptr);
    session.ParsePhoneBook(L"Ann=1;0100-200\n"); // no room frame yet: nothing to fill
    session.roomFrame = &frame;
    frame.callDlg = &call;
    // Each line reads name=kind;number. The kind is kept as text, and the dash stays in the stored
    // number.
    session.ParsePhoneBook(L"Ann=1;0100-200\nDesk=2;77\n");
    ASSERT_EQ(call.phoneBook.size(), 2u);
    EXPECT_EQ(call.phoneBook[0].number, L"0100-200");
    EXPECT_EQ(call.phoneBook[0].kind, L"1");
    EXPECT_EQ(call.phoneBook[1].kind, L"2");
    // Dialling strips the dash, turning 0100-200 into 0100200.
    call.SetNumberAndDial(L"1", L"0100-200");
    EXPECT_EQ(call.number, L"0100200");
    EXPECT_FALSE(call.callPending); // without a connection no call is claimed
    session.roomFrame = nullptr;
}

// The volume keys and the volume step: ten up or down, kept within 0..100.
TEST(NeighbourWindows, MediaShareVolumeSteps) {
    // A step that would overshoot is cut to the limit instead of being refused: 95 up would be 105
    // and becomes 100, and 5 down would be -5 and becomes 0.
    struct Case {
        int current;
        BOOL up;
        int expected;
    } cases[] = {{95, TRUE, 100}, {85, FALSE, 75}, {5, FALSE, 0}, {100, TRUE, 100}, {0, TRUE, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(CMediaShareToolDlg::StepVolume(c.current, c.up), c.expected);
    }
}

TEST(NeighbourWindows, VideoGridPanesAndVisibleCount) {
    TestConfDlg session;
    session.roomType = 17; // 25 panes
    CRoomVideoViewDlg grid(nullptr);
    // Four panes are requested but ten are made, so valid indexes run from 0 to 9 and index 10
    // gives null.
    grid.CreatePanes(4);
    EXPECT_EQ(grid.PaneCount(), 10); // at least ten panes
    EXPECT_NE(grid.GetVideoWindow(9), nullptr);
    EXPECT_EQ(grid.GetVideoWindow(10), nullptr);
    grid.ShowUserVideo(7, L"Ann", 0xFFFF); // pane n shows channel n
    ASSERT_NE(grid.GetVideoWindow(7), nullptr);
    EXPECT_TRUE(grid.GetVideoWindow(7)->active);
    EXPECT_EQ(grid.GetVideoWindow(7)->caption, L"Ann");
    EXPECT_FALSE(grid.GetVideoWindow(0)->active);
    // Resetting clears the active flag but remembers in wasActive that the pane was in use. It
    // also sets the channel's entry in the session's camera state back to 0xFFFF.
    grid.ResetPane(TRUE, 7); // the participant leaves
    EXPECT_FALSE(grid.GetVideoWindow(7)->active);
    EXPECT_TRUE(grid.GetVideoWindow(7)->wasActive);
    EXPECT_EQ(session.camState.channelType[7], 0xFFFF);

    session.roomType = 8; // the document room makes exactly what it is asked for
    CRoomVideoViewDlg documentGrid(nullptr);
    documentGrid.CreatePanes(2);
    EXPECT_EQ(documentGrid.PaneCount(), 2);

    // The count occupies bits 3 to 6, and 0x87 sets just the bits around them. Nine gives 0xCF and
    // the later four gives 0xA7, which also proves that the old count is cleared before the new
    // one goes in.
    session.confOption.SetU8(0, 0x87);
    grid.SetVisibleVideoCount(9);
    EXPECT_EQ(session.confOption.U8(0), 0x87 | (9 << 3));
    // A collapsed grid opens to show the new count.
    session.videoViewFullRect = 0;
    grid.SetVisibleVideoCount(4);
    EXPECT_EQ(session.videoViewFullRect, 1u);
    EXPECT_EQ(session.confOption.U8(0), 0x87 | (4 << 3));
}

TEST(NeighbourWindows, ClosingTheSetupDeletesItAndLetsTheStartGoOn) {
    TestConfDlg session;
    // The dialog has to come from new because closing it deletes it. Afterwards it may be looked
    // at only through the session's pointer, which the close sets to null.
    session.avSettingDlg = new CAVSettingDlg(nullptr);
    session.firstLoginSetup = 1;
    session.avSettingDlg->OnOK();
    EXPECT_EQ(session.avSettingDlg, nullptr);
    EXPECT_EQ(session.firstLoginSetup, 0u);
}

// Work that is not built yet says so in one ERROR line and reports failure where it reports
// anything: no call, camera move, layout, key frame or room is claimed.
TEST(NeighbourWindows, UnbuiltWorkSaysSoAndReportsFailure) {
    // The capture starts before the work so that the lines written by it are seen.
    nettest::LogCapture log;
    TestConfDlg session;
    CShareDrawToolDlg palette(nullptr);
    CQuestionDlg questions(nullptr);
    CRoomSecondVideoDlg secondVideo(nullptr);
    secondVideo.CreateSender(FALSE);
    ASSERT_NE(secondVideo.sender, nullptr);
    // An empty optional marks work that returns nothing. The comma expression in the row runs the
    // call and then yields this value, and value_or turns it into FALSE for the shared check.
    const std::optional<BOOL> none;
    const struct {
        const char *name;
        std::function<std::optional<BOOL>()> work;
        const char *line;
    } rows[] = {
        {"question page", [&] { return questions.Navigate(), none; },
         "[CQuestionDlg::Navigate] not available"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<BOOL> result = row.work();
        EXPECT_EQ(result.value_or(FALSE), FALSE);
        EXPECT_TRUE(log.WaitFor(std::string("[ERROR]    ") + row.line, 3000));
    }
    // The palette builds its canvas only from its own window's initialisation.
    palette.ShowTool(0, 5);
    EXPECT_EQ(palette.Canvas(), nullptr);
    EXPECT_EQ(session.inRoom, 0u);
}
