/*
 * Shows a small topmost window of colour swatches and reports the outcome to its parent by posted
 * messages. The constructor creates the window, ties the object to it and captures the mouse.
 * Input then reaches OnMessage, where HitTest turns a point into one number, a swatch index or a
 * negative row code, that hover, Paint and Choose all share. Choose posts the colour and calls
 * Close, which destroys the window; WndProc deletes the object on WM_NCDESTROY. After Close
 * returns, no member may be touched.
 */
#include "ColourPopup.h"

#include "BLColorDialog.h"

#include "classlib/Gdi.h"

#include <exception>

namespace {

constexpr wchar_t kClassName[] = L"VelmoraColourPopup";
constexpr int kMargin = 4;

// The usual 40 colours of a colour picker, in rows of eight.
constexpr COLORREF kColours[CColourPopup::kColumns * CColourPopup::kRows] = {
    RGB(0x00, 0x00, 0x00), RGB(0xA5, 0x2A, 0x00), RGB(0x00, 0x40, 0x40), RGB(0x00, 0x55, 0x00),
    RGB(0x00, 0x00, 0x5E), RGB(0x00, 0x00, 0x8B), RGB(0x4B, 0x00, 0x82), RGB(0x28, 0x28, 0x28),
    RGB(0x8B, 0x00, 0x00), RGB(0xFF, 0x68, 0x20), RGB(0x8B, 0x8B, 0x00), RGB(0x00, 0x93, 0x00),
    RGB(0x38, 0x8E, 0x8E), RGB(0x00, 0x00, 0xFF), RGB(0x7B, 0x7B, 0xC0), RGB(0x66, 0x66, 0x66),
    RGB(0xFF, 0x00, 0x00), RGB(0xFF, 0xAD, 0x5B), RGB(0x32, 0xCD, 0x32), RGB(0x3C, 0xB3, 0x71),
    RGB(0x7F, 0xFF, 0xD4), RGB(0x7D, 0x9E, 0xC0), RGB(0x80, 0x00, 0x80), RGB(0x7F, 0x7F, 0x7F),
    RGB(0xFF, 0xC0, 0xCB), RGB(0xFF, 0xD7, 0x00), RGB(0xFF, 0xFF, 0x00), RGB(0x00, 0xFF, 0x00),
    RGB(0x40, 0xE0, 0xD0), RGB(0xC0, 0xFF, 0xFF), RGB(0x48, 0x00, 0x48), RGB(0xC0, 0xC0, 0xC0),
    RGB(0xFF, 0xE4, 0xE1), RGB(0xD2, 0xB4, 0x8C), RGB(0xFF, 0xFF, 0xE0), RGB(0x98, 0xFB, 0x98),
    RGB(0xAF, 0xEE, 0xEE), RGB(0x68, 0x83, 0x8B), RGB(0xE6, 0xE6, 0xFA), RGB(0xFF, 0xFF, 0xFF),
};

void RegisterPopupClass() {
    WNDCLASSW wc = {};
    wc.style = CS_DROPSHADOW;
    // The class starts with the default procedure, so messages sent during creation do not reach
    // an object that is not yet attached. No background brush is set, because Paint fills the
    // whole client area.
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    ::RegisterClassW(&wc); // already registered on later popups
}

} // namespace

CColourPopup::CColourPopup(int x, int y, COLORREF currentColour, COLORREF defaultValue, HWND parentWindow,
                           const wchar_t *defaultLabel, const wchar_t *customLabel, BOOL besideRight,
                           BOOL below)
    : current(currentColour), defaultColour(defaultValue), parent(parentWindow),
      defaultText(defaultLabel ? defaultLabel : L""), customText(customLabel ? customLabel : L""),
      customBesideRight(besideRight), customBelow(below) {
    RegisterPopupClass();
    // With both text rows the window is 2 x 4 + 8 x 18 = 152 wide and 8 + 5 x 18 + 22 + 22 + 2 =
    // 144 high; an empty label leaves out its row.
    const int width = 2 * kMargin + kColumns * kCell;
    const int height = 2 * kMargin + kRows * kCell + (defaultText.empty() ? 0 : kTextRow) +
                       (customText.empty() ? 0 : kTextRow) + 2; // 2: the frame
    m_hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"", WS_POPUP | WS_BORDER, x, y,
                               width, height, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!m_hWnd) {
        delete this;
        return;
    }
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CColourPopup::WndProc));
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::SetFocus(m_hWnd);
    // Clicks anywhere come here, so a click outside closes the popup.
    ::SetCapture(m_hWnd);
}

