/*
 * Runs the agenda panel, a tree of board pages that sits in the room's side column or floats as a
 * window of its own. The board fills the list through AddAgendaItems; a user's choice goes the
 * other way, from the tree's WM_FOLDERTREE_SELECT through SelectPage to the board, and deleting is
 * likewise only requested from it. Whether the list is open is kept in the session's
 * paneStates[0], while poppedOut, floatRect and expandedHeight describe the floating window.
 * SetFloating changes the panel between its two forms and ends with Layout, which also answers
 * WM_SIZE.
 */
#include "RoomAgendaListDlg.h"

#include "BLBoard2.h"
#include "FloatingBoardToolDlg.h"
#include "HitTestResizeBorder.h"
#include "WindowKit.h"
#include "board/wire/AgendaRecord.h"
#include "net/RegistryHelpers.h"
#include "people/RoomUserInfo.h"
#include "room/ManageToolDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "shell/WindowMessages.h"

#include <shellapi.h>

#include <cstring>

namespace {

// The signed coordinates of a mouse message.
int PointX(LPARAM lParam) {
    // The cast to short keeps the sign: on a monitor to the left of the primary one the word
    // 0xFFF6 means -10, not 65526.
    return static_cast<short>(LOWORD(lParam));
}
int PointY(LPARAM lParam) {
    return static_cast<short>(HIWORD(lParam));
}

// Bitmaps of the buttons: float (normal, pressed, hover, disabled), delete, and show/hide in its
// two states.
constexpr UINT kFloatBitmaps[4] = {10312, 10313, 10315, 10314};
constexpr UINT kDeleteBitmaps[3] = {10927, 10928, 10929};
constexpr UINT kShownBitmaps[3] = {10960, 10961, 10962};
constexpr UINT kHiddenBitmaps[3] = {10879, 10881, 10881};
constexpr UINT kSliderChannel = 10873, kSliderThumb = 367;
constexpr UINT kHeaderPictures[3] = {11030, 11031, 11032};
// Slider positions are passed on unchanged as the window's opacity byte, so the range has to stay
// within 0 to 255. The upper end is fully opaque, and SetFloating applies no transparency there.
constexpr int kSliderLow = 70, kSliderHigh = 255;
// Height of the strip at the top of the floating window that reacts like a title bar; the mouse
// tests take client y from 1 to 31.
constexpr int kHeaderBand = 32;
constexpr UINT kChangeWindowMessageFilterAdd = 1; // MSGFLT_ALLOW
constexpr UINT kCopyGlobalData = 0x49;            // WM_COPYGLOBALDATA, carried by a drop
constexpr UINT kSysClose = 0xF060, kSysMaximize = 0xF030, kSysRestore = 0xF120;
// Longest page title accepted by OnEndLabelEdit, in characters: 31 pass and 32 are refused.
constexpr size_t kTitleLimit = 31;

// The channel is tested for -1 first, because the cast to WORD would turn it into 65535 and ask
// about a channel that is not the user's.
bool OwnDrawRight(const IConfDlg &s) {
    return s.roomUsers && s.myChannel != -1 && s.roomUsers->GetDrawRight(static_cast<WORD>(s.myChannel)) != 0;
}

// Only the last decimal digit of the level's low byte counts: 4, 14 and 24 are observers, and so
// is 0x104, whose low byte is 4.
bool IsObserver(const IConfDlg &s) {
    return (s.localUser.userLevel & 0xFF) % 10 == 4;
}

// Strips spaces and tabs at both ends and leaves those inside alone. A text of nothing but blanks
// gives an empty string.
std::wstring Trimmed(const std::wstring &text) {
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    const size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// Lets drops from programs of lower integrity through, for this window only: a process-wide
// opening would also let them send WM_COPYDATA, the page's login channel.
void AllowDropsFromOtherPrograms(HWND window) {
    using FilterFn = BOOL(WINAPI *)(HWND, UINT, DWORD, void *);
    // The function is looked up at run time, so the program still starts on a Windows without it;
    // there the method returns and changes nothing. GetModuleHandleW takes no reference, so
    // nothing has to be freed.
    const HMODULE user32 = ::GetModuleHandleW(L"USER32.DLL");
    const auto filter = user32 ? reinterpret_cast<FilterFn>(reinterpret_cast<void *>(
                                     ::GetProcAddress(user32, "ChangeWindowMessageFilterEx")))
                               : nullptr;
    if (!filter)
        return;
    // Both messages are needed, since the drop's data travels in the second one. A failure is
    // logged and the other message is still tried.
    for (const UINT message : {static_cast<UINT>(WM_DROPFILES), kCopyGlobalData})
        if (!filter(window, message, kChangeWindowMessageFilterAdd, nullptr))
            AddLog(LOG_ERROR, L"[CRoomAgendaListDlg] message 0x%x stays filtered (%lu)", message,
                   ::GetLastError());
}

// States without a bitmap of their own are passed as 0, so the list may hold one to four ids. The
// count must not exceed the length of the array.
void SetButtonBitmaps(CHBitmapButton &button, const UINT *ids, size_t count) {
    button.SetBitmaps(ids[0], count > 1 ? ids[1] : 0, count > 2 ? ids[2] : 0, count > 3 ? ids[3] : 0);
}

} // namespace

CRoomAgendaListDlg::CRoomAgendaListDlg(classlib::CWnd *sideColumn) : CVLConfDialog(kTemplate, sideColumn) {}

CRoomAgendaListDlg::~CRoomAgendaListDlg() = default;

// Null until the frame's board window exists, so each caller tests the result before using it.
CBLBoard2 *CRoomAgendaListDlg::Board() const {
    const IConfDlg *s = m_pMain;
    return s && s->roomFrame && s->roomFrame->board.m_hWnd ? &s->roomFrame->board : nullptr;
}

// Without a room frame the mode reads as 0, the value for which SelectPage skips the new layout of
// the control window.
int CRoomAgendaListDlg::BoardMode() const {
    const IConfDlg *s = m_pMain;
    return s && s->roomFrame ? s->roomFrame->boardMode : 0;
}

// Either the control right or the user's own drawing right is enough. This looks at rights only;
// MaySelect adds the checks for replay and observers.
BOOL CRoomAgendaListDlg::HasEditRights() const {
    const IConfDlg *s = m_pMain;
    return s && (s->HasControlRight(0xFFFF) || OwnDrawRight(*s)) ? TRUE : FALSE;
}

// DeleteSelected depends on this check, so whichever way a deletion is started, a replay or an
// observer cannot carry it out.
BOOL CRoomAgendaListDlg::MaySelect() const {
    const IConfDlg *s = m_pMain;
    return s && HasEditRights() && !s->playerMode && !IsObserver(*s) ? TRUE : FALSE;
}

// The open state belongs to the session and not to the panel, so the room's layout can read the
// same value. Without a session the list counts as closed.
BOOL CRoomAgendaListDlg::AgendaShown() const {
    return m_pMain && m_pMain->paneStates[0] ? TRUE : FALSE;
}

void CRoomAgendaListDlg::SetAgendaShown(BOOL shown) {
    if (m_pMain)
        m_pMain->paneStates[0] = shown ? 1 : 0;
}

// Lets the floating tool bar bring its page buttons up to date; called after the list or the
// current page may have changed.
void CRoomAgendaListDlg::RefreshPageButtons() const {
    if (m_pMain && m_pMain->floatingBoardTool)
        m_pMain->floatingBoardTool->UpdatePageButton();
}

// ---------------------------------------------------------------------- set-up and end

BOOL CRoomAgendaListDlg::OnInitDialog() {
    IConfDlg *s = m_pMain;
    const bool player = s && s->playerMode;
    // During a replay the panel takes no files. OnDropFiles tests the mode once more before it
    // uses a path.
    if (!player) {
        ::DragAcceptFiles(m_hWnd, TRUE);
        AllowDropsFromOtherPrograms(m_hWnd);
    }
    // The panel starts docked, so the template's window style is turned into that of a child
    // before the first layout.
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    style = (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_BORDER)) | WS_CHILD;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);

    for (size_t i = 0; i < 3; ++i) {
        static const wchar_t *const kFiles[3] = {L"back_header_left.gif", L"back_header_middle.gif",
                                                 L"back_header_right.gif"};
        // Picks the picture that goes with the file name at the same index. If the skin has no
        // such image, the built-in one with the matching id is loaded.
        CBLPictureEx *picture = i == 0 ? &headerLeft : i == 1 ? &headerMiddle : &headerRight;
        if (!(s && s->LoadSkinImage(kFiles[i], picture)))
            picture->LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", kHeaderPictures[i]);
    }
    const std::wstring face = s ? s->LoadText(L"IDS_DEFAULT_FONT") : std::wstring();
    // A missing or unreadable size text converts to 0, which the uses below replace by 12.
    const int size = s ? _wtoi(s->LoadText(L"IDS_DEFAULT_FONTSIZE").c_str()) : 12;
    titleFont.Reset(::CreateFontW(-(size > 0 ? size : 12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH, face.c_str()));

    floatButton.SubclassDlgItem(IDC_AGENDA_FLOAT, m_hWnd);
    deleteButton.SubclassDlgItem(IDC_AGENDA_DELETE, m_hWnd);
    popupButton.SubclassDlgItem(IDC_AGENDA_POPUP, m_hWnd);
    titleLabel.SubclassDlgItem(IDC_AGENDA_TITLE, m_hWnd);
    slider.SubclassDlgItem(IDC_AGENDA_SLIDER, m_hWnd);
    SetButtonBitmaps(floatButton, kFloatBitmaps, 4);
    SetButtonBitmaps(deleteButton, kDeleteBitmaps, 3);
    titleLabel.SetFontWeight(size > 0 ? size : 12, face.c_str(), FW_NORMAL, 0);
    titleLabel.SetColors(RGB(0, 0, 0), RGB(255, 255, 255), TRANSPARENT);
    titleLabel.SetText(s ? s->LoadText(L"IDMS_AGENDALIST").c_str() : L"");

    if (tree.SubclassDlgItem(IDC_AGENDA_TREE, m_hWnd)) {
        if (s && s->defaultFont)
            ::SendMessageW(tree.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(s->defaultFont.Get()), FALSE);
        // The image list is set before Init, and both only after the tree window has been
        // attached; a template without the tree leaves the panel running with an empty handle,
        // which the other methods test for.
        tree.SetImageBitmap(IDB_AGENDA_IMAGES);
        tree.Init(nullptr, m_hWnd, TRUE);
    } else {
        AddLog(LOG_ERROR, L"[CRoomAgendaListDlg] the template has no page tree %d", IDC_AGENDA_TREE);
    }
    // The show/hide button gets no tip here: SetFloating adds it the first time the panel floats,
    // and UpdatePopupButton changes its text later.
    if (toolTip.Create(m_hWnd) && s) {
        s->AddToolTipText(toolTip.m_hWnd, floatButton.m_hWnd, L"IDMS_AGENDA_FLOATING");
        s->AddToolTipText(toolTip.m_hWnd, deleteButton.m_hWnd, L"IDS_BOARD_AGENDA_DELETE");
    }
    if (player)
        ::EnableWindow(deleteButton.m_hWnd, FALSE);
    slider.SetBitmaps(kSliderChannel, kSliderThumb);
    slider.SetRange(kSliderLow, kSliderHigh, FALSE);
    // Starts fully opaque, so the first floating window gets no transparency.
    slider.SetPos(kSliderHigh);
    // An empty rectangle tells SetFloating that there is no floating place yet and that it has to
    // work out a default.
    floatRect = {};
    // Comes last, because it lays out the controls and sets the button state, which needs all of
    // them attached.
    SetFloating(FALSE, FALSE);
    return TRUE;
}

