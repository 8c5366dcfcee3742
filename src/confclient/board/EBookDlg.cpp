/*
 * Lets the user choose an e-book title, level, step and page, and keeps those four lists in step
 * with the board. Choices go to the board through OnComboSelected and MovePage; the board fills
 * the lists through OnBoardListItem and reports where it stands through OnBoardPosition. The pane
 * is either a child of the side column or a topmost popup, and SetFloating makes the change both
 * ways. The poppedOut flag, the expanded state and floatingRect, which holds the expanded size
 * even while the pane is collapsed, tie the header layout, the collapse button and the room's
 * arrangement together.
 */
#include "EBookDlg.h"

#include "BLBoard2.h"
#include "WindowKit.h"
#include "net/RegistryHelpers.h"
#include "room/ManageToolDlg.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"

#include "classlib/WinApp.h"

#include <cwctype>

namespace {

// Read afresh at each use, because the pane can run without a session; callers test for null.
IConfDlg *Session() {
    return g_pConfDlg;
}

constexpr UINT kSliderMoving = WM_USER + 9425;
constexpr WPARAM kSystemClose = 0xF060;
constexpr int kEbookPane = 1; // the e-book's slot among the side panes' open flags

// A negative index reads the combo's own text, which for the page list is what the user typed;
// other indexes read a list entry. The buffer has one place more for the terminator and is then
// cut back: "12" is read into three characters and returned as two. A missing combo or a bad index
// gives an empty string.
std::wstring ComboText(HWND combo, int index) {
    if (!combo)
        return {};
    if (index < 0) {
        std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(combo)) + 1, L'\0');
        text.resize(static_cast<size_t>(::GetWindowTextW(combo, text.data(), static_cast<int>(text.size()))));
        return text;
    }
    const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// CB_ERR stands both for no selection and for a missing combo, so callers need one test.
int Selection(HWND combo) {
    return combo ? static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)) : CB_ERR;
}

int Count(HWND combo) {
    return combo ? static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0)) : 0;
}

// Compares character by character in lower case; OnBoardPosition uses it to match titles.
bool EqualNoCase(const std::wstring &a, const std::wstring &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (::towlower(a[i]) != ::towlower(b[i]))
            return false;
    return true;
}

} // namespace

CEBookDlg::CEBookDlg(classlib::CWnd *sideColumn) : CVLConfDialog(kTemplate, sideColumn) {}

CEBookDlg::~CEBookDlg() = default;

// An override wins over the room's board. The room's board counts only while its window exists, so
// callers need no check beyond null.
CBLBoard2 *CEBookDlg::Board() const {
    if (boardOverride)
        return boardOverride;
    IConfDlg *s = Session();
    return s && s->roomFrame && s->roomFrame->board.m_hWnd ? &s->roomFrame->board : nullptr;
}

BOOL CEBookDlg::Expanded() const {
    const IConfDlg *s = Session();
    return s ? (s->paneStates[kEbookPane] ? TRUE : FALSE) : expandedFallback;
}

// The fallback is written even with a session, so Expanded gives the same answer if the session
// goes away.
void CEBookDlg::SetExpanded(BOOL expanded) {
    if (IConfDlg *s = Session())
        s->paneStates[kEbookPane] = expanded ? 1 : 0;
    expandedFallback = expanded;
}

