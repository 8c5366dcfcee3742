// The folder tree's left button in multi-selection mode: a press on an item that becomes a click
// or a drag of the selected pages, with its drag image, drop line and automatic scrolling, and
// the rubber band drawn from a press beside the items. Each mouse message moves the state on;
// the tree holds the capture meanwhile and nothing waits in a loop of its own.
#include "TreeCtrlFolder.h"

#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Gdi.h"

#include <algorithm>
#include <cstdlib>

namespace {

IConfDlg *Session() {
    return g_pConfDlg;
}

// GetKeyState gives the key as it was when the current message was queued, so it fits the mouse
// message being handled.
bool KeyDown(int key) {
    return (::GetKeyState(key) & 0x8000) != 0;
}

// While the tree holds the capture, coordinates can be negative. Going through short keeps the
// sign: -5 becomes 0xFFFB, which reads back as -5 when taken as a signed word.
LPARAM PointParam(POINT at) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(at.x)),
                      static_cast<WORD>(static_cast<short>(at.y)));
}

constexpr int kScrollBand = 10; // the drag scrolls when the pointer is this close to an edge

} // namespace

// ---------------------------------------------------------------------- press, move, release

void CTreeCtrlFolder::OnMultiPress(HTREEITEM item, bool onItem, POINT at) {
    // Ends a mode whose release was not seen, so that its timer, drag image or band does not live
    // on into this press.
    CancelMouseMode();
    pressPoint = at;
    // The keys are kept from the press; the click in OnMultiRelease goes by them even if they have
    // been let go since.
    pressShift = KeyDown(VK_SHIFT);
    pressCtrl = KeyDown(VK_CONTROL);
    // The selection as it was before the focus came: a tree-view that gains the focus without a
    // caret selects its first item by itself, which is not the presenter's choice.
    const std::vector<HTREEITEM> items = VisibleItems();
    // Must be read before SetFocus. Both branches write the model back afterwards, which undoes a
    // selection made by the focus change.
    TreeSelection model = ReadSelection(items);
    ::SetFocus(m_hWnd);
    ::SetCapture(m_hWnd);
    if (!onItem) {
        WriteSelection(items, model);
        // The band keeps this list until it ends, because the model's positions are indexes into
        // it.
        bandItems = items;
        // The vector holds one model while a band is under way and is empty otherwise; MoveBand
        // and EndBand test that.
        band.assign(1, model);
        band[0].BeginBand(pressShift, pressCtrl);
        bandScroll = ScrollOffset();
        bandStarted = bandDrawn = false;
        mouseMode = MouseMode::Band;
        return;
    }
    // The press does only part of the click: an item already selected keeps the whole selection so
    // that it can be dragged, and the release narrows or toggles it.
    model.OnPress(PositionOf(items, item), pressShift, pressCtrl);
    WriteSelection(items, model);
    pressedItem = item;
    mouseMode = MouseMode::Pressed;
}

void CTreeCtrlFolder::OnMultiMove(WPARAM wParam, POINT at) {
    switch (mouseMode) {
    case MouseMode::Pressed:
        // The button is checked as well as the distance, so a move after a missed release does not
        // start a drag.
        if ((wParam & MK_LBUTTON) && BeyondDragDistance(at))
            StartDrag(at);
        break;
    case MouseMode::Dragging:
        DragOver(at);
        break;
    case MouseMode::Band:
        MoveBand(at);
        break;
    case MouseMode::None:
        break;
    }
}

void CTreeCtrlFolder::OnMultiRelease(POINT at) {
    switch (mouseMode) {
    case MouseMode::Pressed: {
        // A click: Ctrl toggles the item, without it the item becomes the one selected.
        mouseMode = MouseMode::None;
        ::ReleaseCapture();
        // The rows are listed again, since they may have changed since the press. OnClickEnd
        // leaves the model alone when the position is outside the list.
        const std::vector<HTREEITEM> items = VisibleItems();
        TreeSelection model = ReadSelection(items);
        model.OnClickEnd(PositionOf(items, pressedItem), pressShift, pressCtrl);
        WriteSelection(items, model);
        pressedItem = nullptr;
        NotifySelection();
        break;
    }
    case MouseMode::Dragging:
        Drop(at);
        break;
    case MouseMode::Band:
        EndBand(false);
        break;
    case MouseMode::None:
        break;
    }
}