BOOL CRoomAgendaListDlg::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    // The open state is written while the session pointer can still be used.
    if (const IConfDlg *s = m_pMain)
        WriteRegDword(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"AgendaListState",
                      AgendaShown() ? 1 : 0);
    // The tree goes before the panel, so that whatever it sends to its parent while it is
    // destroyed still finds the panel's window.
    if (tree.m_hWnd)
        ::DestroyWindow(tree.m_hWnd);
    return CVLConfDialog::DestroyWindow();
}

// ---------------------------------------------------------------------- the board's list

void CRoomAgendaListDlg::AddAgendaItems(short mode, const AgendaItemRecord *item) {
    IConfDlg *s = m_pMain;
    // Without the tree window there is nothing to fill, and the item is dropped.
    if (!tree.m_hWnd)
        return;
    if (item && s && s->playerMode && item->PageTitle() == s->LoadText(L"IDMS_WHITEBOARD")) {
        // A replay reports the whiteboard page again after every seek: it is listed once.
        if (whiteboardSeen)
            return;
        whiteboardSeen = TRUE;
    }
    // No item (a record that named no page) still opens or closes a rebuild.
    const bool names = item != nullptr;
    switch (mode) {
    case 0:
        if (names)
            tree.InsertRecord(item, -1, TRUE);
        break;
    case 1:
        ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
        // The open folders are noted by title before the tree is emptied, as their items and
        // handles do not survive the deletion. Drawing was switched off just above and comes back
        // only in mode 2, so a rebuild begun with mode 1 has to be closed with mode 2.
        savedFolders.clear();
        tree.CollectExpandedFolders(&savedFolders);
        DeleteAllItems();
        if (names)
            tree.InsertRecord(item, -1, TRUE);
        break;
    case 2:
        if (names)
            tree.InsertRecord(item, -1, TRUE);
        // The folders can be opened again only after the last insertion, when they exist with
        // their pages. Opening them before drawing is switched on again shows the finished tree in
        // one step.
        for (const std::wstring &title : savedFolders)
            tree.ExpandFolderByName(title);
        ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
        tree.ReselectStoredItem();
        break;
    default:
        AddLog(LOG_ERROR, L"[CRoomAgendaListDlg] agenda event of mode %d: nothing inserted",
               static_cast<int>(mode));
        return;
    }
    RefreshPageButtons();
}

