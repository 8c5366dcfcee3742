// The print view and the board transfer strip in-process: real windows from the stand-in
// language library's templates, driven by the stand-in whiteboard control through CBLBoard2, the
// navigator's keys through the program's message routing, the strip's texts under a clock of the
// test's own.
#include "ControlsFixture.h"
#include "DialogsFixture.h"
#include "TestSupport.h"

#include "board/BLBoard2.h"
#include "board/FileUploadStateDlg.h"
#include "board/VirtualPrinterDlg.h"
#include "net/RegistryHelpers.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kAppName[] = L"VelmoraPrintViewTest";
constexpr wchar_t kAppKey[] = L"Software\\BrenloSoft\\VelmoraPrintViewTest";

// The lobby's session: its board is the test's.
class PrintSession : public dialogstest::DialogSession {
public:
    CBLBoard2 *LobbyBoard() override { return board; }
    CBLBoard2 *board = nullptr;
};

// The lobby's handling of the print events, as the main dialog binds them: 20 opens the view,
// 18 and 19 fill it.
class LobbyEvents : public CBLBoard2Events {
public:
    explicit LobbyEvents(PrintSession &s) : session(s) {}
    void OnBoardPrintViewOpen(short status) override {
        if (status == 0)
            session.ShowPrintView();
    }
    void OnBoardPrintScroll(BOOL range, long value) override {
        if (session.printView)
            session.printView->SetPageScroll(range, value);
    }
    void OnBoardPrintState(BOOL converting, long a, long b, long c, long d, BOOL e, short f) override {
        if (!converting && session.printView)
            session.printView->UpdateDocPageLabel(a, b, c, d, e, f);
    }
    PrintSession &session;
};

std::vector<uint8_t> JobRecord(uint32_t pages) {
    std::vector<uint8_t> record(1012, 0);
    record[0] = 42;
    for (int i = 0; i < 4; ++i)
        record[4 + i] = static_cast<uint8_t>(pages >> (8 * i));
    return record;
}

std::wstring TextOf(HWND window) {
    return dialogstest::WindowText(window);
}

size_t Count(const std::wstring &text, const std::wstring &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class PrintView : public controlstest::ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        if (HasFatalFailure())
            return;
        session = std::make_unique<PrintSession>();
        session->appName = kAppName;
        events = std::make_unique<LobbyEvents>(*session);
        ASSERT_TRUE(board.Create(Dialog(), RECT{0, 0, 400, 300}, 1023, events.get()));
        session->board = &board;
    }
    void TearDown() override {
        if (session && session->printView)
            session->printView->DestroyWindow();
        board.DestroyControl();
        events.reset();
        session.reset();
        ControlsFixture::TearDown();
    }

    // A job of that many pages reaches the board; the view then shows its first page.
    CVirtualPrinterDlg *Open(uint32_t pages) {
        std::vector<uint8_t> record = JobRecord(pages);
        COPYDATASTRUCT job = {4134, static_cast<DWORD>(record.size()), record.data()};
        EXPECT_TRUE(board.OpenPrintJob(&job));
        ClearJournal(board);
        return session->printView;
    }
    // A key through the program's routing, as the user's key reaches the view.
    void Key(CVirtualPrinterDlg *view, WPARAM key) {
        ::PostMessageW(view->m_hWnd, WM_KEYDOWN, key, 0);
        testsupport::PumpRoutedUntil([] { return false; }, 30);
    }
    std::wstring Journal() { return ControlsFixture::Journal(board); }
    static bool Greyed(HMENU menu, UINT id) {
        return (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }

    testsupport::RegistryValueGuard position{HKEY_CURRENT_USER, kAppKey, L"BoardOpen_PreviewPos"};
    std::unique_ptr<PrintSession> session;
    std::unique_ptr<LobbyEvents> events;
    CBLBoard2 board;
};

