// The dial pad's phone book: the list under the phone-book tab, its loading (900) and saving
// (910), the add-number panel, the context menu and the web phone book's number links.
#include "CallToHTerminal.h"

#include "CallPadResourceIds.h"
#include "PhoneAddDlg.h"
#include "net/VLInterface.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

#include <iterator>

namespace {
// Used both as the list's column index and as its subitem; OnMessage tests the name and number
// columns as plain 1 and 2, so the order is fixed.
enum Column { kKindColumn, kNameColumn, kNumberColumn };
// The full list ends at y = 335. Shortened to 186 it ends at 302, which leaves room for the add
// panel from 305 to 335.
constexpr RECT kListFull = {9, 116, 9 + 241, 116 + 219};
constexpr int kListShortHeight = 186;

HWND BookList(HWND pad) {
    return pad ? ::GetDlgItem(pad, IDC_CALLPAD_BOOK) : nullptr;
}
std::wstring GetCell(HWND list, int row, int column) {
    // The zeroed buffer makes a failed read an empty string; a cell's text is cut after 255 units.
    wchar_t text[256] = {};
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = text;
    cell.cchTextMax = static_cast<int>(std::size(text));
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    return text;
}
// Without a session the tip shows the text keys themselves instead of their translations.
std::wstring BookTip(const phonebook::Entry &e) {
    return phonebook::CellTip(
        e, [](const wchar_t *key) { return g_pConfDlg ? g_pConfDlg->LoadText(key) : key; });
}
} // namespace

void CCallToHTerminal::InitBookList() {
    const HWND list = BookList(m_hWnd);
    IConfDlg *s = g_pConfDlg;
    if (!list)
        return;
    // An already attached list is not subclassed a second time.
    if (!bookList.m_hWnd)
        bookList.SubclassDlgItem(IDC_CALLPAD_BOOK, m_hWnd);
    bookList.columnCount = 3;
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP,
                   LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    // The array keeps the strings alive while the loop hands out pointers to them; the list copies
    // the text on insertion.
    const std::wstring headings[3] = {L"", s ? s->LoadText(L"IDS_COMMON_NAME") : L"",
                                      s ? s->LoadText(L"IDS_COMMON_NUMBER") : L""};
    // The kind column has no width: it carries the kind as text, out of sight, so that
    // SyncBookFromList can read it back.
    const int widths[3] = {0, 100, 140};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t *>(headings[c].c_str());
        column.cx = widths[c];
        column.iSubItem = c;
        ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    // Pictures of 17 by 17 pixels are cut from one strip, with magenta as the transparent colour.
    // The image list keeps its own copy of the bits, so the strip is deleted right after.
    bookImages.Reset(::ImageList_Create(17, 17, ILC_COLOR24 | ILC_MASK, 3, 1));
    if (bookImages) {
        const HBITMAP strip = static_cast<HBITMAP>(
            ::LoadImageW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(11300), IMAGE_BITMAP, 0, 0, 0));
        if (strip) {
            ::ImageList_AddMasked(bookImages.Get(), strip, RGB(255, 0, 255));
            ::DeleteObject(strip);
        } else {
            AddLog(LOG_ERROR, L"[CCallToHTerminal] bitmap 11300 of the phone book's kinds is missing");
        }
        ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(bookImages.Get()));
    }
    bookMenu.Reset(::CreatePopupMenu());
    if (bookMenu && s) {
        ::AppendMenuW(bookMenu.Get(), MF_STRING, IDM_PHONEBOOK_ADD, s->LoadText(L"IDS_COMMON_ADD").c_str());
        ::AppendMenuW(bookMenu.Get(), MF_STRING, IDM_PHONEBOOK_DELETE,
                      s->LoadText(L"IDS_BOARD_AGENDA_DELETE").c_str());
    }
}