BOOL CEBookDlg::OnInitDialog() {
    CVLConfDialog::OnInitDialog();
    IConfDlg *s = Session();
    // The pane starts docked, so the popup style is replaced by the child style before SetFloating
    // puts it under its parent.
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~(WS_POPUP | WS_BORDER)) | WS_CHILD);

    const HINSTANCE resources = classlib::AfxGetResourceHandle();
    struct Header {
        const wchar_t *file;
        UINT id;
        CBLPictureEx *picture;
    } headers[] = {{L"back_header_left.gif", 11030, &headerLeft},
                   {L"back_header_middle.gif", 11031, &headerMiddle},
                   {L"back_header_right.gif", 11032, &headerRight}};
    // The skin's picture is preferred and the built-in resource is the substitute. If neither
    // loads, the set-up stops here, before any button is bound.
    for (const Header &h : headers)
        if (!(s && s->LoadSkinImage(h.file, h.picture)) &&
            !h.picture->LoadFromResource(resources, L"BACKIMAGE", h.id)) {
            AddLog(LOG_ERROR, L"[CEBookDlg] header picture %u does not load", h.id);
            return FALSE;
        }

    struct Bound {
        CHBitmapButton *button;
        int id;
        UINT images[4];
    } bound[] = {{&firstButton, IDC_EBOOK_FIRST, {11046, 11047, 11049, 11048}},
                 {&goButton, IDC_EBOOK_GO, {11041, 11042, 11044, 11043}},
                 {&nextButton, IDC_EBOOK_NEXT, {11037, 11038, 11040, 11039}},
                 {&previousButton, IDC_EBOOK_PREVIOUS, {11033, 11034, 11036, 11035}},
                 {&floatButton, IDC_EBOOK_FLOAT, {10312, 10313, 10315, 10314}},
                 {&popupButton, IDC_EBOOK_POPUP, {0, 0, 0, 0}}};
    // The collapse button has zeros in its row and gets no pictures here, because
    // UpdatePopupButton picks them by the expanded state.
    for (const Bound &b : bound)
        if (b.button->SubclassDlgItem(b.id, m_hWnd) && b.images[0])
            b.button->SetBitmaps(b.images[0], b.images[1], b.images[2], b.images[3]);

    if (s) {
        const int size = _wtoi(s->LoadText(L"IDS_DEFAULT_FONTSIZE").c_str());
        LOGFONTW font = {};
        // A positive height asks for the cell height, not the character height. Text that is not a
        // number gives 0, for which GDI takes its default size.
        font.lfHeight = size;
        font.lfWeight = 400;
        font.lfCharSet = DEFAULT_CHARSET;
        const std::wstring face = s->LoadText(L"IDS_DEFAULT_FONT");
        // At most 31 characters are copied; the zeroed structure supplies the terminator, so a
        // longer face name is cut but still ends properly.
        face.copy(font.lfFaceName, LF_FACESIZE - 1);
        // WM_SETFONT does not hand the font over, so the member has to keep it alive as long as
        // the caption uses it.
        captionFont.Reset(::CreateFontIndirectW(&font));
        if (captionFont)
            ::SendDlgItemMessageW(m_hWnd, IDC_EBOOK_CAPTION, WM_SETFONT,
                                  reinterpret_cast<WPARAM>(captionFont.Get()), FALSE);
    }
    ::SetDlgItemTextW(m_hWnd, IDC_EBOOK_CAPTION, L"eBook");
    CreateToolTips();
    if (slider.SubclassDlgItem(IDC_EBOOK_SLIDER, m_hWnd)) {
        slider.SetBitmaps(10873, 367);
        // The position is used directly as the window's alpha: 255 is opaque, and the lower end of
        // 70, about 27 percent, keeps the pane from vanishing.
        slider.SetRange(70, 255);
        slider.SetPos(255);
    }
    // An empty rectangle means the pane has not floated yet; SetFloating then works out a first
    // position.
    floatingRect = RECT{0, 0, 0, 0};
    UpdatePopupButton();
    SetFloating(FALSE, FALSE);
    return TRUE;
}

// Runs at set-up and again the first time the pane floats. The tips have to be added each time,
// since the control is a new one.
void CEBookDlg::CreateToolTips() {
    IConfDlg *s = Session();
    if (!RecreateToolTip(toolTip, m_hWnd))
        return;
    if (s) {
        s->AddToolTipText(toolTip.m_hWnd, popupButton.m_hWnd, L"IDMS_POPUP_HIDE");
        s->AddToolTipText(toolTip.m_hWnd, floatButton.m_hWnd, L"IDMS_EBOOK_FLOATING");
    }
}

