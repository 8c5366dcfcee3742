// The folder tree of the board's pages: a tree-view whose top level holds stand-alone pages and
// document folders, each folder holding its document's pages. Every item carries a CFolder (the
// page's running index and a copy of the board's record); the tree keeps no other copy of the
// board's list and changes only when its owner reports the board's events. It talks to its
// owner through two posted messages (WM_FOLDERTREE_SELECT, WM_FOLDERTREE_DELETE).
// CComboBoxFolder is an owner-drawn combo box that shows the chosen page and opens a
// single-selection tree as its drop-down list.
// Owner: the dialog or combo box that creates it; UI thread. The CFolder of an item lives
// exactly as long as the item.
#pragma once

#include "TreeSelection.h"
#include "shell/BCMenu.h"

#include "classlib/SubclassWnd.h"
#include "classlib/Unique.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One page as the whiteboard control reports it (208 bytes, little-endian), copied unchanged.
struct AgendaItemRecord {
    uint8_t bytes[208] = {};

    uint8_t Kind() const { return bytes[8]; }
    uint8_t Role() const { return bytes[9]; }
    void SetRole(uint8_t role) { bytes[9] = role; }
    std::wstring FileName() const;
    std::wstring PageTitle() const;
    std::wstring DocumentTitle() const;
};
static_assert(sizeof(AgendaItemRecord) == 208, "the board's page record is 208 bytes");

// Page kinds the client gives a meaning to.
constexpr uint8_t kAgendaKindWhiteboard = 8;
constexpr uint8_t kAgendaKindSlideShow = 15;
// Group roles: a stand-alone page, a document's first page (it makes the folder), a further one.
constexpr uint8_t kAgendaRoleAlone = 0;
constexpr uint8_t kAgendaRoleFirst = 1;
constexpr uint8_t kAgendaRoleFurther = 2;

// What board event 22 points to: the renamed item's file name and the rename record sent.
struct AgendaRenamedEvent {
    static constexpr size_t kFileNameAt = 8;
    static constexpr size_t kTitleAt = 72;
    static constexpr size_t kRoleAt = 72 + 68;
    static constexpr size_t kSize = 72 + 72;
};

// The item data of every tree item.
class CFolder {
public:
    CFolder() = default;
    CFolder(int index, const AgendaItemRecord *record);
    virtual ~CFolder() = default;

    int index = -1; // the page's running number in board order; -1 for a folder
    AgendaItemRecord record;
    // The name the board knows the item by. A slide-show document's folder is named after its
    // first page with ".ppt" appended, which need not fit the record's 32-unit field: the whole
    // name is kept here and the board receives it uncut.
    std::wstring fileName;
};

class CComboBoxFolder;

// Where the tree's reorder and rename requests go: the room's board, refusals to an information
// box. Tests put a recorder in its place.
class CAgendaBoardRequests {
public:
    virtual ~CAgendaBoardRequests() = default;
    virtual void MoveAgendaItems(const std::wstring &target, const std::vector<uint8_t> &record);
    virtual void RenameAgendaItem(const std::wstring &fileName, const std::vector<uint8_t> &record);
    // A refused request: the text of key in a modeless information box.
    virtual void Refuse(const wchar_t *key);
    // TRUE while the board receives a page-list transfer.
    virtual BOOL BoardReceiving() const;
};

class CTreeCtrlFolder : public classlib::CSubclassWnd {
public:
    static constexpr int kImageOpenFolder = 12;
    static constexpr int kImageClosedFolder = 13;
    static constexpr UINT ID_AGENDAMENU_RENAME = 32981;
    static constexpr UINT ID_AGENDAMENU_DELETE = 32982;
    // The item state bit the tree-view keeps for its caret (TVIS_FOCUSED, which the
    // cross-compiler's headers lack); in multi-selection mode it stands for "the caret".
    static constexpr UINT kStateCaret = 0x0001;

    CTreeCtrlFolder() = default;
    ~CTreeCtrlFolder() override;

    // Set-up: the combo box whose drop-down this is (null for none), the window that receives
    // the two messages, multi-selection; builds the context menu.
    void Init(CComboBoxFolder *combo, HWND notify, BOOL multi);
    // The 16 x 16 image list from one bitmap whose black pixels are the mask. FALSE when the
    // bitmap does not load.
    BOOL SetImageBitmap(UINT bitmapId);

