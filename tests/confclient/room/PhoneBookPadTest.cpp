// The dial pad's phone book on the real templates (11050, 479): loading with 900 or from the
// session's text, the add-number panel, deleting, and saving with 910 when the pad closes, seen
// on the in-process stand-in server.
#include "ConnectedRoomFixture.h"

#include "net/wire/SenderBodies.h"
#include "net/wire/WireBytes.h"
#include "people/CallPadResourceIds.h"
#include "people/CallToHTerminal.h"
#include "people/PhoneAddDlg.h"
#include "shell/WindowMessages.h"

#include <commctrl.h>

#include <gtest/gtest.h>

using roomtest::ConnectedRoomFixture;

namespace {

// The tests drive the pad with the window messages a click would send and read the outcome from
// the list control, the session's text or the packets at the server. Open has to run first,
// because it sets pad.
class PhoneBookPad : public ConnectedRoomFixture {
protected:
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        // The bit is ORed in, so the other bits of this option word stay as the base fixture left
        // them. It is set before CreateRoom so that the room is built with it.
        session->confOption.SetU32(58, session->confOption.U32(58) | (1u << 16)); // the Invite menu's pad
        CreateRoom();
        Connect();
        frame->EnableCallToTerminal(TRUE);
        // Connecting sends packets of its own. Dropping them here lets CountOf and Received speak
        // for what the test itself caused.
        server.ClearReceived();
    }
    void Open(const std::wstring &sessionBook) {
        // The text has to be in the session before the message goes out: the pad decides on
        // opening whether to fill its list from this text or, when it is empty, to ask the server.
        session->phoneBookText = sessionBook;
        ::SendMessageW(frame->m_hWnd, WM_ROOM_CALLDLG, 0, 0);
        // ASSERT_NE can only be used in a function returning void, which is why the pad is handed
        // over in a member and not as a result.
        ASSERT_NE(frame->callDlg, nullptr);
        pad = frame->callDlg;
        ASSERT_NE(pad->m_hWnd, nullptr);
    }
    // SendMessageW returns after the dialog's handler has run, so a test can check the direct
    // effects on the next line without pumping messages.
    void Press(HWND dialog, UINT id) { ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // WM_COMMAND alone does not change a button's check state. The check is therefore set first,
    // the order in which a real click on an automatic button does it.
    void ChooseBookTab() {
        ::CheckDlgButton(pad->m_hWnd, IDC_CALLPAD_TAB_BOOK, BST_CHECKED);
        Press(pad->m_hWnd, IDC_CALLPAD_TAB_BOOK);
    }
    HWND List() const { return ::GetDlgItem(pad->m_hWnd, IDC_CALLPAD_BOOK); }
    int Rows() const { return static_cast<int>(::SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0)); }
    // For LVM_GETITEMTEXTW the row travels in wParam and the column in iSubItem. A text too long
    // for the buffer comes back cut.
    std::wstring Cell(int row, int column) const {
        wchar_t text[128] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 127;
        ::SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    // Closes the pad by its button; what it saved, or nullopt when no 910 came before the
    // hang-up sent afterwards as a marker.
    std::optional<std::vector<uint8_t>> CloseAndSaved() {
        Press(pad->m_hWnd, IDC_CALLPAD_CLOSE);
        EXPECT_TRUE(PumpUntil([&] { return frame->callDlg == nullptr; }, 2000));
        // Packets on one connection arrive in the order they were sent. Once the hang-up is at the
        // server, a save sent before it is there too, so its absence is certain without waiting
        // out a time limit.
        session->conn->SendPhoneHangup();
        EXPECT_TRUE(server.WaitForPacket(wire::CMD_PHONE_HANGUP, 3000));
        for (const standin::ServerPacket &p : server.Received())
            if (p.code == wire::CMD_PRIVATE_SAVEDATA)
                return p.body;
        // nullopt keeps "nothing was sent" apart from "an empty book was sent", which has a body
        // of four bytes.
        return std::nullopt;
    }

    // Borrowed from frame->callDlg. Closing the pad empties that pointer but not this one, so pad
    // must not be used after CloseAndSaved.
    CCallToHTerminal *pad = nullptr;
};

TEST_F(PhoneBookPad, WithoutABookThePadAsksTheServerAndTheAnswerFillsTheList) {
    Open(L"");
    standin::ServerPacket load;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_PRIVATE_LOADDATA, 3000, &load));
    EXPECT_EQ(load.body, (std::vector<uint8_t>{2, 0}));
    session->ParsePhoneBook(L"Home = 0;02-123-4567\nDesk = 7;10.0.0.9\n");
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Cell(0, 1), L"Home");
    EXPECT_EQ(Cell(0, 2), L"02-123-4567");
    EXPECT_EQ(Cell(1, 0), L"7");
    LVITEMW image{};
    image.mask = LVIF_IMAGE;
    image.iItem = 1;
    ::SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&image));
    EXPECT_LT(image.iImage, 0) << "a kind outside 0..2 gets no picture";
}