TEST_F(PrintView, AJobOpensTheViewWithItsCountsAndOkWaitsForThem) {
    // The view as the board opens it, before any count: OK, Cancel and close are disabled and
    // OK does nothing even when its command arrives.
    session->ShowPrintView();
    CVirtualPrinterDlg *view = session->printView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TextOf(view->m_hWnd), L"Virtual Image Printer");
    for (UINT id : {1u, 2u, 1003u})
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(view->m_hWnd, id))) << id;
    ClearJournal(board);
    ::SendMessageW(view->m_hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Journal().find(L"45:"), std::wstring::npos) << Journal();

    // The job's three pages: the counts reach the label, the buttons and the scroll bar.
    ASSERT_EQ(Open(3), view); // the same window: one per board
    EXPECT_EQ(TextOf(::GetDlgItem(view->m_hWnd, CVirtualPrinterDlg::kLabel)),
              L"Page: 1 / 3  (Document: 1 / 1)");
    for (UINT id : {1u, 2u, 1003u})
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(view->m_hWnd, id))) << id;
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(view->m_hWnd, CVirtualPrinterDlg::kScrollBar)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(view->m_hWnd, CVirtualPrinterDlg::kBusy)));
    int low = 0, high = 0;
    ::GetScrollRange(::GetDlgItem(view->m_hWnd, CVirtualPrinterDlg::kScrollBar), SB_CTL, &low, &high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 3);

    // OK now hands the pages to the board; the lobby's view stays until the session ends it.
    ::SendMessageW(view->m_hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Count(Journal(), L"45: bool 1"), 1u) << Journal();
    EXPECT_EQ(session->printView, view);
}

TEST_F(PrintView, MenusAndRotateFollowCountsAndTheRotationLock) {
    CVirtualPrinterDlg *view = Open(1);
    ASSERT_NE(view, nullptr);
    // One page: no scroll bar.
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(view->m_hWnd, CVirtualPrinterDlg::kScrollBar)));
    const HWND rotate = ::GetDlgItem(view->m_hWnd, CVirtualPrinterDlg::kRotate);
    struct Row {
        const char *name;
        long pages, documents;
        short lock;
        bool deletePageGrey, deleteDocumentGrey, rotateMenuGrey, rotateButton;
    } rows[] = {
        {"one page of one document", 1, 1, 0, true, true, false, true},
        {"pages of one document", 5, 1, 0, false, true, false, true},
        {"documents of one page each", 2, 2, 0, false, false, false, true},
        {"rotation locked", 5, 2, 1, false, false, true, false},
        {"rotation locked for the menu only", 5, 2, 2, false, false, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Fire(board, 19,
                         {classlib::DispArg::Bool(FALSE), classlib::DispArg::Long(1),
                          classlib::DispArg::Long(row.pages), classlib::DispArg::Long(1),
                          classlib::DispArg::Long(row.documents), classlib::DispArg::Bool(FALSE),
                          classlib::DispArg::Short(row.lock)}));
        const HMENU menu = view->ContextMenu();
        EXPECT_EQ(Greyed(menu, CVirtualPrinterDlg::kMenuDeletePage), row.deletePageGrey);
        EXPECT_EQ(Greyed(menu, CVirtualPrinterDlg::kMenuDeleteDocument), row.deleteDocumentGrey);
        EXPECT_EQ(Greyed(menu, CVirtualPrinterDlg::kMenuRotatePage), row.rotateMenuGrey);
        EXPECT_EQ(Greyed(menu, CVirtualPrinterDlg::kMenuRotateDocument), row.rotateMenuGrey);
        EXPECT_EQ(::IsWindowEnabled(rotate) != FALSE, row.rotateButton);
    }
    // The rotate button asks the board to turn the page.
    ::SendMessageW(view->m_hWnd, WM_COMMAND, MAKEWPARAM(CVirtualPrinterDlg::kRotate, BN_CLICKED),
                   reinterpret_cast<LPARAM>(rotate));
    EXPECT_NE(Journal().find(L"54: ui2 3025, i2 90"), std::wstring::npos) << Journal();
}

