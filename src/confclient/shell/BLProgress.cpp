/*
 * Paints two progress meters that draw their own client area. CBLProgress keeps range, position
 * and caption itself; SetPos turns the position into a pixel length and invalidates the window
 * when that changes. CProgressCtrlX leaves range and position to the native control, asks for them
 * through PBM messages, and draws a gradient bar with text that changes colour at the bar's edge.
 * In both, WindowProc first offers a message to PaintMessage, which sends painting to Paint.
 */
#include "BLProgress.h"

#include "classlib/Button.h"
#include "classlib/Format.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>

namespace {
// The painting messages of a control that paints its whole client area itself; true when handled.
template <typename Control>
bool PaintMessage(Control &control, UINT message, WPARAM wParam, LRESULT &result) {
    switch (message) {
    case WM_PAINT: {
        classlib::PaintDC dc(control.m_hWnd);
        control.Paint(dc);
        result = 0;
        return true;
    }
    case WM_PRINTCLIENT:
        control.Paint(reinterpret_cast<HDC>(wParam));
        result = 0;
        return true;
    case WM_ERASEBKGND:
        result = TRUE;
        return true;
    default:
        return false;
    }
}
} // namespace

CBLProgress::CBLProgress() : bkColor(::GetSysColor(COLOR_WINDOW)), textBkColor(::GetSysColor(COLOR_WINDOW)) {}

void CBLProgress::SetRange(int lowerBound, int upperBound) {
    lower = lowerBound;
    upper = upperBound;
}

int CBLProgress::ComputeBarLength() const {
    // Equal bounds would divide by zero; such a meter shows no bar.
    if (upper == lower)
        return 0;
    const RECT client = GetClientRect();
    const int extent = vertical ? client.bottom - client.top : client.right - client.left;
    // Not limited to the range, and decimals are dropped: over 200 pixels and a range of 0 to 100,
    // position 25 gives 50 and 150 gives 300. The length only serves to detect change; Paint works
    // out the drawn bar itself.
    const double fraction = static_cast<double>(position - lower) / static_cast<double>(upper - lower);
    return static_cast<int>(fraction * extent);
}

int CBLProgress::SetPos(int newPosition) {
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return -1;
    const int previous = position;
    position = newPosition;
    const int length = ComputeBarLength();
    // Repaints only when the length changes by a whole pixel: in a range of 0 to 1000 over 200
    // pixels, 500 and 504 both give 100, while 506 gives 101 and redraws.
    if (length != barLength) {
        barLength = length;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return previous;
}

BOOL CBLProgress::SetBarBitmap(UINT id) {
    // Id 0 goes back to the solid bar colour; so does a bitmap that fails to load, but with FALSE
    // as the result.
    if (id == 0) {
        useBarBitmap = FALSE;
        barBitmap.Reset();
        return TRUE;
    }
    barBitmap.Reset(classlib::LoadResourceBitmap(id));
    useBarBitmap = barBitmap.IsValid();
    return useBarBitmap;
}

void CBLProgress::Paint(HDC target) {
    const RECT client = GetClientRect();
    if (lower >= upper)
        return;
    classlib::CMemDC dc(target, client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // Keeps the bar inside the client area: position 150 in 0 to 100 gives 1.0. The test above
    // rules out a zero divisor.
    const double fraction = std::clamp(static_cast<double>(position - lower) / (upper - lower), 0.0, 1.0);
    RECT bar = client;
    if (vertical)
        bar.top = client.bottom - static_cast<int>(height * fraction);
    else
        bar.right = client.left + static_cast<int>(width * fraction);

    if (useBarBitmap && barBitmap) {
        // In a horizontal meter the source is cut by the same fraction, so the bitmap is uncovered
        // as the bar grows, not squeezed: at 0.5, a bitmap 200 wide gives its left 100 columns.
        const SIZE size = classlib::BitmapSize(barBitmap.Get());
        classlib::BitmapDC source(dc, barBitmap.Get());
        ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchBlt(dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, source, 0, 0,
                     static_cast<int>(size.cx * fraction), size.cy, SRCCOPY);
    } else {
        classlib::UniqueBrush brush(::CreateSolidBrush(barColor));
        ::FillRect(dc, &bar, brush.Get());
    }
    RECT rest = client;
    if (vertical)
        rest.bottom = bar.top;
    else
        rest.left = bar.right;
    classlib::UniqueBrush background(::CreateSolidBrush(bkColor));
    ::FillRect(dc, &rest, background.Get());

    if (!caption.empty()) {
        classlib::SelectGuard select(dc, font);
        ::SetTextColor(dc, textColor);
        ::SetBkMode(dc, TRANSPARENT);
        RECT text = client;
        text.left += 5;
        text.right -= 5;
        ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
}

LRESULT CBLProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT painted = 0; PaintMessage(*this, message, wParam, painted))
        return painted;
    switch (message) {
    case WM_SIZE:
        // No position within the range gives -1, so the next SetPos to one redraws for the new
        // size.
        barLength = -1;
        break;
    case WM_SETTEXT:
        // The text is kept here and not passed on to Default, so the two messages below answer
        // from caption. A null pointer empties it.
        caption = lParam ? reinterpret_cast<const wchar_t *>(lParam) : L"";
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(caption.size());
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        // wParam counts the terminator: a buffer of 5 gets "Load" from "Loading". The test for 0
        // above keeps the subtraction from wrapping.
        const size_t n = std::min(caption.size(), static_cast<size_t>(wParam) - 1);
        auto *out = reinterpret_cast<wchar_t *>(lParam);
        caption.copy(out, n);
        out[n] = L'\0';
        return static_cast<LRESULT>(n);
    }
    default:
        break;
    }
    return Default();
}

