// The room's layout: the layout resource's records by section, the room-type groups and video
// slots, the presenter-only view, the senders' switch for a local recording, and the room
// frame arranged on real windows made from the stand-in library's templates.
#include "RoomFixture.h"

#include "board/RoomAgendaListDlg.h"
#include "classlib/WinApp.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserListDlg.h"
#include "room/ManageToolDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "session/RoomInfo.h"

#include <gtest/gtest.h>

#include <ostream>

using roomtest::RoomFixture;

namespace {

// The allowed-room-type table of the options: 30 entries of 6 bytes from offset 62.
void AllowRoomTypes(S_CONFOPTION &options, std::initializer_list<uint16_t> types) {
    size_t at = 62;
    for (uint16_t type : types) {
        options.SetU16(at, type);
        at += 6;
    }
}

struct Box {
    LONG x, y, cx, cy;
    bool operator==(const Box &) const = default;
};
void PrintTo(const Box &b, std::ostream *os) {
    *os << "(" << b.x << ", " << b.y << ", " << b.cx << " x " << b.cy << ")";
}

// The window's rectangle in its parent's client coordinates (the screen's for a top-level one).
Box BoxIn(HWND window, HWND parent) {
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

} // namespace

// A resource with the sections 1 to 34 only: those types get a record, read from its section,
// and the types 35 to 50 stay without one.
TEST_F(RoomFixture, LayoutSectionsUpTo34LeaveTheHigherTypesWithoutRecord) {
    const HMODULE library = classlib::AfxGetResourceHandle();
    classlib::AfxSetResourceHandle(::GetModuleHandleW(nullptr)); // this program's Layout34.rc
    const BOOL loaded = session->LoadLayoutIni();
    classlib::AfxSetResourceHandle(library);
    ASSERT_TRUE(loaded);
    for (int type = 1; type <= 50; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(session->roomInfo[type - 1] != nullptr, type <= 34);
    }
    const CRoomInfo *last = session->roomInfo[33];
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->videoCount, 49);
    EXPECT_EQ(last->videoWidthLineCount, 7);
    EXPECT_EQ(last->videoHeightLineCount, 0); // a missing key reads as 0
    EXPECT_EQ(last->normalSendWidth, 176);
    EXPECT_EQ(last->normalSendHeight, 144);
}

