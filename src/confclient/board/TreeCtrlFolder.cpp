/*
 * Keeps a tree-view of agenda pages, optionally grouped in folders, and the combo box that uses
 * such a tree as its drop-down list. Records come in through InsertRecord; a heap CFolder hangs on
 * the item's lParam, belongs to the item and is freed by the removal methods, with index -1
 * marking a folder. Clicks and keys change the focus or the highlighted items, and the outcome is
 * posted to the notify window as WM_FOLDERTREE_SELECT or WM_FOLDERTREE_DELETE. In single mode the
 * chosen page is rememberedItem; in multi mode the caret is the focus, highlights are the
 * selection and rememberedItem is the range anchor. Init must set the notify window and mode
 * before input is useful.
 */
#include "TreeCtrlFolder.h"

#include "board/TreeSelection.h"
#include "board/wire/AgendaRecord.h"
#include "people/RoomUserInfo.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "classlib/Button.h"
#include "classlib/Gdi.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace {

// The signed coordinates of a mouse message.
int PointX(LPARAM lParam) {
    // The cast to short keeps the sign: a drag that leaves the window to the left can report
    // 0xFFFB, which must read as -5 and not 65531. Screen coordinates of a monitor left of the
    // primary one are negative too.
    return static_cast<short>(LOWORD(lParam));
}
int PointY(LPARAM lParam) {
    return static_cast<short>(HIWORD(lParam));
}

// Copies code unit by code unit, which loses nothing because wchar_t is 16 bits wide on Windows.
std::wstring Wide(const std::u16string &text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring FieldText(const uint8_t *bytes, size_t at) {
    return Wide(wire::ReadAgendaText(bytes + at));
}

bool EqualNoCase(const std::wstring &a, const std::wstring &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (::towlower(a[i]) != ::towlower(b[i]))
            return false;
    return true;
}

// GetKeyState gives the key as it stood when the message being handled was queued, so Shift and
// Control match the click or key press even if they were released since.
bool KeyDown(int key) {
    return (::GetKeyState(key) & 0x8000) != 0;
}

// Can be null; Init and MayEditPages test the result before using it.
IConfDlg *Session() {
    return g_pConfDlg;
}

} // namespace

std::wstring AgendaItemRecord::FileName() const {
    return FieldText(bytes, wire::kAgendaFileNameAt);
}
std::wstring AgendaItemRecord::PageTitle() const {
    return FieldText(bytes, wire::kAgendaPageTitleAt);
}
std::wstring AgendaItemRecord::DocumentTitle() const {
    return FieldText(bytes, wire::kAgendaDocumentTitleAt);
}

// The file name is cached beside the record, so code that later writes a new name into the
// record's bytes must set fileName as well, as InsertRecord does for slide shows. A null source
// leaves both as their defaults.
CFolder::CFolder(int pageIndex, const AgendaItemRecord *source) : index(pageIndex) {
    if (source) {
        record = *source;
        fileName = record.FileName();
    }
}

// ---------------------------------------------------------------------- CTreeCtrlFolder

CTreeCtrlFolder::~CTreeCtrlFolder() {
    // The tree-view does not free what lParam points to, so the CFolder objects are released here.
    // If the window has already been destroyed, WM_DESTROY has done it and there is nothing to
    // walk.
    if (m_hWnd && ::IsWindow(m_hWnd))
        RemoveAllItems();
}

// May be called again to bind another combo box, window or mode; the menu is filled only the first
// time, so its entries do not double. Labels are read at that moment and are empty if no session
// exists yet.
void CTreeCtrlFolder::Init(CComboBoxFolder *combo, HWND notify, BOOL multi) {
    comboBox = combo;
    notifyWindow = notify;
    multiSelect = multi ? TRUE : FALSE;
    if (contextMenu.GetSafeHmenu())
        return;
    const IConfDlg *s = Session();
    contextMenu.AppendItem(MF_STRING, ID_AGENDAMENU_RENAME,
                           s ? s->LoadText(L"IDMS_AGENDAMENU_RENAME").c_str() : L"");
    contextMenu.AppendItem(MF_STRING, ID_AGENDAMENU_DELETE,
                           s ? s->LoadText(L"IDMS_AGENDAMENU_DELETE").c_str() : L"");
}

BOOL CTreeCtrlFolder::SetImageBitmap(UINT bitmapId) {
    const classlib::UniqueBitmap bitmap(classlib::LoadResourceBitmap(bitmapId));
    if (!bitmap) {
        AddLog(LOG_ERROR, L"[CTreeCtrlFolder] image bitmap %u does not load", bitmapId);
        return FALSE;
    }
    // The bitmap is a strip of 16-pixel images in which black becomes transparent; a strip 96
    // pixels wide gives images 0 to 5.
    classlib::Unique<HIMAGELIST, ImageListTraits> list(
        ::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 10, 5));
    if (!list || ::ImageList_AddMasked(list.Get(), bitmap.Get(), RGB(0, 0, 0)) < 0) {
        AddLog(LOG_ERROR, L"[CTreeCtrlFolder] the image list could not be built from bitmap %u", bitmapId);
        return FALSE;
    }
    if (m_hWnd)
        TreeView_SetImageList(m_hWnd, list.Get(), TVSIL_NORMAL);
    // The tree is given the new list before the member drops the old one, so it does not draw from
    // a destroyed list when the images are replaced.
    imageList = std::move(list);
    return TRUE;
}

// TVGN_ROOT and TVGN_CARET ignore the item, so callers pass null for them. Without a window the
// result is null, which ends the walking loops at once.
HTREEITEM CTreeCtrlFolder::Next(HTREEITEM item, UINT code) const {
    return m_hWnd ? reinterpret_cast<HTREEITEM>(
                        ::SendMessageW(m_hWnd, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)))
                  : nullptr;
}