// An index outside the table, including the negative row codes, gives CLR_INVALID.
COLORREF CColourPopup::SwatchColour(int index) {
    return index >= 0 && index < kColumns * kRows ? kColours[index] : CLR_INVALID;
}

// The default row pushes the grid down by its height. With it, index 13 is column 5 of row 1, so
// the rectangle is 94, 44 to 112, 62.
RECT CColourPopup::SwatchRect(int index) const {
    const int top = kMargin + (defaultText.empty() ? 0 : kTextRow);
    const int x = kMargin + (index % kColumns) * kCell;
    const int y = top + (index / kColumns) * kCell;
    return RECT{x, y, x + kCell, y + kCell};
}

// Must follow the same layout as Paint. The margins around the swatches count as kNone.
int CColourPopup::HitTest(POINT p) const {
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    // While the mouse is captured, points outside the window arrive too; without this test, one
    // level with a text row would count as a hit on it.
    if (!::PtInRect(&client, p))
        return kNone;
    if (!defaultText.empty() && p.y >= kMargin && p.y < kMargin + kTextRow)
        return kDefaultRow;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const RECT rc = SwatchRect(i);
        if (::PtInRect(&rc, p))
            return i;
    }
    // The bottom of the last swatch row, 26 + 5 x 18 = 116 when there is a default row. The custom
    // row then takes y from 116 to 137, while Paint draws it from 118 to leave a gap.
    const int customTop = SwatchRect(kColumns * (kRows - 1)).bottom;
    if (!customText.empty() && p.y >= customTop && p.y < customTop + kTextRow)
        return kCustomRow;
    return kNone;
}

POINT CColourPopup::CustomDialogPosition(const RECT &popup, BOOL besideRight, BOOL below) {
    return POINT{besideRight ? popup.right : popup.left, below ? popup.bottom : popup.top};
}

