// The room's tool windows: memo, media-share view and tool bar, side column, question pane.
#include "RoomFixture.h"

#include "room/ManageToolDlg.h"
#include "room/MemoDlg.h"
#include "room/QuestionDlg.h"
#include "room/RoomMediaShareViewDlg.h"

#include <vector>

using roomtest::RoomFixture;

// Each row scripts the prompt's answer and the target path, runs ConfirmSave on a fresh memo and
// checks three separate results: whether closing may go on, how many prompts appeared, and what is
// on disk. The last row shows why they are separate: a yes whose write fails has to hold the memo
// open just as a cancel does.
TEST_F(RoomFixture, MemoConfirmSaveAnswers) {
    struct Row {
        const char *name;
        BOOL modified;
        int answer; // 1 yes, 2 no, 3 cancel (Esc)
        bool writable;
        BOOL mayClose;
        // The unchanged row still carries answer 1, so a prompt shown there by mistake would also
        // write the file and fail on both flags.
        bool asked;
        bool saved;
    } rows[] = {
        {"unchanged", FALSE, 1, true, TRUE, false, false},
        {"yes saves", TRUE, 1, true, TRUE, true, true},
        {"no leaves the file", TRUE, 2, true, TRUE, true, false},
        {"cancel keeps the room", TRUE, 3, true, FALSE, true, false},
        {"yes, but the file cannot be written", TRUE, 1, false, FALSE, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->modalTexts.clear();
        session->modalAnswer = row.answer;
        CMemoDlg memo(nullptr);
        memo.text = L"Agenda: item 1";
        memo.modified = row.modified;
        // The chooser returns TRUE for both paths. The folder "missing" is not created here, so
        // that row fails at the write and not at the choice of a file.
        const std::wstring path =
            row.writable ? folder->File(L"memo.txt") : folder->File(L"missing\\memo.txt");
        memo.chooseSaveFile = [path](HWND, std::wstring &chosen) {
            chosen = path;
            return TRUE;
        };
        ::DeleteFileW(path.c_str());
        EXPECT_EQ(memo.ConfirmSave(), row.mayClose);
        EXPECT_EQ(session->modalTexts.size(), row.asked ? 1u : 0u);
        if (row.asked) {
            EXPECT_EQ(session->modalTexts[0], session->LoadText(L"IDS_MEMO_SAVECONFIRM"));
        }
        // The rows share memo.txt and it is deleted before each call, so bytes found here come
        // from this row. A file that does not exist has to read back as an empty string.
        const std::string bytes = testsupport::ReadFileBytes(path);
        EXPECT_EQ(!bytes.empty(), row.saved);
        if (row.saved) {
            EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
            // UTF-16 little endian: a two-byte mark, then two bytes per character with no
            // terminator. The 14 characters of the agenda text give 30 bytes.
            EXPECT_EQ(bytes.size(), 2 + 2 * memo.text.size());
            EXPECT_FALSE(memo.modified);
        }
    }
}

TEST_F(RoomFixture, MemoWindowNoticesTyping) {
    CMemoDlg memo(nullptr);
    memo.text = L"first";
    ASSERT_TRUE(memo.Create());
    // Putting the initial text into the window must not count as an edit, or an untouched memo
    // would ask to be saved.
    EXPECT_FALSE(memo.modified);
    // Selecting from 0 to -1 takes the whole text, so the replacement swaps "first" for "second"
    // instead of inserting beside it. The edit control reports the change to its parent as it does
    // for typed keys.
    const HWND edit = ::GetDlgItem(memo.m_hWnd, IDC_MEMO_EDIT);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"second"));
    EXPECT_TRUE(memo.modified);
    memo.chooseSaveFile = [this](HWND, std::wstring &chosen) {
        chosen = folder->File(L"typed.txt");
        return TRUE;
    };
    ASSERT_TRUE(memo.Save());
    // Save has to fetch the text from the edit control; the member held "first" when the window
    // was created.
    EXPECT_EQ(memo.text, L"second");
}

