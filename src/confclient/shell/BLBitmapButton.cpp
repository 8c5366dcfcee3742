/*
 * Turns a standard button into one painted from up to four bitmaps, with an optional caption.
 * SetBitmaps has to succeed on an existing window first: it switches on owner drawing, lets mouse
 * input through and sets the size that the caption methods build on. From then on the window
 * procedure turns mouse messages into the checked and hover flags and invalidates, and DrawItem
 * picks the bitmap from those flags. Font and margins belong before the caption, because the
 * caption is measured and fitted once, when it is set.
 */
#include "BLBitmapButton.h"

#include "classlib/WinApp.h"

#include <commctrl.h>

// Normal and pressed images are required, while a missing disabled or hover image just means that
// state is not shown. Without a window the bitmaps are loaded but the result is FALSE and input
// stays blocked, so the call must be repeated once the window exists.
BOOL CBLBitmapButton::SetBitmaps(UINT normal, UINT pressed, UINT hoverId, UINT disabled) {
    bitmapNormal.Reset(classlib::LoadResourceBitmap(normal));
    bitmapPressed.Reset(classlib::LoadResourceBitmap(pressed));
    bitmapDisabled.Reset();
    bitmapHover.Reset();
    if (!bitmapNormal || !bitmapPressed)
        return FALSE;
    bitmapDisabled.Reset(classlib::LoadResourceBitmap(disabled));
    bitmapHover.Reset(classlib::LoadResourceBitmap(hoverId));
    if (!m_hWnd)
        return FALSE;
    if (!styleRead) {
        // A check-box style (bit value 2) makes a toggle. Read before the owner-draw type is
        // set, whose value has that bit too: later loads keep the first reading.
        toggles = (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & 2) != 0;
        SetOwnerDraw();
        styleRead = TRUE;
    }
    mouseInput = TRUE;
    // Only the first load sizes the button. Later calls swap the images and keep a width that a
    // caption may have changed.
    if (width == 0) {
        const SIZE size = classlib::BitmapSize(bitmapNormal.Get());
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
        width = size.cx;
        height = size.cy;
    }
    return TRUE;
}

void CBLBitmapButton::SetCheck(BOOL check) {
    checked = check;
    if (m_hWnd)
        Invalidate(FALSE);
}

// The caption has its own flag because its colour is chosen separately; the bitmap is chosen from
// the window's enabled state.
void CBLBitmapButton::Enable(BOOL enable) {
    ::EnableWindow(m_hWnd, enable);
    captionEnabled = enable;
    Invalidate(FALSE);
}

BOOL CBLBitmapButton::GetBitmapSize(SIZE *size) const {
    if (!size)
        return FALSE;
    size->cx = width;
    size->cy = height;
    return width > 0;
}

// Takes effect with the next caption or repaint. Any margin of 1 or more also makes DrawItem use
// textColor for the caption.
void CBLBitmapButton::SetTextMargins(int left, int top, int right, int bottom, BOOL autoWidthOn) {
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
    autoWidth = autoWidthOn;
}

void CBLBitmapButton::SetFont(int fontHeight, const wchar_t *face) {
    SetFontEx(fontHeight, face, FW_NORMAL);
}

void CBLBitmapButton::SetFontEx(int fontHeight, const wchar_t *face, int weight) {
    font.Reset(::CreateFontW(fontHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face));
}

// Needs a window. The measurement uses the button's own font if one was set, else the font the
// window reports through WM_GETFONT.
SIZE CBLBitmapButton::MeasureCaption() const {
    SIZE size = {};
    classlib::WindowDC dc(m_hWnd);
    HFONT use = font ? font.Get() : reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    classlib::SelectGuard select(dc, use);
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    return size;
}