TEST_F(PrintView, KeysWheelAndScrollBarPageThroughTheBoard) {
    CVirtualPrinterDlg *view = Open(12);
    ASSERT_NE(view, nullptr);
    struct Row {
        const char *name;
        std::function<void()> act;
        std::wstring sent; // the board's journal after the action; empty: nothing sent
    } rows[] = {
        {"End", [&] { Key(view, VK_END); }, L"48: i2 0, i2 12"},
        {"Home", [&] { Key(view, VK_HOME); }, L"48: i2 0, i2 1"},
        {"Page Down", [&] { Key(view, VK_NEXT); }, L"48: i2 2, i2 0"},
        {"Up", [&] { Key(view, VK_UP); }, L"48: i2 1, i2 0"},
        {"Enter never accepts", [&] { Key(view, VK_RETURN); }, L""},
        {"Space", [&] { Key(view, VK_SPACE); }, L""},
        {"wheel away from the user on page 1",
         [&] { ::SendMessageW(view->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); }, L""},
        {"thumb released at page 7",
         [&] {
             const HWND bar = ::GetDlgItem(view->m_hWnd, CVirtualPrinterDlg::kScrollBar);
             ::SendMessageW(view->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7),
                            reinterpret_cast<LPARAM>(bar));
         },
         L"48: i2 0, i2 7"},
        {"Delete", [&] { Key(view, VK_DELETE); }, L"46: bool 1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Fire(board, 18, {classlib::DispArg::Bool(FALSE), classlib::DispArg::Long(1)}));
        ClearJournal(board);
        row.act();
        const std::wstring journal = Journal();
        if (row.sent.empty())
            EXPECT_EQ(journal, L"") << journal;
        else
            EXPECT_EQ(journal.substr(0, row.sent.size()), row.sent) << journal;
    }

    // At the last page the wheel stops while Page Down still asks.
    Key(view, VK_END);
    ASSERT_EQ(view->PageCount(), 11); // Delete took one
    ASSERT_EQ(view->CurrentPage(), 11);
    ClearJournal(board);
    ::SendMessageW(view->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(Journal(), L"");
    Key(view, VK_NEXT);
    EXPECT_EQ(Journal().substr(0, 15), L"48: i2 2, i2 0\n");

    // Esc cancels: the board drops the view and the window goes with its object.
    ClearJournal(board);
    const HWND window = view->m_hWnd;
    Key(view, VK_ESCAPE);
    EXPECT_EQ(Journal().substr(0, 11), L"45: bool 0\n");
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(session->printView, nullptr);
    EXPECT_EQ(session->printViewOwned, nullptr);
    // It left its rectangle behind, not maximised.
    const std::wstring stored = ReadRegString(HKEY_CURRENT_USER, kAppKey, L"BoardOpen_PreviewPos", L"");
    EXPECT_EQ(stored.substr(0, 2), L"0,") << stored;
}

TEST_F(PrintView, BoardValuesOutOfRangeAreClamped) {
    CVirtualPrinterDlg *view = Open(3);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Fire(board, 18, {classlib::DispArg::Bool(TRUE), classlib::DispArg::Long(100000)}));
    EXPECT_EQ(view->PageCount(), CVirtualPrinterDlg::kMaxPage);
    ASSERT_TRUE(Fire(board, 18, {classlib::DispArg::Bool(FALSE), classlib::DispArg::Long(-5)}));
    EXPECT_EQ(view->CurrentPage(), 0);
    ClearJournal(board);
    Key(view, VK_END);
    EXPECT_EQ(Journal().substr(0, 19), L"48: i2 0, i2 32767\n");
}