// Pages in tree order: top-level items in order, a folder's pages in place of the folder.
std::vector<HTREEITEM> CTreeCtrlFolder::Pages() const {
    // A top-level item without children counts as a page only if its id is not -1, so an empty
    // folder is left out. With page 0, a folder holding 1 and 2, and page 3 at the top, the result
    // is 0, 1, 2, 3.
    std::vector<HTREEITEM> pages;
    for (HTREEITEM item = Next(nullptr, TVGN_ROOT); item; item = Next(item, TVGN_NEXT)) {
        if (HTREEITEM child = Next(item, TVGN_CHILD)) {
            for (; child; child = Next(child, TVGN_NEXT))
                pages.push_back(child);
        } else if (GetItemId(item) != -1) {
            pages.push_back(item);
        }
    }
    return pages;
}

// The index is only a number stored with the page: the item goes last under its parent whatever
// the index says, so callers insert in page order. With makeFolders, a record of role
// kAgendaRoleFirst yields two items, the folder and then the page inside it, and the page's handle
// is returned.
HTREEITEM CTreeCtrlFolder::InsertRecord(const AgendaItemRecord *record, int index, BOOL makeFolders) {
    if (!m_hWnd || !record)
        return nullptr;
    // -1 means append: with four pages numbered 0 to 3 the new one gets 4.
    if (index == -1)
        index = GetPageCount();
    if (makeFolders && record->Role() == kAgendaRoleFirst) {
        auto folder = std::make_unique<CFolder>();
        // A slide show is deleted only as a whole: its folder is named for the board.
        if (record->Kind() == kAgendaKindSlideShow) {
            // The folder carries its own copy of the record, and the extended name goes into both
            // fileName and the record's bytes so that the two agree. For a board named "plan" the
            // folder is found as "plan.ppt" while the page keeps "plan".
            folder->record = *record;
            folder->fileName = record->FileName() + L".ppt";
            const std::u16string name(folder->fileName.begin(), folder->fileName.end());
            wire::WriteAgendaText(folder->record.bytes + wire::kAgendaFileNameAt, name);
        }
        std::wstring title = record->DocumentTitle();
        TVINSERTSTRUCTW insert = {};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        insert.item.pszText = title.data();
        insert.item.iImage = insert.item.iSelectedImage = kImageClosedFolder;
        insert.item.lParam = reinterpret_cast<LPARAM>(folder.get());
        const HTREEITEM made = TreeView_InsertItem(m_hWnd, &insert);
        if (!made) {
            AddLog(LOG_ERROR, L"[CTreeCtrlFolder] the folder \"%s\" could not be inserted", title.c_str());
            return nullptr;
        }
        // From here the tree item owns the object through its lParam. Until the insert has
        // succeeded the unique_ptr keeps it, so the failure path above frees it.
        folder.release();
        // Later records whose role is not kAgendaRoleAlone are put under this folder until another
        // one is made, so a folder's pages must arrive before the next folder's first page.
        currentFolder = made;
    }
    auto page = std::make_unique<CFolder>(index, record);
    std::wstring title = record->PageTitle();
    TVINSERTSTRUCTW insert = {};
    // A further page with no folder made since the tree was created or cleared stays on top.
    insert.hParent = record->Role() != kAgendaRoleAlone && currentFolder ? currentFolder : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = title.data();
    // The record's kind is used directly as the image number, so the order of images in the bitmap
    // strip must follow the kind values.
    insert.item.iImage = insert.item.iSelectedImage = record->Kind();
    insert.item.lParam = reinterpret_cast<LPARAM>(page.get());
    const HTREEITEM made = TreeView_InsertItem(m_hWnd, &insert);
    if (!made) {
        AddLog(LOG_ERROR, L"[CTreeCtrlFolder] page %d could not be inserted", index);
        return nullptr;
    }
    page.release();
    return made;
}

// Removes the item with everything below it and frees their CFolder objects. The remaining pages
// keep their numbers; DeleteItemByIndex is the method that renumbers.
void CTreeCtrlFolder::RemoveItem(HTREEITEM item) {
    if (!item)
        return;
    for (HTREEITEM child = Next(item, TVGN_CHILD); child;) {
        // The sibling is fetched first because the handle of a deleted item can no longer be asked
        // for its neighbour.
        const HTREEITEM next = Next(child, TVGN_NEXT);
        RemoveItem(child);
        child = next;
    }
    // The pointer must be read while the item exists, and it is freed only after the item is gone,
    // so messages raised by the deletion do not meet a dangling lParam.
    CFolder *folder = GetFolder(item);
    DeleteTreeItem(item);
    delete folder;
    if (item == rememberedItem)
        rememberedItem = nullptr;
    if (item == currentFolder)
        currentFolder = nullptr;
}

// Frees no CFolder: the caller fetches the pointer beforehand and deletes it afterwards.
void CTreeCtrlFolder::DeleteTreeItem(HTREEITEM item) {
    // The tree-view would move its caret, and with it a selection, to a neighbour of a deleted
    // caret item; the caret is taken off first so that no other item changes.
    if (Next(nullptr, TVGN_CARET) == item)
        TreeView_SelectItem(m_hWnd, nullptr);
    TreeView_DeleteItem(m_hWnd, item);
}

void CTreeCtrlFolder::RemoveAllItems() {
    for (HTREEITEM item = Next(nullptr, TVGN_ROOT); item;) {
        const HTREEITEM next = Next(item, TVGN_NEXT);
        RemoveItem(item);
        item = next;
    }
    rememberedItem = nullptr;
    currentFolder = nullptr;
}

void CTreeCtrlFolder::DeleteAll() {
    if (m_hWnd)
        RemoveAllItems();
}

// Closes the gap left by a page already taken out: after page 2 of 0 to 4 is removed, 3 and 4
// become 2 and 3. Calling it while the page is still in the tree would give two pages the same
// number.
void CTreeCtrlFolder::RenumberFrom(int index) {
    for (const HTREEITEM page : Pages())
        if (CFolder *folder = GetFolder(page); folder && folder->index > index)
            --folder->index;
}