TEST_F(RoomFixture, MediaShareRefreshIsThrottledToOneASecond) {
    // Static, so that the lambda below can read it without a capture.
    static DWORD now = 5000;
    CRoomMediaShareViewDlg view(nullptr);
    view.tickSource = [] { return now; };
    session->mediaShare.SetU32(528, 0); // throttled
    view.RefreshThrottled();
    // 5999 is 999 ms after the first refresh and is refused; 6000 is exactly 1000 ms after it and
    // passes. The refused call must not restart the interval, or the third call would be only 1 ms
    // into a new one.
    now += 999;
    view.RefreshThrottled();
    EXPECT_EQ(view.refreshes, 1);
    now += 1;
    view.RefreshThrottled();
    EXPECT_EQ(view.refreshes, 2);
    session->mediaShare.SetU32(528, 1); // bit 0: the picture refreshes itself, nothing here
    // Five seconds is far beyond the interval, so only bit 0 can account for the unchanged count.
    now += 5000;
    view.RefreshThrottled();
    EXPECT_EQ(view.refreshes, 2);
}

// The show/hide button toggles the side pane, records it in the side-pane bits of the first
// option word (1 open, 2 closed; 3 is left alone) and resizes the frame in place so that it lays
// its panes out again: one pixel taller while those bits are set.
TEST_F(RoomFixture, SideColumnRearrangeResizesTheFrameInPlace) {
    CreateRoom();
    CManageToolDlg column(frame.get(), &session->host);
    ASSERT_TRUE(column.Create());
    session->manageTool = &column;
    struct Row {
        // The side-pane bits are bits 7 and 8: 0x100 holds 2 and 0x180 holds 3. In the first row,
        // closing the pane turns 0 into 2, which is 0x100 in the word.
        uint32_t option0;
        uint32_t shownBefore;
        uint32_t bitsAfter;
    } rows[] = {{0x000, 1, 2}, {0x100, 0, 1}, {0x180, 1, 3}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.option0);
        ::SetWindowPos(frame->m_hWnd, nullptr, 20, 10, 400, 300, SWP_NOZORDER);
        session->confOption.SetU32(0, row.option0);
        session->sidePaneShown = row.shownBefore;
        ::SendMessageW(column.m_hWnd, WM_COMMAND, MAKEWPARAM(CManageToolDlg::kShowHideCommand, BN_CLICKED),
                       0);
        EXPECT_EQ(session->sidePaneShown, row.shownBefore ? 0u : 1u);
        EXPECT_EQ((session->confOption.U32(0) >> 7) & 3u, row.bitsAfter);
        RECT rect{};
        ::GetWindowRect(frame->m_hWnd, &rect);
        EXPECT_EQ(rect.left, 20);
        EXPECT_EQ(rect.top, 10);
        // The frame is set back to a height of 300 in each pass, so the extra pixel does not add
        // up. The bits are non-zero after each of the three clicks, hence 301 in all rows.
        EXPECT_EQ(rect.bottom - rect.top, 301);
    }
    // The column is a local of this test while the session lives on, so the pointer has to go
    // before the column does.
    session->manageTool = nullptr;
}

TEST_F(RoomFixture, QuestionPageAddressAndPlayerMode) {
    session->webPageHost = L"conf.example";
    // Navigate takes the question page's path from slot 4 and puts it between the host and the
    // query.
    session->webPageUrls[4] = L"/q/list.asp";
    session->currentConf.SetText(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits, u"C-77");
    session->myChannel = 3;
    session->chiefChannel = 3;
    CQuestionDlg pane(nullptr);
    pane.Navigate();
    EXPECT_EQ(pane.lastUrl, L"http://conf.example/q/list.asp?confcode=C-77&auth=1");
    // auth is 1 only while the own channel equals the chief's, and it is worked out anew at each
    // call: 3 against 3 gave 1, 3 against 5 gives 0.
    session->chiefChannel = 5;
    pane.Navigate();
    EXPECT_EQ(pane.lastUrl, L"http://conf.example/q/list.asp?confcode=C-77&auth=0");
    session->playerMode = 1;
    // With the chief back on channel 3, a Navigate that did run would produce auth=1. The address
    // still ending in auth=0 therefore shows that player mode stopped it.
    session->chiefChannel = 3;
    pane.Navigate(); // nothing in player mode: the address stays the last one
    EXPECT_EQ(pane.lastUrl, L"http://conf.example/q/list.asp?confcode=C-77&auth=0");
}
