// The e-book navigator and the white screen from their real templates, in-process: typed page
// numbers, the first-page button and the page list's width by the e-book level, the collapsed
// floating pane; the white screen's place and the keys and commands that must not close it.
#include "DialogsFixture.h"

#include "TestSupport.h"
#include "board/EBookDlg.h"
#include "board/PreviewDlg.h"
#include "board/wire/AgendaRecord.h"
#include "board/WhiteBoardDlg.h"
#include "people/RoomTxtChatDlg.h"
#include "room/ManageToolDlg.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Zero is the answer for text with no number in it, for empty text and for a bare "page", as well
// as for a typed 0. A caller therefore cannot tell these apart and has to treat 0 as no page.
TEST(EBookPages, TypedPageNumbersLoseTheirPageWordAndPrefix) {
    const struct {
        const wchar_t *text;
        int number;
    } rows[] = {{L"page 7", 7}, {L"7", 7},   {L"p 7", 7}, {L"page  12", 12},
                {L"0", 0},      {L"abc", 0}, {L"", 0},    {L"page", 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.text)));
        EXPECT_EQ(CEBookDlg::PageNumberOf(row.text), row.number);
    }
}

// The session is declared before the pane, so it outlives the pane, whose window is created on the
// session's host. The entries start at page 5, which keeps list index and page number apart: "page
// 7" is index 2.
class EBook : public ::testing::Test {
protected:
    void SetUp() override {
        // Slot 1 holds this pane's state in the tests below: 1 is open, 0 is collapsed. It is set
        // before the window exists, so the pane starts open.
        session.paneStates[1] = 1;
        ASSERT_TRUE(ebook.Create(CEBookDlg::kTemplate, &session.host));
        for (const wchar_t *page : {L"page 5", L"page 6", L"page 7"})
            ebook.OnBoardListItem(3, 1, page);
    }
    // TearDown runs even when an assertion in SetUp failed, so the window may not exist here.
    void TearDown() override {
        if (ebook.m_hWnd)
            ebook.DestroyWindow();
    }
    HWND Item(int id) const { return ::GetDlgItem(ebook.m_hWnd, id); }
    // The combo box answers CB_ERR, which is -1, when no entry is selected; the tables below use
    // -1 in that sense.
    int PageSelection() const {
        return static_cast<int>(::SendMessageW(Item(IDC_EBOOK_PAGE), CB_GETCURSEL, 0, 0));
    }
    int Width(int id) const {
        RECT r{};
        ::GetWindowRect(Item(id), &r);
        return r.right - r.left;
    }

    dialogstest::DialogSession session;
    CEBookDlg ebook{nullptr};
};

TEST_F(EBook, ATypedPageSelectsItsEntryAndANumberBeyondTheListSelectsNothing) {
    // The typed number is matched against the page numbers in the entries, not used as an index:
    // "7" finds "page 7" at index 2, while "0" finds nothing although index 0 exists.
    const struct {
        const wchar_t *typed;
        int selection;
    } rows[] = {{L"7", 2}, {L"page 6", 1}, {L"0", -1}, {L"9", -1}, {L"abc", -1}};
    for (const auto &row : rows) {
        // The selection is cleared first, or index 1 left by the "page 6" row would still be there
        // for "0". Clearing also empties the edit field, so the typed text has to be set after it.
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.typed)));
        ::SendMessageW(Item(IDC_EBOOK_PAGE), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ::SetWindowTextW(Item(IDC_EBOOK_PAGE), row.typed);
        ebook.OnGoToTypedPage();
        EXPECT_EQ(PageSelection(), row.selection);
    }
}

TEST_F(EBook, PreviousOnTheFirstAndNextOnTheLastEntryStay) {
    ::SendMessageW(Item(IDC_EBOOK_PAGE), CB_SETCURSEL, 0, 0);
    ebook.OnPreviousPage();
    EXPECT_EQ(PageSelection(), 0);
    // From index 0 the first two calls reach index 2, the last entry; the third has nowhere to go
    // and must neither wrap to 0 nor clear the selection.
    ebook.OnNextPage();
    ebook.OnNextPage();
    ebook.OnNextPage();
    EXPECT_EQ(PageSelection(), 2);
}