// Drops the current mode without finishing it: no move is requested and the selection stays as
// last written. With no mode active it only forgets pressedItem.
void CTreeCtrlFolder::CancelMouseMode() {
    const MouseMode was = mouseMode;
    // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED at once, and its handling
    // should find no mode in progress.
    mouseMode = MouseMode::None;
    if (was == MouseMode::Dragging) {
        ::ImageList_DragLeave(nullptr);
        ::ImageList_EndDrag();
        MarkDropLine(markedItem, false);
        markedItem = nullptr;
        dragImage.Reset();
        draggedItems.clear();
    }
    if (was == MouseMode::Band) {
        ::KillTimer(m_hWnd, kBandTimer);
        if (bandDrawn)
            DrawBand();
        bandDrawn = false;
        band.clear();
    }
    pressedItem = nullptr;
    // Capture that has gone to another window in the meantime is left alone.
    if (was != MouseMode::None && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

// The distance must be exceeded, not just reached: with a metric of 4, a move of 4 pixels is still
// a click and 5 is a drag.
bool CTreeCtrlFolder::BeyondDragDistance(POINT at) const {
    return std::abs(at.x - pressPoint.x) > ::GetSystemMetrics(SM_CXDRAG) ||
           std::abs(at.y - pressPoint.y) > ::GetSystemMetrics(SM_CYDRAG);
}

// ---------------------------------------------------------------------- drag

BOOL CTreeCtrlFolder::MayStartDrag() const {
    // Without a session no drag starts. dragAllowed is the tree's own lock, cleared by StartDrag
    // while its message is up.
    const IConfDlg *s = Session();
    return s && s->HasControlRight(0xFFFF) && !s->playerMode && dragAllowed && !s->IsChannelDragging()
               ? TRUE
               : FALSE;
}

// The mode is given up first and set to Dragging only when everything is ready, so each early
// return leaves the tree idle. The release that follows then does nothing: a drag that was turned
// down does not become a click.
void CTreeCtrlFolder::StartDrag(POINT at) {
    mouseMode = MouseMode::None;
    ::ReleaseCapture();
    if (!MayStartDrag())
        return;
    if (!CollectDraggedItems()) {
        // Folders mixed with pages: no drag until the message is acknowledged.
        dragAllowed = FALSE;
        // The state is tidied before the modal message, which runs a message loop of its own and
        // lets further messages reach the tree.
        draggedItems.clear();
        pressPoint = {-1, -1};
        IConfDlg *s = Session();
        if (s && s->ShowMessageModal(s->LoadText(L"IDMS_AGENDALIST_ERR_MULTISELECT"), 1, 0, 0, m_hWnd) == 1)
            dragAllowed = TRUE;
        return;
    }
    // This happens when Ctrl is held on an unselected item with nothing else selected: OnPress
    // leaves the toggling to the release, so there is nothing to drag yet.
    if (draggedItems.empty())
        return;
    dragImage.Reset(MakeDragImage());
    if (!dragImage) {
        AddLog(LOG_ERROR, L"[CTreeCtrlFolder] no drag image could be made; the drag does not start");
        draggedItems.clear();
        return;
    }
    const HTREEITEM under = HitItem(PointParam(at), nullptr);
    RECT title = {};
    TreeView_GetItemRect(m_hWnd, under ? under : pressedItem, &title, TRUE);
    // The hot spot of -5, -5 given to ImageList_BeginDrag keeps the picture 5 pixels right of and
    // below the pointer during the drag.
    POINT shown = {title.left + 5, title.top + 5};
    ::ClientToScreen(m_hWnd, &shown);
    ::ImageList_BeginDrag(dragImage.Get(), 0, -5, -5);
    ::ImageList_DragEnter(nullptr, shown.x, shown.y);
    markedItem = nullptr;
    mouseMode = MouseMode::Dragging;
    ::SetCapture(m_hWnd);
}

// The image is hidden while the drop line is drawn and the tree scrolls, and shown again at the
// end. Otherwise the background saved under the image would be out of date and leave traces when
// put back.
void CTreeCtrlFolder::DragOver(POINT at) {
    POINT screen = at;
    ::ClientToScreen(m_hWnd, &screen);
    ::ImageList_DragMove(screen.x, screen.y);
    ::ImageList_DragShowNolock(FALSE);
    if (::WindowFromPoint(screen) == m_hWnd) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        // Below the last item nothing is hit, and the line stays at the row marked last.
        if (const HTREEITEM item = HitItem(PointParam(at), nullptr)) {
            if (item != markedItem) {
                MarkDropLine(markedItem, false);
                markedItem = item;
            }
            // Drawn again on each move even for the same row, since scrolling may have painted
            // over it.
            MarkDropLine(item, true);
        }
    } else {
        ::SetCursor(::LoadCursorW(nullptr, IDC_NO));
        MarkDropLine(markedItem, false);
        markedItem = nullptr;
    }
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    if (at.x >= client.left && at.x < client.right) {
        // Each move scrolls one line at most. In a client area 200 high, y = 9 scrolls up and y =
        // 191 scrolls down, while 10 to 190 do not scroll.
        if (at.y < client.top + kScrollBand)
            ::SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEUP, 0);
        else if (at.y > client.bottom - kScrollBand)
            ::SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    }
    ::ImageList_DragShowNolock(TRUE);
}