void CCallToHTerminal::AddPhoneBookEntry(const std::wstring &kind, const std::wstring &name,
                                         const std::wstring &num) {
    // The book takes the entry first, so it is kept and later saved even when the pad has no list
    // or the list refuses the row.
    phoneBook.push_back({kind, name, num});
    if (!bookList.m_hWnd)
        return;
    // A kind the book does not know gets no picture.
    const int image = phonebook::KindImage(kind);
    const int row =
        bookList.AddItem(image >= 0 ? image : I_IMAGENONE, kind.c_str(), name.c_str(), num.c_str());
    if (row < 0)
        return;
    // In a book that now has 5 entries, row 4 is the end and both orders agree. Row 1 means the
    // list sorted it in, and phoneBook must be read again from the list.
    if (static_cast<size_t>(row) + 1 != phoneBook.size()) {
        SyncBookFromList(); // a sorted list puts the row in its place
    } else {
        const std::wstring tip = BookTip(phoneBook.back());
        bookList.SetCellToolTip(row, kNameColumn, tip.c_str());
        bookList.SetCellToolTip(row, kNumberColumn, tip.c_str());
    }
    ::InvalidateRect(bookList.m_hWnd, nullptr, FALSE);
}

// Takes the list as the truth and rebuilds the book and all tips from it, so that a row number
// means the same entry in both. TakeNumberOfRow and DeleteSelectedEntry depend on that.
void CCallToHTerminal::SyncBookFromList() {
    if (!bookList.m_hWnd)
        return;
    phoneBook.clear();
    bookList.ClearCellToolTips();
    const int rows = static_cast<int>(::SendMessageW(bookList.m_hWnd, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        phoneBook.push_back({GetCell(bookList.m_hWnd, row, kKindColumn),
                             GetCell(bookList.m_hWnd, row, kNameColumn),
                             GetCell(bookList.m_hWnd, row, kNumberColumn)});
        const std::wstring tip = BookTip(phoneBook.back());
        bookList.SetCellToolTip(row, kNameColumn, tip.c_str());
        bookList.SetCellToolTip(row, kNumberColumn, tip.c_str());
    }
}

void CCallToHTerminal::DeleteSelectedEntry() {
    const HWND list = BookList(m_hWnd);
    if (!list || ::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == 0)
        return;
    // The selection mark can stay on a row after the selection is gone, which is why the selected
    // count is tested first.
    const int row = static_cast<int>(::SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0));
    if (row < 0 || static_cast<size_t>(row) >= phoneBook.size())
        return;
    // The row leaves the list before the sync; the other way round it would be read straight back
    // into the book.
    bookList.DeleteItem(row);
    SyncBookFromList();
}

// Adds to phoneBook without clearing it, so a second call with the same text would double the
// rows. When the server has to be asked, the book is still empty on return.
void CCallToHTerminal::LoadPhoneBook() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    if (s->phoneBookText.empty()) {
        if (s->conn)
            s->conn->SendPrivateLoad();
        return;
    }
    for (const phonebook::Entry &e : phonebook::Parse(s->phoneBookText))
        AddPhoneBookEntry(e.kind, e.name, e.number);
}

void CCallToHTerminal::SavePhoneBook() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    const phonebook::Text built = phonebook::Build(phoneBook);
    if (!built.leftOut.empty()) {
        std::wstring names;
        // leftOut holds indexes into phoneBook, so the book must not change between Build and this
        // loop.
        for (size_t i : built.leftOut) {
            AddLog(LOG_ERROR, L"[CCallToHTerminal] phone book full: \"%s\" (%s) not saved",
                   phoneBook[i].name.c_str(), phoneBook[i].number.c_str());
            names += (names.empty() ? L"" : L", ") + phoneBook[i].name;
        }
        s->ShowMessageModeless(1, s->LoadText(L"IDS_MSG_PHONEBOOK_FULL") + L"\n" + names, 1, nullptr, 0,
                               0xFFFF);
    }
    // Also covers a book that has not arrived yet: no rows and an empty session text are equal, so
    // nothing is sent that would overwrite the server's copy.
    if (built.text == s->phoneBookText)
        return;
    // Kept in the session even without a connection, so a pad opened later in the same session
    // shows these rows.
    s->phoneBookText = built.text;
    if (s->conn)
        s->conn->SendPrivateSave(built.text.c_str());
    AddLog(LOG_INFO, L"[CMD_PRIVATE_SAVEDATA] phone book of %d entries saved",
           static_cast<int>(phoneBook.size() - built.leftOut.size()));
}

