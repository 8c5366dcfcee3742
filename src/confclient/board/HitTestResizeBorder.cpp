/*
 * Tells which resize edge of a window a screen point touches and which sizing cursor suits it.
 * HitTestResizeBorder feeds the real window rectangle and cursor position to the pure test, and
 * ResizeCursorOf turns the answer into a cursor shape.
 */
#include "HitTestResizeBorder.h"

LRESULT HitTestResizeBorderAt(const RECT &window, POINT point) {
    constexpr LONG kBorder = 4;
    if (point.x < window.left || point.x >= window.right || point.y < window.top || point.y >= window.bottom)
        return 0;
    const bool left = point.x < window.left + kBorder;
    const bool right = point.x >= window.right - kBorder;
    const bool top = point.y < window.top + kBorder;
    const bool bottom = point.y >= window.bottom - kBorder;
    // Corners come before sides, as a corner point satisfies both: in a window from 0 to 100 each
    // way, (2, 98) is both left and bottom.
    if (top && left)
        return HTTOPLEFT;
    if (top && right)
        return HTTOPRIGHT;
    if (bottom && left)
        return HTBOTTOMLEFT;
    if (bottom && right)
        return HTBOTTOMRIGHT;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    if (top)
        return HTTOP;
    if (bottom)
        return HTBOTTOM;
    return HTCLIENT;
}

LRESULT HitTestResizeBorder(classlib::CWnd *window) {
    RECT rect;
    POINT point;
    if (!window || !window->m_hWnd || !::GetWindowRect(window->m_hWnd, &rect) || !::GetCursorPos(&point))
        return HTCAPTION;
    return HitTestResizeBorderAt(rect, point);
}

const wchar_t *ResizeCursorOf(LRESULT edge) {
    // Ordered by hit code from HTLEFT on, since the code minus HTLEFT is the index.
    static const wchar_t *const kShapes[] = {IDC_SIZEWE,   IDC_SIZEWE, IDC_SIZENS,   IDC_SIZENWSE,
                                             IDC_SIZENESW, IDC_SIZENS, IDC_SIZENESW, IDC_SIZENWSE};
    return edge >= HTLEFT && edge <= HTBOTTOMRIGHT ? kShapes[edge - HTLEFT] : nullptr;
}