    // Items.
    HTREEITEM InsertRecord(const AgendaItemRecord *record, int index, BOOL makeFolders);
    void DeleteItemByIndex(int index, BOOL notify);
    void DeleteAll();
    void CopyFrom(const CTreeCtrlFolder &other);
    HTREEITEM FindItemByIndex(int index) const;
    HTREEITEM FindItemByFileName(const wchar_t *fileName) const;
    CFolder *GetFolder(HTREEITEM item) const;
    int GetItemId(HTREEITEM item) const;
    AgendaItemRecord *GetItemRecord(HTREEITEM item) const;
    const AgendaItemRecord *GetItemRecordByIndex(int index) const;
    // The board's name of the item: a page's file name, a slide-show folder's whole name.
    std::wstring GetItemFileName(HTREEITEM item) const;
    std::wstring GetItemText(HTREEITEM item) const;
    int GetPageCount() const;
    // Board event 22: the renamed item (its document folder for a renamed document) takes the
    // new title. event points to an AgendaRenamedEvent.
    void RenameItem(const void *event);

    // Focus (the caret) and selection. Multi-selection: several items may carry the selected
    // state and the caret need not be one of them. Single selection: the remembered item.
    HTREEITEM GetFocusedItem() const;
    void SetFocusedItem(HTREEITEM item);
    int GetSelectedItemId() const;
    void SelectItemByIndex(int index, BOOL notify);
    void NotifySelection();
    BOOL IsItemSelected(HTREEITEM item) const;
    void SetItemSelected(HTREEITEM item, BOOL selected);
    void ClearSelection();
    // The selected items in visible order (pages of collapsed folders are not visited).
    HTREEITEM GetFirstSelectedItem() const;
    HTREEITEM GetNextSelectedItem(HTREEITEM item) const;
    int GetSelectedCount() const;
    void GetSelectedList(std::vector<HTREEITEM> &list) const;
    BOOL IsMultiSelect() const { return multiSelect; }
    // Item state; in multi-selection mode kStateCaret stands for "the item is the caret":
    // setting it moves the caret without changing any item's selection (the new caret takes the
    // selected state given only when the mask holds TVIS_SELECTED), clearing it on the caret
    // removes the caret the same way. Single selection passes every state to the tree-view.
    void SetItemState(HTREEITEM item, UINT state, UINT mask);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    // The selected state of every visible item, or of all but ignore.
    void SelectAll(BOOL select);
    void SelectAllIgnore(BOOL select, HTREEITEM ignore);
    // Selects the visible items from the first of the two met to the other, inclusive; only:
    // every other visible item loses its selection.
    void SelectRange(HTREEITEM from, HTREEITEM to, BOOL only);

    // Folders.
    void CollectExpandedFolders(std::vector<std::wstring> *titles) const;
    void ExpandFolderByName(const std::wstring &title);
    void ExpandFolder(HTREEITEM folder, UINT action);
    void UpdateFolderImage(HTREEITEM folder);
    void ReselectStoredItem();
    // In-place editing of the focused item's title.
    void EditFocusedItem();

    // Places and shows a drop-down tree; its owner's caption stays active.
    void ShowDropDown(int x, int y, int cx, int cy);

    // Reordering and renaming. The tree never changes its own order or titles here: it checks
    // the request and hands the board its record; the board answers with events 10 and 22.
    // Collects the selected items in visible order as the dragged items; FALSE when folders are
    // mixed with pages (nothing is collected then).
    BOOL CollectDraggedItems();
    const std::vector<HTREEITEM> &DraggedItems() const { return draggedItems; }
    // FALSE, with its message, when target is one of the dragged items.
    BOOL IsValidDropTarget(HTREEITEM target);
    // Sends the dragged items' move onto target (null: below the last item); TRUE when sent.
    // A refusal shows its text and changes no stored record.
    BOOL MoveDraggedItems(HTREEITEM target);
    // Sends the rename of the focused item to title (1 to 31 characters); TRUE when sent.
    BOOL RenameFocusedItem(const std::wstring &title);
    // Null: the room's board and information boxes.
    void SetBoardRequests(CAgendaBoardRequests *requests) { boardRequests = requests; }

    // A copy of the last page collected for a drag, selected again after the board's rebuild.
    AgendaItemRecord storedRecord;

