#include "BLProgress.h"

#include "classlib/Button.h"

#include <algorithm>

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
    const double fraction = static_cast<double>(position - lower) / static_cast<double>(upper - lower);
    return static_cast<int>(fraction * extent);
}

int CBLProgress::SetPos(int newPosition) {
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return -1;
    const int previous = position;
    position = newPosition;
    const int length = ComputeBarLength();
    if (length != barLength) {
        barLength = length;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return previous;
}

BOOL CBLProgress::SetBarBitmap(UINT id) {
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
    const double fraction = std::clamp(static_cast<double>(position - lower) / (upper - lower), 0.0, 1.0);
    RECT bar = client;
    if (vertical)
        bar.top = client.bottom - static_cast<int>(height * fraction);
    else
        bar.right = client.left + static_cast<int>(width * fraction);

    if (useBarBitmap && barBitmap) {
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
    switch (message) {
    case WM_PAINT: {
        classlib::PaintDC dc(m_hWnd);
        Paint(dc);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return TRUE; // the paint covers the whole client area
    case WM_SIZE:
        barLength = -1;
        break;
    case WM_SETTEXT:
        caption = lParam ? reinterpret_cast<const wchar_t *>(lParam) : L"";
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(caption.size());
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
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