TEST_F(EBook, LevelZeroHidesTheFirstPageButtonAndWidensThePageList) {
    // Level 0 runs first so that the pass at level 2 also proves that a new layout brings the
    // button back and shrinks the list again, from 117 to 88 pixels.
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        session.ebookLevel = level;
        ebook.ResetLayout();
        // The style bit is read directly because IsWindowVisible would also answer false whenever
        // a parent window is hidden.
        EXPECT_EQ((::GetWindowLongPtrW(Item(IDC_EBOOK_FIRST), GWL_STYLE) & WS_VISIBLE) != 0, level != 0);
        EXPECT_EQ(Width(IDC_EBOOK_PAGE), level == 0 ? 117 : 88);
        EXPECT_FALSE(::IsWindowEnabled(Item(IDC_EBOOK_GO)));
    }
}

// Through the loop's pre-translation: a video pane's drag released over the pane ends the drag
// and swaps nothing when no second pane was chosen; the popup button of the only open docked
// pane takes no press (the pane cannot be collapsed then), but does beside an open chat.
TEST_F(EBook, ADragEndsOverThePaneAndTheLastOpenPaneCannotCollapse) {
    session.SetChannelDragging(TRUE);
    // Channel 3 is where the swap starts. No target is set, so the release has to put this back to
    // -1 along with ending the drag.
    session.SetSwapChannelFrom(3);
    ::PostMessageW(ebook.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 40));
    ::PostMessageW(ebook.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(20, 40));
    testsupport::PumpRoutedUntil([&] { return !session.IsChannelDragging(); }, 500);
    EXPECT_FALSE(session.IsChannelDragging());
    EXPECT_EQ(session.swapFrom, -1) << "the swap is over, nothing sent";

    CRoomTxtChatDlg chat{nullptr};
    // Declared after the chat, this is destroyed before it, so the session, which lives on into
    // TearDown, does not keep a pointer to a dead local. It also runs when the test leaves early.
    struct Detach {
        dialogstest::DialogSession &s;
        ~Detach() { s.ebook = nullptr, s.txtChat = nullptr; }
    } detach{session};
    // The bit is added to the value already stored, which leaves the other options in the same
    // word as they were.
    session.confOption.SetU32(20, session.confOption.U32(20) | 2u); // e-books offered
    session.ebook = &ebook;
    const HWND popup = Item(IDC_EBOOK_POPUP);
    for (const bool chatOpen : {false, true}) {
        SCOPED_TRACE(chatOpen ? "beside an open chat" : "the only open pane");
        session.txtChat = chatOpen ? &chat : nullptr;
        session.paneStates[3] = chatOpen ? 1 : 0;
        // The state is set again for each pass, so the result of one press does not become the
        // starting point of the next.
        session.paneStates[1] = 1;
        ::PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        ::PostMessageW(popup, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        // The condition is never true, so the loop pumps for the whole time. A press that must
        // have no effect gives no event to wait for.
        testsupport::PumpRoutedUntil([] { return false; }, 150);
        EXPECT_EQ(session.paneStates[1], chatOpen ? 0u : 1u);
    }
}

