/*
 * Paints buttons from bitmaps. The parent's WM_DRAWITEM, reflected to the button, arrives in
 * OnChildNotify and goes on to the virtual DrawItem, where CBitmapButton picks a bitmap by item
 * state and copies it. LoadBitmaps has to run first, because it fills the bitmaps that DrawItem
 * and SizeToContent read.
 */
#include "Button.h"

#include "WinApp.h"

namespace classlib {

bool CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT &result) {
    if (message != WM_DRAWITEM)
        return false;
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT *>(lParam));
    result = TRUE;
    return true;
}

void CButton::SetOwnerDraw() const {
    // The button type is a number in the low bits, not a set of flags, so the old one is cleared
    // first: BS_GROUPBOX (7) merely OR-ed with BS_OWNERDRAW (0xB) would give 0xF.
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
}

HBITMAP LoadResourceBitmap(UINT id) {
    if (id == 0)
        return nullptr;
    HBITMAP bitmap = nullptr;
    if (HINSTANCE module = AfxGetResourceHandle())
        bitmap = static_cast<HBITMAP>(::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    if (!bitmap)
        bitmap = static_cast<HBITMAP>(
            ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    return bitmap;
}

void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    if (!bitmap)
        return;
    const SIZE size = BitmapSize(bitmap);
    BitmapDC source(dc, bitmap);
    if (source.Get())
        ::BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
}

BOOL CBitmapButton::LoadBitmaps(UINT normal, UINT selected, UINT focus, UINT disabled) {
    bitmap.Reset(LoadResourceBitmap(normal));
    bitmapSel.Reset(LoadResourceBitmap(selected));
    bitmapFocus.Reset(LoadResourceBitmap(focus));
    bitmapDisabled.Reset(LoadResourceBitmap(disabled));
    if (m_hWnd)
        SetOwnerDraw();
    if (!bitmap)
        return FALSE;
    // On FALSE the bitmaps that did load are kept and the button stays owner-drawn.
    return (selected == 0 || bitmapSel) && (focus == 0 || bitmapFocus) && (disabled == 0 || bitmapDisabled);
}

void CBitmapButton::SizeToContent() const {
    const SIZE size = BitmapSize(bitmap.Get());
    if (m_hWnd && size.cx > 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(DRAWITEMSTRUCT *item) {
    HBITMAP use = bitmap.Get();
    // Selected wins over focus, and focus over disabled. A state without its own bitmap falls
    // through to the next test and at last to the normal one.
    if ((item->itemState & ODS_SELECTED) && bitmapSel)
        use = bitmapSel.Get();
    else if ((item->itemState & ODS_FOCUS) && bitmapFocus)
        use = bitmapFocus.Get();
    else if ((item->itemState & ODS_DISABLED) && bitmapDisabled)
        use = bitmapDisabled.Get();
    DrawBitmap(item->hDC, use, item->rcItem.left, item->rcItem.top);
}

} // namespace classlib