// ---------------------------------------------------------------------- CProgressCtrlX

void CProgressCtrlX::SetRange32(int lowerBound, int upperBound) {
    if (m_hWnd)
        ::SendMessageW(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(lowerBound),
                       static_cast<LPARAM>(upperBound));
}

int CProgressCtrlX::SetPos(int newPosition) {
    if (!m_hWnd)
        return -1;
    return static_cast<int>(::SendMessageW(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(newPosition), 0));
}

int CProgressCtrlX::GetPos() const {
    return m_hWnd ? static_cast<int>(::SendMessageW(m_hWnd, PBM_GETPOS, 0, 0)) : 0;
}

void CProgressCtrlX::SetBkColor(COLORREF color) {
    bkColor = color;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CProgressCtrlX::SetGradientColors(COLORREF start, COLORREF end) {
    startColor = start;
    endColor = end;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CProgressCtrlX::SetTextColors(COLORREF overBar, COLORREF overBackground) {
    barTextColor = overBar;
    backgroundTextColor = overBackground;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CProgressCtrlX::SetTextFormat(const std::wstring &format) {
    textFormat = format;
    if (m_hWnd)
        Invalidate(FALSE);
}

int CProgressCtrlX::Percent() const {
    if (!m_hWnd)
        return 0;
    PBRANGE range{};
    ::SendMessageW(m_hWnd, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    // 64 bits keep the span and the product with 100 from overflowing. Decimals are dropped: in a
    // range of 50 to 250, position 100 gives 50 * 100 / 200 = 25 and 249 gives 99, so 100 appears
    // only at the top.
    const int64_t span = static_cast<int64_t>(range.iHigh) - range.iLow;
    if (span <= 0)
        return 0;
    const int64_t done = std::clamp<int64_t>(static_cast<int64_t>(GetPos()) - range.iLow, 0, span);
    return static_cast<int>(done * 100 / span);
}

std::wstring CProgressCtrlX::Text() const {
    if (textFormat.empty())
        return {};
    return classlib::FormatIntegers(textFormat, {Percent()}).value_or(textFormat);
}

void CProgressCtrlX::Paint(HDC target) {
    const RECT client = GetClientRect();
    classlib::CMemDC dc(target, client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    RECT bar = client;
    bar.right = client.left + static_cast<int>(static_cast<int64_t>(width) * Percent() / 100);

    // The gradient runs over the whole width, so the bar's colour at a point does not change as
    // it grows; equal end colours make one fill.
    if (startColor == endColor) {
        classlib::UniqueBrush brush(::CreateSolidBrush(startColor));
        ::FillRect(dc, &bar, brush.Get());
    } else {
        for (int x = bar.left; x < bar.right; ++x) {
            // Dividing by width - 1 lets the last column reach the end colour: with a width of
            // 101, a channel going from 0 to 200 is 100 at column 50. A width of 1 would divide by
            // zero, so it takes the start colour.
            const int64_t at = width > 1 ? x - client.left : 0, of = width > 1 ? width - 1 : 1;
            const auto mix = [&](BYTE a, BYTE b) { return static_cast<BYTE>(a + (b - a) * at / of); };
            classlib::UniqueBrush brush(
                ::CreateSolidBrush(RGB(mix(GetRValue(startColor), GetRValue(endColor)),
                                       mix(GetGValue(startColor), GetGValue(endColor)),
                                       mix(GetBValue(startColor), GetBValue(endColor)))));
            const RECT column = {x, bar.top, x + 1, bar.bottom};
            ::FillRect(dc, &column, brush.Get());
        }
    }
    RECT rest = client;
    rest.left = bar.right;
    classlib::UniqueBrush background(::CreateSolidBrush(bkColor));
    ::FillRect(dc, &rest, background.Get());

    const std::wstring text = Text();
    if (text.empty() || width <= 0 || height <= 0)
        return;
    classlib::SelectGuard select(dc, font ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    ::SetBkMode(dc, TRANSPARENT);
    RECT area = client;
    const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    // The same text is drawn at the same place, clipped first to the bar and then to the rest, so
    // a letter across the edge shows both colours. RestoreDC must undo the first clip:
    // IntersectClipRect only shrinks the region, and the second pass would draw nothing.
    for (int part = 0; part < 2; ++part) {
        const RECT &clip = part == 0 ? bar : rest;
        if (clip.right <= clip.left)
            continue;
        const int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
        ::SetTextColor(dc, part == 0 ? barTextColor : backgroundTextColor);
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, flags);
        ::RestoreDC(dc, saved);
    }
}

LRESULT CProgressCtrlX::WindowProc(UINT message, WPARAM wParam, LPARAM) {
    if (LRESULT painted = 0; PaintMessage(*this, message, wParam, painted))
        return painted;
    switch (message) {
    case PBM_SETPOS:
    case PBM_SETRANGE32:
    case PBM_DELTAPOS: {
        // The control must take the new value before the repaint, since Paint reads it back
        // through Percent. Messages sent straight to the window are covered too.
        const LRESULT previous = Default();
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return previous;
    }
    default:
        break;
    }
    return Default();
}