TEST_F(PhoneBookPad, TheSessionsBookFillsAtOnceAndAnUnchangedCloseSendsNothing) {
    const std::wstring book = L"Home = 0;02-123-4567\nOffice = 1;031-234-5678\n";
    Open(book);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(server.CountOf(wire::CMD_PRIVATE_LOADDATA), 0u);
    // Row 1 is Office. Its number is kept as bare digits for dialling, 0312345678, while
    // DisplayText puts the dashes back. Taking a number does not count as a change to the book, so
    // the close below sends nothing.
    pad->TakeNumberOfRow(1);
    EXPECT_EQ(pad->number, L"0312345678");
    EXPECT_EQ(pad->DisplayText(), L"031-234-5678");
    EXPECT_EQ(CloseAndSaved(), std::nullopt);
    EXPECT_EQ(session->phoneBookText, book);
}

TEST_F(PhoneBookPad, AnEntryAddedOnThePanelIsSavedWhenThePadCloses) {
    Open(L"Home = 0;02-123-4567\n");
    ChooseBookTab();
    ASSERT_NE(pad->addPanel, nullptr);
    const HWND panel = pad->addPanel->m_hWnd;
    // IsWindowVisible is false while a parent window is hidden. The style bit shows that the list
    // itself was not hidden, even if the pad is not on the screen.
    EXPECT_TRUE(::IsWindowVisible(List()) || (::GetWindowLongPtrW(List(), GWL_STYLE) & WS_VISIBLE));
    ::SetDlgItemTextW(panel, IDC_PHONEADD_NAME, L"Office");
    ::SetDlgItemTextW(panel, IDC_PHONEADD_NUMBER, L"031-234-5678");
    Press(panel, IDC_CALLPAD_ADDNUMBER);
    ASSERT_EQ(Rows(), 2);
    // A successful add empties the name for the next entry, whereas a refused one leaves the edits
    // alone.
    EXPECT_EQ(WindowText(::GetDlgItem(panel, IDC_PHONEADD_NAME)), L"");
    const auto saved = CloseAndSaved();
    ASSERT_TRUE(saved.has_value());
    const std::wstring text = L"Home = 0;02-123-4567\nOffice = 0;031-234-5678\n";
    // The iterator pair copies one wchar_t into one char16_t. Both have 16 bits on Windows, so no
    // character is lost.
    EXPECT_EQ(*saved, wire::body::PrivateSave(std::u16string(text.begin(), text.end())));
    EXPECT_EQ(session->phoneBookText, text);
}