// The picker's groups count only the types the conference allows.
TEST_F(RoomFixture, RoomTypeGroupsCountTheAllowedTypes) {
    struct Row {
        const char *name;
        std::initializer_list<uint16_t> allowed;
        int grid, vga, wide;
    } rows[] = {
        {"none", {}, 0, 0, 0},
        {"one of each, and types of no group", {1, 50, 22, 3, 12, 24, 5}, 1, 1, 1},
        {"every grid type", {4, 6, 28, 29, 17, 18, 32, 19, 7, 33, 34, 1, 8}, 13, 0, 0},
        {"every VGA and 16:9 type", {13, 10, 11, 2, 30, 14, 31, 15, 16, 50, 22, 20, 21, 23}, 0, 10, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->confOption = S_CONFOPTION();
        AllowRoomTypes(session->confOption, row.allowed);
        EXPECT_EQ(session->CountGridRoomTypes(), row.grid);
        EXPECT_EQ(session->CountVgaRoomTypes(), row.vga);
        EXPECT_EQ(session->CountWideRoomTypes(), row.wide);
    }
}

TEST_F(RoomFixture, VgaOrWideRoomTypes) {
    session->roomType = 14;
    struct Row {
        uint16_t type;
        BOOL expected;
    } rows[] = {{0, TRUE}, // the current type, 14
                {2, TRUE},   {10, TRUE},  {11, TRUE},  {13, TRUE},  {16, TRUE},     {30, TRUE},
                {31, TRUE},  {50, TRUE},  {20, TRUE},  {23, TRUE},  {1, FALSE},     {3, FALSE},
                {12, FALSE}, {24, FALSE}, {19, FALSE}, {34, FALSE}, {0xFFFF, FALSE}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(session->IsVgaOrWideRoomType(row.type), row.expected);
    }
    session->roomType = 6;
    EXPECT_FALSE(session->IsVgaOrWideRoomType(0));
}

// Video view mode shows every pane of the type (the seminar only its visible ones); the other
// modes show the visible count while the view is docked and every pane while it floats.
TEST_F(RoomFixture, VideoSlotsByViewModeAndFloating) {
    ASSERT_TRUE(session->LoadLayoutIni());
    CRoomVideoViewDlg view(nullptr);
    session->confOption.SetU32(0, 4u << 3); // four visible
    struct Row {
        const char *name;
        bool hasView;
        uint32_t viewMode;
        uint16_t currentType, askedType;
        BOOL floating;
        int slots;
    } rows[] = {
        {"no video view", false, 0, 17, 17, FALSE, 1},
        {"video view mode", true, 0, 17, 17, FALSE, 25},
        {"video view mode, the current type", true, 0, 17, 0, FALSE, 25},
        {"video view mode in the seminar", true, 0, 1, 1, FALSE, 4},
        {"board view, docked", true, 1, 17, 17, FALSE, 4},
        {"board view, floating", true, 1, 17, 17, TRUE, 25},
        {"media share, floating, the type asked", true, 2, 17, 14, TRUE, 6},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->videoView = row.hasView ? &view : nullptr;
        session->viewMode = row.viewMode;
        session->roomType = row.currentType;
        view.floating = row.floating;
        EXPECT_EQ(session->GetVideoSlotCount(row.askedType), row.slots);
    }
    session->videoView = nullptr;
}

TEST_F(RoomFixture, PresenterOnlyViewIsForParticipantsWithoutTheRight) {
    session->myChannel = 3;
    struct Row {
        const char *name;
        uint32_t option0;
        int16_t chief;
        uint32_t level;
        BOOL expected;
    } rows[] = {
        {"option set, a participant", 1u << 2, 0, 2, TRUE},
        {"option clear", 0, 0, 2, FALSE},
        {"the chief has the control right", 1u << 2, 3, 2, FALSE},
        {"an observer", 1u << 2, 0, 14, FALSE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->confOption.SetU32(0, row.option0);
        session->confOption.SetU32(4, 0); // only the chief holds the control right
        session->chiefChannel = row.chief;
        session->localUser.userLevel = row.level;
        EXPECT_EQ(session->IsPresenterOnlyView(), row.expected);
    }
}

// A local recording alone in the room keeps the cameras: nothing is sent and every sender takes
// the camera; afterwards they send the still picture again. The document room has no own camera.
TEST_F(RoomFixture, AllVideoRunningForALocalRecording) {
    CRoomMediaShareViewDlg mediaShare(nullptr);
    CRoomSecondVideoDlg second(nullptr);
    session->mediaShareView = &mediaShare;
    session->secondVideo = &second;
    session->myVideo = new CSVideoDlg(0, 0); // the session owns and deletes it
    for (uint16_t type : {uint16_t{6}, uint16_t{8}}) {
        SCOPED_TRACE(type);
        session->roomType = type;
        session->myVideo->EnableSending(TRUE);
        session->myVideo->SetVideoSourceMode(1);
        session->SetAllVideoRunning(TRUE);
        EXPECT_FALSE(mediaShare.sending);
        EXPECT_EQ(mediaShare.sourceMode, 0);
        EXPECT_FALSE(second.sending);
        EXPECT_EQ(second.sourceMode, 0);
        EXPECT_EQ(session->myVideo->sending, type == 8 ? TRUE : FALSE);
        EXPECT_EQ(session->myVideo->sourceMode, type == 8 ? 1 : 0);
        session->SetAllVideoRunning(FALSE);
        EXPECT_TRUE(mediaShare.sending);
        EXPECT_EQ(mediaShare.sourceMode, 1);
        EXPECT_TRUE(second.sending);
        EXPECT_EQ(second.sourceMode, 1);
        EXPECT_TRUE(session->myVideo->sending);
        EXPECT_EQ(session->myVideo->sourceMode, 1);
    }
    session->mediaShareView = nullptr;
    session->secondVideo = nullptr;
}

// The room frame, its side column with the agenda, participant list and chat, the video view and
// the media-share view made from their templates; the arrangement read back from the windows.
TEST_F(RoomFixture, ArrangementPlacesTheRealRoomWindows) {
    CreateRoom();
    const HWND frameWnd = frame->m_hWnd;
    ASSERT_TRUE(::SetWindowPos(frameWnd, nullptr, 100, 50, 1024, 738, SWP_NOZORDER | SWP_NOACTIVATE));
    CManageToolDlg column(frame.get(), &session->host);
    ASSERT_TRUE(column.Create());
    CRoomAgendaListDlg agenda(&column);
    CRoomUserListDlg users(&column);
    CRoomTxtChatDlg chat(&column);
    ASSERT_TRUE(agenda.Create());
    ASSERT_TRUE(users.Create());
    ASSERT_TRUE(chat.Create());
    CRoomMediaShareViewDlg mediaShare(frame.get());
    ASSERT_TRUE(mediaShare.Create());
    CRoomVideoViewDlg video(frame.get());
    ASSERT_TRUE(video.Create());
    ASSERT_TRUE(::GetWindowLongPtrW(video.m_hWnd, GWL_STYLE) & WS_POPUP); // its template's style
    session->manageTool = &column;
    session->agendaList = &agenda;
    session->userList = &users;
    session->txtChat = &chat;
    session->mediaShareView = &mediaShare;
    session->videoView = &video;
    session->layoutValues[7] = 62;
    session->roomType = 6;
    session->viewMode = 1;
    session->confOption.SetU32(0, 4u << 3); // four visible videos
    session->paneStates = {1, 1, 1, 1};
    session->sidePaneShown = 1;
    const LONG btnW = column.showHideButtonWidth;
    const LONG paneW = 206 - btnW;

    // Board view: the video view docks into the column above the three panes.
    session->ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
    EXPECT_EQ(::GetAncestor(video.m_hWnd, GA_PARENT), column.m_hWnd);
    const LONG_PTR style = ::GetWindowLongPtrW(video.m_hWnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_EQ(BoxIn(column.m_hWnd, frameWnd), (Box{5, 59, 208, 673}));
    EXPECT_EQ(BoxIn(video.m_hWnd, column.m_hWnd), (Box{0, 0, paneW, 167}));
    EXPECT_EQ(BoxIn(agenda.m_hWnd, column.m_hWnd), (Box{1, 166, paneW, 168}));
    EXPECT_EQ(BoxIn(users.m_hWnd, column.m_hWnd), (Box{1, 334, paneW, 168}));
    EXPECT_EQ(BoxIn(chat.m_hWnd, column.m_hWnd), (Box{1, 502, paneW, 170}));
    EXPECT_EQ(BoxIn(mediaShare.m_hWnd, frameWnd), (Box{213, 61, 804, 671}));
    EXPECT_FALSE(::GetWindowLongPtrW(mediaShare.m_hWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(::GetWindowLongPtrW(column.m_hWnd, GWL_STYLE) & WS_VISIBLE);

    // Full screen hides the column entirely; leaving it brings the column back.
    session->fullScreen = 1;
    session->ArrangeRoomWindows(FALSE, FALSE, TRUE, FALSE);
    EXPECT_EQ(session->sidePaneShown, 0u);
    EXPECT_FALSE(::GetWindowLongPtrW(column.m_hWnd, GWL_STYLE) & WS_VISIBLE);
    session->fullScreen = 0;
    session->ArrangeRoomWindows(FALSE, FALSE, TRUE, FALSE);
    EXPECT_EQ(session->sidePaneShown, 1u);
    EXPECT_TRUE(::GetWindowLongPtrW(column.m_hWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(BoxIn(column.m_hWnd, frameWnd), (Box{5, 59, 208, 673}));

    // The column's command folds it to its button; the media-share view takes the room, shown
    // in its view mode; the page hears the column hidden.
    session->viewMode = 2;
    session->ArrangeRoomWindows(FALSE, TRUE, FALSE, FALSE);
    EXPECT_EQ(session->sidePaneShown, 0u);
    EXPECT_EQ((session->confOption.U32(0) >> 7) & 3u, 2u);
    EXPECT_FALSE(column.showHideShowsOpen);
    EXPECT_EQ(BoxIn(column.m_hWnd, frameWnd), (Box{0, 59, btnW, 673}));
    EXPECT_EQ(BoxIn(mediaShare.m_hWnd, frameWnd), (Box{5, 61, 1012, 671}));
    EXPECT_TRUE(::GetWindowLongPtrW(mediaShare.m_hWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(BoxIn(agenda.m_hWnd, column.m_hWnd).x, 6);

    // Popped out and refitted: the video view leaves the column as a topmost window at the
    // monitor's right edge, sized for four videos.
    session->viewMode = 1;
    video.poppedOut = TRUE;
    video.floatingRect.left = 0xFFFF;
    session->ArrangeRoomWindows(TRUE, FALSE, FALSE, FALSE);
    EXPECT_EQ(::GetAncestor(video.m_hWnd, GA_PARENT), ::GetDesktopWindow());
    EXPECT_TRUE(::GetWindowLongPtrW(video.m_hWnd, GWL_STYLE) & WS_POPUP);
    EXPECT_TRUE(::GetWindowLongPtrW(video.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(frameWnd, MONITOR_DEFAULTTONEAREST), &monitor));
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const LONG left = monitor.rcMonitor.right + btnW - 225;
    const LONG top = work.bottom - work.top - 166 - 17;
    EXPECT_EQ(BoxIn(video.m_hWnd, nullptr), (Box{left, top, 208 - btnW, 166}));
    EXPECT_EQ(session->lastVisibleVideoCount, 4);
    // The column no longer holds the video list: the agenda starts at its top.
    EXPECT_EQ(BoxIn(agenda.m_hWnd, column.m_hWnd).y, 0);

    session->manageTool = nullptr;
    session->agendaList = nullptr;
    session->userList = nullptr;
    session->txtChat = nullptr;
    session->mediaShareView = nullptr;
    session->videoView = nullptr;
}