// Hands the board the names that DeleteSelected collected. The list is moved out and emptied
// before the first call, so a call back into the panel cannot send the same names twice. Without a
// board the names are dropped.
void CRoomAgendaListDlg::FlushPendingNames() {
    CBLBoard2 *board = Board();
    const std::vector<std::wstring> names = std::move(pendingNames);
    pendingNames.clear();
    if (!board)
        return;
    // The flag marks the last name: three names are sent with 0, 0 and 1.
    for (size_t i = 0; i < names.size(); ++i)
        board->AddQueuedName(i + 1 == names.size() ? 1 : 0, names[i]);
}

// currentPage is what SelectPage compares a request with and what IsSlideShowItem uses for a
// negative index, so it has to change together with the selection in the tree.
void CRoomAgendaListDlg::SetCurrentPage(int page) {
    tree.SelectItemByIndex(page, FALSE);
    currentPage = page;
    RefreshPageButtons();
}

// The whiteboard mark is reset with the items, so that a replay's next list can show that page
// again. An empty tree is left alone.
void CRoomAgendaListDlg::DeleteAllItems() {
    whiteboardSeen = FALSE;
    if (tree.m_hWnd && TreeView_GetCount(tree.m_hWnd) > 0)
        tree.DeleteAll();
}

// A negative index asks about the current page. An index without a record gives FALSE.
BOOL CRoomAgendaListDlg::IsSlideShowItem(int index) const {
    if (!tree.m_hWnd)
        return FALSE;
    const AgendaItemRecord *record = tree.GetItemRecordByIndex(index < 0 ? currentPage : index);
    return record && record->Kind() == kAgendaKindSlideShow ? TRUE : FALSE;
}

// ---------------------------------------------------------------------- turning and deleting

BOOL CRoomAgendaListDlg::SelectPageSends(const PageRequest &r) {
    // A page turn needs one of the two rights, and neither of them helps during a replay or for an
    // observer.
    if ((!r.controlRight && !r.drawRight) || r.playerMode || r.observer)
        return FALSE;
    // Asking for the page already shown sends nothing, except when a web page covers the board or
    // the sender is 1. With page 3 current, a request for 3 from sender 0 is dropped and one from
    // sender 1 goes out.
    if (!r.boardShowsWebPage && r.sender != 1 && r.page == r.currentPage)
        return FALSE;
    return TRUE;
}

