/*
 * Extends a subclassed list view with picture cells, tooltips for single cells and fixed header
 * dividers. Paint notices come back from the parent through OnChildNotify: OnCustomDraw reads each
 * cell's text and, when it is an image key, has DrawCellImage paint the stored bitmap in place of
 * the text, while DrawItem serves owner-drawn rows. WindowProc handles what reaches the list
 * itself, feeding mouse moves to the tooltips and answering their text requests. The tooltip
 * window lives from PreSubclassWindow to WM_DESTROY.
 */
#include "ImageListCtrl.h"

#include "ScrollHitTest.h"
#include "classlib/Button.h"

#include <algorithm>

#include <vector>

CImageListCtrl::~CImageListCtrl() {
    tips.Destroy();
}

void CImageListCtrl::PreSubclassWindow() {
    tips.Create(m_hWnd);
}

int CImageListCtrl::AddBitmap(const std::wstring &key, UINT resourceId) {
    if (bitmaps.count(key))
        return -1;
    classlib::UniqueBitmap bitmap(classlib::LoadResourceBitmap(resourceId));
    if (!bitmap)
        return 0;
    bitmaps.emplace(key, std::move(bitmap));
    return 1;
}

HBITMAP CImageListCtrl::GetBitmap(const std::wstring &key) const {
    const auto found = bitmaps.find(key);
    return found == bitmaps.end() ? nullptr : found->second.Get();
}

bool CImageListCtrl::IsImageKey(const std::wstring &text) {
    return !text.empty() && text.back() == L'_';
}

void CImageListCtrl::DrawCellImage(int, int, const std::wstring &key, HDC dc, const RECT &rect) const {
    HBITMAP bitmap = GetBitmap(key);
    if (!bitmap)
        bitmap = GetBitmap(L"Blank_");
    if (!bitmap || !dc)
        return;
    BITMAP info{};
    if (!::GetObjectW(bitmap, sizeof(info), &info))
        return;
    classlib::UniqueDC memory(::CreateCompatibleDC(dc));
    if (!memory)
        return;
    // The bitmap is selected back out at the end, since it can be in only one memory DC at a time
    // and cannot be deleted while selected.
    const HGDIOBJ old = ::SelectObject(memory.Get(), bitmap);
    // The smaller size wins on each axis: a 16x16 bitmap in a 50x14 cell is copied as 16x14, and
    // the rest of the cell is not touched.
    const int width = std::min<int>(info.bmWidth, rect.right - rect.left);
    const int height = std::min<int>(info.bmHeight, rect.bottom - rect.top);
    if (width > 0 && height > 0)
        ::BitBlt(dc, rect.left, rect.top, width, height, memory.Get(), 0, 0, SRCCOPY);
    ::SelectObject(memory.Get(), old);
}

BOOL CImageListCtrl::SetCellToolTip(int row, int column, const std::wstring &text) {
    tips.Set(row, column, text);
    return TRUE;
}

void CImageListCtrl::ClearToolTips() {
    tips.Clear();
}

BOOL CImageListCtrl::DeleteAllItems() {
    const BOOL done = static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0));
    // The texts are keyed by row and column, so if kept they would turn up on rows added later.
    if (done)
        ClearToolTips();
    return done;
}

BOOL CImageListCtrl::DeleteItem(int row) {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(row), 0));
}

