/*
 * Draws header columns with a sort arrow and turns the column widths into a byte record and back.
 * SetSortArrow marks a column owner-drawn, which makes Windows send WM_DRAWITEM; OnChildNotify
 * takes that message and DrawItem paints the column, using sortColumn and sortAscending for the
 * arrow. SaveWidths and LoadWidths share one layout: a count, then one width per column, each a
 * 32-bit little-endian number.
 */
#include "SortHeaderCtrl.h"

#include "ClientLog.h"

#include "classlib/Gdi.h"

#include <commctrl.h>

namespace {

// Reads byte by byte, so p needs no alignment: 2C 01 00 00 gives 300.
uint32_t LoadLE32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void StoreLE32(std::vector<uint8_t> &out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

int CSortHeaderCtrl::GetItemCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, HDM_GETITEMCOUNT, 0, 0));
}

void CSortHeaderCtrl::SetSortArrow(int column, BOOL ascending) {
    sortColumn = column;
    sortAscending = ascending;
    HDITEMW item = {};
    item.mask = HDI_FORMAT;
    if (::SendMessageW(m_hWnd, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item))) {
        // The format is read first so that the flag is added to the existing bits. It is not taken
        // off the column sorted before, which goes on being drawn here, without an arrow.
        item.fmt |= HDF_OWNERDRAW;
        ::SendMessageW(m_hWnd, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
    }
    Invalidate();
}

std::vector<uint8_t> CSortHeaderCtrl::SaveWidths() const {
    std::vector<uint8_t> out;
    const int count = GetItemCount();
    // Three columns make 16 bytes. A failed count is written as 0 and no widths follow.
    StoreLE32(out, static_cast<uint32_t>(count < 0 ? 0 : count));
    for (int i = 0; i < count; ++i) {
        HDITEMW item = {};
        item.mask = HDI_WIDTH;
        ::SendMessageW(m_hWnd, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        StoreLE32(out, static_cast<uint32_t>(item.cxy));
    }
    return out;
}

bool CSortHeaderCtrl::LoadWidths(const uint8_t *bytes, size_t size) {
    if (!bytes || size < 4) {
        AddLog(LOG_ERROR, L"[CSortHeaderCtrl] column width record too short (%d bytes)",
               static_cast<int>(size));
        return false;
    }
    const uint32_t count = LoadLE32(bytes);
    const int current = GetItemCount();
    if (current < 0 || count != static_cast<uint32_t>(current))
        return false; // saved for another set of columns: not an error, just not ours
    // Here count already equals the control's own number of columns. All checks come before the
    // first width is set, so a refused record changes nothing.
    if (size != 4 + static_cast<size_t>(count) * 4) {
        AddLog(LOG_ERROR, L"[CSortHeaderCtrl] column width record of %d bytes does not hold %d widths",
               static_cast<int>(size), static_cast<int>(count));
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        HDITEMW item = {};
        item.mask = HDI_WIDTH;
        item.cxy = static_cast<int>(static_cast<int32_t>(LoadLE32(bytes + 4 + 4 * i)));
        ::SendMessageW(m_hWnd, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    return true;
}

bool CSortHeaderCtrl::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
    if (message != WM_DRAWITEM)
        return false;
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT *>(lParam));
    result = TRUE;
    return true;
}

void CSortHeaderCtrl::DrawItem(DRAWITEMSTRUCT *draw) {
    HDC dc = draw->hDC;
    const RECT rc = draw->rcItem;
    // Restored at the end, which removes the clipping and text mode set here.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    classlib::UniqueBrush face(::CreateSolidBrush(::GetSysColor(COLOR_3DFACE)));
    ::FillRect(dc, &rc, face.Get());

    wchar_t text[256] = {};
    HDITEMW item = {};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = text;
    // One short of the buffer, so the last element stays 0.
    item.cchTextMax = 255;
    ::SendMessageW(m_hWnd, HDM_GETITEMW, draw->itemID, reinterpret_cast<LPARAM>(&item));
    UINT format = DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER;
    if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
        format |= DT_CENTER;
    else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
        format |= DT_RIGHT;
    else
        format |= DT_LEFT;

    RECT textRect = rc;
    if (draw->itemState & ODS_SELECTED)
        ::OffsetRect(&textRect, 1, 2);
    // A quarter of the height is the unit for margins and arrow. A height of 20 makes it 5: in a
    // sorted column from 0 to 100 the text gets 5 to 80 and the arrow lies between about 83 and
    // 95.
    const int o = (rc.bottom - rc.top) / 4;
    const bool sorted = static_cast<int>(draw->itemID) == sortColumn;
    textRect.left += o;
    textRect.right -= o + (sorted ? 3 * o : 0);
    // A column too narrow for its margins gets no text.
    if (textRect.left < textRect.right) {
        ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextW(dc, text, -1, &textRect, format);
    }

    if (sorted) {
        classlib::UniquePen light(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DHILIGHT)));
        classlib::UniquePen shadow(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW)));
        const int r = rc.right;
        const int b = rc.bottom;
        classlib::SelectGuard select(dc, light.Get());
        // Ascending puts the point at the top, descending at the bottom. The light pen draws
        // first, then the shadow pen closes the triangle.
        if (sortAscending) {
            ::MoveToEx(dc, r - 2 * o, o, nullptr);
            ::LineTo(dc, r - o, b - o - 1);
            ::LineTo(dc, r - 3 * o - 2, b - o - 1);
            ::SelectObject(dc, shadow.Get());
            ::MoveToEx(dc, r - 3 * o - 1, b - o - 1, nullptr);
            ::LineTo(dc, r - 2 * o, o - 1);
        } else {
            ::MoveToEx(dc, r - o - 1, o, nullptr);
            ::LineTo(dc, r - 2 * o - 1, b - o);
            ::SelectObject(dc, shadow.Get());
            ::MoveToEx(dc, r - 2 * o - 2, b - o, nullptr);
            ::LineTo(dc, r - 3 * o - 1, o);
            ::LineTo(dc, r - o - 1, o);
        }
    }
    ::RestoreDC(dc, saved);
}