// Has to run after each change of the expanded state, because the pictures and the tip are chosen
// from it. The button is repainted at once rather than with the next paint message.
void CEBookDlg::UpdatePopupButton() {
    if (!popupButton.m_hWnd)
        return;
    const BOOL expanded = Expanded();
    if (expanded)
        popupButton.SetBitmaps(10960, 10961, 10962, 0);
    else
        popupButton.SetBitmaps(10879, 10881, 10881, 0);
    if (IConfDlg *s = Session(); s && toolTip.m_hWnd)
        toolTip.UpdateTipText(s->LoadText(expanded ? L"IDMS_POPUP_HIDE" : L"IDMS_POPUP_SHOW").c_str(),
                              popupButton.m_hWnd);
    ::RedrawWindow(popupButton.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// The board is reset even when the pane has no window; the controls are placed only when it has
// one.
void CEBookDlg::ResetLayout() {
    if (CBLBoard2 *board = Board())
        board->EbookReset();
    if (!m_hWnd)
        return;
    const IConfDlg *s = Session();
    const bool levels = s && s->ebookLevel != 0;
    // A width of 0 means move only: the buttons keep the size they have.
    auto place = [&](int id, int x, int y, int cx, int cy) {
        ::SetWindowPos(Item(id), nullptr, x, y, cx, cy,
                       SWP_NOZORDER | SWP_NOACTIVATE | (cx ? 0 : SWP_NOSIZE));
    };
    place(IDC_EBOOK_TITLE, 6, 27, 189, 20);
    place(IDC_EBOOK_LEVEL, 6, 58, 189, 20);
    place(IDC_EBOOK_STEP, 6, 89, 189, 20);
    // With levels the page list ends at 6 + 88 = 94 and leaves room for the First button at 103.
    // Without them that button is hidden and the list reaches 123, just short of Go at 127.
    place(IDC_EBOOK_PAGE, 6, 120, levels ? 88 : 117, 20);
    place(IDC_EBOOK_FIRST, 103, 119, 0, 0);
    ::ShowWindow(Item(IDC_EBOOK_FIRST), levels ? SW_SHOW : SW_HIDE);
    place(IDC_EBOOK_GO, 127, 119, 0, 0);
    place(IDC_EBOOK_PREVIOUS, 151, 119, 0, 0);
    place(IDC_EBOOK_NEXT, 175, 119, 0, 0);
    // Go is shown but then disabled; typing a page number of at least 1 enables it.
    for (int id : {IDC_EBOOK_GO, IDC_EBOOK_PREVIOUS, IDC_EBOOK_NEXT})
        ::ShowWindow(Item(id), SW_SHOW);
    ::EnableWindow(Item(IDC_EBOOK_GO), FALSE);
}

// Places the buttons from the right edge inwards. With cx = 208 and both buttons 16 wide, the
// collapse button lands at 189, the float button at 170 and the slider at 118.
void CEBookDlg::LayoutHeader(int cx) {
    if (!popupButton.m_hWnd)
        return;
    const IConfDlg *s = Session();
    const CConfClientApp *app = GetConfClientApp();
    const bool western = app && app->IsWesternResource();
    ::SetWindowPos(Item(IDC_EBOOK_CAPTION), nullptr, 4, western ? 2 : 4, 186, 16,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    RECT popup{}, flt{};
    ::GetWindowRect(popupButton.m_hWnd, &popup);
    ::GetWindowRect(floatButton.m_hWnd, &flt);
    const int popupLeft = cx - (popup.right - popup.left) - 3;
    ::SetWindowPos(popupButton.m_hWnd, nullptr, popupLeft, 1, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    int leftmost = popupLeft;
    // In player mode the float button is hidden and takes no room, so the slider is measured from
    // the collapse button instead.
    if (s && s->playerMode) {
        ::ShowWindow(floatButton.m_hWnd, SW_HIDE);
    } else {
        leftmost = popupLeft - (flt.right - flt.left) - 3;
        ::SetWindowPos(floatButton.m_hWnd, nullptr, leftmost, 1, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    ::SetWindowPos(Item(IDC_EBOOK_SLIDER), nullptr, leftmost - 52, 5, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                       (poppedOut ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// ---------------------------------------------------------------------- lists and pages

void CEBookDlg::FocusNextCombo(int id, BOOL dropDown) {
    // Only the user's own choice moves on: a position the board reports selects quietly.
    if (!inSelectionNotice)
        return;
    const HWND combo = Item(id);
    if (!combo)
        return;
    // The pointer goes 10 pixels inside the right edge at mid-height, over the combo's arrow, so
    // the user can go on without aiming.
    RECT rect{};
    ::GetWindowRect(combo, &rect);
    ::SetCursorPos(rect.right - 10, (rect.top + rect.bottom) / 2);
    ::SetFocus(combo);
    if (dropDown)
        ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
}

// The first argument of EbookSelect is the list's number, 0 to 3 from title to page, the same
// order as kLists in OnBoardListItem. Without a selection or a board nothing is sent.
void CEBookDlg::OnComboSelected(int id) {
    const HWND combo = Item(id);
    const int index = Selection(combo);
    CBLBoard2 *board = Board();
    if (index == CB_ERR || !board)
        return;
    switch (id) {
    case IDC_EBOOK_TITLE: {
        const std::wstring text = ComboText(combo, index);
        if (text.empty())
            return;
        board->EbookSelect(0, index, text);
        FocusNextCombo(IDC_EBOOK_LEVEL, TRUE);
        return;
    }
    case IDC_EBOOK_LEVEL:
        board->EbookSelect(1, index, L"");
        FocusNextCombo(IDC_EBOOK_STEP, TRUE);
        return;
    case IDC_EBOOK_STEP:
        board->EbookSelect(2, index, L"");
        FocusNextCombo(IDC_EBOOK_PAGE, TRUE);
        return;
    // The page is the last choice, so no further list gets the focus.
    case IDC_EBOOK_PAGE:
        board->EbookSelect(3, index, L"");
        return;
    default:
        return;
    }
}

// CB_SETCURSEL sends no notification, so the board has to be told separately. The first argument
// is 0 for back and 1 for forward. On the last of 10 pages, index 9 plus 1 gives 10, which is
// outside the list, and nothing moves.
void CEBookDlg::MovePage(int step) {
    const HWND pages = Item(IDC_EBOOK_PAGE);
    const int index = Selection(pages);
    if (index == CB_ERR)
        return;
    const int next = index + step;
    if (next < 0 || next >= Count(pages))
        return;
    ::SendMessageW(pages, CB_SETCURSEL, static_cast<WPARAM>(next), 0);
    if (CBLBoard2 *board = Board())
        board->EbookMovePage(step < 0 ? 0 : 1, next);
}

void CEBookDlg::OnPreviousPage() {
    MovePage(-1);
}

void CEBookDlg::OnNextPage() {
    MovePage(1);
}

// The page list is not touched here, unlike in MovePage; only the board is asked to move.
void CEBookDlg::OnFirstPage() {
    if (CBLBoard2 *board = Board())
        board->EbookMovePage(3, 0);
}

// Both searches skip characters out of a set, not a whole word. In "page 12" the first stops at
// the 1, the second stays there, and the result is 12. Text with nothing left after the skipping,
// or with no digits at that point, gives 0, which callers treat as no page.
int CEBookDlg::PageNumberOf(const std::wstring &text) {
    size_t at = text.find_first_not_of(L"page ");
    if (at == std::wstring::npos)
        return 0;
    const size_t rest = text.find_first_not_of(L"p ", at);
    if (rest == std::wstring::npos)
        return 0;
    return _wtoi(text.c_str() + rest);
}

int CEBookDlg::GetPageNumber(int index) const {
    return PageNumberOf(ComboText(Item(IDC_EBOOK_PAGE), index));
}

// Entries are compared by the number in their text, not by their index, so the list need not start
// at page 1. The first match wins.
void CEBookDlg::OnGoToTypedPage() {
    const int wanted = GetPageNumber(-1);
    if (wanted < 1)
        return;
    const HWND pages = Item(IDC_EBOOK_PAGE);
    // A number beyond the list selects nothing and moves nothing.
    for (int i = 0, n = Count(pages); i < n; ++i)
        if (GetPageNumber(i) == wanted) {
            ::SendMessageW(pages, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            if (CBLBoard2 *board = Board())
                board->EbookMovePage(2, i);
            return;
        }
}

// An add of 0 empties the list and ignores the text; other values append it. The list number is
// checked before it indexes kLists. Previous and Next are disabled because the lists are changing;
// OnBoardPosition enables them again once a page is known.
void CEBookDlg::OnBoardListItem(short list, short add, const std::wstring &text) {
    static constexpr int kLists[] = {IDC_EBOOK_TITLE, IDC_EBOOK_LEVEL, IDC_EBOOK_STEP, IDC_EBOOK_PAGE};
    if (!m_hWnd || list < 0 || list > 3) {
        AddLog(LOG_ERROR, L"[CEBookDlg] e-book list %d does not exist; dropped", static_cast<int>(list));
        return;
    }
    const HWND combo = Item(kLists[list]);
    if (add == 0)
        ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    else
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::EnableWindow(Item(IDC_EBOOK_PREVIOUS), FALSE);
    ::EnableWindow(Item(IDC_EBOOK_NEXT), FALSE);
}

// Level, step and page count from 1 and the lists from 0. Page 3 of 3 selects index 2, which
// enables Previous and disables Next. A value of 0 becomes -1 and clears the selection, and
// OnComboSelected then sends nothing. The page is selected without being sent back to the board.
void CEBookDlg::OnBoardPosition(const std::wstring &title, long level, long step, long page,
                                CBLBoard2 &board) {
    if (!m_hWnd)
        return;
    const HWND titles = Item(IDC_EBOOK_TITLE);
    int found = -1;
    // Each entry goes through the board's GetEbookTitle before the comparison, as the reported
    // title need not equal the text shown. An unknown title leaves the lists as they are.
    for (int i = 0, n = Count(titles); i < n && found < 0; ++i)
        if (EqualNoCase(board.GetEbookTitle(ComboText(titles, i)), title))
            found = i;
    if (found < 0)
        return;
    ::SendMessageW(titles, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    OnComboSelected(IDC_EBOOK_TITLE);
    ::SendMessageW(Item(IDC_EBOOK_LEVEL), CB_SETCURSEL, static_cast<WPARAM>(level - 1), 0);
    OnComboSelected(IDC_EBOOK_LEVEL);
    ::SendMessageW(Item(IDC_EBOOK_STEP), CB_SETCURSEL, static_cast<WPARAM>(step - 1), 0);
    OnComboSelected(IDC_EBOOK_STEP);
    const HWND pages = Item(IDC_EBOOK_PAGE);
    ::SendMessageW(pages, CB_SETCURSEL, static_cast<WPARAM>(page - 1), 0);
    ::EnableWindow(Item(IDC_EBOOK_GO), FALSE);
    const int count = Count(pages), selected = Selection(pages);
    ::EnableWindow(Item(IDC_EBOOK_PREVIOUS), count > 1 && selected > 0);
    ::EnableWindow(Item(IDC_EBOOK_NEXT), count > 1 && selected != CB_ERR && selected < count - 1);
}

// ---------------------------------------------------------------------- floating and collapsing

void CEBookDlg::SetFloating(BOOL toFloat, BOOL keepPosition) {
    if (!m_hWnd)
        return;
    IConfDlg *s = Session();
    const BOOL was = poppedOut;
    if (toFloat) {
        // If the anchor stays at its default on a screen 1920 wide, x is 1770 and the first
        // rectangle runs from 1545 to 1753 and from 149 to 299, which is 208 x 150.
        if (floatingRect.left == floatingRect.right) {
            POINT anchor{::GetSystemMetrics(SM_CXSCREEN) - 150, 0};
            if (s)
                s->GetPaneAnchor(&anchor);
            floatingRect = RECT{anchor.x - 225, anchor.y + 149, anchor.x - 17, anchor.y + 299};
        }
        // A collapsed pane shows the header alone, while floatingRect keeps the full height for
        // the next expansion.
        const int bottom = Expanded() ? floatingRect.bottom : floatingRect.top + kHeaderHeight;
        // The styles and the parent change only on the way out of the dock, with the window hidden
        // meanwhile. SWP_FRAMECHANGED makes Windows apply the new border.
        if (!poppedOut) {
            ::ShowWindow(m_hWnd, SW_HIDE);
            const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
            ::SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                                (style & ~WS_CHILD) | WS_POPUP | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX);
            ::SetParent(m_hWnd, nullptr);
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
            if (firstFloat) {
                firstFloat = 0;
                CreateToolTips();
            }
        }
        poppedOut = 1;
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, floatingRect.left, floatingRect.top,
                       floatingRect.right - floatingRect.left, bottom - floatingRect.top,
                       SWP_SHOWWINDOW | (keepPosition ? SWP_NOMOVE : 0));
        // An opaque pane needs no transparency, so the call is left out at 255.
        if (alpha != 255 && s)
            s->ApplyPaneTransparency(TRUE, &alpha, slider.m_hWnd, m_hWnd);
        ::ShowWindow(m_hWnd, SW_SHOW);
    } else {
        ::ShowWindow(m_hWnd, SW_HIDE);
        // Transparency is taken off while the pane is still a top-level window, before it becomes
        // a child again.
        if (s && poppedOut)
            s->ApplyPaneTransparency(FALSE, &alpha, slider.m_hWnd, m_hWnd);
        if (poppedOut && s && s->inRoom) {
            RECT rect{};
            ::GetWindowRect(m_hWnd, &rect);
            // The bottom edge of a collapsed window is the header's, so the stored one is kept;
            // otherwise the expanded height would be lost.
            const int expandedBottom = Expanded() ? rect.bottom : floatingRect.bottom;
            floatingRect = RECT{rect.left, rect.top, rect.right, expandedBottom};
        }
        const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~(WS_POPUP | WS_BORDER)) | WS_CHILD);
        poppedOut = 0;
        if (parentWnd && parentWnd->m_hWnd)
            ::SetParent(m_hWnd, parentWnd->m_hWnd);
    }
    UpdatePopupButton();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    LayoutHeader(client.right);
    // The room is rearranged only on a real change, so resizing a pane that already floats does
    // not disturb it.
    if (was != poppedOut && s)
        s->ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
}

void CEBookDlg::OnFloatButton() {
    SetFloating(poppedOut ? FALSE : TRUE, FALSE);
    IConfDlg *s = Session();
    if (!s || !s->manageTool)
        return;
    // Counted after the switch. The room is rearranged when the last docked pane has left a column
    // still shown, or when this pane is the only open one and the column is hidden.
    const int open = s->CountOpenPanes();
    if ((poppedOut && open == 0 && s->sidePaneShown) || (!poppedOut && open == 1 && !s->sidePaneShown))
        s->manageTool->RearrangeRoom(FALSE);
}

void CEBookDlg::OnPopupButton() {
    // The state is flipped first, so each later call to Expanded in this method and in SetFloating
    // sees the new one.
    SetExpanded(Expanded() ? FALSE : TRUE);
    if (!poppedOut) {
        if (IConfDlg *s = Session())
            s->ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
        UpdatePopupButton();
        return;
    }
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    // The height comes from floatingRect and the position from the window, which the user may have
    // dragged. With a stored height of 150 and a window top of 400, the stored bottom becomes 550
    // whether the pane is opening or collapsing.
    const int expandedBottom =
        floatingRect.bottom > floatingRect.top ? floatingRect.bottom - floatingRect.top : 150;
    floatingRect = RECT{rect.left, rect.top, rect.right,
                        rect.top + (Expanded() ? expandedBottom : rect.bottom - rect.top)};
    if (!Expanded())
        floatingRect.bottom = rect.top + expandedBottom;
    // Floating again with the position kept resizes the window where it stands.
    SetFloating(TRUE, TRUE);
}

// The expanded state is saved while the session can still supply the registry key. The tool tip
// handle is cleared because PreTranslateMessage relays mouse messages to it while it is set.
BOOL CEBookDlg::DestroyWindow() {
    if (IConfDlg *s = Session())
        WriteRegDword(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"EbookWndState", Expanded() ? 1 : 0);
    if (toolTip.m_hWnd)
        ::DestroyWindow(toolTip.m_hWnd);
    toolTip.m_hWnd = nullptr;
    return CVLConfDialog::DestroyWindow();
}

// ---------------------------------------------------------------------- messages

BOOL CEBookDlg::PreTranslateMessage(MSG *msg) {
    IConfDlg *s = Session();
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return CVLConfDialog::PreTranslateMessage(msg);
    if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST && toolTip.m_hWnd)
        toolTip.RelayEvent(msg);
    FollowChannelDrag(s, msg);
    // Expanded, docked and the only open side pane: it cannot be collapsed.
    if (msg->hwnd == popupButton.m_hWnd && !poppedOut && Expanded() && s && !s->HasSeveralOpenPanes() &&
        (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONDBLCLK))
        return TRUE;
    // Space presses the focused button, as in any dialog.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_SPACE)
        return classlib::CDialog::PreTranslateMessage(msg);
    const HWND pages = Item(IDC_EBOOK_PAGE);
    // The keyboard focus is usually in the edit field inside the combo, so its parent is compared
    // too. Enter is used up here and does not reach the dialog's default handling.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && pages &&
        (msg->hwnd == pages || ::GetParent(msg->hwnd) == pages)) {
        OnGoToTypedPage();
        return TRUE;
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

bool CEBookDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // Relies on the four list controls having consecutive numbers. The flag is raised just for
        // this call, so FocusNextCombo can tell a user's choice from a position set by code.
        if (code == CBN_SELENDOK && id >= IDC_EBOOK_TITLE && id <= IDC_EBOOK_PAGE) {
            inSelectionNotice = true;
            OnComboSelected(id);
            inSelectionNotice = false;
            result = 0;
            return true;
        }
        // Go follows the typed text: it is enabled while the text yields a page number of at least
        // 1.
        if (code == CBN_EDITCHANGE && id == IDC_EBOOK_PAGE) {
            ::EnableWindow(Item(IDC_EBOOK_GO), GetPageNumber(-1) >= 1);
            result = 0;
            return true;
        }
        if (code != BN_CLICKED)
            break;
        switch (id) {
        case IDC_EBOOK_POPUP:
            OnPopupButton();
            break;
        case IDC_EBOOK_GO:
            OnGoToTypedPage();
            break;
        case IDC_EBOOK_FIRST:
            OnFirstPage();
            break;
        case IDC_EBOOK_PREVIOUS:
            OnPreviousPage();
            break;
        case IDC_EBOOK_NEXT:
            OnNextPage();
            break;
        case IDC_EBOOK_FLOAT:
            OnFloatButton();
            break;
        default:
            return CVLConfDialog::OnMessage(message, wParam, lParam, result);
        }
        result = 0;
        return true;
    }
    case WM_ERASEBKGND: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        const classlib::UniqueBrush fill(::CreateSolidBrush(RGB(240, 249, 255)));
        // The fill starts below the header, so the header pictures are not painted over a fresh
        // background and do not flicker.
        RECT below = {0, headerLeft.height, client.right, client.bottom};
        ::FillRect(dc, &below, fill.Get());
        headerLeft.Draw(dc, 0, 0);
        headerMiddle.Draw(dc, headerLeft.width, 0, client.right - headerLeft.width, headerLeft.height);
        result = TRUE;
        return true;
    }
    case WM_SIZE:
        // The base class handles the new size first; the header is then laid out for the new
        // client width.
        CVLConfDialog::OnMessage(message, wParam, lParam, result);
        LayoutHeader(LOWORD(lParam));
        return true;
    case WM_LBUTTONDOWN: {
        const int y = static_cast<short>(HIWORD(lParam));
        // A press in the top strip, y from 1 to 31, is passed on as a press on a caption, so
        // Windows runs its own move loop. A docked pane must not be dragged.
        if (poppedOut && y >= 1 && y < 32) {
            ::ReleaseCapture();
            ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
            result = 0;
            return true;
        }
        break;
    }
    // Limits the maximized size to the work area, so that a maximized pane leaves the taskbar
    // visible.
    case WM_GETMINMAXINFO: {
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        info->ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
        result = 0;
        return true;
    }
    case WM_SYSCOMMAND:
        if (wParam == kSystemClose) {
            // A floating pane closes into its dock; a docked one stays.
            if (poppedOut)
                OnFloatButton();
            result = 0;
            return true;
        }
        break;
    default:
        if (message == kSliderMoving && wParam == IDC_EBOOK_SLIDER) {
            // The value is kept in alpha, so the pane gets the same transparency the next time it
            // floats. While docked it is ignored, as the slider is hidden then.
            if (poppedOut) {
                alpha = static_cast<WORD>(slider.GetPos());
                IConfDlg::SetWindowTransparency(TRUE, static_cast<BYTE>(alpha), m_hWnd);
            }
            result = 0;
            return true;
        }
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}