// The drag is taken down completely before the checks, because a refusal may show a message and
// that must not happen with the capture held or the image on screen.
void CTreeCtrlFolder::Drop(POINT at) {
    pressPoint = {-1, -1};
    mouseMode = MouseMode::None;
    ::ReleaseCapture();
    ::ImageList_DragLeave(nullptr);
    ::ImageList_EndDrag();
    TreeView_SelectDropTarget(m_hWnd, nullptr);
    dragImage.Reset();
    // The row under the pointer; none below the last item.
    const HTREEITEM target = HitItem(PointParam(at), nullptr);
    MarkDropLine(markedItem, false);
    markedItem = nullptr;
    POINT screen = at;
    ::ClientToScreen(m_hWnd, &screen);
    // A release over another window moves nothing. Over the tree a null target is valid and means
    // below the last item.
    if (::WindowFromPoint(screen) == m_hWnd && IsValidDropTarget(target))
        MoveDraggedItems(target);
    // Cleared only now, as both the check and the move read this list.
    draggedItems.clear();
    pressedItem = nullptr;
}

// Measures all rows first, since the bitmap needs its final size, then draws them. The caller owns
// the list returned; null means that some step failed.
HIMAGELIST CTreeCtrlFolder::MakeDragImage() const {
    constexpr int kImage = 16, kImageLeft = 3, kGap = 2;
    const classlib::WindowDC screen(m_hWnd);
    classlib::UniqueDC dc(::CreateCompatibleDC(screen));
    if (!screen.Get() || !dc)
        return nullptr;
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    struct Row {
        std::wstring title;
        int image = -1;
        SIZE text = {};
    };
    std::vector<Row> rows;
    int width = 0, height = 0;
    {
        // The font has to be selected for measuring, or the widths would be those of the DC's
        // default font.
        const classlib::SelectGuard measuring(dc.Get(), font);
        for (HTREEITEM item : draggedItems) {
            Row row;
            row.title = GetItemText(item);
            TVITEMW data = {};
            data.mask = TVIF_IMAGE | TVIF_HANDLE;
            data.hItem = item;
            if (TreeView_GetItem(m_hWnd, &data))
                row.image = data.iImage;
            ::GetTextExtentPoint32W(dc.Get(), row.title.c_str(), static_cast<int>(row.title.size()),
                                    &row.text);
            // The widest row decides: a title 50 pixels wide needs 3 + 16 + 2 + 50 + 2 = 73.
            // Heights add up, so three titles 13 high give 45.
            width = std::max(width, static_cast<int>(kImageLeft + kImage + kGap + row.text.cx + 2));
            height += row.text.cy + 2;
            rows.push_back(std::move(row));
        }
    }
    if (width <= 0 || height <= 0)
        return nullptr;
    // Made from the window's DC, because a bitmap compatible with a fresh memory DC would be
    // monochrome.
    classlib::UniqueBitmap picture(::CreateCompatibleBitmap(screen, width, height));
    if (!picture)
        return nullptr;
    {
        // The block ends before the image list is filled, since ImageList_AddMasked needs a bitmap
        // that is not selected into a DC.
        const classlib::SelectGuard drawingOn(dc.Get(), picture.Get());
        const classlib::SelectGuard inFont(dc.Get(), font);
        RECT all = {0, 0, width, height};
        ::FillRect(dc.Get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::SetTextColor(dc.Get(), RGB(0, 0, 0));
        ::SetBkColor(dc.Get(), RGB(255, 255, 255));
        const HIMAGELIST images = TreeView_GetImageList(m_hWnd, TVSIL_NORMAL);
        int y = 0;
        for (const Row &row : rows) {
            const int rowHeight = row.text.cy + 2;
            if (images && row.image >= 0)
                ::ImageList_Draw(images, row.image, dc.Get(), kImageLeft, y + (rowHeight - kImage) / 2,
                                 ILD_NORMAL);
            RECT text = {kImageLeft + kImage + kGap, y, width, y + rowHeight};
            ::DrawTextW(dc.Get(), row.title.c_str(), static_cast<int>(row.title.size()), &text,
                        DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_LEFT);
            y += rowHeight;
        }
    }
    // White is the mask: only the icons and the titles show while dragging.
    HIMAGELIST list = ::ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 1);
    if (list && ::ImageList_AddMasked(list, picture.Get(), RGB(255, 255, 255)) < 0) {
        ::ImageList_Destroy(list);
        list = nullptr;
    }
    return list;
}