// A click on the name header sorts the rows; the numbers, the cell tips, a click on a row and
// the saved text all follow the new order, and the panel's add button has its tip.
TEST_F(PhoneBookPad, SortingByAHeaderKeepsEachNumberWithItsName) {
    // The names are out of order and the kinds and numbers all differ, so a sort that moved one
    // column without the others would show up in the rows below.
    Open(L"Zed = 1;02-9\nAnn = 0;031-1\nBob = 7;5\n");
    ASSERT_EQ(Rows(), 3);
    const std::wstring voice = session->LoadText(L"IDS_MENU_VOICECALL"),
                       video = session->LoadText(L"IDS_MENU_VIDEOCALL");
    NMLISTVIEW click{};
    // This is the notification a list view sends its parent for a header click: no row, hence -1,
    // and the column in iSubItem, here 1 for the name.
    click.hdr = {List(), IDC_CALLPAD_BOOK, LVN_COLUMNCLICK};
    click.iItem = -1;
    click.iSubItem = 1;
    ::SendMessageW(pad->m_hWnd, WM_NOTIFY, IDC_CALLPAD_BOOK, reinterpret_cast<LPARAM>(&click));
    const struct {
        const wchar_t *name, *number, *tip;
        std::wstring kindText;
    } rows[] = {{L"Ann", L"031-1", L"Ann / 031-1", voice},
                {L"Bob", L"5", L"Bob / 5", L"7"},
                {L"Zed", L"02-9", L"Zed / 02-9", video}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(row, 1), rows[row].name);
        EXPECT_EQ(Cell(row, 2), rows[row].number);
        for (int column : {1, 2}) {
            const std::wstring *tip = pad->bookList.CellToolTip(row, column);
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(*tip, rows[row].kindText + L" / " + rows[row].tip);
        }
        EXPECT_EQ(pad->bookList.CellToolTip(row, 0), nullptr);
    }
    // Row 2 was Bob with 5 before the sort and is Zed with 02-9 now, so 029 proves that the number
    // is looked up in the new order.
    pad->TakeNumberOfRow(2);
    EXPECT_EQ(pad->number, L"029");

    ChooseBookTab();
    ASSERT_NE(pad->addPanel, nullptr);
    wchar_t tipText[80] = {};
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    // With TTF_IDISHWND the tool is identified by a window handle in uId. The tip is found only if
    // hwnd and uId match the values it was added with.
    info.uFlags = TTF_IDISHWND;
    info.hwnd = pad->addPanel->m_hWnd;
    info.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(pad->addPanel->m_hWnd, IDC_CALLPAD_ADDNUMBER));
    info.lpszText = tipText;
    ::SendMessageW(pad->addPanel->toolTip.m_hWnd, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::wstring(tipText), session->LoadText(L"IDS_MSG_PHONENUMBER_ADD"));

    const auto saved = CloseAndSaved();
    ASSERT_TRUE(saved.has_value());
    // No entry was added or deleted. The new order alone makes the book differ from what was
    // loaded, and that is enough for a save.
    const std::wstring text = L"Ann = 0;031-1\nBob = 7;5\nZed = 1;02-9\n";
    EXPECT_EQ(*saved, wire::body::PrivateSave(std::u16string(text.begin(), text.end())));
}

TEST_F(PhoneBookPad, DeletingTheLastEntrySavesAnEmptyBook) {
    Open(L"Home = 0;02-123-4567\n");
    pad->OnBookMenuCommand(IDM_PHONEBOOK_DELETE); // nothing selected: nothing deleted
    ASSERT_EQ(Rows(), 1);
    LVITEMW mark{};
    // Setting the selected state does not move the list's selection mark, so both are set to make
    // row 0 the chosen one.
    mark.state = mark.stateMask = LVIS_SELECTED;
    ::SendMessageW(List(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&mark));
    ::SendMessageW(List(), LVM_SETSELECTIONMARK, 0, 0);
    pad->OnBookMenuCommand(IDM_PHONEBOOK_DELETE);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(CloseAndSaved(), (std::vector<uint8_t>{2, 0, 0, 0}));
}