TEST_F(EBook, AFloatingPaneCollapsesToItsHeaderAndExpandsBack) {
    ebook.SetFloating(TRUE, FALSE);
    RECT open{};
    ::GetWindowRect(ebook.m_hWnd, &open);
    EXPECT_EQ(open.bottom - open.top, 150);
    // The same handler collapses and expands: the first call goes from 150 pixels to the header's
    // height and sets the state to 0, the second restores the height the pane had before.
    ebook.OnPopupButton();
    RECT shut{};
    ::GetWindowRect(ebook.m_hWnd, &shut);
    EXPECT_EQ(shut.bottom - shut.top, CEBookDlg::kHeaderHeight);
    EXPECT_EQ(session.paneStates[1], 0u);
    ebook.OnPopupButton();
    RECT again{};
    ::GetWindowRect(ebook.m_hWnd, &again);
    EXPECT_EQ(again.bottom - again.top, 150) << "the remembered height";
    // The system close command docks a floating pane.
    ::SendMessageW(ebook.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Both the flag and the window style are checked, since docking has to turn the popup back
    // into a child window and not just clear the flag. The window itself survives the close
    // command.
    EXPECT_FALSE(ebook.poppedOut);
    EXPECT_NE(::GetWindowLongPtrW(ebook.m_hWnd, GWL_STYLE) & WS_CHILD, 0);
}

// The float button re-arranges the room only when the e-book was the last docked pane open
// beside a shown side pane, or comes back as the only one to a hidden side pane.
TEST_F(EBook, FloatingAndDockingRearrangeTheRoomAroundTheLastOpenPane) {
    // This dialog stands in the session as the room's tool pane, and its counter shows whether the
    // float button asked for a new arrangement.
    CManageToolDlg host(nullptr, &session.host);
    CRoomTxtChatDlg chat{nullptr};
    struct Detach {
        dialogstest::DialogSession &s;
        ~Detach() { s.ebook = nullptr, s.manageTool = nullptr, s.txtChat = nullptr; }
    } detach{session};
    session.confOption.SetU32(20, session.confOption.U32(20) | 2u); // e-books offered
    session.ebook = &ebook;
    session.manageTool = &host;
    struct Row {
        const char *name;
        bool floating, sidePaneShown, chatOpen;
        int rearranged;
    };
    // An open chat rules out a rearrangement in both directions. Without one, floating needs the
    // side pane shown and docking needs it hidden; the rows cover both values for each direction.
    const Row rows[] = {
        {"floated, the last docked pane, side pane shown", false, true, false, 1},
        {"floated beside an open chat", false, true, true, 0},
        {"floated, the side pane hidden", false, false, false, 0},
        {"docked, the only pane, side pane hidden", true, false, false, 1},
        {"docked, the side pane shown", true, true, false, 0},
        {"docked beside an open chat, side pane hidden", true, false, true, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The pane is put in its starting state before the counter is read, so a rearrangement
        // caused by this call would not be counted for the button.
        ebook.SetFloating(row.floating ? TRUE : FALSE, FALSE);
        session.sidePaneShown = row.sidePaneShown ? 1 : 0;
        // Without other panes: a column left with none open would open the chat again.
        session.txtChat = row.chatOpen ? &chat : nullptr;
        // The chat's state stays open in all rows; whether the session has a chat pane at all is
        // what makes the difference.
        session.paneStates[3] = 1;
        const int before = host.rearrangements;
        ebook.OnFloatButton();
        EXPECT_EQ(ebook.poppedOut, row.floating ? FALSE : TRUE);
        EXPECT_EQ(host.rearrangements - before, row.rearranged);
    }
}

// The transparency slider sets the floating pane's alpha (70 to 255); docked, the pane is opaque
// and keeps the value, which the next float applies again.
TEST_F(EBook, TheSliderSetsTheFloatingPanesAlphaAndDockingKeepsIt) {
    const HWND slider = Item(IDC_EBOOK_SLIDER);
    // TBM_SETPOS moves the thumb without telling the parent, so the message that makes the pane
    // read the slider is sent separately.
    auto slide = [&](int position) {
        ::SendMessageW(slider, TBM_SETPOS, TRUE, position);
        ::SendMessageW(ebook.m_hWnd, WM_USER + 9425, IDC_EBOOK_SLIDER, 0);
    };
    // 255 stands for an opaque window (not layered).
    auto shownAlpha = [&] {
        // A window that is not layered has no alpha to query, and the call below would fail for
        // it, so this case is answered first.
        if (!(::GetWindowLongPtrW(ebook.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED))
            return 255;
        BYTE alpha = 0;
        DWORD flags = 0;
        // A failed query or a missing alpha flag gives -1, which matches no expected value and so
        // fails the step.
        return ::GetLayeredWindowAttributes(ebook.m_hWnd, nullptr, &alpha, &flags) && (flags & LWA_ALPHA)
                   ? static_cast<int>(alpha)
                   : -1;
    };
    struct Step {
        const char *name;
        std::function<void()> act;
        int shown, kept;
    };
    // The steps build on one another and must stay in this order. Sliding to 100 while docked
    // changes nothing, so the first float is still opaque at 255; 120 set while floating is kept
    // through docking and returns with the second float.
    const Step steps[] = {
        {"slid while docked", [&] { slide(100); }, 255, 255},
        {"floated", [&] { ebook.SetFloating(TRUE, FALSE); }, 255, 255},
        {"slid while floating", [&] { slide(120); }, 120, 120},
        {"docked", [&] { ebook.SetFloating(FALSE, FALSE); }, 255, 120},
        {"floated again",
         [&] {
             ::SendMessageW(slider, TBM_SETPOS, TRUE, 255);
             // The thumb was just moved to 255 without a notification, so floating must take 120
             // from the kept value and move the thumb back to it.
             ebook.SetFloating(TRUE, FALSE);
         },
         120, 120},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(shownAlpha(), step.shown);
        EXPECT_EQ(ebook.alpha, step.kept);
    }
    EXPECT_EQ(::SendMessageW(slider, TBM_GETPOS, 0, 0), 120) << "the slider shows the kept value";
}

TEST(WhiteScreen, CoversThePrimaryScreenTopmostAndNoKeyOrCloseCommandEndsIt) {
    dialogstest::DialogSession session;
    CWhiteBoardDlg screen(nullptr);
    ASSERT_TRUE(screen.Create(CWhiteBoardDlg::kTemplate, &session.host));
    RECT rect{};
    ::GetWindowRect(screen.m_hWnd, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    // SM_CXSCREEN and SM_CYSCREEN give the full size of the primary monitor, taskbar included, and
    // its top-left corner is the origin of screen coordinates.
    EXPECT_EQ(rect.right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.bottom, ::GetSystemMetrics(SM_CYSCREEN));
    EXPECT_NE(::GetWindowLongPtrW(screen.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(::IsWindowVisible(screen.m_hWnd));
    // The keys are posted, not sent, so that they pass through the message loop, where a dialog's
    // key handling would normally turn Esc into Cancel and Enter into the default button.
    for (WPARAM key : {VK_ESCAPE, VK_RETURN, VK_CANCEL, VK_F1})
        ::PostMessageW(screen.m_hWnd, WM_KEYDOWN, key, 0);
    ::PostMessageW(screen.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    ::PostMessageW(screen.m_hWnd, WM_CLOSE, 0, 0);
    testsupport::PumpRoutedUntil([] { return false; }, 200);
    // The member is cleared when the window is destroyed, as the last check of this test shows, so
    // a handle that is still set and still valid means none of the messages ended it.
    EXPECT_NE(screen.m_hWnd, nullptr);
    EXPECT_TRUE(::IsWindow(screen.m_hWnd));
    // Its owner ends it.
    screen.DestroyWindow();
    EXPECT_EQ(screen.m_hWnd, nullptr);
}

} // namespace

namespace {

// The stored values are x, y, width and height; the result is a rectangle. A rejected value gets
// its own default and the others stay: x 1000 becomes 500, and with the stored width of 600 the
// right edge lands at 1100, beyond the work area's 1000.
TEST(PreviewPlace, EachStoredValueIsCheckedOnItsOwn) {
    const SIZE work{1000, 700};
    // The defaults follow from this rectangle: width 400 is half of 800, x 500 is 900 - 400, y 159
    // is 154 + 5, and height 495 is 654 - 159. Half the size is also the lower limit, so width 400
    // passes and 399 does not, and height 249 falls short of 250.
    const RECT reference{100, 154, 900, 654}; // 800 x 500 below the frame's band
    const struct {
        const char *name;
        int values[4];
        RECT place;
    } rows[] = {
        {"all valid", {50, 60, 600, 300}, {50, 60, 650, 360}},
        {"four zeros: the default place", {0, 0, 0, 0}, {500, 159, 900, 654}},
        {"x at the work area's width", {1000, 60, 600, 300}, {500, 60, 1100, 360}},
        {"y negative", {50, -1, 600, 300}, {50, 159, 650, 459}},
        {"width below half the frame", {50, 60, 399, 300}, {50, 60, 450, 360}},
        {"width just half the frame", {50, 60, 400, 300}, {50, 60, 450, 360}},
        {"width beyond the work area", {50, 60, 1001, 300}, {50, 60, 450, 360}},
        {"height below half the frame", {50, 60, 600, 249}, {50, 60, 650, 555}},
        {"height beyond the work area", {50, 60, 600, 701}, {50, 60, 650, 555}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const RECT r = CPreviewDlg::CheckedPlace(row.values, work, reference);
        EXPECT_EQ(r.left, row.place.left);
        EXPECT_EQ(r.top, row.place.top);
        EXPECT_EQ(r.right, row.place.right);
        EXPECT_EQ(r.bottom, row.place.bottom);
    }
}

// The edge opposite the dragged one stays fixed and the size is limited from there: the right edge
// stops at 100 + 500 = 600, the left edge at 800 - 500 = 300, the bottom at 100 + 200 = 300.
TEST(PreviewPlace, ResizingStopsAt500By200AndAtTheWorkArea) {
    const RECT start{100, 100, 800, 500};
    // The work area limits the size, not the position: from the corner at 100, 100 the largest
    // window ends at 100 + 1200 = 1300 and 100 + 900 = 1000.
    const SIZE work{1200, 900};
    const struct {
        const char *name;
        int edge;
        POINT cursor;
        RECT result;
    } rows[] = {
        {"right edge far left", HTRIGHT, {0, 300}, {100, 100, 600, 500}},
        {"left edge far right", HTLEFT, {790, 300}, {300, 100, 800, 500}},
        {"bottom edge above the top", HTBOTTOM, {300, 50}, {100, 100, 800, 300}},
        {"top-left corner inwards", HTTOPLEFT, {700, 450}, {300, 300, 800, 500}},
        {"bottom-right beyond the work area", HTBOTTOMRIGHT, {3000, 3000}, {100, 100, 1300, 1000}},
        {"right edge within limits", HTRIGHT, {900, 300}, {100, 100, 900, 500}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const RECT r = CPreviewDlg::Resized(start, row.edge, row.cursor, work);
        EXPECT_EQ(r.left, row.result.left);
        EXPECT_EQ(r.top, row.result.top);
        EXPECT_EQ(r.right, row.result.right);
        EXPECT_EQ(r.bottom, row.result.bottom);
    }
}

// The number becomes a single character, so n must be 0 to 9; 2 gives the file name P_002_1. The
// same n gives the same name, which lets the test send identical pages again for the rebuild.
AgendaItemRecord PreviewPage(int n) {
    AgendaItemRecord r;
    r.bytes[wire::kAgendaKindAt] = 1;
    const std::u16string name = u"P_00" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u"_1";
    wire::WriteAgendaText(r.bytes + wire::kAgendaFileNameAt, name);
    wire::WriteAgendaText(r.bytes + wire::kAgendaPageTitleAt, u"Page");
    return r;
}

TEST(Preview, EnterGoesForwardEscDoesNothingAndARebuildKeepsThePage) {
    dialogstest::DialogSession session;
    CPreviewDlg preview;
    ASSERT_TRUE(preview.Create(CPreviewDlg::kTemplate, nullptr));
    for (int i = 0; i < 3; ++i) {
        // The record lives for one pass of the loop, yet its file name is read from the list at
        // the end of the test, so the dialog must not rely on this pointer after the call.
        const AgendaItemRecord page = PreviewPage(i);
        preview.OnAgendaChanged(0, &page);
    }
    ::ShowWindow(preview.m_hWnd, SW_SHOWNA);
    const HWND back = ::GetDlgItem(preview.m_hWnd, IDC_PREVIEW_BACKWARD);
    const HWND forward = ::GetDlgItem(preview.m_hWnd, IDC_PREVIEW_FORWARD);
    preview.PageList().SelectItemByIndex(0, FALSE);
    // The page was selected directly on the list, so the buttons are brought up to date by hand
    // before they are checked.
    preview.UpdateNavButtons();
    EXPECT_FALSE(::IsWindowEnabled(back));
    EXPECT_TRUE(::IsWindowEnabled(forward));

    ::PostMessageW(preview.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    ::PostMessageW(preview.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageW(preview.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    testsupport::PumpRoutedUntil([] { return false; }, 200);
    // The two Enter presses go from page 0 to 1 to 2. Esc lies between them, so if it closed the
    // dialog or moved the page, the second Enter would not end here.
    EXPECT_EQ(preview.PageList().GetSelectedItemId(), 2);
    EXPECT_TRUE(::IsWindowVisible(preview.m_hWnd)) << "neither key closes it";
    EXPECT_TRUE(::IsWindowEnabled(back));
    EXPECT_FALSE(::IsWindowEnabled(forward)) << "the last of three pages";

    // A rebuild as the board sends it (a nameless mode-1 record, the pages, a nameless mode-2
    // record; the room frame hands the nameless ones on as no item) keeps the page, by index.
    preview.OnAgendaChanged(1, nullptr);
    for (int i = 0; i < 3; ++i) {
        const AgendaItemRecord page = PreviewPage(i);
        preview.OnAgendaChanged(0, &page);
    }
    preview.OnAgendaChanged(2, nullptr);
    // Three and not six: the call with mode 1 has to drop the old pages before the same three
    // arrive again.
    EXPECT_EQ(preview.PageList().GetPageCount(), 3);
    EXPECT_EQ(preview.PageList().GetSelectedItemId(), 2);
    const AgendaItemRecord *first = preview.PageList().DropDown().GetItemRecordByIndex(0);
    // The record is dereferenced next, so a missing item must stop the test here.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FileName(), L"P_000_1") << "no nameless item in front of the pages";
    preview.DestroyWindow();
}

} // namespace