// Paints straight onto the window along the bottom of the row. Switching off paints the same line
// white, and a null item or one without a rectangle is skipped, so callers pass markedItem
// unchecked.
void CTreeCtrlFolder::MarkDropLine(HTREEITEM item, bool on) const {
    RECT row = {};
    if (!item || !TreeView_GetItemRect(m_hWnd, item, &row, FALSE))
        return;
    const classlib::WindowDC dc(m_hWnd);
    classlib::UniquePen pen(
        ::CreatePen(PS_SOLID, 1, on ? ::GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255)));
    if (!dc.Get() || !pen)
        return;
    const classlib::SelectGuard drawing(dc.Get(), pen.Get());
    ::MoveToEx(dc.Get(), row.left, row.bottom - 1, nullptr);
    ::LineTo(dc.Get(), row.right, row.bottom - 1);
}

// ---------------------------------------------------------------------- rubber band

POINT CTreeCtrlFolder::ScrollOffset() const {
    // A tree-view counts its vertical scroll position in rows and its horizontal one in pixels.
    // Position 3 with rows 18 high gives 54.
    const int itemHeight = static_cast<int>(TreeView_GetItemHeight(m_hWnd));
    return POINT{::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT) * std::max(itemHeight, 1)};
}

// Starts the band once the drag distance is passed, then erases, scrolls, recomputes and redraws
// it. Until then the selection is untouched.
void CTreeCtrlFolder::MoveBand(POINT at) {
    if (band.empty())
        return;
    if (!bandStarted) {
        if (!BeyondDragDistance(at))
            return;
        // The timer keeps the scrolling going while the pointer rests outside the tree and sends
        // no moves.
        bandStarted = true;
        ::SetTimer(m_hWnd, kBandTimer, kBandTimerMs, nullptr);
    }
    // Outside the client area every move scrolls one line towards the pointer.
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    // Erased before scrolling, which would carry the inverted pixels away from bandRect.
    if (bandDrawn)
        DrawBand();
    bandDrawn = false;
    if (at.y < client.top)
        ::SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEUP, 0);
    else if (at.y >= client.bottom)
        ::SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    if (at.x < client.left)
        ::SendMessageW(m_hWnd, WM_HSCROLL, SB_LINELEFT, 0);
    else if (at.x >= client.right)
        ::SendMessageW(m_hWnd, WM_HSCROLL, SB_LINERIGHT, 0);
    // The press point moves with the scrolling since the press.
    const POINT scroll = ScrollOffset();
    // A press at y = 100 followed by scrolling down two rows of 18 puts the start at 100 - 36 =
    // 64.
    const POINT start = {pressPoint.x - (scroll.x - bandScroll.x), pressPoint.y - (scroll.y - bandScroll.y)};
    // Sorted so that dragging up or left also gives a proper rectangle. A band without width or
    // height is empty to IntersectRect and meets no row.
    bandRect = {std::min(start.x, at.x), std::min(start.y, at.y), std::max(start.x, at.x),
                std::max(start.y, at.y)};
    std::vector<int> inBand;
    for (size_t i = 0; i < bandItems.size(); ++i) {
        RECT row = {}, meet = {};
        if (TreeView_GetItemRect(m_hWnd, bandItems[i], &row, FALSE) &&
            ::IntersectRect(&meet, &row, &bandRect))
            inBand.push_back(static_cast<int>(i));
    }
    band[0].MoveBand(inBand);
    WriteSelection(bandItems, band[0]);
    ::UpdateWindow(m_hWnd);
    // Drawn after UpdateWindow has painted the changed rows; a later paint would cover parts of
    // the rectangle, and the next erasing would then draw them instead.
    DrawBand();
    bandDrawn = true;
}