TEST_F(PhoneBookPad, ThePanelRefusesWhatTheBookCannotHold) {
    Open(L"");
    ChooseBookTab();
    ASSERT_NE(pad->addPanel, nullptr);
    const HWND panel = pad->addPanel->m_hWnd;
    const std::wstring message = session->LoadText(L"IDS_CONF_NONCHARACTER");
    // With an empty message the comparisons below would match on the bracketed character alone.
    ASSERT_FALSE(message.empty());
    // shown is the offending character in brackets, put before the message. "=" and ";" separate
    // the parts of a line in the saved text, so a name containing one could not be read back.
    struct Case {
        const wchar_t *name, *number, *shown;
    } cases[] = {{L"Ann", L"02a1", L"[a] "}, {L"A=b", L"021", L"[=] "}, {L"A;b", L"021", L"[;] "}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name) + L" " + c.number));
        session->modalTexts.clear();
        ::SetDlgItemTextW(panel, IDC_PHONEADD_NAME, c.name);
        ::SetDlgItemTextW(panel, IDC_PHONEADD_NUMBER, c.number);
        EXPECT_FALSE(pad->addPanel->AddEntry());
        ASSERT_EQ(session->modalTexts.size(), 1u);
        EXPECT_EQ(session->modalTexts[0], c.shown + message);
        EXPECT_EQ(WindowText(::GetDlgItem(panel, IDC_PHONEADD_NUMBER)), c.number)
            << "the edits keep their text";
    }
    session->modalTexts.clear();
    ::SetDlgItemTextW(panel, IDC_PHONEADD_NAME, L"");
    ::SetDlgItemTextW(panel, IDC_PHONEADD_NUMBER, L"021");
    EXPECT_FALSE(pad->addPanel->AddEntry()) << "no name: nothing added, without a message";
    EXPECT_TRUE(session->modalTexts.empty());
    EXPECT_EQ(Rows(), 0);
    // The keypad tab closes the panel and gives the list its height back.
    ::CheckDlgButton(pad->m_hWnd, IDC_CALLPAD_TAB_KEYS, BST_CHECKED);
    Press(pad->m_hWnd, IDC_CALLPAD_TAB_KEYS);
    EXPECT_EQ(pad->addPanel, nullptr);
    EXPECT_FALSE(::IsWindow(panel));
}

TEST_F(PhoneBookPad, WebLinksFillTheDisplayAndTheBooksPagesAreFollowed) {
    Open(L"");
    // An empty address would reduce the page link below to "?page=2" and prove nothing about the
    // book's own pages.
    ASSERT_FALSE(pad->webBookAddress.empty());
    // TRUE means the link was used up: the digits after "phone_" go to the display, 0212345678 as
    // 02-1234-5678. FALSE lets the browser go on to the page.
    EXPECT_TRUE(pad->OnBeforeNavigate(L"http://phone_0212345678"));
    EXPECT_EQ(WindowText(::GetDlgItem(pad->m_hWnd, IDC_CALLPAD_DISPLAY)), L"02-1234-5678");
    EXPECT_FALSE(pad->OnBeforeNavigate(pad->webBookAddress + L"?page=2"));
    EXPECT_EQ(server.CountOf(wire::CMD_PHONE_CALL), 0u) << "nothing is dialled";
}

// Losing the right to call while a call is being set up hangs it up (810) and closes the pad,
// which saves its book on the way out.
TEST_F(PhoneBookPad, LosingTheCallRightHangsUpAndClosesThePad) {
    Open(L"");
    // The entry goes in without the panel and makes the book differ from the empty one, so closing
    // has something to save.
    pad->AddPhoneBookEntry(L"1", L"Desk", L"77");
    // The key ids follow the digits, so "3" presses IDC_CALLPAD_KEY0 + 3.
    for (const wchar_t *c = L"123"; *c; ++c)
        Press(pad->m_hWnd, IDC_CALLPAD_KEY0 + static_cast<UINT>(*c - L'0'));
    Press(pad->m_hWnd, IDC_CALLPAD_VOICE);
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_PHONE_CALL, 3000));
    // GetMenuState gives -1 for an id the menu does not have. Ruling that out first makes the
    // enabled checks speak about a real item.
    ASSERT_NE(::GetMenuState(ctrl->menu, 32974, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_TRUE(MenuEnabled(ctrl->menu, 32974));
    frame->EnableCallToTerminal(FALSE);
    EXPECT_FALSE(MenuEnabled(ctrl->menu, 32974));
    // No messages are pumped in between: the pad is already gone when EnableCallToTerminal
    // returns.
    EXPECT_EQ(frame->callDlg, nullptr);
    EXPECT_TRUE(server.WaitForPacket(wire::CMD_PHONE_HANGUP, 3000));
    standin::ServerPacket saved;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_PRIVATE_SAVEDATA, 3000, &saved));
    EXPECT_EQ(saved.body, wire::body::PrivateSave(u"Desk = 1;77\n"));
}

} // namespace