void CRoomAgendaListDlg::SelectPage(int index, LPARAM sender) {
    IConfDlg *s = m_pMain;
    if (!s)
        return;
    // Gathers the session's state into plain values, so that the decision in SelectPageSends needs
    // no window or session. The values follow the field order of PageRequest.
    const PageRequest request = {s->HasControlRight(0xFFFF),
                                 OwnDrawRight(*s) ? TRUE : FALSE,
                                 s->playerMode ? TRUE : FALSE,
                                 IsObserver(*s) ? TRUE : FALSE,
                                 BoardMode() == 1 ? TRUE : FALSE,
                                 index,
                                 currentPage,
                                 sender};
    if (!SelectPageSends(request))
        return;
    if (CBLBoard2 *board = Board())
        board->GoToPage(index);
    // The current page changes with the board's page event, not here.
    if (BoardMode() != 0 && s->roomCtrl && s->roomCtrl->m_hWnd) {
        // Sends the control window its own present size, which makes it run its layout again
        // without being resized.
        RECT client = {};
        ::GetClientRect(s->roomCtrl->m_hWnd, &client);
        ::SendMessageW(s->roomCtrl->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
    RefreshPageButtons();
}

// Works in three steps: it widens the selection to whole units, counts the pages and collects
// their names, and asks the user before the board is told. The tree itself is not changed here
// beyond selecting and expanding.
void CRoomAgendaListDlg::DeleteSelected() {
    IConfDlg *s = m_pMain;
    if (!s || !MaySelect() || !tree.m_hWnd)
        return;
    // Widen the selection: a slide show goes only as a whole, a folder chosen alone takes its
    // pages with it.
    for (HTREEITEM item = tree.GetFirstSelectedItem(); item;) {
        const CFolder *folder = tree.GetFolder(item);
        if (!folder)
            return;
        // An index of -1 marks a folder; pages have an index of their own.
        const bool isFolder = folder->index == -1;
        const HTREEITEM parent = TreeView_GetParent(tree.m_hWnd, item);
        // One whiteboard page in the selection stops the whole deletion, not just that page.
        if (!isFolder && folder->record.Kind() == kAgendaKindWhiteboard) {
            s->ShowMessageModal(s->LoadText(L"IDS_BOARD_DEL_WHITEBOARD"), 1, 0, 0, m_hWnd);
            return;
        }
        const bool slideShow = folder->record.Kind() == kAgendaKindSlideShow;
        if (slideShow) {
            // Whether the folder or one of its pages was chosen, the work is done from the folder,
            // so that every page of the show gets selected.
            const HTREEITEM show = isFolder ? item : parent;
            if (show) {
                tree.SetItemSelected(show, TRUE);
                tree.ExpandFolder(show, TVE_EXPAND);
                for (HTREEITEM page = TreeView_GetChild(tree.m_hWnd, show); page;
                     page = TreeView_GetNextSibling(tree.m_hWnd, page))
                    tree.SetItemSelected(page, TRUE);
            }
            // Go on after the selected pages of that show.
            HTREEITEM next = tree.GetNextSelectedItem(item);
            // The pages just selected would otherwise come up again one by one, and each would
            // widen the same show anew.
            while (next && show && TreeView_GetParent(tree.m_hWnd, next) == show)
                next = tree.GetNextSelectedItem(next);
            item = next;
            continue;
        }
        if (isFolder) {
            // The next selected item shows whether the user also picked pages inside this folder.
            // With a folder of five pages where the folder and its second page are selected, only
            // that page is counted; with the folder alone, all five are.
            const HTREEITEM next = tree.GetNextSelectedItem(item);
            if (next && TreeView_GetParent(tree.m_hWnd, next) == item) {
                item = next; // the user's own choice of pages stands
                continue;
            }
            tree.ExpandFolder(item, TVE_EXPAND);
            for (HTREEITEM page = TreeView_GetChild(tree.m_hWnd, item); page;
                 page = TreeView_GetNextSibling(tree.m_hWnd, page))
                tree.SetItemSelected(page, TRUE);
        }
        item = tree.GetNextSelectedItem(item);
    }

    // Counts the items without children, so a folder does not add to the number the user is asked
    // about. A slide show's folder still gives its name: a show of four pages counts 4 and yields
    // five names.
    int pages = 0;
    std::vector<std::wstring> names;
    for (HTREEITEM item = tree.GetFirstSelectedItem(); item; item = tree.GetNextSelectedItem(item)) {
        const CFolder *folder = tree.GetFolder(item);
        const bool leaf = TreeView_GetChild(tree.m_hWnd, item) == nullptr;
        pages += leaf ? 1 : 0;
        if (folder && (leaf || folder->record.Kind() == kAgendaKindSlideShow))
            names.push_back(folder->fileName);
    }
    if (pages == 0) {
        s->ShowMessageModal(s->LoadText(L"IDS_BOARD_NOITEM"), 1, 0, 0, m_hWnd);
        return;
    }
    // Stored before the question is asked and cleared again if the user declines, so that
    // FlushPendingNames never sends names from a refused deletion.
    pendingNames = std::move(names);
    const std::wstring text = s->LoadText(L"IDS_BOARD_DELETE");
    // The formatter works on 16-bit text, which on Windows has the same units as wchar_t, so the
    // characters are copied one to one.
    const std::u16string format(text.begin(), text.end());
    std::wstring question = text;
    // The count is put in by a checked formatter instead of a printf call, because the text comes
    // from a language resource. If it has no place for a single count, the plain text is shown and
    // the deletion can still go on.
    if (const auto formatted = wire::FormatCount(format, pages))
        question.assign(formatted->begin(), formatted->end());
    else
        AddLog(LOG_ERROR,
               L"[CRoomAgendaListDlg] the delete question \"%s\" has no single count: shown as it is",
               text.c_str());
    if (question.size() > 260)
        question.resize(260);
    const int answer = s->ShowMessageModal(question, 2, 0, 0, m_hWnd);
    // The box ran a message loop: the room may have closed meanwhile.
    if (answer != 1 || !m_hWnd) {
        pendingNames.clear();
        return;
    }
    // Only asks the board.
    if (CBLBoard2 *board = Board())
        board->DeleteSelectedItems();
}

void CRoomAgendaListDlg::OnEndLabelEdit(const NMTVDISPINFOW &info, LRESULT &result) {
    result = 0; // the tree never applies the label itself
    const IConfDlg *s = m_pMain;
    const HWND edit = TreeView_GetEditControl(tree.m_hWnd);
    if (!edit || !info.item.pszText)
        return; // the edit was cancelled
    // The text is read from the edit control itself. One extra character leaves room for the
    // terminating null, and the second resize cuts the string to the length really copied.
    std::wstring title(static_cast<size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
    title.resize(static_cast<size_t>(::GetWindowTextW(edit, title.data(), static_cast<int>(title.size()))));
    // An empty or too long title is refused with a message, and the old one stays, since the
    // result above is already 0.
    if (title.empty() || title.size() > kTitleLimit) {
        if (s)
            m_pMain->ShowMessageModeless(1, s->LoadText(L"IDMS_AGENDALIST_ERR_RENAME"), 1, m_hWnd, 0, 0xFFFF);
        return;
    }
    // The board renames the item and confirms with its event 22, which sets the tree's title.
    tree.RenameFocusedItem(title);
}

// Takes only the first file of a drop. The path is copied out before DragFinish frees the drop's
// memory, and that call is reached in a replay and for an overlong path too; opening starts only
// after it.
void CRoomAgendaListDlg::OnDropFiles(HDROP drop) {
    const IConfDlg *s = m_pMain;
    if (!drop)
        return;
    std::wstring path;
    if (!(s && s->playerMode)) {
        // Called without a buffer, this gives the length without the terminating null, which is
        // why the buffer below is one character longer.
        const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
        if (length > 0 && length <= MAX_PATH) {
            path.assign(length + 1, L'\0');
            path.resize(::DragQueryFileW(drop, 0, path.data(), length + 1));
        } else if (length > MAX_PATH) {
            AddLog(LOG_ERROR, L"[CRoomAgendaListDlg] a dropped path of %u characters is too long: not opened",
                   length);
        }
    }
    ::DragFinish(drop);
    if (!path.empty())
        OpenDroppedPath(path);
}

void CRoomAgendaListDlg::OpenDroppedPath(const std::wstring &path) {
    IConfDlg *s = m_pMain;
    if (!s)
        return;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // Only something known to be a folder is refused here. A path whose attributes cannot be read
    // goes on to the board.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        s->ShowMessageModal(s->LoadText(L"IDS_MSG_FILETRANS_OPENFAILED"), 1, 0, 0, m_hWnd);
        return;
    }
    if (s->roomFrame) {
        // Closed before it is shown, so the dialog opens afresh for each dropped file.
        s->roomFrame->CloseVirtualPrinterDlg();
        s->roomFrame->ShowVirtualPrinterDlg();
    }
    if (CBLBoard2 *board = Board()) {
        // Slide show mode is switched off before the source is opened, so the dropped file is not
        // opened under a setting left from an earlier one.
        board->SetPptSlideShow(FALSE);
        board->OpenSource(Trimmed(path), 3, 1);
    }
}

// ---------------------------------------------------------------------- keys

int CRoomAgendaListDlg::DeleteKeyOrEdit(const MSG *msg) {
    // Returns 0 when an edit box of the room has the focus; PreTranslateMessage then answers FALSE
    // and the key is dispatched to that box as usual. 1 means that the key has been used up.
    const IConfDlg *s = m_pMain;
    if (s && s->roomFrame && s->roomFrame->IsEditWindow(::GetFocus()))
        return 0; // the edit box takes Delete itself
    (void)msg;
    ::EnableWindow(deleteButton.m_hWnd, TRUE);
    DeleteSelected();
    return 1;
}

BOOL CRoomAgendaListDlg::PreTranslateMessage(MSG *msg) {
    IConfDlg *s = m_pMain;
    // Only messages for the panel or a window inside it are handled here; the rest go straight to
    // the base class, so these keys do nothing elsewhere in the room.
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return CVLConfDialog::PreTranslateMessage(msg);
    if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)
        toolTip.RelayEvent(msg);
    FollowChannelDrag(s, msg);
    // The last open pane cannot be hidden.
    if (msg->hwnd == popupButton.m_hWnd && !poppedOut && AgendaShown() && s && !s->HasSeveralOpenPanes() &&
        (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONDBLCLK))
        return TRUE;
    if (msg->message == WM_KEYDOWN) {
        // Not null while a title is being edited. Delete, Enter, Esc and the arrow keys then
        // belong to that edit control.
        const HWND edit = tree.m_hWnd ? TreeView_GetEditControl(tree.m_hWnd) : nullptr;
        switch (msg->wParam) {
        case VK_DELETE:
            if (HasEditRights() && !edit)
                return DeleteKeyOrEdit(msg) ? TRUE : FALSE;
            break;
        case VK_F2:
            if (HasEditRights()) {
                const AgendaItemRecord *record = tree.GetItemRecord(tree.GetFocusedItem());
                // The whiteboard page cannot be renamed; F2 then goes on to the base class.
                if (record && record->Kind() == kAgendaKindWhiteboard && tree.GetSelectedItemId() != -1)
                    break;
                tree.EditFocusedItem();
                return TRUE;
            }
            break;
        case VK_RETURN:
        case VK_ESCAPE:
            // Never the dialog's OK or Cancel: the panel stays; an open edit takes the key.
            if (edit)
                ::SendMessageW(edit, WM_KEYDOWN, msg->wParam, msg->wParam == VK_RETURN ? 1 : 0);
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
            // Sent directly to the edit control, so the base class cannot use the arrows for
            // moving between controls while a title is edited.
            if (edit) {
                ::SendMessageW(edit, WM_KEYDOWN, msg->wParam, msg->lParam);
                return TRUE;
            }
            break;
        default:
            break;
        }
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------- docking and floating

void CRoomAgendaListDlg::SetFloating(BOOL floating, BOOL keepPosition) {
    IConfDlg *s = m_pMain;
    const BOOL was = poppedOut;
    if (floating) {
        // No floating place yet. On a screen 1920 wide the anchor starts at x = 1770, and unless
        // the session moves it the window spans 1545 to 1753, 208 pixels wide.
        if (floatRect.left == floatRect.right) {
            POINT anchor = {::GetSystemMetrics(SM_CXSCREEN) - 150, 0};
            if (s)
                s->GetPaneAnchor(&anchor);
            floatRect = {anchor.x - 225, anchor.y, anchor.x - 17, anchor.y + kFloatHeight};
        }
        // The full height is kept apart from the window's real height, as a closed list floats as
        // a strip and needs the old height when it opens again.
        expandedHeight = floatRect.bottom - floatRect.top;
        const int height = AgendaShown() ? expandedHeight : kStripHeight;
        if (!was) {
            ::ShowWindow(m_hWnd, SW_HIDE);
            // The window is hidden while it changes its form. Windows wants the parent removed
            // before the child style is replaced by the popup style, so the new style is worked
            // out here and set after SetParent.
            LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
            style = (style & ~static_cast<LONG_PTR>(WS_CHILD)) | WS_POPUP | WS_BORDER | WS_MINIMIZEBOX |
                    WS_SYSMENU;
            ::SetParent(m_hWnd, nullptr);
            ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            poppedOut = TRUE;
            // The tip for the show/hide button is added once; adding it on each floating would
            // register the same button again.
            if (firstFloat) {
                firstFloat = FALSE;
                if (s && toolTip.m_hWnd)
                    s->AddToolTipText(toolTip.m_hWnd, popupButton.m_hWnd,
                                      AgendaShown() ? L"IDMS_POPUP_HIDE" : L"IDMS_POPUP_SHOW");
            }
            // Brings back the transparency that was set the last time the panel floated.
            if (slider.GetPos() != kSliderHigh && s)
                s->ApplyPaneTransparency(TRUE, &savedAlpha, slider.m_hWnd, m_hWnd);
        }
        // TogglePopup passes keepPosition, so a window the user has moved opens and closes where
        // it stands.
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (keepPosition ? SWP_NOMOVE : 0);
        ::SetWindowPos(m_hWnd, nullptr, floatRect.left, floatRect.top, floatRect.right - floatRect.left,
                       height, flags);
        ::ShowWindow(m_hWnd, maximized ? SW_MAXIMIZE : SW_SHOWNA);
    } else {
        // A maximised window is brought back to normal size first, so that the rectangle saved
        // below is the normal one.
        if (::IsZoomed(m_hWnd))
            ::ShowWindow(m_hWnd, SW_RESTORE);
        ::ShowWindow(m_hWnd, SW_HIDE);
        // The transparency is taken off while the panel is still a window of its own.
        if (s)
            s->ApplyPaneTransparency(FALSE, &savedAlpha, slider.m_hWnd, m_hWnd);
        // Remembers the place for the next floating. A closed strip is stored with its full
        // height: with its top at 100 and an expandedHeight of 300, the bottom becomes 400.
        if (was && s && s->inRoom) {
            RECT now = {};
            ::GetWindowRect(m_hWnd, &now);
            floatRect = now;
            if (!AgendaShown())
                floatRect.bottom = floatRect.top + expandedHeight;
        }
        // The other way round from floating: the child style has to be in place before SetParent
        // gives the window a parent.
        LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
        style =
            (style & ~static_cast<LONG_PTR>(WS_POPUP | WS_BORDER | WS_MINIMIZEBOX | WS_SYSMENU)) | WS_CHILD;
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
        if (parentWnd && parentWnd->m_hWnd)
            ::SetParent(m_hWnd, parentWnd->m_hWnd);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        poppedOut = FALSE;
    }
    UpdatePopupButton();
    // The other room windows are arranged again only if the form really changed; opening or
    // closing a floating list leaves them alone.
    if (was != poppedOut && s)
        s->ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
    Layout();
}

// Flips the open state first, so the tests of AgendaShown below already see the new state. A
// docked panel leaves its size to the room's layout, a floating one is resized here through
// SetFloating.
void CRoomAgendaListDlg::TogglePopup() {
    IConfDlg *s = m_pMain;
    SetAgendaShown(!AgendaShown());
    if (!poppedOut) {
        if (s)
            s->ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
        UpdatePopupButton();
        return;
    }
    RECT now = {};
    ::GetWindowRect(m_hWnd, &now);
    if (AgendaShown()) {
        // Opening adds the kept height to the strip's present top. A window 300 high with its top
        // at 100 closes to a strip, and after being moved to 250 it opens from 250 to 550.
        floatRect = {now.left, now.top, now.right, now.top + expandedHeight};
    } else {
        // Closing a maximised list restores it first and measures again, as floatRect would
        // otherwise keep the size of the whole work area as the normal one.
        if (::IsZoomed(m_hWnd)) {
            ::ShowWindow(m_hWnd, SW_RESTORE);
            maximized = FALSE;
            ::GetWindowRect(m_hWnd, &now);
        }
        floatRect = now;
    }
    SetFloating(TRUE, TRUE);
    UpdatePopupButton();
}

void CRoomAgendaListDlg::ToggleFloating() {
    IConfDlg *s = m_pMain;
    SetFloating(!poppedOut, FALSE);
    if (!s || !s->manageTool)
        return;
    const int docked = s->CountOpenPanes();
    // The side column has to follow its contents: it is still shown although the last docked pane
    // has just left it, or still hidden although the first one has just come back. In other cases
    // SetFloating has already arranged the windows.
    if ((poppedOut && docked == 0 && s->sidePaneShown) || (!poppedOut && docked == 1 && !s->sidePaneShown))
        s->manageTool->RearrangeRoom(FALSE);
}

void CRoomAgendaListDlg::UpdatePopupButton() {
    if (!popupButton.m_hWnd)
        return;
    // Picture and tip both follow the open state, so this has to be called after paneStates[0]
    // changes.
    const BOOL shown = AgendaShown();
    SetButtonBitmaps(popupButton, shown ? kShownBitmaps : kHiddenBitmaps, 3);
    if (m_pMain && toolTip.m_hWnd)
        toolTip.UpdateTipText(m_pMain->LoadText(shown ? L"IDMS_POPUP_HIDE" : L"IDMS_POPUP_SHOW").c_str(),
                              popupButton.m_hWnd);
    ::InvalidateRect(popupButton.m_hWnd, nullptr, TRUE);
}

// Uses the monitor nearest to the window and leaves the size alone if that monitor cannot be read.
void CRoomAgendaListDlg::FillWorkArea() {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT &w = monitor.rcWork;
        ::SetWindowPos(m_hWnd, nullptr, w.left, w.top, w.right - w.left, w.bottom - w.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CRoomAgendaListDlg::OnPanelSysCommand(UINT command, LPARAM parameter) {
    const UINT kind = command & 0xFFF0;
    if (kind == kSysClose) {
        // Closing the floating window docks it again; a docked panel ignores the command, so
        // neither destroys the panel.
        if (poppedOut)
            ToggleFloating();
        return;
    }
    // The base class carries out the command first, since the work area is fitted to the window in
    // its new state.
    CVLConfDialog::OnSysCommand(command, parameter);
    if (kind == kSysMaximize) {
        maximized = TRUE;
        FillWorkArea();
    } else if (kind == kSysRestore && maximized) {
        FillWorkArea();
    }
}

LRESULT CRoomAgendaListDlg::HitTest(POINT screen) const {
    RECT window = {};
    ::GetWindowRect(m_hWnd, &window);
    return HitTestResizeBorderAt(window, screen);
}

// Starts from the window's present rectangle and moves only the sides that the edge names, so the
// opposite sides stay where they are. Width and height are kept between the floating minimum and
// the work area of the window's monitor.
void CRoomAgendaListDlg::ResizeTo(POINT p) {
    RECT r = {};
    ::GetWindowRect(m_hWnd, &r);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const LONG maxW = monitor.rcWork.right - monitor.rcWork.left;
    const LONG maxH = monitor.rcWork.bottom - monitor.rcWork.top;
    const LRESULT e = resizeEdge;
    const bool left = e == HTLEFT || e == HTTOPLEFT || e == HTBOTTOMLEFT;
    const bool right = e == HTRIGHT || e == HTTOPRIGHT || e == HTBOTTOMRIGHT;
    const bool top = e == HTTOP || e == HTTOPLEFT || e == HTTOPRIGHT;
    const bool bottom = e == HTBOTTOM || e == HTBOTTOMLEFT || e == HTBOTTOMRIGHT;
    auto clamp = [](LONG v, LONG low, LONG high) { return v < low ? low : (v > high ? high : v); };
    if (left)
        r.left = r.right - clamp(r.right - p.x, kFloatWidth, maxW);
    if (right)
        r.right = r.left + clamp(p.x - r.left, kFloatWidth, maxW);
    // A closed list is a strip of fixed height, so only its width can be dragged.
    if (AgendaShown()) {
        if (top)
            r.top = r.bottom - clamp(r.bottom - p.y, kFloatHeight, maxH);
        if (bottom)
            r.bottom = r.top + clamp(p.y - r.top, kFloatHeight, maxH);
    }
    ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// Handles the mouse for the floating form only and runs ahead of the other messages. True means
// that result is set and the message is finished; false hands it on to OnMessage.
bool CRoomAgendaListDlg::OnFloatingMouse(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    POINT screen = {PointX(lParam), PointY(lParam)};
    const bool client = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE ||
                        message == WM_LBUTTONDBLCLK;
    // Client messages carry client coordinates and the non-client ones screen coordinates. All are
    // brought to screen coordinates here, which HitTest and ResizeTo expect.
    if (client)
        ::ClientToScreen(m_hWnd, &screen);
    switch (message) {
    case WM_NCHITTEST: {
        const LRESULT hit = HitTest(screen);
        // Left and right only while collapsed to the strip.
        result = !AgendaShown() && hit != HTLEFT && hit != HTRIGHT && hit != 0 ? HTCLIENT : hit;
        return true;
    }
    case WM_SETCURSOR: {
        // For this message lParam holds the hit code that WM_NCHITTEST returned, not a point.
        const LRESULT hit = static_cast<short>(LOWORD(lParam));
        const wchar_t *cursor = nullptr;
        if (hit == HTLEFT || hit == HTRIGHT)
            cursor = IDC_SIZEWE;
        else if (hit == HTTOP || hit == HTBOTTOM)
            cursor = IDC_SIZENS;
        else if (hit == HTTOPLEFT || hit == HTBOTTOMRIGHT)
            cursor = IDC_SIZENWSE;
        else if (hit == HTTOPRIGHT || hit == HTBOTTOMLEFT)
            cursor = IDC_SIZENESW;
        if (!cursor)
            return false;
        ::SetCursor(::LoadCursorW(nullptr, cursor));
        result = TRUE;
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: {
        // A maximised window can be neither moved nor resized with the mouse.
        if (maximized) {
            result = 0;
            return true;
        }
        // The non-client message brings its hit code in wParam; for a client click it has to be
        // worked out.
        const LRESULT hit = message == WM_NCLBUTTONDOWN ? static_cast<LRESULT>(wParam) : HitTest(screen);
        if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
            // Marks the resize as running until the button is released. With the capture set, the
            // moves arrive as WM_MOUSEMOVE even outside the window.
            resizeEdge = hit;
            ::SetCapture(m_hWnd);
            result = 0;
            return true;
        }
        POINT inside = screen;
        ::ScreenToClient(m_hWnd, &inside);
        RECT clientRect = {};
        ::GetClientRect(m_hWnd, &clientRect);
        if (inside.y >= 1 && inside.y < kHeaderBand && inside.x >= 0 && inside.x < clientRect.right) {
            // The header band moves the window as a caption would.
            ::ReleaseCapture();
            ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
            result = 0;
            return true;
        }
        return false;
    }
    case WM_MOUSEMOVE:
        if (resizeEdge) {
            ResizeTo(screen);
            result = 0;
            return true;
        }
        return false;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        if (resizeEdge) {
            resizeEdge = 0;
            ::ReleaseCapture();
            result = 0;
            return true;
        }
        return false;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK: {
        // A double click on the closed strip opens the list before anything else is considered.
        if (!AgendaShown()) {
            TogglePopup();
            result = 0;
            return true;
        }
        POINT inside = screen;
        ::ScreenToClient(m_hWnd, &inside);
        if (inside.y >= 1 && inside.y < kHeaderBand) {
            // The flag is switched together with the window's state, since SetFloating and the
            // mouse handling go by it. The posted command comes back through OnPanelSysCommand,
            // which fits the window to the work area.
            if (maximized) {
                ::ShowWindow(m_hWnd, SW_RESTORE);
                maximized = FALSE;
            } else {
                ::ShowWindow(m_hWnd, SW_MAXIMIZE);
                ::PostMessageW(m_hWnd, WM_SYSCOMMAND, kSysMaximize, 0);
                maximized = TRUE;
            }
            result = 0;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------- layout and painting

void CRoomAgendaListDlg::Layout() {
    // WM_SIZE can come before OnInitDialog has attached the tree, and there is nothing to place
    // yet.
    if (!m_hWnd || !tree.m_hWnd)
        return;
    const IConfDlg *s = m_pMain;
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    const int width = client.right, height = client.bottom;
    // The height of the loaded header picture, or 22 without one. PaintBackground uses the same
    // rule, and the two have to agree or a gap opens above the tree.
    const int header = headerLeft.IsLoaded() ? headerLeft.height : 22;
    SIZE button = {16, 16};
    popupButton.GetBitmapSize(&button);
    // The buttons are set from right to left, each one moving x further. With 16 pixel buttons and
    // a width of 208 they stand at 189, 170 and 150; floating, the slider goes to 98 and the title
    // gets 89 pixels, docked the title gets 141.
    int x = width - button.cx - 3;
    ::SetWindowPos(popupButton.m_hWnd, nullptr, x, 1, button.cx, button.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    const bool player = s && s->playerMode;
    SIZE floatSize = {16, 16};
    floatButton.GetBitmapSize(&floatSize);
    // In a replay the float button is hidden and takes no room, so the delete button moves up next
    // to the show/hide button.
    if (!player) {
        x -= 3 + floatSize.cx;
        ::SetWindowPos(floatButton.m_hWnd, nullptr, x, 1, floatSize.cx, floatSize.cy,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
        ::ShowWindow(floatButton.m_hWnd, SW_HIDE);
    }
    SIZE deleteSize = {16, 16};
    deleteButton.GetBitmapSize(&deleteSize);
    x -= 4 + deleteSize.cx;
    ::SetWindowPos(deleteButton.m_hWnd, nullptr, x, 1, deleteSize.cx, deleteSize.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    int leftmost = x;
    if (poppedOut) {
        RECT sliderRect = {};
        ::GetWindowRect(slider.m_hWnd, &sliderRect);
        // Keeps the slider's present width; 48 stands in when it has none.
        const int sliderWidth =
            sliderRect.right - sliderRect.left > 0 ? sliderRect.right - sliderRect.left : 48;
        leftmost = x - 52;
        ::SetWindowPos(slider.m_hWnd, nullptr, leftmost, 5, sliderWidth, 10,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        ::SetWindowPos(tree.m_hWnd, nullptr, 3, header, width - 6, height - header - 2,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        ::ShowWindow(slider.m_hWnd, SW_HIDE);
        ::SetWindowPos(tree.m_hWnd, nullptr, 0, header, width, height - header,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const CConfClientApp *app = GetConfClientApp();
    const int titleY = app && app->IsWesternResource() ? 2 : 4;
    // The title ends 5 pixels before the leftmost control and starts at 4. In a very narrow panel
    // this goes below 0 and is held at 0 when set.
    const int titleWidth = leftmost - 5 - 4;
    ::SetWindowPos(titleLabel.m_hWnd, nullptr, 4, titleY, titleWidth > 0 ? titleWidth : 0, 16,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    for (const HWND w : {popupButton.m_hWnd, floatButton.m_hWnd, deleteButton.m_hWnd, slider.m_hWnd})
        ::InvalidateRect(w, nullptr, TRUE);
}

void CRoomAgendaListDlg::PaintBackground(HDC dc) {
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    const int header = headerLeft.IsLoaded() ? headerLeft.height : 22;
    if (headerLeft.IsLoaded())
        headerLeft.Draw(dc, 0, 0);
    if (headerMiddle.IsLoaded()) {
        const int left = headerLeft.IsLoaded() ? headerLeft.width : 0;
        headerMiddle.Draw(dc, left, 0, client.right - left, header);
    }
    // A docked tree reaches from the header to all other edges, so only the floating form, where
    // it leaves a margin, has background to fill.
    if (!poppedOut)
        return;
    // The clip area is saved because the visible children are cut out of it for the fill, and the
    // device context goes back to the caller as it came. Without the cut-outs the fill would
    // flicker over the tree and the header controls that reach below the header.
    const int saved = ::SaveDC(dc);
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        RECT r = {};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
        ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    RECT below = {0, header, client.right, client.bottom};
    ::FillRect(dc, &below, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::RestoreDC(dc, saved);
}

// ---------------------------------------------------------------------- messages

bool CRoomAgendaListDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // Comes first, so that the floating window's mouse and hit-test rules win over the cases below
    // and over the base class.
    if (poppedOut && OnFloatingMouse(message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_FOLDERTREE_SELECT:
        // wParam is the page's index and lParam the sender, which SelectPageSends uses to let a
        // repeated choice of the same page through.
        SelectPage(static_cast<int>(wParam), lParam);
        result = 0;
        return true;
    case WM_FOLDERTREE_DELETE:
        // Only the panel's own tree may start a deletion; the same message from another tree is
        // used up without effect.
        if (lParam == reinterpret_cast<LPARAM>(&tree))
            DeleteSelected();
        result = 0;
        return true;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        result = 0;
        return true;
    case WM_SYSCOMMAND:
        OnPanelSysCommand(static_cast<UINT>(wParam), lParam);
        result = 0;
        return true;
    case WM_SIZE:
        Layout();
        result = 0;
        return true;
    // The background is drawn while erasing, and the answer TRUE keeps the system from erasing it
    // again with the class brush.
    case WM_ERASEBKGND:
        PaintBackground(reinterpret_cast<HDC>(wParam));
        result = TRUE;
        return true;
    case CBitmapSlider::kMsgMoving:
        // The window follows the slider while it is being dragged; a docked panel, being a child
        // window, is left opaque.
        if (wParam == IDC_AGENDA_SLIDER && poppedOut)
            IConfDlg::SetWindowTransparency(TRUE, static_cast<BYTE>(slider.GetPos()), m_hWnd);
        result = 0;
        return true;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case IDC_AGENDA_POPUP:
                TogglePopup();
                result = 0;
                return true;
            case IDC_AGENDA_FLOAT:
                ToggleFloating();
                result = 0;
                return true;
            case IDC_AGENDA_DELETE:
                DeleteSelected();
                result = 0;
                return true;
            default:
                break;
            }
        }
        break;
    case WM_NOTIFY: {
        const auto *header = reinterpret_cast<const NMHDR *>(lParam);
        // Both the control and the code are tested, as other controls and other events of the tree
        // also arrive here.
        if (header->idFrom == IDC_AGENDA_TREE && header->code == TVN_ENDLABELEDITW) {
            OnEndLabelEdit(*reinterpret_cast<const NMTVDISPINFOW *>(lParam), result);
            return true;
        }
        break;
    }
    default:
        break;
    }
    // What is left is first offered back to the child control that sent it, so the subclassed
    // controls can answer their own messages before the base class does.
    if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}
