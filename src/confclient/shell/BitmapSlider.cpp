/*
 * Turns a static control into a horizontal slider that maps between pixels and a clamped position.
 * Mouse input goes through PositionAt to SetPos and is reported to the parent by Notify; trackbar
 * messages go to the same setters but report nothing, so a parent can set the position without
 * hearing its own change. The held flag marks a drag from the press until the release or the loss
 * of the capture.
 */
#include "BitmapSlider.h"

#include "classlib/Button.h"

#include <commctrl.h>

void CBitmapSlider::PreSubclassWindow() {
    // Clicks reach a static only with SS_NOTIFY.
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | SS_NOTIFY);
}

void CBitmapSlider::SetRange(int newLow, int newHigh, BOOL redraw) {
    // A reversed range shrinks to its lower end: 10 to 5 becomes 10 to 10.
    if (newHigh < newLow)
        newHigh = newLow;
    low = newLow;
    high = newHigh;
    // Clamps the old position into the new range, so low and high must be set before it.
    SetPos(position);
    if (redraw && m_hWnd)
        Invalidate(TRUE);
}

void CBitmapSlider::SetPos(int newPosition) {
    position = newPosition < low ? low : newPosition > high ? high : newPosition;
    if (m_hWnd)
        Invalidate(TRUE);
}

BOOL CBitmapSlider::SetBitmaps(UINT channel, UINT thumb) {
    // An id of 0 drops an earlier picture and returns to the plain drawing.
    channelBitmap.Reset(channel ? classlib::LoadResourceBitmap(channel) : nullptr);
    thumbBitmap.Reset(thumb ? classlib::LoadResourceBitmap(thumb) : nullptr);
    if (m_hWnd)
        Invalidate(TRUE);
    return (channel == 0 || channelBitmap) && (thumb == 0 || thumbBitmap);
}

int CBitmapSlider::PositionAt(int x) const {
    const RECT client = GetClientRect();
    const int track = client.right - kThumbWidth;
    if (track <= 0 || high == low)
        return low;
    // The thumb's centre follows the pointer, so half its width is taken off.
    const int offset = x - kThumbWidth / 2;
    const int clamped = offset < 0 ? 0 : offset > track ? track : offset;
    // Half the track is added to round to the nearest position. With a client width of 108 the
    // track is 100; in a range of 0 to 10, x = 57 gives offset 53 and (530 + 50) / 100 = 5, while
    // x = 59 gives 6. The wide type keeps the product from overflowing.
    return low + static_cast<int>((static_cast<long long>(clamped) * (high - low) + track / 2) / track);
}

int CBitmapSlider::ThumbLeft() const {
    const RECT client = GetClientRect();
    const int track = client.right - kThumbWidth;
    if (track <= 0 || high == low)
        return 0;
    // The reverse of PositionAt: position 5 of 0 to 10 on a track of 100 puts the left edge at 50.
    return static_cast<int>(static_cast<long long>(position - low) * track / (high - low));
}

void CBitmapSlider::Notify(UINT message) const {
    const HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::PostMessageW(parent, message, static_cast<WPARAM>(::GetDlgCtrlID(m_hWnd)), position);
}

void CBitmapSlider::Paint(HDC dc) const {
    const RECT client = GetClientRect();
    ::FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    if (channelBitmap) {
        classlib::DrawBitmap(dc, channelBitmap.Get(), 0, 0);
    } else {
        RECT line = {0, client.bottom / 2 - 1, client.right, client.bottom / 2 + 1};
        ::FillRect(dc, &line, reinterpret_cast<HBRUSH>(COLOR_BTNSHADOW + 1));
    }
    const int left = ThumbLeft();
    if (thumbBitmap) {
        classlib::DrawBitmap(dc, thumbBitmap.Get(), left, 0);
    } else {
        RECT thumb = {left, 0, left + kThumbWidth, client.bottom};
        ::FillRect(dc, &thumb, reinterpret_cast<HBRUSH>(held ? COLOR_HIGHLIGHT + 1 : COLOR_BTNSHADOW + 1));
    }
}

LRESULT CBitmapSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case TBM_SETRANGE:
        SetRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                 static_cast<BOOL>(wParam));
        return 0;
    case TBM_SETRANGEMIN:
        // A minimum above the current maximum pulls the maximum up with it: 200 on a range of 0 to
        // 100 gives 200 to 200 until the maximum is set.
        SetRange(static_cast<int>(lParam), high, static_cast<BOOL>(wParam));
        return 0;
    case TBM_SETRANGEMAX:
        SetRange(low, static_cast<int>(lParam), static_cast<BOOL>(wParam));
        return 0;
    case TBM_SETPOS:
        SetPos(static_cast<int>(lParam));
        return 0;
    case TBM_GETPOS:
        return position;
    case TBM_GETRANGEMIN:
        return low;
    case TBM_GETRANGEMAX:
        return high;
    case WM_LBUTTONDOWN:
        if (!::IsWindowEnabled(m_hWnd))
            break;
        held = TRUE;
        ::SetCapture(m_hWnd);
        SetPos(PositionAt(static_cast<short>(LOWORD(lParam))));
        Notify(kMsgMoving);
        return 0;
    case WM_MOUSEMOVE:
        if (!held)
            break;
        // Moves within the same position are dropped, so the parent hears only of changes.
        if (const int at = PositionAt(static_cast<short>(LOWORD(lParam))); at != position) {
            SetPos(at);
            Notify(kMsgMoving);
        }
        return 0;
    case WM_LBUTTONUP:
        if (!held)
            break;
        // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
        // at once and that case would otherwise report the end of the drag a second time.
        held = FALSE;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        SetPos(PositionAt(static_cast<short>(LOWORD(lParam))));
        Notify(kMsgMoved);
        return 0;
    case WM_CAPTURECHANGED:
        if (held && reinterpret_cast<HWND>(lParam) != m_hWnd) {
            // The capture was taken away: the drag ends where it stands.
            held = FALSE;
            Notify(kMsgMoved);
            Invalidate(TRUE);
        }
        break;
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so a separate erase would only add flicker.
        return 1;
    case WM_PAINT: {
        classlib::PaintDC dc(m_hWnd);
        Paint(dc);
        return 0;
    }
    default:
        break;
    }
    return Default();
}