TEST(PrintViewPlacement, StoredRectanglesAreCheckedAgainstTheScreens) {
    const RECT screen = {0, 0, 1600, 1000};
    const RECT work = {0, 0, 1600, 960};
    struct Row {
        const char *name;
        const wchar_t *stored;
        RECT screen, work, want;
        BOOL maximised;
    } rows[] = {
        {"stored rectangle", L"0,100,50,600,400", screen, work, {100, 50, 700, 450}, FALSE},
        {"stored maximised", L"1,100,50,600,400", screen, work, {100, 50, 700, 450}, TRUE},
        {"x = 0 is no position", L"0,0,50,600,400", screen, work, {590, 305, 1010, 655}, FALSE},
        {"nothing stored", L"", screen, work, {590, 305, 1010, 655}, FALSE},
        {"missing fields are 0", L"1,100", screen, work, {590, 305, 1010, 655}, TRUE},
        {"outside the virtual screen", L"0,1500,50,600,400", screen, work, {590, 305, 1010, 655}, FALSE},
        {"not a number", L"x,y,z,w,h", screen, work, {590, 305, 1010, 655}, FALSE},
        {"larger than the work area", L"0,10,10,1590,990", screen, work, {0, 0, 1600, 960}, FALSE},
        {"work area as small as the default",
         L"",
         {0, 0, 420, 350},
         {0, 0, 420, 350},
         {0, 0, 420, 350},
         FALSE},
        {"work area smaller than the default",
         L"",
         {0, 0, 400, 300},
         {0, 0, 400, 300},
         {0, 0, 400, 300},
         FALSE},
        {"second monitor on the left",
         L"0,-1200,40,500,400",
         {-1280, 0, 1600, 1000},
         work,
         {-1200, 40, -700, 440},
         FALSE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BOOL maximised = 2;
        const RECT got = CVirtualPrinterDlg::CheckedWindowRect(row.stored, row.screen, row.work, &maximised);
        EXPECT_TRUE(::EqualRect(&got, &row.want))
            << got.left << "," << got.top << "," << got.right << "," << got.bottom;
        EXPECT_EQ(maximised, row.maximised);
    }
}

TEST_F(PrintView, TheLobbyViewReopensWhereItWasLeft) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const std::wstring stored = classlib::Format(L"1,%ld,%ld,430,360", work.left + 30, work.top + 20);
    ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kAppKey, L"BoardOpen_PreviewPos", stored.c_str()));
    CVirtualPrinterDlg *view = Open(2);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->OpenMaximized());
    EXPECT_TRUE(::IsZoomed(view->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(view->m_hWnd, CVirtualPrinterDlg::kRestore)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(view->m_hWnd, CVirtualPrinterDlg::kMaximize)));
    // Closed while maximised, it keeps the rectangle it had before.
    ::SendMessageW(view->m_hWnd, WM_COMMAND, MAKEWPARAM(CVirtualPrinterDlg::kClose, BN_CLICKED), 0);
    EXPECT_EQ(session->printView, nullptr);
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kAppKey, L"BoardOpen_PreviewPos", L""), stored);
}

// ---------------------------------------------------------------------- the transfer strip

DWORD g_now = 0;
DWORD TestTicks() {
    return g_now;
}

class TransferStrip : public PrintView {
protected:
    void SetUp() override {
        PrintView::SetUp();
        CFileUploadStateDlg::SetTickSource(&TestTicks);
        g_now = 100000;
    }
    void TearDown() override {
        strip.reset();
        CFileUploadStateDlg::SetTickSource(nullptr);
        PrintView::TearDown();
    }
    CFileUploadStateDlg *Make(int kind, BOOL download) {
        strip = std::make_unique<CFileUploadStateDlg>(kind, download, &session->host);
        EXPECT_TRUE(strip->Create());
        ::ShowWindow(strip->m_hWnd, SW_SHOWNA); // as its owners place it
        return strip.get();
    }
    std::wstring Time() const { return TextOf(::GetDlgItem(strip->m_hWnd, CFileUploadStateDlg::kTimeText)); }
    std::wstring State() const {
        return TextOf(::GetDlgItem(strip->m_hWnd, CFileUploadStateDlg::kStateText));
    }
    int Bar() const {
        return static_cast<int>(
            ::SendDlgItemMessageW(strip->m_hWnd, CFileUploadStateDlg::kBar, PBM_GETPOS, 0, 0));
    }
    void Block(uint64_t bytes) {
        ::SendMessageW(strip->m_hWnd, WM_TRANSFER_PROGRESS, static_cast<WPARAM>(bytes), 0);
    }

    std::unique_ptr<CFileUploadStateDlg> strip;
};

TEST_F(TransferStrip, AHundredMegabyteUploadCountsWithoutWrapAndTextTwiceASecond) {
    Make(1, FALSE);
    const uint32_t total = 100u * 1024 * 1024;
    const uint64_t block = 1u << 20; // 1 MB each, 100 ms apart
    strip->Begin(static_cast<long>(total));
    strip->SetFileCount(1, 1);
    EXPECT_EQ(State(), L"Sending the document (1/1)");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(strip->m_hWnd, CFileUploadStateDlg::kCancel)));
    std::wstring shown = Time();
    std::vector<DWORD> changes;
    for (uint64_t sent = block; sent <= total; sent += block) {
        g_now += 100;
        Block(block);
        ASSERT_EQ(Bar(), static_cast<int>(sent * 100 / total)) << sent;
        if (Time() != shown) {
            changes.push_back(g_now);
            shown = Time();
        }
    }
    // 10 s of transfer: the text changed, but never twice within half a second.
    EXPECT_GE(changes.size(), 10u);
    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_GE(changes[i] - changes[i - 1], 500u) << i;
    EXPECT_EQ(Bar(), 100);
    // 10 MB a second with the framing is just over 80 Mbps; nothing is left at the end.
    EXPECT_EQ(shown, L"Time left: 0s / Rate 80.0 Mbps");
}