// Deletes one page, repairs its folder, renumbers the rest and, if the page was the chosen one,
// moves the choice to a neighbour. An index that matches no page does nothing.
void CTreeCtrlFolder::DeleteItemByIndex(int index, BOOL notify) {
    const HTREEITEM item = FindItemByIndex(index);
    if (!item)
        return;
    // Selection, parent and role are all read before the deletion, since none of them can be had
    // from a dead handle.
    const BOOL wasSelected = multiSelect ? IsItemSelected(item) : item == GetFocusedItem();
    const HTREEITEM parent = Next(item, TVGN_PARENT);
    CFolder *folder = GetFolder(item);
    const uint8_t role = folder ? folder->record.Role() : kAgendaRoleAlone;
    DeleteTreeItem(item);
    if (item == rememberedItem)
        rememberedItem = nullptr;
    if (parent) {
        if (const HTREEITEM first = Next(parent, TVGN_CHILD)) {
            // When a folder loses its first page, the next one takes over the role. CopyFrom
            // relies on it: without a kAgendaRoleFirst record the copy would not create that
            // folder.
            if (role == kAgendaRoleFirst)
                if (CFolder *next = GetFolder(first))
                    next->record.SetRole(kAgendaRoleFirst);
        } else {
            // The last page has gone, so the empty folder goes too; RemoveItem also forgets it as
            // currentFolder, so later pages are not hung under a dead handle.
            RemoveItem(parent);
        }
    }
    delete folder;
    // Must run before the search below, which looks for the neighbour by its new number.
    RenumberFrom(index);
    if (!wasSelected)
        return;
    const int count = GetPageCount();
    // The page that moved up into the gap is chosen, or the one before if the last was deleted.
    // Deleting 1 of five pages chooses the former 2, now numbered 1; deleting 4 leaves four pages
    // and chooses 3. Deleting the only page gives -1, no item is found and no message goes out.
    const int chosen = index < count ? index : index - 1;
    const HTREEITEM now = FindItemByIndex(chosen);
    if (!now)
        return;
    if (multiSelect)
        SetItemSelected(now, TRUE);
    SetFocusedItem(now);
    // The lParam here is 1, not the address of the tree that NotifySelection posts, so a receiver
    // must not use it as a pointer without checking. With notify set, both messages are posted,
    // this one first.
    Post(WM_FOLDERTREE_SELECT, static_cast<WPARAM>(chosen), 1);
    if (notify)
        NotifySelection();
}

// Rebuilds the folders from the roles in the records, going by page number rather than by position
// in the other tree. The other tree must not be this one, which is emptied first.
void CTreeCtrlFolder::CopyFrom(const CTreeCtrlFolder &other) {
    DeleteAll();
    const int count = other.GetPageCount();
    for (int i = 0; i < count; ++i)
        if (const AgendaItemRecord *record = other.GetItemRecordByIndex(i))
            InsertRecord(record, i, TRUE);
}

// Searches by the stored number, walking the tree on each call.
HTREEITEM CTreeCtrlFolder::FindItemByIndex(int index) const {
    if (index < 0)
        return nullptr;
    for (const HTREEITEM page : Pages())
        if (GetItemId(page) == index)
            return page;
    return nullptr;
}

// An exact match with regard to case. An empty name is refused, since it would otherwise match the
// first item that has no file name. A folder is tested before its pages, so it wins if the names
// are equal.
HTREEITEM CTreeCtrlFolder::FindItemByFileName(const wchar_t *fileName) const {
    if (!fileName || !*fileName)
        return nullptr;
    // Each item, folders included, is compared through its own record's name.
    for (HTREEITEM item = Next(nullptr, TVGN_ROOT); item; item = Next(item, TVGN_NEXT)) {
        if (GetItemFileName(item) == fileName)
            return item;
        for (HTREEITEM child = Next(item, TVGN_CHILD); child; child = Next(child, TVGN_NEXT))
            if (GetItemFileName(child) == fileName)
                return child;
    }
    return nullptr;
}

// The pointer still belongs to the item and is valid only until that item is removed.
CFolder *CTreeCtrlFolder::GetFolder(HTREEITEM item) const {
    if (!m_hWnd || !item)
        return nullptr;
    TVITEMW data = {};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    if (!TreeView_GetItem(m_hWnd, &data))
        return nullptr;
    return reinterpret_cast<CFolder *>(data.lParam);
}

// -1 stands for a folder but also for a null item or one without data, so where the difference
// matters GetFolder has to be tested too, as GetPageCount does.
int CTreeCtrlFolder::GetItemId(HTREEITEM item) const {
    const CFolder *folder = GetFolder(item);
    return folder ? folder->index : -1;
}

AgendaItemRecord *CTreeCtrlFolder::GetItemRecord(HTREEITEM item) const {
    CFolder *folder = GetFolder(item);
    return folder ? &folder->record : nullptr;
}

const AgendaItemRecord *CTreeCtrlFolder::GetItemRecordByIndex(int index) const {
    return GetItemRecord(FindItemByIndex(index));
}

std::wstring CTreeCtrlFolder::GetItemFileName(HTREEITEM item) const {
    const CFolder *folder = GetFolder(item);
    return folder ? folder->fileName : std::wstring();
}

// The buffer holds 259 characters and the terminator; a longer title comes back cut.
std::wstring CTreeCtrlFolder::GetItemText(HTREEITEM item) const {
    wchar_t text[260] = {};
    TVITEMW data = {};
    data.mask = TVIF_TEXT | TVIF_HANDLE;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 260;
    if (!m_hWnd || !item || !TreeView_GetItem(m_hWnd, &data))
        return std::wstring();
    return text;
}

// The tree-view counts folders as well, so they are subtracted: seven items of which two are
// folders give five pages. Only the top level is searched because folders are inserted only there.
int CTreeCtrlFolder::GetPageCount() const {
    if (!m_hWnd)
        return 0;
    int folders = 0;
    for (HTREEITEM item = Next(nullptr, TVGN_ROOT); item; item = Next(item, TVGN_NEXT))
        folders += GetItemId(item) == -1 && GetFolder(item) ? 1 : 0;
    return static_cast<int>(TreeView_GetCount(m_hWnd)) - folders;
}

