// The memo window and the desktop-share bar from their real templates: which keys mark the memo
// changed (through the message loop), Tab typed into the text, the file name and the UTF-16 file
// it writes and reads back, an ANSI file, an unreadable one; the bar centred on the monitor the
// share covers, translucent and topmost, its draw-tool toggle, its stop branches and its deafness
// to Enter and Escape.
#include "RoomFixture.h"

#include "room/MemoDlg.h"
#include "room/NoticeDlg.h"
#include "shell/WindowMessages.h"

#include <fstream>
#include <sstream>

using roomtest::RoomFixture;

namespace {

void PostKey(HWND w, WPARAM key) {
    ::PostMessageW(w, WM_KEYDOWN, key, 1);
    ::PostMessageW(w, WM_KEYUP, key, 0xC0000001);
    testsupport::PumpRoutedUntil([] { return false; }, 60);
}

// The next message of that kind posted to the window, wParam in *value; false when none.
bool TakePosted(HWND window, UINT message, WPARAM *value) {
    MSG msg{};
    if (!::PeekMessageW(&msg, window, message, message, PM_REMOVE))
        return false;
    if (value)
        *value = msg.wParam;
    return true;
}

std::string ReadJournal(const std::wstring &path) {
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(RoomFixture, MemoKeysMarkItChangedAndTabIsTyped) {
    CMemoDlg memo(nullptr);
    ASSERT_TRUE(memo.Create());
    const HWND edit = memo.Edit();
    ASSERT_NE(edit, nullptr);
    struct Case {
        const char *name;
        WPARAM key;
        BOOL modifies;
    } cases[] = {
        {"left", VK_LEFT, FALSE},      {"down", VK_DOWN, FALSE},    {"home", VK_HOME, FALSE},
        {"page down", VK_NEXT, FALSE}, {"F5", VK_F5, FALSE},        {"F10", VK_F10, FALSE},
        {"shift", VK_SHIFT, FALSE},    {"delete", VK_DELETE, TRUE}, {"backspace", VK_BACK, TRUE},
        {"F11", VK_F11, TRUE},         {"F12", VK_F12, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memo.modified = FALSE;
        PostKey(edit, c.key);
        EXPECT_EQ(memo.modified, c.modifies);
    }

    ::SetFocus(edit);
    ::SetWindowTextW(edit, L"ab");
    ::SendMessageW(edit, EM_SETSEL, 2, 2);
    PostKey(edit, VK_TAB);
    EXPECT_EQ(memo.Text(), L"ab\t");
    EXPECT_EQ(::GetFocus(), edit) << "Tab does not move the focus";
    PostKey(edit, VK_ESCAPE); // hides through the room control window, of which there is none
    EXPECT_TRUE(::IsWindow(memo.m_hWnd));
    memo.DestroyWindow();
}

TEST_F(RoomFixture, MemoFilesAreUtf16AndAnsiFilesStillOpen) {
    CMemoDlg memo(nullptr);
    ASSERT_TRUE(memo.Create());
    // ".txt" is added unless the name already ends in it, in any case.
    struct Case {
        const wchar_t *chosen, *written;
    } names[] = {{L"plain", L"plain.txt"},
                 {L"upper.TXT", L"upper.TXT"},
                 {L"mixed.TxT", L"mixed.TxT"},
                 {L"dotted.txt.bak", L"dotted.txt.bak.txt"}};
    const std::wstring text = L"Agenda \u00FC \u20AC \u4E2D \U0001F600";
    ::SetWindowTextW(memo.Edit(), text.c_str());
    for (const Case &c : names) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.chosen)));
        ASSERT_TRUE(memo.SaveTo(folder->File(c.chosen)));
        EXPECT_FALSE(testsupport::ReadFileBytes(folder->File(c.written)).empty());
    }
    // Characters outside any code page survive a save and an open.
    const std::string bytes = testsupport::ReadFileBytes(folder->File(L"plain.txt"));
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    CMemoDlg reader(nullptr);
    ASSERT_TRUE(reader.Create());
    reader.modified = TRUE;
    ASSERT_TRUE(reader.OpenFrom(folder->File(L"plain.txt")));
    EXPECT_EQ(reader.Text(), text);
    EXPECT_TRUE(reader.modified) << "opening keeps the flag as it was";

    // A file without the mark is read in the ANSI code page.
    ASSERT_TRUE(testsupport::WriteFileBytes(folder->File(L"old.txt"), "line one\r\nline two"));
    ASSERT_TRUE(reader.OpenFrom(folder->File(L"old.txt")));
    EXPECT_EQ(reader.Text(), L"line one\r\nline two");

    // A file that cannot be read is reported; the text stays.
    session->modalTexts.clear();
    EXPECT_FALSE(reader.OpenFrom(folder->File(L"missing.txt")));
    EXPECT_EQ(reader.Text(), L"line one\r\nline two");
    ASSERT_EQ(session->modalTexts.size(), 1u);
    EXPECT_EQ(session->modalTexts[0], session->LoadText(L"IDS_MEMO_OPENFAIL"));
    // An odd byte after the mark is half a character: dropped, nothing read past the end.
    EXPECT_EQ(CMemoDlg::DecodeFileText({0xFF, 0xFE, 0x41, 0x00, 0x42}), L"A");
    reader.DestroyWindow();
    memo.DestroyWindow();
}

