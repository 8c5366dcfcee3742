/*
 * Keeps the colours, background brush and font of a static control and hands them over when the
 * parent's WM_CTLCOLORSTATIC comes back through OnChildNotify to CtlColor. The colour and mode
 * setters only store values, so a change shows at the next paint, while SetText redraws at once
 * through the parent. Both font setters end in ApplyFont, and SetWrappedText adds line breaks
 * before it goes through SetText.
 */
#include "BLStatic.h"

CBLStatic::CBLStatic() {
    // Opaque white until the constructor ends; a new static is transparent.
    bkMode = TRANSPARENT;
    bkBrush = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CBLStatic::SetTextColor(COLORREF color) {
    textColor = color;
}

void CBLStatic::SetBkColor(COLORREF color) {
    bkColor = color;
    // bkBrush may still point at the brush replaced here, so it has to be taken again straight
    // after.
    solidBrush.Reset(::CreateSolidBrush(color));
    bkBrush = solidBrush.Get();
}

void CBLStatic::SetBkMode(int mode) {
    bkMode = mode;
    if (mode == TRANSPARENT)
        bkBrush = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CBLStatic::SetColors(COLORREF text, COLORREF background, int mode) {
    SetTextColor(text);
    // SetBkColor installs a solid brush, and SetBkMode then swaps it for the null brush when the
    // mode is TRANSPARENT. In the other order a transparent control would end up with a solid
    // brush.
    SetBkColor(background);
    SetBkMode(mode);
}

void CBLStatic::ApplyFont(HFONT created) {
    // A font that could not be created leaves the current one in use.
    if (!created)
        return;
    // The control keeps using the old font until told, so swap first, then free it.
    classlib::UniqueFont old(font.Release());
    font.Reset(created);
    if (m_hWnd)
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(created), FALSE);
}

void CBLStatic::SetFont(int height, const wchar_t *face, int weightCode) {
    // For example, 702 gives weight 700 and style 2, which is bold italic.
    const int weight = weightCode / 100 * 100;
    const int style = weightCode % 100;
    ApplyFont(::CreateFontW(height, 0, 0, 0, weight, (style & 2) != 0, (style & 4) != 0, (style & 8) != 0,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, face));
}

void CBLStatic::SetFontWeight(int height, const wchar_t *face, int weight, int) {
    ApplyFont(::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face));
}

void CBLStatic::SetText(const wchar_t *text) {
    std::wstring shown;
    for (const wchar_t *p = text ? text : L""; *p; ++p) {
        shown += *p;
        if (*p == L'&')
            shown += L'&';
    }
    ::SetWindowTextW(m_hWnd, shown.c_str());
    RedrawParentArea();
}

void CBLStatic::SetWrappedText(const wchar_t *text) {
    const RECT client = GetClientRect();
    classlib::WindowDC dc(m_hWnd);
    HFONT current = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    classlib::SelectGuard select(dc, font ? font.Get() : current);
    // The text is measured before SetText doubles each '&', because the doubled sign is drawn as
    // one and would make lines break too early.
    const std::wstring wrapped =
        WrapText(text ? text : L"", client.right - client.left, [&dc](const std::wstring &piece) {
            SIZE size = {};
            ::GetTextExtentPoint32W(dc, piece.c_str(), static_cast<int>(piece.size()), &size);
            return static_cast<int>(size.cx);
        });
    SetText(wrapped.c_str());
}

void CBLStatic::RedrawParentArea() const {
    if (!m_hWnd || !::IsWindowVisible(m_hWnd))
        return;
    // The redraw goes to the parent, so the area must be in the parent's client coordinates.
    const RECT area = GetWindowRectInParent();
    ::RedrawWindow(::GetParent(m_hWnd), &area, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

HBRUSH CBLStatic::CtlColor(HDC dc) const {
    ::SetTextColor(dc, textColor);
    ::SetBkColor(dc, bkColor);
    ::SetBkMode(dc, bkMode);
    if (font)
        ::SelectObject(dc, font.Get());
    return bkBrush;
}

bool CBLStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT &result) {
    if (message != WM_CTLCOLORSTATIC)
        return false;
    result = reinterpret_cast<LRESULT>(CtlColor(reinterpret_cast<HDC>(wParam)));
    return true;
}