// Also serves WM_PRINTCLIENT, so it draws only to the given device context and changes no state.
void CColourPopup::Paint(HDC dc) const {
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    classlib::UniqueBrush face(::CreateSolidBrush(::GetSysColor(COLOR_3DFACE)));
    ::FillRect(dc, &client, face.Get());
    ::SetBkMode(dc, TRANSPARENT);
    classlib::SelectGuard font(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    auto textRow = [&](const std::wstring &text, int top, int hit) {
        RECT row = {kMargin, top, client.right - kMargin, top + kTextRow - 2};
        ::DrawEdge(dc, &row, hover == hit ? EDGE_RAISED : BDR_SUNKENOUTER, BF_RECT);
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &row,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    };
    if (!defaultText.empty())
        textRow(defaultText, kMargin, kDefaultRow);
    for (int i = 0; i < kColumns * kRows; ++i) {
        RECT rc = SwatchRect(i);
        // The hovered swatch is drawn raised even when it is also the current colour; otherwise
        // the current one is sunken. A current colour that is not in the table marks nothing.
        if (i == hover || kColours[i] == current)
            ::DrawEdge(dc, &rc, i == hover ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT);
        // The inset of 3 keeps the fill from covering the edge just drawn.
        RECT inner = {rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3};
        classlib::UniqueBrush swatch(::CreateSolidBrush(kColours[i]));
        ::FillRect(dc, &inner, swatch.Get());
        classlib::UniqueBrush grey(::CreateSolidBrush(RGB(0x80, 0x80, 0x80)));
        ::FrameRect(dc, &inner, grey.Get());
    }
    if (!customText.empty())
        textRow(customText, SwatchRect(kColumns * (kRows - 1)).bottom + 2, kCustomRow);
}

void CColourPopup::Close() {
    // ReleaseCapture sends WM_CAPTURECHANGED back to this window before it returns, and that
    // handler calls Close again. Without the flag the parent could get a second message and the
    // window would be destroyed twice.
    if (closing)
        return;
    closing = true;
    // Posted, not sent, so the parent handles it from its message loop and not in the middle of
    // this teardown.
    if (!reported)
        ::PostMessageW(parent, kColourCancelledMessage, 0, 0);
    // When the capture has already gone to another window, it must be left there.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    ::DestroyWindow(m_hWnd);
}

// The reported flag is set before Close, which would otherwise post a cancellation after the
// colour. A hit of kNone, such as a click outside or on a margin, ends in a plain Close and so in
// a cancellation.
void CColourPopup::Choose(int hit) {
    if (hit >= 0) {
        reported = true;
        ::PostMessageW(parent, kColourChosenMessage, static_cast<WPARAM>(kColours[hit]), 0);
        Close();
    } else if (hit == kDefaultRow) {
        reported = true;
        ::PostMessageW(parent, kColourChosenMessage, static_cast<WPARAM>(defaultColour), 0);
        Close();
    } else if (hit == kCustomRow) {
        RECT own = {};
        ::GetWindowRect(m_hWnd, &own);
        const POINT at = CustomDialogPosition(own, customBesideRight, customBelow);
        // Close deletes this object, so all that is needed afterwards is copied to locals first.
        const HWND owner = parent;
        const COLORREF start = current;
        reported = true; // by the custom dialog's answer below
        Close();         // the popup goes first; the modal dialog must not find it holding the mouse
        CBLColorDialog dialog(start, CC_FULLOPEN, owner);
        dialog.x = at.x;
        dialog.y = at.y;
        // Close kept quiet because reported was set, so both outcomes of the dialog must post a
        // message, or the opener would not learn that the choice is over.
        if (dialog.DoModal() == IDOK)
            ::PostMessageW(owner, kColourChosenMessage, static_cast<WPARAM>(dialog.GetColor()), 0);
        else
            ::PostMessageW(owner, kColourCancelledMessage, 0, 0);
    } else {
        Close();
    }
}

LRESULT CColourPopup::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        classlib::PaintDC dc(m_hWnd);
        Paint(dc);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_MOUSEMOVE: {
        // With the mouse captured, coordinates left of or above the window are negative. The cast
        // to short keeps the sign; without it -5 would be read as 65531.
        const int hit =
            HitTest(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        if (hit != hover) {
            // The whole window is redrawn, since both the old and the new target change their
            // edge. Erasing is not needed, as Paint fills the background.
            hover = hit;
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        // The choice is made on release, so a popup opened while the button is still down takes
        // that release as its click.
        Choose(HitTest(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}));
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            Close();
        else if (wParam == VK_RETURN && hover != kNone)
            Choose(hover);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the popup is no longer in charge.
        if (reinterpret_cast<HWND>(lParam) != m_hWnd)
            Close();
        return 0;
    default:
        return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK CColourPopup::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        auto *self = reinterpret_cast<CColourPopup *>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // The pointer is cleared first, so that any later message gets default handling and not a
        // deleted object.
        if (message == WM_NCDESTROY) {
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            const LRESULT result = ::DefWindowProcW(hwnd, message, wParam, lParam);
            if (self) {
                self->m_hWnd = nullptr;
                delete self; // modeless: the popup owns itself
            }
            return result;
        }
        if (!self)
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        // The object may already be deleted when this returns, because Close destroys the window
        // inside the call; self must not be used after it.
        return self->OnMessage(message, wParam, lParam);
    } catch (...) {
        std::terminate(); // nothing may unwind through user32
    }
}