TEST_F(TransferStrip, TimeAndRateTexts) {
    Make(1, FALSE);
    struct Row {
        const char *name;
        uint32_t total;
        uint64_t firstBlock;
        DWORD afterMs;
        const wchar_t *want;
    } rows[] = {
        // (total - done) / done x elapsed, rounded: hours, minutes and seconds in their forms
        {"hours", 1000000, 500000, 3725000, L"Time left: 1h 2m 5s / Rate  1.0 Kbps"},
        {"minutes", 1000000, 100000, 10000, L"Time left: 1m 30s / Rate 78.2 Kbps"},
        {"seconds", 1000000, 500000, 1000, L"Time left: 1s / Rate  3.8 Mbps"},
        // exactly 1024 kilobits per second: 131072 wire bytes (block and framing) in one second
        {"1024 kilobits", 10000000, 131072 - 48, 1000, L"Time left: 1m 15s / Rate  1.0 Mbps"},
        {"one byte less", 10000000, 131072 - 49, 1000, L"Time left: 1m 15s / Rate 1024.0 Kbps"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        strip->Begin(static_cast<long>(row.total));
        g_now += row.afterMs;
        Block(row.firstBlock);
        EXPECT_EQ(Time(), row.want);
    }
}

TEST_F(TransferStrip, UploadsOfferCancelDownloadsDoNot) {
    Make(1, FALSE);
    const HWND cancel = ::GetDlgItem(strip->m_hWnd, CFileUploadStateDlg::kCancel);
    EXPECT_TRUE(::IsWindowVisible(cancel));
    EXPECT_FALSE(::IsWindowEnabled(cancel)); // until the first file
    EXPECT_EQ(State(), L"Preparing the transfer");
    strip->SetFileCount(1, 2);
    ::SendMessageW(strip->m_hWnd, WM_COMMAND, MAKEWPARAM(CFileUploadStateDlg::kCancel, BN_CLICKED),
                   reinterpret_cast<LPARAM>(cancel));
    EXPECT_EQ(Journal().find(L"29:"), 0u) << Journal();
    // Esc and Enter do not end the strip.
    ::PostMessageW(strip->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    testsupport::PumpRoutedUntil([] { return false; }, 30);
    EXPECT_TRUE(::IsWindow(strip->m_hWnd));
    // The lobby's upload done: only its text stays.
    strip->ShowLobbyUpload();
    EXPECT_EQ(State(), L"Uploading the document");
    EXPECT_FALSE(::IsWindowVisible(cancel));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(strip->m_hWnd, CFileUploadStateDlg::kBar)));

    Make(1, TRUE);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(strip->m_hWnd, CFileUploadStateDlg::kCancel)));
    strip->SetFileCount(1, 1);
    EXPECT_EQ(State(), L"Receiving the document (1/1)");
    // The converting board's page count, through the library's format.
    strip->ShowPrinterConvert(2, 5);
    EXPECT_EQ(State(), L"Converting page 2 of 5");
}

TEST(TableFormats, OnlyIntegerConversionsOfTheRightNumberAreFilled) {
    struct Row {
        const wchar_t *format;
        std::optional<std::wstring> want;
    } rows[] = {
        {L"Converting page %d of %d", L"Converting page 2 of 5"},
        {L"%3d%% / %-2d|", L"  2% / 5 |"},
        {L"%d", std::nullopt},       // too few conversions
        {L"%d %d %d", std::nullopt}, // too many
        {L"%s of %d", std::nullopt}, // a string conversion would read a number as an address
        {L"%n%d", std::nullopt},     // writes through an argument
        {L"%*d %d", std::nullopt},   // the width would come from the arguments
        {L"%ld %d", std::nullopt},   // length modifiers are not ours to trust
        {L"page %d of %d %", std::nullopt},
        {L"no numbers at all", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::string(row.format, row.format + std::wcslen(row.format)));
        EXPECT_EQ(classlib::FormatIntegers(row.format, {2, 5}), row.want);
    }
}

} // namespace
