/*
 * Builds, paints and runs a popup of room-type image buttons tied together by control ids.
 * OnInitDialog binds the buttons, takes their pictures from the room type table, then moves or
 * hides each one as LayoutRoomTypePicker decides; a click looks its id up in the same table to
 * find the command for the parent. Paint relies on rightEdge and labelFont, which OnInitDialog
 * sets. The session may be null: then no type counts as available and the strip labels stay empty.
 */
#include "ConfTypeSelectDlg.h"

#include "IConfDlg.h"
#include "RoomTypeTable.h"
#include "room/RoomCtrlDlg.h"
#include "shell/ClientLog.h"

namespace {
// The picker's 33 buttons: 1464 to 1493, then 1545, 1547 and 1548.
constexpr UINT ButtonId(size_t i) {
    // i must stay below kButtons (33). Index 29 gives 1493 and 30 gives 1545, but 32 and anything
    // above it give 1548, so a larger count would bind one control twice.
    return i < 30 ? static_cast<UINT>(1464 + i) : i == 30 ? 1545u : i == 31 ? 1547u : 1548u;
}

// Searches the table from the start; the first row with the id wins. Null means that no type uses
// the button, and callers must check for it.
const RoomTypeRow *RowOfButton(UINT id) {
    size_t count = 0;
    const RoomTypeRow *rows = RoomTypeRows(count);
    for (size_t i = 0; i < count; ++i)
        if (rows[i].button == id)
            return &rows[i];
    return nullptr;
}

IConfDlg *Session() {
    return g_pConfDlg;
}
} // namespace

CConfTypeSelectDlg::CConfTypeSelectDlg(int x, int y, classlib::CWnd *parent)
    : CDialog(kTemplate, parent), anchorX(x), anchorY(y), parent(parent) {}

BOOL CConfTypeSelectDlg::Create() {
    return CDialog::Create(kTemplate, parent);
}