    // The rubber band's timer, running while the band is drawn: with the pointer outside the
    // client area each tick scrolls and extends the band as a move there would.
    static constexpr UINT_PTR kBandTimer = 0x7B01;
    static constexpr UINT kBandTimerMs = 100;
    // Where the pointer is on the screen when the band's timer fires (tests set it); empty:
    // the system's cursor.
    std::function<POINT()> cursorSource;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    HTREEITEM Next(HTREEITEM item, UINT code) const;
    std::vector<HTREEITEM> Pages() const;
    void DeleteTreeItem(HTREEITEM item);
    // Removes the item and its children, deleting their CFolders.
    void RemoveItem(HTREEITEM item);
    void RemoveAllItems();
    void RenumberFrom(int index);
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;
    BOOL MayEditPages() const;
    BOOL OnLeftButton(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnRightButton(LPARAM lParam);
    // Multi-selection keys through the selection rules; FALSE: the tree-view's own.
    BOOL OnSelectionKey(WPARAM key);
    std::vector<HTREEITEM> VisibleItems() const;
    // The item's place in items; -1 when it is not there.
    static int PositionOf(const std::vector<HTREEITEM> &items, HTREEITEM item);
    TreeSelection ReadSelection(const std::vector<HTREEITEM> &items) const;
    void WriteSelection(const std::vector<HTREEITEM> &items, const TreeSelection &model);
    HTREEITEM HitItem(LPARAM lParam, UINT *flags) const;
    // Selected items are drawn one way with the keyboard focus and another without it; the
    // tree-view itself repaints only its caret.
    void InvalidateSelectedItems() const;

    // The left button in multi-selection mode, one message at a time (no modal loop): a press
    // on an item becomes a click on release or a drag of the selection once the pointer moves
    // past the system's drag distance; a press beside the items runs the rubber band.
    enum class MouseMode { None, Pressed, Dragging, Band };
    void OnMultiPress(HTREEITEM item, bool onItem, POINT at);
    void OnMultiMove(WPARAM wParam, POINT at);
    void OnMultiRelease(POINT at);
    // Ends whatever the button started without its effect (capture lost, window going).
    void CancelMouseMode();
    bool BeyondDragDistance(POINT at) const;
    BOOL MayStartDrag() const;
    void StartDrag(POINT at);
    void DragOver(POINT at);
    void Drop(POINT at);
    HIMAGELIST MakeDragImage() const;
    // The drop feedback: a line along the bottom of the item's row, or the line drawn over white.
    void MarkDropLine(HTREEITEM item, bool on) const;
    // The scrolling since the band's press, in pixels.
    POINT ScrollOffset() const;
    void MoveBand(POINT at);
    void OnBandTimer();
    void EndBand(bool escape);
    void DrawBand() const;

    struct ImageListTraits {
        static HIMAGELIST Invalid() { return nullptr; }
        static bool IsValid(HIMAGELIST list) { return list != nullptr; }
        static void Close(HIMAGELIST list) { ::ImageList_Destroy(list); }
    };

    HTREEITEM currentFolder = nullptr;
    BOOL multiSelect = FALSE;
    HWND notifyWindow = nullptr;
    HTREEITEM rememberedItem = nullptr;
    classlib::Unique<HIMAGELIST, ImageListTraits> imageList;
    CComboBoxFolder *comboBox = nullptr;
    BCMenu contextMenu;
    POINT pressPoint = {-1, -1};
    std::vector<HTREEITEM> draggedItems;
    CAgendaBoardRequests *boardRequests = nullptr;

    MouseMode mouseMode = MouseMode::None;
    HTREEITEM pressedItem = nullptr;
    bool pressShift = false, pressCtrl = false;
    BOOL dragAllowed = TRUE; // cleared while the mixed-selection message is open
    classlib::Unique<HIMAGELIST, ImageListTraits> dragImage;
    HTREEITEM markedItem = nullptr;
    std::vector<HTREEITEM> bandItems;
    std::vector<TreeSelection> band; // the rubber band's selection model while it runs (0 or 1)
    POINT bandScroll = {0, 0};
    RECT bandRect = {0, 0, 0, 0};
    bool bandStarted = false, bandDrawn = false;
};

// The board preview's page list: an owner-drawn combo box whose drop-down is a single-selection
// folder tree, 250 pixels high below the box.
class CComboBoxFolder : public classlib::CSubclassWnd {
public:
    static constexpr int kItemHeight = 18;
    static constexpr int kDropDownHeight = 250;

    CComboBoxFolder() = default;
    ~CComboBoxFolder() override;

    // Creates the drop-down tree as a popup owned by parent. FALSE when it cannot be made.
    BOOL CreateDropDown(HWND notify, HWND parent, UINT bitmapId);
    CTreeCtrlFolder &DropDown() { return tree; }

    void CopyFrom(const CTreeCtrlFolder &other) { tree.CopyFrom(other); }
    HTREEITEM InsertRecord(const AgendaItemRecord *record, int index) {
        return tree.InsertRecord(record, index, TRUE);
    }
    void DeleteItemByIndex(int index, BOOL notify) { tree.DeleteItemByIndex(index, notify); }
    void SelectItemByIndex(int index, BOOL notify) { tree.SelectItemByIndex(index, notify); }
    int GetSelectedItemId() const { return tree.GetSelectedItemId(); }
    int GetPageCount() const { return tree.GetPageCount(); }
    void DeleteAll() { tree.DeleteAll(); }
    // Hides the drop-down and repaints the face.
    void CloseDropDown();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void DrawFace(const DRAWITEMSTRUCT &item);
    void ToggleDropDown();

    CTreeCtrlFolder tree;
};