void CBLBitmapButton::SetCaption(const wchar_t *text) {
    caption = text ? text : L"";
    const int textWidth = MeasureCaption().cx;
    if (autoWidth) {
        // Widens the button but never narrows it: at width 60 a text of 50 does not fit in 45, so
        // the width becomes 65, and a shorter caption later leaves it there.
        if (width - 15 < textWidth) {
            width = textWidth + 15;
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    } else {
        // A caption too long for the button is aligned left so its beginning stays readable. At
        // width 60 the limit is 60 - 24 = 36.
        textFormat = (width - 24 < textWidth) ? kFormatLeft : kFormatCentred;
    }
    Invalidate(FALSE);
}

// For an image with text to its right. Unlike SetCaption it sets the width afresh each time, so
// the button can shrink, and it also moves and shows the window. Text of 80 with 30 extra and a
// maximum of 100 gives 100. The stock null brush is what OnChildNotify returns to the parent,
// leaving the background unpainted; stock objects need no deletion.
void CBLBitmapButton::SetIconCaption(const wchar_t *text, int x, int y, int maxWidth, int extraWidth) {
    bkBrush = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    iconCaption = TRUE;
    caption = text ? text : L"";
    width = MeasureCaption().cx + extraWidth;
    if (width > maxWidth)
        width = maxWidth;
    ::SetWindowPos(m_hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    textFormat = kFormatLeft;
    Invalidate(FALSE);
}

void CBLBitmapButton::DrawItem(DRAWITEMSTRUCT *item) {
    HDC dc = item->hDC;
    HBITMAP image = bitmapNormal.Get();
    // The order sets the priority: disabled, then checked, then hover. A disabled button without a
    // disabled image falls through to the others.
    if (!::IsWindowEnabled(m_hWnd) && bitmapDisabled)
        image = bitmapDisabled.Get();
    else if (checked)
        image = bitmapPressed.Get();
    else if (hover && bitmapHover)
        image = bitmapHover.Get();
    const SIZE imageSize = classlib::BitmapSize(image);
    if (image) {
        const RECT &rc = item->rcItem;
        const int buttonWidth = rc.right - rc.left;
        // A button wider than its image stretches it sideways only, keeping the image's height. In
        // icon mode the image keeps its size, because the caption belongs beside it.
        if (!iconCaption && buttonWidth > imageSize.cx) {
            classlib::BitmapDC source(dc, image);
            ::SetStretchBltMode(dc, COLORONCOLOR);
            ::StretchBlt(dc, rc.left, rc.top, buttonWidth, imageSize.cy, source, 0, 0, imageSize.cx,
                         imageSize.cy, SRCCOPY);
        } else {
            classlib::DrawBitmap(dc, image, rc.left, rc.top);
        }
    }
    if (caption.empty())
        return;
    classlib::SelectGuard select(dc, font.Get());
    ::SetBkMode(dc, TRANSPARENT);
    RECT text = item->rcItem;
    // With no margin set the caption uses the whole button and keeps the DC's text colour unless
    // it is disabled.
    if (marginLeft < 1 && marginTop < 1 && marginRight < 1 && marginBottom < 1) {
        if (!captionEnabled)
            ::SetTextColor(dc, kDisabledTextColor);
    } else {
        text.left += marginLeft;
        text.top += marginTop;
        text.right -= marginRight;
        text.bottom -= marginBottom;
        ::SetTextColor(dc, textColor);
    }
    if (iconCaption)
        text.left = item->rcItem.left + imageSize.cx + 8;
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, textFormat);
}

bool CBLBitmapButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_CTLCOLORBTN || message == WM_CTLCOLORSTATIC) {
        // Answers the parent's colour request only when a brush is set; returning false lets the
        // usual handling go on.
        result = reinterpret_cast<LRESULT>(bkBrush);
        return bkBrush != nullptr;
    }
    return CButton::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CBLBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Until SetBitmaps has succeeded, moves and presses are swallowed, so a button with no images
    // cannot be pressed or start hover tracking.
    if (!mouseInput && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK))
        return 0;
    // Done before the switch because several cases return early. The message is rebuilt for the
    // tooltip, and the casts to short keep screen positions negative on monitors left of or above
    // the primary one.
    if (toolTip.m_hWnd) {
        const DWORD pos = ::GetMessagePos();
        MSG msg = {m_hWnd,
                   message,
                   wParam,
                   lParam,
                   static_cast<DWORD>(::GetMessageTime()),
                   {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))}};
        toolTip.RelayEvent(&msg);
    }
    switch (message) {
    case WM_MOUSEMOVE:
        // The hover flag makes the tracking request go out once per entry. Windows drops the
        // request when it sends WM_MOUSELEAVE, which clears the flag so the next move can ask
        // again.
        if (!hover && bitmapHover) {
            hover = TRUE;
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE | TME_HOVER, m_hWnd, HOVER_DEFAULT};
            ::TrackMouseEvent(&track);
            Invalidate(FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        hover = FALSE;
        Invalidate(FALSE);
        break;
    case WM_LBUTTONDOWN:
        // A toggle flips as soon as it is pressed; a plain button is checked only while held down.
        checked = toggles ? !checked : TRUE;
        Invalidate(FALSE);
        break;
    case WM_LBUTTONUP: {
        // The default handling runs first because it sends the click notification: the parent's
        // handler then sees a toggle's new state through BM_GETCHECK.
        const LRESULT result = Default();
        const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const RECT client = GetClientRect();
        if (toggles) {
            // Releasing outside the button cancels the press, so the flip made on the way down is
            // undone.
            if (!::PtInRect(&client, at))
                checked = !checked;
        } else {
            checked = FALSE;
        }
        Invalidate(FALSE);
        return result;
    }
    case WM_LBUTTONDBLCLK:
        // The second press of a double click stops here: it neither flips the state nor reaches
        // the button class.
        Invalidate(FALSE);
        return 0;
    // An owner-drawn button keeps no check state of its own: the object answers for it, so
    // CheckDlgButton and IsDlgButtonChecked work on it as on any check box.
    case BM_GETCHECK:
        return checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Any value other than BST_CHECKED clears the state, the indeterminate one included.
        SetCheck(wParam == BST_CHECKED ? TRUE : FALSE);
        return 0;
    case WM_SETCURSOR:
        // Returning TRUE ends cursor handling, so the cursor stays as it was.
        if (!mouseInput)
            return TRUE;
        // Prefers the hand cursor from the resource module and falls back to the system's when
        // that is not found.
        if (::IsWindowEnabled(m_hWnd) && handCursorWanted) {
            HCURSOR hand = ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_KIT_HAND));
            ::SetCursor(hand ? hand : ::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_GETDLGCODE:
        // Asks the dialog manager to pass character messages to the button instead of treating
        // them as mnemonics.
        return Default() | DLGC_WANTCHARS;
    default:
        break;
    }
    return Default();
}