void CTreeCtrlFolder::OnBandTimer() {
    // A timer message may still arrive after the band has ended.
    if (mouseMode != MouseMode::Band || !bandStarted) {
        ::KillTimer(m_hWnd, kBandTimer);
        return;
    }
    POINT at = {};
    // cursorSource, when set, replaces the real pointer and has to give screen coordinates too.
    if (cursorSource)
        at = cursorSource();
    else if (!::GetCursorPos(&at))
        return;
    ::ScreenToClient(m_hWnd, &at);
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    // Inside the client area the mouse moves themselves keep the band up to date.
    if (!::PtInRect(&client, at))
        MoveBand(at);
}

// Finishes the band and writes its result, with escape leaving nothing selected. Unlike a click,
// it does not call NotifySelection.
void CTreeCtrlFolder::EndBand(bool escape) {
    if (band.empty())
        return;
    ::KillTimer(m_hWnd, kBandTimer);
    if (bandDrawn)
        DrawBand();
    bandDrawn = false;
    if (escape)
        band[0].EscapeBand();
    else
        band[0].EndBand();
    // bandItems must still be filled here, as the model's positions refer to it.
    WriteSelection(bandItems, band[0]);
    band.clear();
    bandItems.clear();
    mouseMode = MouseMode::None;
    pressPoint = {-1, -1};
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CTreeCtrlFolder::InvalidateSelectedItems() const {
    for (HTREEITEM item = GetFirstSelectedItem(); item; item = GetNextSelectedItem(item)) {
        RECT row = {};
        if (TreeView_GetItemRect(m_hWnd, item, &row, FALSE))
            ::InvalidateRect(m_hWnd, &row, FALSE);
    }
}

// bandRect must not change between drawing and erasing, so MoveBand erases before it assigns the
// new rectangle.
void CTreeCtrlFolder::DrawBand() const {
    // A focus rectangle is drawn by inverting, so drawing it again erases it.
    const classlib::WindowDC dc(m_hWnd);
    if (dc.Get())
        ::DrawFocusRect(dc.Get(), &bandRect);
}
