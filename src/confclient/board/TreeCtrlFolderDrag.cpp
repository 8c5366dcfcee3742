// The folder tree's reorder and rename requests: the dragged items' checks and records, handed
// to the room's board. The rules and the record bytes live in board/wire/AgendaMove; this side
// reads the tree into them and applies a sent move's record changes.
#include "TreeCtrlFolder.h"

#include "board/BLBoard2.h"
#include "board/wire/AgendaMove.h"
#include "board/wire/AgendaRecord.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include <string>

namespace {

IConfDlg *Session() {
    return g_pConfDlg;
}

// The board counts only once its window exists. With no session, no room frame or no m_hWnd this
// gives null, and the callers log an error instead of sending.
CBLBoard2 *RoomBoard() {
    IConfDlg *s = Session();
    return s && s->roomFrame && s->roomFrame->board.m_hWnd ? &s->roomFrame->board : nullptr;
}

// Copying unit by unit loses nothing because wchar_t is 16 bits wide on Windows; a surrogate pair
// stays two units here and in WideOf.
std::u16string Units(const std::wstring &text) {
    return std::u16string(text.begin(), text.end());
}

std::wstring WideOf(const std::u16string &text) {
    return std::wstring(text.begin(), text.end());
}

// Widens char by char, so the text comes out right only for ASCII keys.
std::wstring Key(const char *key) {
    return std::wstring(key, key + std::char_traits<char>::length(key));
}

// Used when boardRequests is null. Being static, it outlives the methods that hold a reference to
// it.
CAgendaBoardRequests &DefaultRequests() {
    static CAgendaBoardRequests requests;
    return requests;
}

} // namespace

void CAgendaBoardRequests::MoveAgendaItems(const std::wstring &target, const std::vector<uint8_t> &record) {
    if (CBLBoard2 *board = RoomBoard())
        board->MoveAgendaItems(target, record.data(), static_cast<long>(record.size()));
    else
        AddLog(LOG_ERROR, L"[CTreeCtrlFolder] no room board to move pages on");
}

// Unlike a move, a rename hands the board a bare pointer without a length, so the record must
// already be complete.
void CAgendaBoardRequests::RenameAgendaItem(const std::wstring &fileName,
                                            const std::vector<uint8_t> &record) {
    if (CBLBoard2 *board = RoomBoard())
        board->RenameAgendaItem(fileName, record.data());
    else
        AddLog(LOG_ERROR, L"[CTreeCtrlFolder] no room board to rename a page on");
}

void CAgendaBoardRequests::Refuse(const wchar_t *key) {
    AddLog(LOG_INFO, L"[CTreeCtrlFolder] request refused: %s", key);
    if (IConfDlg *s = Session())
        s->ShowMessageModeless(1, s->LoadText(key), 1, nullptr, 0, 0xFFFF);
}

// Without a session nothing counts as being received, so a rename passes this check and ends in
// the log for want of a board.
BOOL CAgendaBoardRequests::BoardReceiving() const {
    const IConfDlg *s = Session();
    return s && s->boardDataFlag ? TRUE : FALSE;
}

// An item id of -1 marks a folder. A folder and a page selected together give FALSE with
// draggedItems empty; an empty selection gives TRUE, also with an empty list, so the caller has to
// test both.
BOOL CTreeCtrlFolder::CollectDraggedItems() {
    draggedItems.clear();
    bool folderSeen = false, pageSeen = false;
    std::vector<HTREEITEM> items;
    for (HTREEITEM item = GetFirstSelectedItem(); item; item = GetNextSelectedItem(item)) {
        if (GetItemId(item) == -1)
            folderSeen = true;
        else
            pageSeen = true;
        if (folderSeen && pageSeen)
            return FALSE;
        items.push_back(item);
    }
    draggedItems = std::move(items);
    // If the last dragged item has no record, storedRecord keeps its earlier value.
    if (!draggedItems.empty())
        if (const AgendaItemRecord *record = GetItemRecord(draggedItems.back()))
            storedRecord = *record;
    return TRUE;
}

// A null target, meaning below the last item, passes because no dragged handle is null. Only the
// handles themselves are compared.
BOOL CTreeCtrlFolder::IsValidDropTarget(HTREEITEM target) {
    for (HTREEITEM item : draggedItems)
        if (item == target) {
            (boardRequests ? *boardRequests : DefaultRequests())
                .Refuse(L"IDMS_AGENDALIST_ERR_SELECTEDTARGET");
            return FALSE;
        }
    return TRUE;
}

namespace {

// The tree's item as the move rules read it; a folder also brings its first page.
wire::AgendaMoveItem Describe(const CTreeCtrlFolder &tree, HTREEITEM item, HTREEITEM firstChild) {
    wire::AgendaMoveItem described;
    const AgendaItemRecord *record = tree.GetItemRecord(item);
    described.folder = tree.GetItemId(item) == -1;
    if (record) {
        described.kind = record->Kind();
        described.role = record->Role();
        described.fileName = Units(record->FileName());
    }
    // A folder's own role is hidden from the rules, since RenameFocusedItem may have left
    // kAgendaRoleFirst in its record.
    if (described.folder) {
        described.role = 0;
        if (const AgendaItemRecord *first = firstChild ? tree.GetItemRecord(firstChild) : nullptr) {
            described.firstPageKind = first->Kind();
            described.firstPageFileName = Units(first->FileName());
        }
    }
    return described;
}

// The role is written each time, the file name only when the update carries one; otherwise the
// bytes of the old name stay.
void ApplyUpdate(AgendaItemRecord *record, const wire::AgendaRecordUpdate &update) {
    if (!record)
        return;
    record->SetRole(update.role);
    if (update.fileName)
        wire::WriteAgendaText(record->bytes + wire::kAgendaFileNameAt, *update.fileName);
}

} // namespace