TEST_F(RoomFixture, ShareBarSitsOnTheSharedMonitorAndTogglesTheDrawTool) {
    session->localUser.name = L"Amy Adams";
    session->monitors.count = 2;
    session->monitors.position[1] = {1920, 0};
    session->monitors.size[1] = {1280, 1024};
    session->shareScreenIndex = 1;
    CNoticeDlg bar(TRUE, nullptr);
    ASSERT_TRUE(bar.Create());
    RECT r{};
    ::GetWindowRect(bar.m_hWnd, &r);
    ASSERT_GT(bar.barWidth, 0);
    EXPECT_EQ(r.left, 1920 + 640 - bar.barWidth / 2);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, bar.barWidth);
    EXPECT_TRUE(::GetWindowLongPtrW(bar.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    BYTE alpha = 0;
    COLORREF key = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(bar.m_hWnd, &key, &alpha, &flags));
    EXPECT_EQ(alpha, 150);
    EXPECT_EQ(bar.label, session->LoadText(L"IDMS_SHARE_NAME") + L" (Amy Adams)");

    // Each click of the draw-tool button posts its new state.
    const HWND main = session->MainWindow();
    const HWND drawTool = ::GetDlgItem(bar.m_hWnd, IDC_NOTICE_DRAWTOOL);
    for (WPARAM want : {WPARAM{1}, WPARAM{0}}) {
        SCOPED_TRACE(want);
        ::SendMessageW(drawTool, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ::SendMessageW(drawTool, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        WPARAM state = 99;
        ASSERT_TRUE(TakePosted(main, WM_OPEN_DRAW_TOOL, &state));
        EXPECT_EQ(state, want);
    }

    // Enter and Escape leave the bar as it is.
    for (WPARAM k : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}})
        PostKey(bar.m_hWnd, k);
    EXPECT_TRUE(::IsWindowVisible(bar.m_hWnd));
    EXPECT_FALSE(TakePosted(main, WM_CLOSE_DRAW_TOOL, nullptr));
    bar.DestroyWindow();

    CNoticeDlg control(FALSE, nullptr);
    ASSERT_TRUE(control.Create());
    EXPECT_EQ(control.label, session->LoadText(L"IDMS_SHARE_REMOTECTRL") + L" (Amy Adams)");
    control.DestroyWindow();
}

// The bar's pointer-over flag, through the loop's pre-translation: set by a move over the bar or
// one of its buttons, kept when the pointer leaves the bar for a button, cleared when it leaves
// the bar's rectangle.
TEST_F(RoomFixture, ShareBarKnowsWhileThePointerIsOverIt) {
    CNoticeDlg bar(TRUE, nullptr);
    ASSERT_TRUE(bar.Create());
    RECT r{};
    ::GetWindowRect(bar.m_hWnd, &r);
    const HWND stop = ::GetDlgItem(bar.m_hWnd, IDC_NOTICE_STOP);
    auto route = [](HWND window, UINT message) {
        ::PostMessageW(window, message, 0, MAKELPARAM(2, 2));
        testsupport::PumpRoutedUntil([] { return false; }, 50);
    };
    const struct {
        const char *name;
        HWND window;
        UINT message;
        POINT cursor;
        int over;
    } rows[] = {
        {"a move over the bar", bar.m_hWnd, WM_MOUSEMOVE, {r.left + 2, r.top + 2}, 1},
        {"the bar left for its button", bar.m_hWnd, WM_MOUSELEAVE, {r.left + 2, r.top + 2}, 1},
        {"the button left outside the bar", stop, WM_MOUSELEAVE, {r.right + 40, r.bottom + 40}, 0},
        {"a move over the button", stop, WM_MOUSEMOVE, {r.left + 2, r.top + 2}, 1},
        {"the bar left", bar.m_hWnd, WM_MOUSELEAVE, {r.left - 40, r.bottom + 40}, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ::SetCursorPos(row.cursor.x, row.cursor.y);
        route(row.window, row.message);
        EXPECT_EQ(bar.pointerOver, row.over);
    }
    bar.DestroyWindow();
}

TEST_F(RoomFixture, ShareBarStopClosesTheDrawToolOrDropsTheSharersClients) {
    CNoticeDlg bar(TRUE, nullptr);
    ASSERT_TRUE(bar.Create());
    const HWND main = session->MainWindow();
    // Nobody shares: the draw tool closes.
    session->desktopSharer = 0xFFFF;
    ::SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_NOTICE_STOP, BN_CLICKED), 0);
    EXPECT_TRUE(TakePosted(main, WM_CLOSE_DRAW_TOOL, nullptr));

    // A participant's share: the running sharing program drops that channel's clients.
    ASSERT_TRUE(
        testsupport::CopyFileTo(testsupport::BinFolder() + L"\\Sharer.exe", folder->File(L"Sharer.exe")));
    session->programFolder = folder->Path();
    std::wstring start = L"\"" + folder->File(L"Sharer.exe") + L"\" -start " +
                         std::to_wstring(reinterpret_cast<INT_PTR>(main));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION sharer = {};
    ASSERT_TRUE(
        testsupport::StartProcess(start.data(), 0, nullptr, folder->Path().c_str(), &startup, &sharer));
    classlib::UniqueHandle sharerProcess(sharer.hProcess), sharerThread(sharer.hThread);
    // It ends by itself once the session's window is gone.
    ASSERT_TRUE(testsupport::PumpRoutedUntil(
        [] { return ::FindWindowW(L"Sharer Tray Icon", nullptr) != nullptr; }, 10000));
    session->dssAddress = L"127.0.0.1";
    session->localUser.id = L"amy";
    session->desktopSharer = 7;
    ::SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_NOTICE_STOP, BN_CLICKED), 0);
    EXPECT_FALSE(TakePosted(main, WM_CLOSE_DRAW_TOOL, nullptr));
    const std::wstring journal = folder->File(L"Sharer.journal");
    EXPECT_TRUE(testsupport::PumpRoutedUntil(
        [&] { return ReadJournal(journal).find("cmd -allclientkill 7") != std::string::npos; }, 10000))
        << ReadJournal(journal);
    bar.DestroyWindow();
}