std::wstring CImageListCtrl::CellText(int row, int column) const {
    // Room for 259 characters and the terminator. A longer text comes back cut, and IsImageKey
    // then tests the last character that fitted.
    std::vector<wchar_t> buffer(260, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const LRESULT n =
        ::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return std::wstring(buffer.data(), static_cast<size_t>(n > 0 ? n : 0));
}

RECT CImageListCtrl::CellRect(int row, int column) const {
    RECT rect{};
    // LVM_GETSUBITEMRECT takes its input from the rectangle, the sub-item index in top and the
    // wanted part in left, and then overwrites it with the result.
    rect.top = column;
    rect.left = LVIR_BOUNDS;
    ::SendMessageW(m_hWnd, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    if (column == 0) {
        // The bounds of sub-item 0 span the whole row: the cell ends where column 0 does.
        rect.right = rect.left + static_cast<int>(::SendMessageW(m_hWnd, LVM_GETCOLUMNWIDTH, 0, 0));
    }
    return rect;
}

LRESULT CImageListCtrl::OnCustomDraw(NMLVCUSTOMDRAW *draw) {
    // No focus rectangle at any stage.
    draw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_FOCUS);
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // A later stage is sent only when the one before asks for it: the paint stage asks for
        // items, and each item for its sub-items.
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        const int column = draw->iSubItem;
        const std::wstring text = CellText(row, column);
        if (!IsImageKey(text))
            return CDRF_DODEFAULT;
        DrawCellImage(row, column, text, draw->nmcd.hdc, CellRect(row, column));
        // Keeps the list from writing the key text over the picture.
        return CDRF_SKIPDEFAULT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

void CImageListCtrl::DrawItem(const DRAWITEMSTRUCT *item) {
    const int row = static_cast<int>(item->itemID);
    // The state image index sits in bits 12 to 15. In a list with check boxes 1 means unchecked
    // and 2 checked, so 0x2000 gives the 2 tested below.
    const UINT state =
        static_cast<UINT>(::SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row),
                                         LVIS_SELECTED | LVIS_DROPHILITED | LVIS_STATEIMAGEMASK));
    const bool focused = ::GetFocus() == m_hWnd;
    const bool showsSelection = (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & LVS_SHOWSELALWAYS) != 0;
    // A drop target is highlighted regardless of focus; a selected row only while the list has the
    // focus or carries LVS_SHOWSELALWAYS.
    const bool highlighted =
        (state & LVIS_DROPHILITED) || ((state & LVIS_SELECTED) && (focused || showsSelection));
    // The DC is borrowed from the list, so the text colour and background mode set below must be
    // undone before returning.
    const int saved = ::SaveDC(item->hDC);
    // A checked row becomes the one selected row.
    if (((state & LVIS_STATEIMAGEMASK) >> 12) == 2) {
        // The earlier checked row loses its selection only when the selection really moves: this
        // row is not selected yet and another one was recorded. -1 means that none has been
        // recorded so far.
        if (!(state & LVIS_SELECTED) && lastCheckedRow >= 0 && lastCheckedRow != row) {
            LVITEMW clear{};
            clear.stateMask = LVIS_SELECTED;
            ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(lastCheckedRow),
                           reinterpret_cast<LPARAM>(&clear));
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        LVITEMW select{};
        select.state = select.stateMask = LVIS_SELECTED;
        ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&select));
        lastCheckedRow = row;
    }
    if (highlighted) {
        RECT bounds = item->rcItem;
        ::FillRect(item->hDC, &bounds, ::GetSysColorBrush(COLOR_HIGHLIGHT));
        ::SetTextColor(item->hDC, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
        ::SetBkMode(item->hDC, TRANSPARENT);
        std::wstring text = CellText(row, 1);
        ::DrawTextW(item->hDC, text.data(), static_cast<int>(text.size()), &bounds,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    ::RestoreDC(item->hDC, saved);
}

bool CImageListCtrl::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
    if (message == WM_NOTIFY) {
        auto *nm = reinterpret_cast<NMHDR *>(lParam);
        if (nm->code != NM_CUSTOMDRAW)
            return false;
        result = OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW *>(lParam));
        return true;
    }
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        result = TRUE;
        return true;
    }
    return false;
}

LRESULT CImageListCtrl::WindowProc(UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        // The casts to short keep the sign: an x of 0xFFFF means -1, left of the client area, and
        // not 65535.
        tips.Track(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))},
                   toolTipHitMask);
        break;
    case WM_NOTIFY: {
        auto *nm = reinterpret_cast<NMHDR *>(lParam);
        // The null test matters when there is no tooltip window, as a notice without a sender
        // would otherwise match it.
        if (nm->hwndFrom && nm->hwndFrom == tips.Window() &&
            (nm->code == TTN_NEEDTEXTW || nm->code == TTN_NEEDTEXTA))
            return tips.AnswerNeedText(nm, toolTipHitMask);
        if (nm->code == HDN_BEGINTRACKW || nm->code == HDN_BEGINTRACKA) {
            // The first four columns keep their widths; the notice goes no further.
            return IsFixedColumn(reinterpret_cast<NMHEADERW *>(lParam)->iItem) ? TRUE : FALSE;
        }
        break;
    }
    case WM_NCHITTEST:
        return ClientOrScrollBarHit(m_hWnd, lParam);
    case WM_DESTROY:
        // The tooltip goes while the list window still exists, and the message then continues to
        // Default. The destructor calls Destroy too, for a list object that goes away without this
        // message.
        tips.Clear();
        tips.Destroy();
        break;
    default:
        break;
    }
    return Default();
}
