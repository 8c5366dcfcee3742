/*
 * Draws an owner-drawn button from a set of bitmaps and handles hovering outside the owner-draw
 * path. A mouse move paints the hover image straight onto the window and starts a 50 ms timer; the
 * timer polls the pointer and, once it has left, invalidates the button so that DrawItem paints
 * the state image again. Until SetBitmaps has loaded a normal image, DrawItem paints nothing.
 */
#include "HBitmapButton.h"

#include "KitCursor.h"

CHBitmapButton::CHBitmapButton() : handCursor(CreateKitHandCursor()) {}

CHBitmapButton::~CHBitmapButton() {
    if (m_hWnd)
        ::KillTimer(m_hWnd, kHoverTimer);
}

BOOL CHBitmapButton::SetBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled) {
    const BOOL loaded = LoadBitmaps(normal, pressed, hover, disabled);
    if (loaded)
        SizeToContent();
    const SIZE size = classlib::BitmapSize(bitmap.Get());
    bitmapWidth = size.cx;
    bitmapHeight = size.cy;
    return loaded;
}

BOOL CHBitmapButton::GetBitmapSize(SIZE *size) const {
    if (!size)
        return FALSE;
    size->cx = bitmapWidth;
    size->cy = bitmapHeight;
    return bitmapWidth > 0;
}

void CHBitmapButton::DrawItem(DRAWITEMSTRUCT *item) {
    if (!bitmap)
        return;
    HBITMAP use = bitmap.Get();
    const UINT state = item->itemState;
    // Pressed wins over focus, and focus over disabled. A focused button that is not pressed shows
    // the normal image, and that draw is also what clears selectedDrawn; a draw without focus
    // leaves the flag as it was.
    if ((state & ODS_SELECTED) && bitmapSel) {
        use = bitmapSel.Get();
        selectedDrawn = TRUE;
    } else if (state & ODS_FOCUS) {
        selectedDrawn = FALSE;
    } else if ((state & ODS_DISABLED) && bitmapDisabled) {
        use = bitmapDisabled.Get();
    }
    classlib::DrawBitmap(item->hDC, use, item->rcItem.left, item->rcItem.top);
}

LRESULT CHBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM) {
    // The class library drops these in pre-translation; here they are dropped on arrival,
    // which also covers messages sent rather than posted.
    if (!inputEnabled && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_MOUSEHOVER))
        return 0;
    switch (message) {
    case BM_SETCHECK:
        checkState = static_cast<int>(wParam);
        Invalidate(FALSE);
        return 0;
    case BM_GETCHECK:
        return checkState;
    case WM_MOUSEMOVE:
        // A checked button keeps its drawn image: no hover picture and no timer.
        if (checkState == BST_CHECKED)
            return 0;
        if (bitmapFocus) {
            classlib::WindowDC dc(m_hWnd);
            classlib::DrawBitmap(dc, bitmapFocus.Get(), 0, 0);
            ::SetTimer(m_hWnd, kHoverTimer, 50, nullptr);
        }
        break;
    case WM_TIMER:
        if (wParam != kHoverTimer)
            break;
        {
            POINT cursor = {};
            ::GetCursorPos(&cursor);
            ::ScreenToClient(m_hWnd, &cursor);
            const RECT client = GetClientRect();
            // While the pointer stays inside, the timer keeps running and the hover image stays;
            // the first tick outside stops both.
            if (!::PtInRect(&client, cursor)) {
                ::KillTimer(m_hWnd, kHoverTimer);
                Invalidate();
            }
        }
        return 0;
    case WM_SETCURSOR:
        if (::IsWindowEnabled(m_hWnd) && inputEnabled) {
            ::SetCursor(handCursor.Get());
            return FALSE;
        }
        break;
    default:
        break;
    }
    return Default();
}