// Describes session, target and dragged items for PlanAgendaMove, then carries out its plan. TRUE
// means the request was handed on; a refusal or a plan with nothing to send gives FALSE and leaves
// the records unchanged.
BOOL CTreeCtrlFolder::MoveDraggedItems(HTREEITEM target) {
    CAgendaBoardRequests &requests = boardRequests ? *boardRequests : DefaultRequests();
    const IConfDlg *s = Session();
    wire::AgendaMoveContext context;
    context.roomIndex = s ? static_cast<uint16_t>(s->roomIndex) : 0;
    context.userIndex = s ? s->localUser.userIndex : 0;
    context.boardReceiving = requests.BoardReceiving() != FALSE;

    wire::AgendaMoveTarget where;
    HTREEITEM targetItem = target;
    if (!target) {
        // Below the last item: the last page, or the nearest unselected item before it.
        const std::vector<HTREEITEM> pages = Pages();
        HTREEITEM last = pages.empty() ? nullptr : pages.back();
        if (last)
            last = FindItemByFileName(GetItemFileName(last).c_str());
        // TVGN_PREVIOUS stays among siblings. With p1, p2, p3 under one parent and p2 and p3
        // selected, this ends at p1; if all three are selected it ends at null and the target
        // counts as unresolved.
        while (last && IsItemSelected(last))
            last = Next(last, TVGN_PREVIOUS);
        targetItem = last;
        context.targetResolved = last != nullptr;
        if (last)
            where.item = Describe(*this, last, Next(last, TVGN_CHILD));
        // For a drop below everything the root level plays the parent, so its last item supplies
        // the name of the last child.
        HTREEITEM lastTop = nullptr;
        for (HTREEITEM item = Next(nullptr, TVGN_ROOT); item; item = Next(item, TVGN_NEXT))
            lastTop = item;
        if (lastTop)
            where.lastChildFileName = Units(GetItemFileName(lastTop));
    } else {
        const HTREEITEM firstChild = Next(target, TVGN_CHILD);
        where.item = Describe(*this, target, firstChild);
        where.kind = where.item.folder ? wire::AgendaMoveTarget::kFolder : wire::AgendaMoveTarget::kPage;
        where.expanded = (TreeView_GetItemState(m_hWnd, target, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        HTREEITEM lastChild = nullptr;
        for (HTREEITEM child = firstChild; child; child = Next(child, TVGN_NEXT))
            lastChild = child;
        if (lastChild)
            where.lastChildFileName = Units(GetItemFileName(lastChild));
    }

    // The order must match draggedItems, because the plan's updates refer to the items by their
    // position in this list.
    std::vector<wire::AgendaMoveItem> items;
    for (HTREEITEM item : draggedItems)
        items.push_back(Describe(*this, item, Next(item, TVGN_CHILD)));

    const wire::AgendaMovePlan plan = wire::PlanAgendaMove(context, where, items);
    if (const char *key = wire::AgendaMoveRefusalKey(plan.refusal)) {
        requests.Refuse(Key(key).c_str());
        return FALSE;
    }
    if (!plan.send)
        return FALSE;
    // kTargetItem means targetItem, which after a drop below the last item is the substitute found
    // above and not the null target.
    for (const wire::AgendaRecordUpdate &update : plan.updates) {
        const HTREEITEM item =
            update.item == wire::AgendaRecordUpdate::kTargetItem ? targetItem : draggedItems.at(update.item);
        ApplyUpdate(GetItemRecord(item), update);
    }
    // plan.record was built before the updates were applied, so the local changes do not alter the
    // bytes sent.
    requests.MoveAgendaItems(WideOf(plan.targetName), plan.record);
    return TRUE;
}

// Works on the focused item, whatever is selected. The refusal comes before the record is touched;
// after that the role, and for a folder the file name, are changed in the tree's own record and
// stay so.
BOOL CTreeCtrlFolder::RenameFocusedItem(const std::wstring &title) {
    CAgendaBoardRequests &requests = boardRequests ? *boardRequests : DefaultRequests();
    if (requests.BoardReceiving()) {
        requests.Refuse(L"IDMS_AGENDALIST_ERR_DATARECEIVING_RENAME");
        return FALSE;
    }
    const HTREEITEM item = GetFocusedItem();
    AgendaItemRecord *record = item ? GetItemRecord(item) : nullptr;
    if (!record)
        return FALSE;
    if (GetItemId(item) == -1) {
        // A document is renamed through its first page, as the board names it.
        const AgendaItemRecord *first = GetItemRecord(Next(item, TVGN_CHILD));
        // A folder without a page record keeps the file name it has.
        if (first)
            wire::WriteAgendaText(record->bytes + wire::kAgendaFileNameAt, Units(first->FileName()));
        // The role sent tells the two cases apart: a folder goes out as first, while a page that
        // holds this role is turned into a further one. Other page roles stay as they are.
        record->SetRole(kAgendaRoleFirst);
    } else if (record->Role() == kAgendaRoleFirst) {
        record->SetRole(kAgendaRoleFurther);
    }
    const IConfDlg *s = Session();
    const auto bytes =
        wire::BuildAgendaRenameRecord(Units(title), s ? s->localUser.userIndex : 0,
                                      s ? static_cast<uint16_t>(s->roomIndex) : 0, record->Role());
    // For a folder this is the first page's name, written into the record above.
    requests.RenameAgendaItem(record->FileName(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return TRUE;
}
