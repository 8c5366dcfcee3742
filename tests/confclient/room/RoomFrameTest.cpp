// The room frame from template 130 with the stand-in board in place of item 1023.
#include "RoomFixture.h"

#include "people/PeopleWindows.h"
#include "room/RoomSecondVideoDlg.h"
#include "shell/WindowMessages.h"

#include <richedit.h>

using roomtest::RoomFixture;

TEST_F(RoomFixture, EditWindowsAreTypingTargetsButThePageBox) {
    CreateRoom();
    ASSERT_NE(::LoadLibraryW(L"riched20.dll"), nullptr);
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    classlib::UniqueWindow edit(::CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 50, 20, frame->m_hWnd,
                                                  nullptr, instance, nullptr));
    classlib::UniqueWindow lowerEdit(
        ::CreateWindowExW(0, L"edit", L"", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, instance, nullptr));
    classlib::UniqueWindow label(::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 50, 20, frame->m_hWnd,
                                                   nullptr, instance, nullptr));
    classlib::UniqueWindow rich(::CreateWindowExW(0, RICHEDIT_CLASSW, L"", WS_CHILD, 0, 0, 50, 20,
                                                  frame->m_hWnd, nullptr, instance, nullptr));
    const HWND pageBox = ::GetDlgItem(frame->m_hWnd, CRoomMainViewDlg::kPageEditItem);
    ASSERT_NE(pageBox, nullptr);
    struct Row {
        const char *name;
        HWND window;
        BOOL expected;
    } rows[] = {
        {"edit in the frame", edit.Get(), TRUE},
        {"edit elsewhere, class named in lower case", lowerEdit.Get(), TRUE},
        {"the frame's page box 1024", pageBox, FALSE},
        {"static", label.Get(), FALSE},
        {"rich edit", rich.Get(), FALSE},
        {"no window", nullptr, FALSE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(frame->IsEditWindow(row.window), row.expected);
    }
}

// The board's save key reaches the board only in board view with no transfer running, and the
// board's transfer events are what clear and set that flag.
TEST_F(RoomFixture, BoardSaveKeyWaitsForBoardViewAndIdleTransfer) {
    CreateRoom();
    ASSERT_TRUE(frame->board.HasControl());
    struct Row {
        const char *name;
        uint32_t viewMode;
        BOOL transferring;
        bool saves;
    } rows[] = {
        {"board view, idle", 1, FALSE, true},
        {"video view", 0, FALSE, false},
        {"board view, transfer running", 1, TRUE, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->viewMode = row.viewMode;
        if (row.transferring)
            frame->OnBoardTransferStart(TRUE);
        else
            frame->OnBoardTransferEnd();
        EXPECT_EQ(ctrl->transferIdle, !row.transferring);
        ClearJournal(frame->board);
        frame->OnBoardSaveKey();
        EXPECT_EQ(Journal(frame->board), row.saves ? L"1: bstr \"\", i2 5, i2 1\n" : L"");
    }
}

// Presentation mode: the restored rectangle is kept first, the control window hides, View
// item 1414 follows, and the board is told in board view; leaving restores a maximised frame.
TEST_F(RoomFixture, PresentationModeRoundTrip) {
    CreateRoom();
    ::SetWindowPos(frame->m_hWnd, nullptr, 30, 40, 500, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    ::ShowWindow(ctrl->m_hWnd, SW_SHOWNA);
    ::ShowWindow(frame->m_hWnd, SW_MAXIMIZE);
    session->viewMode = 1;
    ClearJournal(frame->board);
    ctrl->TogglePresentationMode(FALSE, TRUE);
    EXPECT_EQ(session->fullScreen, 1u);
    EXPECT_EQ(session->recordCaptureFull, 1u);
    EXPECT_EQ(session->roomRect.left, 30);
    EXPECT_EQ(session->roomRect.right, 530);
    EXPECT_FALSE(::IsWindowVisible(ctrl->m_hWnd));
    EXPECT_TRUE(MenuChecked(ctrl->menu, IDM_RC_PRESENTATION));
    EXPECT_NE(Journal(frame->board).find(L"5: bool 1"), std::wstring::npos);
    EXPECT_FALSE(::IsZoomed(frame->m_hWnd));

    ctrl->TogglePresentationMode(FALSE, TRUE);
    EXPECT_EQ(session->fullScreen, 0u);
    EXPECT_TRUE(::IsWindowVisible(ctrl->m_hWnd));
    EXPECT_FALSE(MenuChecked(ctrl->menu, IDM_RC_PRESENTATION));
    EXPECT_TRUE(::IsZoomed(frame->m_hWnd));
}

// The call dialog message opens the phone and terminal dialog and hands it a number from the
// page; any other wParam closes it, and so does disabling calls.
TEST_F(RoomFixture, CallDialogOpensForTheWebAndCloses) {
    CreateRoom();
    frame->EnableCallToTerminal(TRUE);
    ctrl->DialFromWeb(L"1", L"0100-200");
    ASSERT_NE(frame->callDlg, nullptr);
    EXPECT_EQ(frame->callDlg->number, L"0100200");
    EXPECT_EQ(frame->callDlg->DisplayText(), L"010-0200");
    ::SendMessageW(frame->m_hWnd, WM_ROOM_CALLDLG, 1, 0);
    EXPECT_EQ(frame->callDlg, nullptr);
    ::SendMessageW(frame->m_hWnd, WM_ROOM_CALLDLG, 0, 0);
    ASSERT_NE(frame->callDlg, nullptr);
    frame->EnableCallToTerminal(FALSE);
    EXPECT_EQ(frame->callDlg, nullptr);
}

// A room without video falls back to the board; the view shows its mode and the control
// window's checks follow.
TEST_F(RoomFixture, ViewModeFallsBackToTheBoardWithoutVideo) {
    session->secondVideoAvailable = 1; // the room offers the second camera and its view item
    CreateRoom();
    session->confOption.SetU32(0, 1u << 12); // set up without video
    CRoomSecondVideoDlg second(frame.get());
    ASSERT_TRUE(second.Create());
    session->secondVideo = &second;
    frame->AttachPanes();
    frame->SetViewMode(CRoomMainViewDlg::kViewVideo);
    EXPECT_EQ(session->viewMode, 1u);
    EXPECT_TRUE(frame->boardShown);
    EXPECT_TRUE(MenuChecked(ctrl->menu, IDM_RC_VIEW_BOARD));
    frame->SetViewMode(CRoomMainViewDlg::kViewSecondVideo);
    EXPECT_EQ(session->viewMode, 4u);
    // Only the media-share view and a docked video grid take the board's place; without a grid
    // the board stays in place under the second-camera pane.
    EXPECT_TRUE(frame->boardShown);
    EXPECT_TRUE(::GetWindowLongPtrW(second.m_hWnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(MenuChecked(ctrl->menu, IDM_RC_VIEW_SECONDVIDEO));
    EXPECT_FALSE(MenuChecked(ctrl->menu, IDM_RC_VIEW_BOARD));
    session->secondVideo = nullptr;
    frame->AttachPanes();
}