// Takes the raw bytes of a rename event and finds the item by file name. Only the label shown in
// the tree changes; the stored record keeps its title.
void CTreeCtrlFolder::RenameItem(const void *event) {
    if (!event || !m_hWnd)
        return;
    const auto *bytes = static_cast<const uint8_t *>(event);
    const std::wstring fileName = FieldText(bytes, AgendaRenamedEvent::kFileNameAt);
    HTREEITEM item = FindItemByFileName(fileName.c_str());
    if (!item)
        return;
    // The first page stands for its document, so its new title goes to the folder above it. A page
    // at the top level has no parent and is renamed itself.
    if (bytes[AgendaRenamedEvent::kRoleAt] == kAgendaRoleFirst)
        if (const HTREEITEM parent = Next(item, TVGN_PARENT))
            item = parent;
    std::wstring title = FieldText(bytes, AgendaRenamedEvent::kTitleAt);
    TVITEMW data = {};
    data.mask = TVIF_TEXT | TVIF_HANDLE;
    data.hItem = item;
    data.pszText = title.data();
    TreeView_SetItem(m_hWnd, &data);
}

// ---------------------------------------------------------------------- focus and selection

HTREEITEM CTreeCtrlFolder::GetFocusedItem() const {
    if (!m_hWnd)
        return nullptr;
    // In single mode the caret follows the mouse, as WM_MOUSEMOVE shows, so the page really chosen
    // is kept apart in rememberedItem.
    return multiSelect ? Next(nullptr, TVGN_CARET) : rememberedItem;
}

// Sets rememberedItem in both modes and repaints the combo box, whose face shows the focused item.
// Null takes the focus away.
void CTreeCtrlFolder::SetFocusedItem(HTREEITEM item) {
    if (!m_hWnd)
        return;
    rememberedItem = item;
    if (comboBox && comboBox->m_hWnd)
        ::InvalidateRect(comboBox->m_hWnd, nullptr, TRUE);
    if (!multiSelect) {
        TreeView_SelectItem(m_hWnd, item);
        return;
    }
    // Goes through SetItemState rather than TreeView_SelectItem, so that moving the focus leaves
    // the highlights as they are.
    if (item)
        SetItemState(item, kStateCaret, kStateCaret);
    else if (const HTREEITEM caret = Next(nullptr, TVGN_CARET))
        SetItemState(caret, 0, kStateCaret);
}

// Sets states as TreeView_SetItemState does, but also accepts kStateCaret, which in multi mode
// moves the focus without disturbing the selection.
void CTreeCtrlFolder::SetItemState(HTREEITEM item, UINT state, UINT mask) {
    if (!m_hWnd || !item)
        return;
    if (!multiSelect || !(mask & kStateCaret)) {
        TreeView_SetItemState(m_hWnd, item, state, mask);
        return;
    }
    // The tree-view moves its selected state with the caret; here the caret is the focus only.
    const HTREEITEM caret = Next(nullptr, TVGN_CARET);
    const BOOL wasSelected = IsItemSelected(item);
    // If the mask does not cover TVIS_SELECTED, the item keeps the highlight it had before the
    // caret moved.
    const BOOL selected = (mask & TVIS_SELECTED) ? ((state & TVIS_SELECTED) ? TRUE : FALSE) : wasSelected;
    if (state & kStateCaret) {
        // Moving the caret clears the old item's highlight and sets the new one's, so the wanted
        // values are worked out first and written back afterwards. With A focused and highlighted
        // and B plain, moving to B ends with B focused, A still highlighted and B still plain.
        const BOOL caretSelected = caret && caret != item && IsItemSelected(caret);
        if (caret != item)
            TreeView_SelectItem(m_hWnd, item);
        if (caret && caret != item)
            SetItemSelected(caret, caretSelected);
        SetItemSelected(item, selected);
    } else if (caret == item) {
        // Taking the caret off also clears the highlight, which the next step restores. For an
        // item that is not the caret there is no focus to remove, and only a highlight named in
        // the mask is applied.
        TreeView_SelectItem(m_hWnd, nullptr);
        SetItemSelected(item, selected);
    } else if (mask & TVIS_SELECTED) {
        SetItemSelected(item, selected);
    }
    const UINT rest = mask & ~(kStateCaret | TVIS_SELECTED);
    if (rest)
        TreeView_SetItemState(m_hWnd, item, state & rest, rest);
}

// In multi mode kStateCaret is kept out of the query to the control and worked out by comparing
// the item with the caret.
UINT CTreeCtrlFolder::GetItemState(HTREEITEM item, UINT mask) const {
    if (!m_hWnd || !item)
        return 0;
    if (!multiSelect)
        return TreeView_GetItemState(m_hWnd, item, mask) & mask;
    UINT state = TreeView_GetItemState(m_hWnd, item, mask & ~kStateCaret) & mask & ~kStateCaret;
    if ((mask & kStateCaret) && Next(nullptr, TVGN_CARET) == item)
        state |= kStateCaret;
    return state;
}

void CTreeCtrlFolder::SelectAll(BOOL select) {
    SelectAllIgnore(select, nullptr);
}

