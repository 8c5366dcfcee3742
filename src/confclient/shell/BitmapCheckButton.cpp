/*
 * Draws an owner-drawn button from up to four images and keeps its check state in the object
 * instead of the control. A press changes the state and the release may undo it, both before the
 * standard button procedure runs, so a parent told of the click reads the final state. The hover
 * image is drawn directly on a mouse move, and a timer then polls the pointer until it leaves and
 * the normal drawing returns through DrawItem.
 */
#include "BitmapCheckButton.h"

#include "KitCursor.h"

CBitmapCheckButton::CBitmapCheckButton() : handCursor(CreateKitHandCursor()) {}

CBitmapCheckButton::~CBitmapCheckButton() {
    if (m_hWnd)
        ::KillTimer(m_hWnd, kHoverTimer);
}

void CBitmapCheckButton::PreSubclassWindow() {
    // DrawItem is the drawing path, and the system asks for it only from an owner-drawn button.
    SetOwnerDraw();
}

BOOL CBitmapCheckButton::SetBitmaps(UINT normal, UINT checkedId, UINT hover, UINT disabled) {
    bitmapChecked.Reset(classlib::LoadResourceBitmap(checkedId));
    bitmapNormal.Reset(classlib::LoadResourceBitmap(normal));
    if (!bitmapChecked || !bitmapNormal)
        return FALSE;
    bitmapDisabled.Reset(classlib::LoadResourceBitmap(disabled));
    bitmapHover.Reset(classlib::LoadResourceBitmap(hover));
    normalId = normal;
    const SIZE size = classlib::BitmapSize(bitmapChecked.Get());
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The checked image alone sets the stored size, which DrawItem later compares with the
    // button's width to place the caption.
    bitmapWidth = size.cx;
    bitmapHeight = size.cy;
    return TRUE;
}

void CBitmapCheckButton::SetCheck(int state) {
    checked = state != 0;
    if (m_hWnd)
        Invalidate(FALSE);
}

int CBitmapCheckButton::GetCheck() const {
    return enabled ? (checked ? 1 : 0) : -1;
}

void CBitmapCheckButton::Enable(BOOL enable) {
    // The flag is stored even without a window; GetCheck, DrawItem and the mouse handling read it,
    // not the window's own state.
    enabled = enable;
    if (!m_hWnd)
        return;
    Invalidate(FALSE);
    ::EnableWindow(m_hWnd, enable);
}

BOOL CBitmapCheckButton::GetBitmapSize(SIZE *size) const {
    if (!size)
        return FALSE;
    size->cx = bitmapWidth;
    size->cy = bitmapHeight;
    return bitmapWidth > 0;
}

void CBitmapCheckButton::SetCaption(const wchar_t *text) {
    caption = text ? text : L"";
    if (m_hWnd)
        Invalidate(FALSE);
}

void CBitmapCheckButton::SetCaptionFont(int height, const wchar_t *face, int weight) {
    captionFont.Reset(::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, face));
}

int CBitmapCheckButton::MeasureCaptionWidth() const {
    if (caption.empty() || !m_hWnd)
        return 0;
    classlib::WindowDC dc(m_hWnd);
    classlib::SelectGuard select(dc, captionFont ? captionFont.Get() : ::GetStockObject(DEFAULT_GUI_FONT));
    // DT_CALCRECT draws nothing and only grows the empty rectangle to the text. The result leaves
    // out the image and the gap: a 60 pixel caption beside a 16 pixel image needs 16 + 4 + 60 = 80
    // pixels.
    RECT r{};
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    return r.right - r.left;
}

void CBitmapCheckButton::DrawImage(HDC dc, HBITMAP image) const {
    classlib::DrawBitmap(dc, image, 0, 0);
}

void CBitmapCheckButton::DrawItem(DRAWITEMSTRUCT *item) {
    HBITMAP image = nullptr;
    // In push mode the picture follows the held mouse button, although checked still toggles
    // underneath.
    const BOOL shownChecked = pushMode ? pressed : checked;
    // The disabled image wins when it is loaded; without it a disabled button shows its normal or
    // checked image. Hover is recognised by the hand cursor that WM_SETCURSOR has set, so it needs
    // that cursor to be current.
    if (!enabled && bitmapDisabled)
        image = bitmapDisabled.Get();
    else if (!shownChecked)
        image = (::GetCursor() == handCursor.Get() && bitmapHover) ? bitmapHover.Get() : bitmapNormal.Get();
    else
        image = bitmapChecked.Get();
    DrawImage(item->hDC, image);
    if (caption.empty())
        return;
    classlib::SelectGuard select(item->hDC, captionFont.Get());
    ::SetBkMode(item->hDC, TRANSPARENT);
    RECT rc = item->rcItem;
    // A button sized for its caption shows the text beside the image, as a check box does.
    const bool beside = rc.right - rc.left > bitmapWidth;
    // With a 20 pixel image in a 100 pixel button the text starts at 24; in a 20 pixel button it
    // is centred over the image.
    if (beside)
        rc.left += bitmapWidth + 4;
    ::DrawTextW(item->hDC, caption.c_str(), static_cast<int>(caption.size()), &rc,
                (beside ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CBitmapCheckButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // An owner-drawn button keeps no check state of its own: the object answers for it, so
    // CheckDlgButton and IsDlgButtonChecked work on it as on any check box.
    case BM_GETCHECK:
        // Unlike GetCheck, the answer does not turn to -1 while the button is disabled.
        return checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // BST_INDETERMINATE counts as unchecked, since there are only two states.
        SetCheck(wParam == BST_CHECKED ? 1 : 0);
        return 0;
    case WM_LBUTTONDOWN:
        if (!enabled || !clickable)
            break;
        pressed = TRUE;
        checked = !checked;
        Invalidate(FALSE);
        break;
    case WM_LBUTTONUP: {
        // Only a press that toggled the button can be cancelled by its release.
        const BOOL wasPressed = pressed;
        pressed = FALSE;
        // The casts keep the sign: with the mouse captured, x can be -5, which LOWORD alone would
        // give as 65531.
        const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const RECT client = GetClientRect();
        if (wasPressed && !::PtInRect(&client, at))
            checked = !checked; // released outside: the click is cancelled
        Invalidate(FALSE);
        break;
    }
    case WM_LBUTTONDBLCLK:
        if (enabled && clickable)
            Invalidate(FALSE);
        return 0;
    case WM_SETCURSOR:
        if (::IsWindowEnabled(m_hWnd) && handCursorWanted) {
            ::SetCursor(handCursor.Get());
            // TRUE ends the processing here; Default could put the class cursor back.
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        if (!bitmapHover)
            break;
        // A checked button keeps its checked image under the pointer, except in push mode.
        if (checked && !pushMode)
            break;
        {
            classlib::WindowDC dc(m_hWnd);
            DrawImage(dc, bitmapHover.Get());
        }
        ::SetTimer(m_hWnd, kHoverTimer, 50, nullptr);
        break;
    case WM_TIMER:
        if (wParam != kHoverTimer)
            break;
        {
            POINT cursor = {};
            ::GetCursorPos(&cursor);
            ::ScreenToClient(m_hWnd, &cursor);
            const RECT client = GetClientRect();
            // No mouse move arrives once the pointer is outside, so the timer has to notice it,
            // stop itself and have the hover image painted over.
            if (!::PtInRect(&client, cursor)) {
                ::KillTimer(m_hWnd, kHoverTimer);
                Invalidate(FALSE);
            }
        }
        return 0;
    default:
        break;
    }
    return Default();
}