BOOL CConfTypeSelectDlg::OnInitDialog() {
    IConfDlg *s = Session();
    for (size_t i = 0; i < kButtons; ++i) {
        const UINT id = ButtonId(i);
        buttons[i].SubclassDlgItem(id, m_hWnd);
        // The unplaced types' buttons show their VGA twins' pictures (the table carries them).
        if (const RoomTypeRow *row = RowOfButton(id))
            buttons[i].SetBitmaps(row->bitmaps[0], row->bitmaps[1], row->bitmaps[2], 0);
    }
    if (s) {
        LOGFONTW font = {};
        font.lfWeight = FW_BOLD;
        // In tenths of a degree: the line of text runs straight down. lfOrientation stays 0, and
        // the GM_ADVANCED mode set in Paint lets the two angles differ, so the letters themselves
        // stay upright inside the narrow strip.
        font.lfEscapement = -900;
        font.lfHeight = _wtoi(s->LoadText(L"IDS_DEFAULT_FONTSIZE").c_str());
        font.lfCharSet = DEFAULT_CHARSET;
        const std::wstring face = s->LoadText(L"IDS_DEFAULT_FONT");
        // _TRUNCATE cuts a face name that does not fit LF_FACESIZE; without it an overlong name
        // would raise the invalid parameter handler.
        wcsncpy_s(font.lfFaceName, face.c_str(), _TRUNCATE);
        labelFont.Reset(::CreateFontIndirectW(&font));
    }
    tooltip.Create(m_hWnd);
    tooltip.Activate(TRUE);

    const PickerLayout layout =
        LayoutRoomTypePicker([s](uint16_t type) { return s && s->IsRoomTypeAvailable(type); });
    for (const PickerButton &b : layout.buttons) {
        const HWND button = ::GetDlgItem(m_hWnd, b.button);
        if (!button)
            continue;
        // A hidden button stays bound to its control but is neither placed nor given a tooltip.
        if (!b.shown) {
            ::ShowWindow(button, SW_HIDE);
            continue;
        }
        ::SetWindowPos(button, nullptr, b.x, b.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (s)
            if (const RoomTypeRow *row = FindRoomType(b.type))
                s->AddToolTipText(tooltip.m_hWnd, button, row->textKey);
    }
    // Kept because Paint draws its separators to rightEdge + 5. The window's right side lands on
    // the anchor: with anchorX 500 and rightEdge 300 it starts at 195 and is 305 wide.
    rightEdge = layout.rightEdge;
    height = layout.height;
    ::SetWindowPos(m_hWnd, HWND_TOP, anchorX - rightEdge - 5, anchorY, rightEdge + 5, height, SWP_SHOWWINDOW);
    return TRUE;
}

BOOL CConfTypeSelectDlg::DestroyWindow() {
    // The comparison with this leaves the pointer alone when the room control window already holds
    // a different picker.
    if (IConfDlg *s = Session(); s && s->roomCtrl && s->roomCtrl->roomTypePicker == this)
        s->roomCtrl->roomTypePicker = nullptr;
    return CDialog::DestroyWindow();
}

void CConfTypeSelectDlg::PostNcDestroy() {
    // Gone with its owner too: the room control window must not keep the pointer.
    if (IConfDlg *s = Session(); s && s->roomCtrl && s->roomCtrl->roomTypePicker == this)
        s->roomCtrl->roomTypePicker = nullptr;
    // The object must have been created with new, and no caller may touch it once its window is
    // destroyed.
    delete this;
}

void CConfTypeSelectDlg::Hide() {
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CConfTypeSelectDlg::PreTranslateMessage(MSG *msg) {
    // Relayed before the key test and the base class, because the tooltip has to see mouse
    // messages that are dispatched to the buttons.
    if (tooltip.m_hWnd)
        tooltip.RelayEvent(msg);
    // Taking these keys here keeps them from the dialog's own handling, where Space would press
    // the focused button.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) &&
        (msg->wParam == VK_CANCEL || msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN ||
         msg->wParam == VK_SPACE)) {
        Hide();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CConfTypeSelectDlg::OnTypeButton(UINT id) {
    const RoomTypeRow *row = RowOfButton(id);
    // Sent, not posted, so the parent has handled the command before the picker hides. An id
    // without a table row sends nothing and just hides it.
    if (row && parent && parent->m_hWnd)
        ::SendMessageW(parent->m_hWnd, WM_COMMAND, row->menuCommand, 0);
    Hide();
}

void CConfTypeSelectDlg::Paint(HDC dc) {
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    classlib::UniqueBrush back(::CreateSolidBrush(RGB(252, 252, 252)));
    ::FillRect(dc, &client, back.Get());
    ::FrameRect(dc, &client, ::GetSysColorBrush(COLOR_BTNSHADOW));
    classlib::UniquePen pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW)));
    const HGDIOBJ oldPen = ::SelectObject(dc, pen.Get());
    // The separators lie in the gaps between the strips below: 137 between 135 and 139, 272
    // between 270 and 274.
    for (int y : {137, 272}) {
        ::MoveToEx(dc, 0, y, nullptr);
        ::LineTo(dc, rightEdge + 5, y);
    }
    ::SelectObject(dc, oldPen);
    const struct {
        int top, bottom;
        COLORREF colour;
        const wchar_t *key;
        int textY;
    } strips[] = {{2, 135, RGB(0x99, 0xBA, 0xCE), L"IDMS_LAYOUT_QVGA", 14},
                  {139, 270, RGB(0x79, 0xAC, 0xCB), L"IDMS_LAYOUT_VGA", 161},
                  {274, client.bottom - 2, RGB(0x59, 0x9D, 0xC6), L"IDMS_LAYOUT_HD", 296}};
    const int oldMode = ::SetGraphicsMode(dc, GM_ADVANCED);
    // Null without a label font; the restore at the end is then skipped and the text uses the font
    // already in the DC.
    const HGDIOBJ oldFont = labelFont ? ::SelectObject(dc, labelFont.Get()) : nullptr;
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkMode(dc, TRANSPARENT);
    IConfDlg *s = Session();
    for (const auto &strip : strips) {
        RECT r = {2, strip.top, 17, strip.bottom};
        classlib::UniqueBrush brush(::CreateSolidBrush(strip.colour));
        ::FillRect(dc, &r, brush.Get());
        const std::wstring text = s ? s->LoadText(strip.key) : std::wstring();
        ::TextOutW(dc, 9, strip.textY, text.c_str(), static_cast<int>(text.size()));
    }
    if (oldFont)
        ::SelectObject(dc, oldFont);
    ::SetGraphicsMode(dc, oldMode);
}

bool CConfTypeSelectDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            Hide();
        return false;
    // The whole background is drawn here, in the DC passed in wParam; returning TRUE stops the
    // default erase from painting over it.
    case WM_ERASEBKGND:
        Paint(reinterpret_cast<HDC>(wParam));
        result = TRUE;
        return true;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // Commands outside the two id ranges go to the base class.
        if ((id >= 1464 && id <= 1493) || (id >= 1545 && id <= 1548)) {
            OnTypeButton(id);
            result = 0;
            return true;
        }
        return CDialog::OnMessage(message, wParam, lParam, result);
    }
    default:
        return CDialog::OnMessage(message, wParam, lParam, result);
    }
}