// Reaches only rows that are not inside a closed folder; pages hidden in one keep their state.
void CTreeCtrlFolder::SelectAllIgnore(BOOL select, HTREEITEM ignore) {
    for (HTREEITEM item : VisibleItems())
        if (item != ignore)
            SetItemState(item, select ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

void CTreeCtrlFolder::SelectRange(HTREEITEM from, HTREEITEM to, BOOL only) {
    const std::vector<HTREEITEM> items = VisibleItems();
    const int a = PositionOf(items, from), b = PositionOf(items, to);
    if (a < 0 && b < 0)
        return;
    // The ends may come in either order, and an end that is not among the rows falls back on the
    // other: 5 and 2 select rows 2 to 5, while a missing start with end 3 selects row 3 alone.
    const int low = std::min(a < 0 ? b : a, b < 0 ? a : b), high = std::max(a, b);
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (i >= low && i <= high)
            SetItemState(items[static_cast<size_t>(i)], TVIS_SELECTED, TVIS_SELECTED);
        else if (only)
            SetItemState(items[static_cast<size_t>(i)], 0, TVIS_SELECTED);
}

void CTreeCtrlFolder::GetSelectedList(std::vector<HTREEITEM> &list) const {
    list.clear();
    for (HTREEITEM item = GetFirstSelectedItem(); item; item = GetNextSelectedItem(item))
        list.push_back(item);
}

int CTreeCtrlFolder::GetSelectedItemId() const {
    return GetItemId(GetFocusedItem());
}

void CTreeCtrlFolder::SelectItemByIndex(int index, BOOL notify) {
    const HTREEITEM item = FindItemByIndex(index);
    if (!item)
        return;
    SetFocusedItem(item);
    if (notify)
        NotifySelection();
}

// The drop-down is closed first; the message then carries the focused page's number, or -1 if a
// folder or nothing has the focus.
void CTreeCtrlFolder::NotifySelection() {
    if (comboBox)
        comboBox->CloseDropDown();
    Post(WM_FOLDERTREE_SELECT, static_cast<WPARAM>(GetSelectedItemId()), reinterpret_cast<LPARAM>(this));
}

// Posted and not sent, so the receiver runs after the current mouse or key handling has finished
// and may then change the tree.
void CTreeCtrlFolder::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
    if (notifyWindow)
        ::PostMessageW(notifyWindow, message, wParam, lParam);
}

BOOL CTreeCtrlFolder::IsItemSelected(HTREEITEM item) const {
    if (!m_hWnd || !item)
        return FALSE;
    return (TreeView_GetItemState(m_hWnd, item, TVIS_SELECTED) & TVIS_SELECTED) ? TRUE : FALSE;
}

void CTreeCtrlFolder::SetItemSelected(HTREEITEM item, BOOL selected) {
    if (m_hWnd && item)
        TreeView_SetItemState(m_hWnd, item, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

// Walks both levels directly, so unlike SelectAll(FALSE) it also clears pages inside closed
// folders.
void CTreeCtrlFolder::ClearSelection() {
    for (HTREEITEM item = Next(nullptr, TVGN_ROOT); item; item = Next(item, TVGN_NEXT)) {
        SetItemSelected(item, FALSE);
        for (HTREEITEM child = Next(item, TVGN_CHILD); child; child = Next(child, TVGN_NEXT))
            SetItemSelected(child, FALSE);
    }
}

// The first item is tested here because GetNextSelectedItem starts with the row after the one it
// is given. An empty tree gives null.
HTREEITEM CTreeCtrlFolder::GetFirstSelectedItem() const {
    const HTREEITEM first = Next(nullptr, TVGN_ROOT);
    return first && IsItemSelected(first) ? first : GetNextSelectedItem(first);
}

// Follows visible rows only, so highlighted pages in closed folders are missing from the list and
// the count built on it.
HTREEITEM CTreeCtrlFolder::GetNextSelectedItem(HTREEITEM item) const {
    for (HTREEITEM next = item ? Next(item, TVGN_NEXTVISIBLE) : nullptr; next;
         next = Next(next, TVGN_NEXTVISIBLE))
        if (IsItemSelected(next))
            return next;
    return nullptr;
}

int CTreeCtrlFolder::GetSelectedCount() const {
    int count = 0;
    for (HTREEITEM item = GetFirstSelectedItem(); item; item = GetNextSelectedItem(item))
        ++count;
    return count;
}

// ---------------------------------------------------------------------- folders

void CTreeCtrlFolder::CollectExpandedFolders(std::vector<std::wstring> *titles) const {
    // Adds to the list without clearing it. Titles are stored instead of handles, which do not
    // outlive their items; ExpandFolderByName takes the same titles to open the folders again.
    if (!titles)
        return;
    for (HTREEITEM item = Next(nullptr, TVGN_ROOT); item; item = Next(item, TVGN_NEXT))
        if (Next(item, TVGN_CHILD) && (TreeView_GetItemState(m_hWnd, item, TVIS_EXPANDED) & TVIS_EXPANDED))
            titles->push_back(GetItemText(item));
}

// Opens every folder with the title, without regard to case, so two folders of the same name both
// open.
void CTreeCtrlFolder::ExpandFolderByName(const std::wstring &title) {
    for (HTREEITEM item = Next(nullptr, TVGN_ROOT); item; item = Next(item, TVGN_NEXT))
        if (Next(item, TVGN_CHILD) && EqualNoCase(GetItemText(item), title))
            ExpandFolder(item, TVE_EXPAND);
}

void CTreeCtrlFolder::ExpandFolder(HTREEITEM folder, UINT action) {
    if (!m_hWnd || !folder)
        return;
    TreeView_Expand(m_hWnd, folder, action);
    // The tree-view sends its expanded notification only the first time an item is expanded by
    // message, so the picture is updated here instead of waiting for OnChildNotify.
    UpdateFolderImage(folder);
}

// Pages are turned away because their picture shows the record's kind and must not become a
// folder.
void CTreeCtrlFolder::UpdateFolderImage(HTREEITEM folder) {
    if (!m_hWnd || !folder || GetItemId(folder) != -1)
        return;
    const bool open = (TreeView_GetItemState(m_hWnd, folder, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    TVITEMW data = {};
    data.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    data.hItem = folder;
    data.iImage = data.iSelectedImage = open ? kImageOpenFolder : kImageClosedFolder;
    TreeView_SetItem(m_hWnd, &data);
}

// Finds the page again by file name, which still works after a rebuild has changed handles and
// numbers. If it is gone, the focus stays where it is.
void CTreeCtrlFolder::ReselectStoredItem() {
    const std::wstring name = storedRecord.FileName();
    if (const HTREEITEM item = FindItemByFileName(name.c_str()))
        SetFocusedItem(item);
}

void CTreeCtrlFolder::EditFocusedItem() {
    const HTREEITEM item = GetFocusedItem();
    if (!m_hWnd || !item)
        return;
    ::SetFocus(m_hWnd);
    // The tree-view starts label editing only while it has the keyboard focus, hence the order.
    TreeView_EditLabel(m_hWnd, item);
}

void CTreeCtrlFolder::ShowDropDown(int x, int y, int cx, int cy) {
    if (!m_hWnd)
        return;
    ::SetWindowPos(m_hWnd, HWND_TOP, x, y, cx, cy, SWP_SHOWWINDOW);
    ::SetFocus(m_hWnd);
    // The popup takes the focus; its owner's caption should not look inactive.
    if (const HWND owner = ::GetAncestor(::GetWindow(m_hWnd, GW_OWNER), GA_ROOT)) {
        ::SendMessageW(owner, WM_NCACTIVATE, TRUE, 0);
        ::SendMessageW(owner, WM_SETREDRAW, TRUE, 0);
    }
}

// ---------------------------------------------------------------------- input

BOOL CTreeCtrlFolder::MayEditPages() const {
    // Without a session, or in player mode, editing is refused. Otherwise either the draw right of
    // the own channel or the control right is enough; a channel of -1 skips the draw right lookup.
    const IConfDlg *s = Session();
    if (!s || s->playerMode)
        return FALSE;
    const bool draw = s->roomUsers && s->myChannel != -1 &&
                      s->roomUsers->GetDrawRight(static_cast<WORD>(s->myChannel)) != 0;
    return draw || s->HasControlRight(0xFFFF) ? TRUE : FALSE;
}

// The hit test also returns an item for a point on its indentation or to the right of its label,
// so callers have to look at the flags.
HTREEITEM CTreeCtrlFolder::HitItem(LPARAM lParam, UINT *flags) const {
    TVHITTESTINFO hit = {};
    hit.pt = {PointX(lParam), PointY(lParam)};
    const HTREEITEM item = TreeView_HitTest(m_hWnd, &hit);
    if (flags)
        *flags = hit.flags;
    return item;
}

// Left presses and double clicks on items; FALSE leaves the message to the tree-view.
BOOL CTreeCtrlFolder::OnLeftButton(UINT message, WPARAM, LPARAM lParam) {
    UINT flags = 0;
    const HTREEITEM item = HitItem(lParam, &flags);
    // Icon, label and state icon count as the item; the expand button, the indentation and the
    // space beside the label do not.
    const bool onItem = item && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON));
    const bool modifiers = KeyDown(VK_SHIFT) || KeyDown(VK_CONTROL);
    const bool folder = item && GetItemId(item) == -1;
    if (message == WM_LBUTTONDBLCLK) {
        // A double click anywhere else, the expand button included, is swallowed.
        if (!onItem)
            return TRUE;
        if (folder) {
            // With Shift or Control held, the click on a folder is still consumed but does not
            // open or close it.
            if (!modifiers)
                ExpandFolder(item, TVE_TOGGLE);
            return TRUE;
        }
        // Must be set before NotifySelection, which in single mode reads the page number from it.
        if (!multiSelect)
            rememberedItem = item;
        NotifySelection();
        return TRUE;
    }
    if (multiSelect && message == WM_LBUTTONDOWN) {
        // The expand button stays the tree-view's; everything else starts a click, a drag or
        // the rubber band.
        if (item && (flags & TVHT_ONITEMBUTTON))
            return FALSE;
        OnMultiPress(item, onItem, POINT{PointX(lParam), PointY(lParam)});
        return TRUE;
    }
    if (!onItem)
        return FALSE;
    if (!multiSelect) {
        if (folder) {
            if (!modifiers)
                ExpandFolder(item, TVE_TOGGLE);
            return TRUE;
        }
        SetFocusedItem(item);
        NotifySelection();
        return TRUE;
    }
    return FALSE;
}

// TRUE consumes the press, with or without a menu; FALSE hands it to the tree-view, as happens off
// an item or without the right to edit.
BOOL CTreeCtrlFolder::OnRightButton(LPARAM lParam) {
    if (comboBox)
        return TRUE; // the preview's page list has no menu
    UINT flags = 0;
    const HTREEITEM item = HitItem(lParam, &flags);
    if (!item || !(flags & TVHT_ONITEM) || !MayEditPages())
        return FALSE;
    const AgendaItemRecord *record = GetItemRecord(item);
    // A whiteboard page gets no menu. The id is checked so that a folder is not caught by the kind
    // in its own record.
    if (record && record->Kind() == kAgendaKindWhiteboard && GetItemId(item) != -1)
        return TRUE;
    // With two or more items highlighted, the selection stands as it is, even if the clicked item
    // is not part of it.
    if (GetSelectedCount() <= 1) {
        // With one item chosen the menu acts on the clicked one.
        if (multiSelect) {
            ClearSelection();
            SetItemSelected(item, TRUE);
        }
        SetFocusedItem(item);
    }
    POINT at = {PointX(lParam), PointY(lParam)};
    ::ClientToScreen(m_hWnd, &at);
    contextMenu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, m_hWnd);
    return TRUE;
}

// A case that returns has dealt with the message; one that breaks lets the tree-view handle it as
// well.
LRESULT CTreeCtrlFolder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        // Typing does not search the titles.
        return 0;
    case WM_NCHITTEST: {
        // Inside the client area the tree's; below it the horizontal scroll bar, right of it
        // the vertical one, below and right the size box.
        POINT at{PointX(lParam), PointY(lParam)};
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::ScreenToClient(m_hWnd, &at);
        const bool right = at.x >= client.right, below = at.y >= client.bottom;
        if (right && below)
            return HTSIZE;
        if (below && at.x >= client.left)
            return HTHSCROLL;
        if (right && at.y >= client.top)
            return HTVSCROLL;
        if (::PtInRect(&client, at))
            return HTCLIENT;
        break;
    }
    case WM_KEYDOWN:
        if (mouseMode == MouseMode::Band && wParam == VK_ESCAPE) {
            EndBand(true);
            return 0;
        }
        if (multiSelect && OnSelectionKey(wParam))
            return 0;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        pressPoint = {PointX(lParam), PointY(lParam)};
        if (OnLeftButton(message, wParam, lParam))
            return 0;
        break;
    case WM_LBUTTONUP:
        if (mouseMode != MouseMode::None)
            OnMultiRelease(POINT{PointX(lParam), PointY(lParam)});
        pressPoint = {-1, -1};
        break;
    case WM_CAPTURECHANGED:
        // lParam names the window gaining the capture; only its loss to another window ends a drag
        // or band.
        if (mouseMode != MouseMode::None && reinterpret_cast<HWND>(lParam) != m_hWnd)
            CancelMouseMode();
        break;
    case WM_RBUTTONDOWN:
        if (OnRightButton(lParam))
            return 0;
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == ID_AGENDAMENU_RENAME) {
            EditFocusedItem();
            return 0;
        }
        if (LOWORD(wParam) == ID_AGENDAMENU_DELETE) {
            // Nothing is removed here: the notify window is asked to delete and receives this
            // tree's address. In single mode the remembered page is enough, since hovering moves
            // the highlight.
            if (GetSelectedCount() > 0 || (!multiSelect && GetFocusedItem()))
                Post(WM_FOLDERTREE_DELETE, 0, reinterpret_cast<LPARAM>(this));
            return 0;
        }
        break;
    case WM_MEASUREITEM:
    case WM_DRAWITEM: {
        LRESULT result = 0;
        // Owner-draw messages from child windows arrive at their parent and are passed back to the
        // child's own object.
        if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
            return result;
        break;
    }
    case WM_MOUSEMOVE:
        if (mouseMode != MouseMode::None) {
            OnMultiMove(wParam, POINT{PointX(lParam), PointY(lParam)});
            return 0;
        }
        // In a single-choice list the highlight follows the mouse; rememberedItem is left alone,
        // so nothing is chosen until a click.
        if (!multiSelect) {
            UINT flags = 0;
            if (const HTREEITEM item = HitItem(lParam, &flags); item && (flags & TVHT_ONITEM))
                TreeView_SelectItem(m_hWnd, item);
        }
        break;
    case WM_MOUSEWHEEL: {
        const POINT at = {PointX(lParam), PointY(lParam)};
        const HWND under = ::WindowFromPoint(at);
        // The wheel message goes to the focused window, so it is passed to the window under the
        // pointer. The position is in screen coordinates, as WindowFromPoint expects.
        if (under && under != m_hWnd) {
            ::PostMessageW(under, message, wParam, lParam);
            return 0;
        }
        break;
    }
    case WM_TIMER:
        if (wParam == kBandTimer) {
            OnBandTimer();
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (multiSelect) {
            // The tree-view handles the focus change first, so that the repaint asked for next
            // already finds the new state.
            const LRESULT result = CSubclassWnd::WindowProc(message, wParam, lParam);
            InvalidateSelectedItems();
            return result;
        }
        if (message == WM_KILLFOCUS && comboBox && comboBox->m_hWnd && ::IsWindowVisible(m_hWnd)) {
            POINT cursor = {};
            RECT box = {};
            ::GetCursorPos(&cursor);
            ::GetWindowRect(comboBox->m_hWnd, &box);
            // The list closes when it loses the focus, except while the pointer is over the combo
            // box: a click there reaches ToggleDropDown, which would find the list already hidden
            // and open it again.
            if (!::PtInRect(&box, cursor))
                ::ShowWindow(m_hWnd, SW_HIDE);
        }
        break;
    case WM_DESTROY:
        CancelMouseMode();
        // Last moment at which the items can still be read, and so their CFolder objects freed;
        // the destructor finds no window afterwards.
        RemoveAllItems();
        break;
    default:
        break;
    }
    return CSubclassWnd::WindowProc(message, wParam, lParam);
}