void CCallToHTerminal::ToggleAddPanel() {
    if (addPanel) {
        CloseAddPanel();
        return;
    }
    if (!m_hWnd)
        return;
    auto *panel = new CPhoneAddDlg(this);
    // Set before Create, so code that runs during the creation already finds the panel. If Create
    // fails, no window has taken ownership, and the panel is freed here.
    addPanel = panel;
    if (!panel->Create()) {
        addPanel = nullptr;
        delete panel;
        return;
    }
    ::SetWindowPos(panel->m_hWnd, HWND_TOP, 9, 305, 241, 30, SWP_SHOWWINDOW);
    ::MoveWindow(BookList(m_hWnd), kListFull.left, kListFull.top, kListFull.right - kListFull.left,
                 kListShortHeight, TRUE);
}

void CCallToHTerminal::CloseAddPanel() {
    if (addPanel && addPanel->m_hWnd)
        addPanel->DestroyWindow(); // its end clears the pointer
    // Covers a panel whose window is already gone, for which there is nothing to destroy.
    addPanel = nullptr;
}

void CCallToHTerminal::OnAddPanelGone(CPhoneAddDlg *panel) {
    // The comparison keeps the late end of an old panel from clearing the pointer to a newer one.
    // The list then grows back over the panel's place.
    if (addPanel == panel)
        addPanel = nullptr;
    if (const HWND list = BookList(m_hWnd))
        ::MoveWindow(list, kListFull.left, kListFull.top, kListFull.right - kListFull.left,
                     kListFull.bottom - kListFull.top, TRUE);
}

// Drops the dashes, as number is kept without separators. The length limits of the keys do not
// apply here; a longer number is taken whole, and further keys are refused until it is shortened.
void CCallToHTerminal::SetNumberFrom(const std::wstring &text) {
    number.clear();
    for (wchar_t c : text)
        if (c != L'-')
            number.push_back(c);
    UpdateDisplay();
}

void CCallToHTerminal::TakeNumberOfRow(int row) {
    // A click beside the rows gives -1, which must be ruled out before the cast to an unsigned
    // index.
    if (row >= 0 && static_cast<size_t>(row) < phoneBook.size())
        SetNumberFrom(phoneBook[static_cast<size_t>(row)].number);
}

// A link that carries a number fills the display and keeps the page where it is; any other address
// is left to the browser. Nothing is dialled here.
BOOL CCallToHTerminal::OnBeforeNavigate(const std::wstring &target) {
    const auto link = phonebook::NumberFromLink(target, webBookAddress);
    if (!link)
        return FALSE;
    SetNumberFrom(*link);
    return TRUE;
}

void CCallToHTerminal::OnBookMenuCommand(UINT id) {
    if (id == IDM_PHONEBOOK_ADD)
        ToggleAddPanel();
    else if (id == IDM_PHONEBOOK_DELETE)
        DeleteSelectedEntry();
}

void CCallToHTerminal::ShowBookMenu() {
    const HWND list = BookList(m_hWnd);
    if (!bookMenu || !list)
        return;
    // Delete is greyed without a selection, in line with DeleteSelectedEntry, which would do
    // nothing then.
    const bool selected = ::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) > 0;
    ::EnableMenuItem(bookMenu.Get(), IDM_PHONEBOOK_DELETE,
                     MF_BYCOMMAND | (selected ? MF_ENABLED : MF_GRAYED));
    POINT at{};
    ::GetCursorPos(&at);
    // With TPM_RETURNCMD the choice comes back as the result instead of as a WM_COMMAND. A
    // dismissed menu gives 0, which OnBookMenuCommand ignores.
    const UINT id = static_cast<UINT>(::TrackPopupMenu(bookMenu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x,
                                                       at.y - 2, 0, m_hWnd, nullptr));
    OnBookMenuCommand(id);
}