// Catches folders opened or closed through the tree-view's own button and keys. Both the Unicode
// and ANSI codes are accepted, as which one comes depends on the window notified.
bool CTreeCtrlFolder::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
    if (message != WM_NOTIFY)
        return false;
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header->code == TVN_ITEMEXPANDEDW || header->code == TVN_ITEMEXPANDEDA) {
        UpdateFolderImage(reinterpret_cast<const NMTREEVIEWW *>(lParam)->itemNew.hItem);
        result = 0;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------- CComboBoxFolder

CComboBoxFolder::~CComboBoxFolder() {
    if (tree.m_hWnd && ::IsWindow(tree.m_hWnd)) {
        // The handle is kept because it is needed after unsubclassing. Items are freed while the
        // tree is still attached, and the window is destroyed only after it is detached, so its
        // last messages do not reach an object being torn down.
        const HWND window = tree.m_hWnd;
        tree.DeleteAll();
        tree.UnsubclassWindow();
        ::DestroyWindow(window);
    }
}

// The tree is a hidden popup owned by the parent, so it can extend beyond the dialog. Its 10 by 10
// size is provisional, as ToggleDropDown places and sizes it each time it opens.
BOOL CComboBoxFolder::CreateDropDown(HWND notify, HWND parent, UINT bitmapId) {
    const HWND window = ::CreateWindowExW(
        0, WC_TREEVIEWW, L"",
        WS_POPUP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_DISABLEDRAGDROP | TVS_FULLROWSELECT, 0, 0,
        10, 10, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        AddLog(LOG_ERROR, L"[CComboBoxFolder] the drop-down tree could not be created (%lu)",
               ::GetLastError());
        return FALSE;
    }
    if (!tree.SubclassWindow(window)) {
        ::DestroyWindow(window);
        return FALSE;
    }
    // Failure to load the images is logged by the call and does not stop the drop-down from
    // working.
    tree.SetImageBitmap(bitmapId);
    tree.Init(this, notify, FALSE);
    return TRUE;
}

void CComboBoxFolder::CloseDropDown() {
    if (tree.m_hWnd)
        ::ShowWindow(tree.m_hWnd, SW_HIDE);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CComboBoxFolder::ToggleDropDown() {
    if (!tree.m_hWnd || !m_hWnd)
        return;
    if (::IsWindowVisible(tree.m_hWnd)) {
        CloseDropDown();
        return;
    }
    RECT box = {};
    ::GetWindowRect(m_hWnd, &box);
    // The list overlaps the box's lower border by one pixel: a box from x 100 to 300 with its
    // bottom at 50 gives a list at 100, 49 that is 200 wide.
    tree.ShowDropDown(box.left, box.bottom - 1, box.right - box.left, kDropDownHeight);
}

void CComboBoxFolder::DrawFace(const DRAWITEMSTRUCT &item) {
    const HTREEITEM focused = tree.GetFocusedItem();
    // With no focused item the face is left unpainted, background included.
    if (!focused)
        return;
    const RECT client = item.rcItem;
    ::FillRect(item.hDC, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    TVITEMW data = {};
    data.mask = TVIF_IMAGE | TVIF_HANDLE;
    data.hItem = focused;
    TreeView_GetItem(tree.m_hWnd, &data);
    const int height = client.bottom - client.top;
    // Centres the 16-pixel icon: in a row 24 high it starts 4 pixels down.
    if (const HIMAGELIST images = TreeView_GetImageList(tree.m_hWnd, TVSIL_NORMAL))
        ::ImageList_Draw(images, data.iImage, item.hDC, client.left + 4, client.top + (height - 16) / 2,
                         ILD_NORMAL);
    std::wstring title = tree.GetItemText(focused);
    RECT text = client;
    // 4 pixels of margin plus 18 for the 16-pixel icon and a gap of 2 put the text 22 pixels from
    // the left.
    text.left += 4 + 18;
    ::SetTextColor(item.hDC, ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkColor(item.hDC, RGB(255, 255, 255));
    ::DrawTextW(item.hDC, title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

LRESULT CComboBoxFolder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The tree is the list: the combo box's own list never opens.
        ToggleDropDown();
        return 0;
    default:
        return CSubclassWnd::WindowProc(message, wParam, lParam);
    }
}

// Answers the combo box's own owner-draw messages, handed back by its parent: the item height
// first, then the painting of the face.
bool CComboBoxFolder::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
    if (message == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT *>(lParam)->itemHeight = kItemHeight;
        result = TRUE;
        return true;
    }
    if (message == WM_DRAWITEM) {
        DrawFace(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        result = TRUE;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------- selection rules

std::vector<HTREEITEM> CTreeCtrlFolder::VisibleItems() const {
    // Lists the rows in display order, including those scrolled out of view but not those in
    // closed folders. A position in this list is the row number TreeSelection works with.
    std::vector<HTREEITEM> items;
    for (HTREEITEM item = Next(nullptr, TVGN_ROOT); item; item = Next(item, TVGN_NEXTVISIBLE))
        items.push_back(item);
    return items;
}

int CTreeCtrlFolder::PositionOf(const std::vector<HTREEITEM> &items, HTREEITEM item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item)
            return static_cast<int>(i);
    return -1;
}

// Translates the key, loads the tree's state into a TreeSelection, lets the model decide and
// writes the result back. Other keys return FALSE and stay with the tree-view.
BOOL CTreeCtrlFolder::OnSelectionKey(WPARAM key) {
    using Key = TreeSelection::Key;
    Key which = Key::Other;
    switch (key) {
    case VK_PRIOR:
        which = Key::PageUp;
        break;
    case VK_NEXT:
        which = Key::PageDown;
        break;
    case VK_END:
        which = Key::End;
        break;
    case VK_HOME:
        which = Key::Home;
        break;
    case VK_LEFT:
        which = Key::Left;
        break;
    case VK_RIGHT:
        which = Key::Right;
        break;
    case VK_UP:
        which = Key::Up;
        break;
    case VK_DOWN:
        which = Key::Down;
        break;
    case VK_DELETE:
        which = Key::Delete;
        break;
    case 'A':
        which = Key::A;
        break;
    default:
        return FALSE;
    }
    const std::vector<HTREEITEM> items = VisibleItems();
    TreeSelection model = ReadSelection(items);
    // A page step is one row less than fits, so one row stays in view: with 12 rows it moves 11.
    // The minimum of 1 keeps the keys working in a very low window.
    const int rows = std::max(1, static_cast<int>(TreeView_GetVisibleCount(m_hWnd)) - 1);
    const TreeSelection::Outcome out = model.OnKey(which, KeyDown(VK_SHIFT), KeyDown(VK_CONTROL), rows);
    // The model's state is dropped here, leaving the tree untouched for the tree-view's own
    // handling.
    if (out.passOn)
        return FALSE;
    // Has to come before the notification, which reads the page number from the focus just
    // written.
    WriteSelection(items, model);
    if (out.postDelete)
        Post(WM_FOLDERTREE_DELETE, 0, reinterpret_cast<LPARAM>(this));
    if (out.notify)
        NotifySelection();
    return TRUE;
}

// Folders enter the model with the id -1. The anchor becomes -1 if rememberedItem is null or lies
// in a closed folder.
TreeSelection CTreeCtrlFolder::ReadSelection(const std::vector<HTREEITEM> &items) const {
    std::vector<int> pages;
    for (HTREEITEM item : items)
        pages.push_back(GetItemId(item));
    TreeSelection model(pages);
    for (size_t i = 0; i < items.size(); ++i) {
        const UINT state = GetItemState(items[i], TVIS_SELECTED | kStateCaret);
        model.selected[i] = (state & TVIS_SELECTED) != 0;
        if (state & kStateCaret)
            model.caret = static_cast<int>(i);
    }
    model.anchor = PositionOf(items, rememberedItem);
    return model;
}

// The items must be the same list the model was read from, since its rows are positions in that
// list.
void CTreeCtrlFolder::WriteSelection(const std::vector<HTREEITEM> &items, const TreeSelection &model) {
    for (size_t i = 0; i < items.size(); ++i)
        SetItemState(items[i], model.selected[i] ? TVIS_SELECTED : 0, TVIS_SELECTED);
    // A caret below 0 leaves the present focus where it is. Setting the caret keeps the highlights
    // just written, because SetItemState restores them.
    if (model.caret >= 0)
        SetItemState(items[static_cast<size_t>(model.caret)], kStateCaret, kStateCaret);
    // Written last and without SetFocusedItem, because the anchor of a range may be a different
    // row from the caret.
    rememberedItem = model.anchor >= 0 ? items[static_cast<size_t>(model.anchor)] : nullptr;
}
