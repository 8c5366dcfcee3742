/*
 * Runs a modeless zoom dialog that acts on its owner while it is open. Choosing a preset applies
 * it at once through ApplyZoom, and a typed value is applied with Return, the spin button or OK;
 * Cancel and the close button put back the zoom the dialog started with. The owner is told once
 * through OnZoomInputGone, and its pointer is cleared then, whichever way the window goes. The
 * object deletes itself after its window, but not while its own error box is still open.
 */
#include "InputDlg.h"

#include "SkinTitleBar.h"

#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "shell/InfoDlg2.h"
#include "shell/KitResourceIds.h"

#include "classlib/Format.h"
#include "classlib/Gdi.h"
#include "classlib/WinApp.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <cwchar>
#include <cwctype>

namespace {

constexpr COLORREF kTitleColour = RGB(0x56, 0x60, 0x7C);
constexpr COLORREF kBackColour = RGB(0xF6, 0xF6, 0xF6);
constexpr COLORREF kBorderColour = RGB(0x70, 0x81, 0xA1);
constexpr COLORREF kInnerColour = RGB(0xD2, 0xD2, 0xD2);

} // namespace

// Each row ties a radio button to a menu command, a value and a caption. The radio ids are
// consecutive, which the index arithmetic from kFirstRadio relies on; the commands are not (32950
// is followed by 32987), so they need a lookup. The values 1000 and 2000 are markers for fit to
// width and fit to page, and 0 marks the row whose value comes from the edit field. Captions
// starting with IDMS_ are text keys, the others are shown as they are.
const CInputDlg::Preset CInputDlg::kPresets[11] = {
    {1505, 32941, 25, L"25%"},
    {1506, 32942, 50, L"50%"},
    {1507, 32943, 75, L"75%"},
    {1508, 32944, 100, L"100%"},
    {1509, 32945, 125, L"125%"},
    {1510, 32946, 150, L"150%"},
    {1511, 32947, 200, L"200%"},
    {1512, 32948, 300, L"300%"},
    {1513, 32949, 1000, L"IDMS_BOARD_ZOOM_WIDTH"},
    {1514, 32950, 2000, L"IDMS_BOARD_ZOOM_PAGE"},
    {1515, 32987, 0, L"IDMS_BOARD_ZOOM_USERSET"},
};

const CInputDlg::Preset *CInputDlg::PresetOfRadio(UINT radio) {
    for (const Preset &p : kPresets)
        if (p.radio == radio)
            return &p;
    return nullptr;
}

const CInputDlg::Preset *CInputDlg::PresetOfCommand(UINT command) {
    for (const Preset &p : kPresets)
        if (p.command == command)
            return &p;
    return nullptr;
}

// Turns the table's two markers into the owner's constants; real percentages pass unchanged.
int CInputDlg::PassedValue(int value) {
    return value == 1000 ? kFitWidth : value == 2000 ? kFitPage : value;
}

// Outer spaces are ignored: " 150 " is built up as 1, 15, 150. "15%" and "1 50" give 0, as does an
// empty text. The limit of six characters keeps the result at 999999 or below, so the sum cannot
// overflow.
int CInputDlg::ParseZoom(const std::wstring &text) {
    // Digits only, at most a few: anything else reads as 0 and is refused by the range check.
    size_t first = text.find_first_not_of(L' ');
    size_t last = text.find_last_not_of(L' ');
    if (first == std::wstring::npos || last - first + 1 > 6)
        return 0;
    int value = 0;
    for (size_t i = first; i <= last; ++i) {
        if (!std::iswdigit(text[i]))
            return 0;
        value = value * 10 + (text[i] - L'0');
    }
    return value;
}

// A command that is not in the table selects the custom radio button. The starting radio and
// percentage are kept unchanged for RestoreAndClose.
CInputDlg::CInputDlg(UINT zoomCommand, int zoomPercent, IZoomInputOwner *zoomOwner)
    : CDialog(kTemplate, nullptr), owner(zoomOwner) {
    const Preset *preset = PresetOfCommand(zoomCommand);
    currentRadio = preset ? preset->radio : kCustomRadio;
    initialRadio = currentRadio;
    initialPercent = zoomPercent;
    selectedIndex = static_cast<int>(currentRadio - kFirstRadio);
}

CInputDlg::~CInputDlg() = default;

// Fails without an owner. The owner's window may be null, in which case the dialog is created
// without a parent.
BOOL CInputDlg::Create() {
    if (!owner)
        return FALSE;
    // Created for the owner's window, which the dialog is kept above.
    ownerWnd.m_hWnd = owner->OwnerWindow();
    return CDialog::Create(kTemplate, ownerWnd.m_hWnd ? &ownerWnd : nullptr);
}

// The owner hears of the end while the window still exists. Clearing the pointer keeps
// PostNcDestroy from telling it a second time.
BOOL CInputDlg::DestroyWindow() {
    if (owner) {
        owner->OnZoomInputGone(this);
        owner = nullptr;
    }
    return CDialog::DestroyWindow();
}

BOOL CInputDlg::OnInitDialog() {
    title.SubclassDlgItem(kTitle, m_hWnd);
    for (int i = 0; i < 11; ++i)
        radios[i].SubclassDlgItem(kFirstRadio + i, m_hWnd);
    cancelButton.SubclassDlgItem(kCancel, m_hWnd);
    closeButton.SubclassDlgItem(kClose, m_hWnd);
    okButton.SubclassDlgItem(kOk, m_hWnd);

    ::SendDlgItemMessageW(m_hWnd, kSpin, UDM_SETRANGE32, kMinZoom, kMaxZoom);
    ::CheckRadioButton(m_hWnd, kFirstRadio, kCustomRadio, currentRadio);
    const Preset *preset = PresetOfRadio(currentRadio);
    // A preset within the zoom limits shows its own number, so 75% puts 75 in the field. The two
    // fit presets show the percentage the owner reports, and the custom choice keeps the
    // percentage passed to the constructor.
    int shown = initialPercent;
    if (preset && preset->value >= kMinZoom && preset->value <= kMaxZoom)
        shown = preset->value;
    else if (preset && (preset->value == 1000 || preset->value == 2000))
        shown = owner ? owner->ReportedZoom() : initialPercent;
    ::SetDlgItemTextW(m_hWnd, kEdit, classlib::Format(L"%d", shown).c_str());
    ::EnableWindow(::GetDlgItem(m_hWnd, kEdit), currentRadio == kCustomRadio);

    // Without its skin the window keeps its template look but still works.
    skinLoaded = LoadSkinPicture(titleLeft, L"dlg_title2_L.gif", 10923) &&
                 LoadSkinPicture(titleMiddle, L"dlg_title_M.gif", 10925) &&
                 LoadSkinPicture(titleRight, L"dlg_title_R.gif", 10924);
    if (!skinLoaded)
        AddLog(LOG_ERROR, L"[CInputDlg] skin pictures missing");

    // The font stays the session's property and is just lent to the controls; without a session
    // they keep the template's font.
    const HFONT font = g_pConfDlg ? g_pConfDlg->defaultFont.Get() : nullptr;
    if (font) {
        for (CTransRadio &radio : radios)
            ::SendMessageW(radio.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        ::SendDlgItemMessageW(m_hWnd, kEdit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    for (const Preset &p : kPresets) {
        const std::wstring caption =
            std::wcsncmp(p.caption, L"IDMS_", 5) == 0 ? SessionText(p.caption) : p.caption;
        ::SetDlgItemTextW(m_hWnd, p.radio, caption.c_str());
    }
    title.SetFont(_wtoi(SessionText(L"IDS_MAM_FONTSIZE").c_str()), SessionText(L"IDS_DEFAULT_FONT").c_str(),
                  600);
    title.SetTextColor(kTitleColour);
    title.SetBkMode(TRANSPARENT);
    title.SetText(SessionText(L"IDMS_MENU_DRAW_ZOOM").c_str());
    constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(title.m_hWnd, nullptr, 7, UsesWesternResource() ? 6 : 8, 200, 14, kPlace);

    // Loading the images also sizes the buttons, so the moves below pass no size for them.
    closeButton.SetBitmaps(369, 368, 10025, 0);
    okButton.SetBitmaps(10003, 10004, 10000, 0);
    cancelButton.SetBitmaps(10005, 10001, 10002, 0);
    for (CTransRadio &radio : radios)
        ::SetWindowTheme(radio.m_hWnd, L"", L"");

    ::SetWindowPos(closeButton.m_hWnd, nullptr, 240, 5, 0, 0, kPlace | SWP_NOSIZE);
    // The ten presets stand in two columns of five: index 7 lands at x 140, y 60 + 2 * 25 = 110.
    // The eleventh, custom, gets a row of its own together with the edit field and the spin
    // button.
    for (int i = 0; i < 10; ++i) {
        const int x = i < 5 ? 30 : 140;
        const int y = 60 + (i % 5) * 25;
        ::SetWindowPos(radios[i].m_hWnd, nullptr, x, y, 60, 20, kPlace);
    }
    ::SetWindowPos(radios[10].m_hWnd, nullptr, 30, 190, 100, 20, kPlace);
    ::SetWindowPos(::GetDlgItem(m_hWnd, kEdit), nullptr, 140, 190, 40, 20, kPlace);
    ::SetWindowPos(::GetDlgItem(m_hWnd, kSpin), nullptr, 180, 190, 20, 20, kPlace);
    ::SetWindowPos(okButton.m_hWnd, nullptr, 50, 250, 0, 0, kPlace | SWP_NOSIZE);
    ::SetWindowPos(cancelButton.m_hWnd, nullptr, 145, 250, 0, 0, kPlace | SWP_NOSIZE);

    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    // The room window serves as the area to centre in when it is on screen and not minimized,
    // otherwise the primary screen does.
    const CRoomMainViewDlg *frame = g_pConfDlg ? g_pConfDlg->roomFrame : nullptr;
    if (frame && frame->m_hWnd && ::IsWindowVisible(frame->m_hWnd) && !::IsIconic(frame->m_hWnd))
        ::GetWindowRect(frame->m_hWnd, &area);
    ::SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - width) / 2,
                   area.top + (area.bottom - area.top - height) / 2, width, height, SWP_NOZORDER);
    return TRUE;
}

// Sends the owner two calls: one with command 0 and the check off, then one for the radio button
// now current. Callers must therefore set currentRadio first. With apply FALSE the choice is
// reported without asking for the zoom to be applied.
void CInputDlg::ApplyZoom(int value, BOOL apply) {
    if (!owner)
        return;
    owner->SetZoomCheck(0, 0, FALSE, FALSE);
    const Preset *preset = PresetOfRadio(currentRadio);
    owner->SetZoomCheck(preset ? preset->command : 0, PassedValue(value), TRUE, apply);
}

// The object may be deleted when this returns, so callers must return without touching a member.
// When the window is still there, the whole edit text is selected, ready to be typed over.
void CInputDlg::ShowZoomError() {
    if (g_pConfDlg) {
        // The box belongs to this window, so it goes with it, and with the room control window
        // that owns this one. Its modal loop may see this window destroyed: the object then
        // stays until the box has returned here (PostNcDestroy leaves the delete to us).
        ++boxesOpen;
        g_pConfDlg->ShowMessageModal(SessionText(L"IDMS_BOARD_ZOOM_ERR"), 1, 0, 0, m_hWnd);
        --boxesOpen;
    }
    if (!m_hWnd) {
        // Closed while the box was up.
        if (boxesOpen == 0 && deletePending)
            delete this;
        return;
    }
    const HWND edit = ::GetDlgItem(m_hWnd, kEdit);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
}

std::wstring CInputDlg::EditText() const {
    const HWND edit = ::GetDlgItem(m_hWnd, kEdit);
    // The extra character is room for the terminator; the second resize cuts the text to what was
    // really copied, which is nothing for an empty field.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Text that is not a number parses as 0 and ends in the error box like a number outside the
// limits; the zoom then stays as it was.
void CInputDlg::ApplyEditValue() {
    const int value = ParseZoom(EditText());
    if (value >= kMinZoom && value <= kMaxZoom)
        ApplyZoom(value, TRUE);
    else
        ShowZoomError();
}

// A fixed preset fills the edit field and is applied at once: 75% writes 75 and calls
// ApplyZoom(75, TRUE). The custom choice instead unlocks the field and passes its present number
// with apply FALSE, so the zoom waits until the user confirms a value.
void CInputDlg::OnRadio(UINT radio) {
    const Preset *preset = PresetOfRadio(radio);
    if (!preset)
        return;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    currentRadio = radio;
    selectedIndex = static_cast<int>(radio - kFirstRadio);
    ::CheckRadioButton(m_hWnd, kFirstRadio, kCustomRadio, radio);
    const bool custom = radio == kCustomRadio;
    int value = preset->value;
    if (custom) {
        value = ParseZoom(EditText());
    } else {
        // The markers 1000 and 2000 must not appear as percentages, so the field shows the owner's
        // reported zoom for them.
        const int shown = preset->value == 1000 || preset->value == 2000 ? (owner ? owner->ReportedZoom() : 0)
                                                                         : preset->value;
        ::SetDlgItemTextW(m_hWnd, kEdit, classlib::Format(L"%d", shown).c_str());
    }
    ::EnableWindow(::GetDlgItem(m_hWnd, kEdit), custom);
    ApplyZoom(value, custom ? FALSE : TRUE);
}

void CInputDlg::RestoreAndClose() {
    // Must come before ApplyZoom, which takes the command to check from currentRadio.
    currentRadio = initialRadio;
    ApplyZoom(initialPercent, TRUE);
    DestroyWindow();
}

// The field is checked for presets too, since it also holds their number. A value outside the
// limits leaves the dialog open.
void CInputDlg::OnOkButton() {
    const int value = ParseZoom(EditText());
    if (value < kMinZoom || value > kMaxZoom) {
        ShowZoomError();
        return;
    }
    // Presets were already applied when chosen, so just a custom value that differs from the
    // owner's present zoom still has to be sent.
    if (currentRadio == kCustomRadio && owner && value != owner->CurrentZoom())
        ApplyZoom(value, TRUE);
    DestroyWindow();
}

BOOL CInputDlg::PreTranslateMessage(MSG *msg) {
    // Messages for other windows, and those that arrive when the window is gone, take the normal
    // way.
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return CDialog::PreTranslateMessage(msg);
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
        // Return applies the value on the way down and is swallowed both ways. The branch returns
        // at once because ApplyEditValue may have deleted the object.
        if (msg->wParam == VK_RETURN) {
            if (msg->message == WM_KEYDOWN)
                ApplyEditValue();
            return TRUE;
        }
        // Neither closes the window nor presses a button.
        if (msg->wParam == VK_CANCEL || msg->wParam == VK_ESCAPE || msg->wParam == VK_SPACE)
            return TRUE;
        break;
    case WM_LBUTTONUP:
        if (msg->hwnd == ::GetDlgItem(m_hWnd, kSpin)) {
            // The release still reaches the spin button; this object may be gone by now.
            ApplyEditValue();
            return FALSE;
        }
        break;
    case WM_MOUSEMOVE:
        // While the session's dragging flag is set, moving over this dialog keeps the drag cursor.
        if (g_pConfDlg && g_pConfDlg->dragging) {
            if (const HCURSOR cursor =
                    ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_KIT_DRAG)))
                ::SetCursor(cursor);
        }
        break;
    default:
        break;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CInputDlg::OnPaint() {
    classlib::PaintDC dc(m_hWnd);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Without the skin the background starts at the top and fills the whole client area.
    int top = 0;
    if (skinLoaded)
        top = DrawSkinTitleBar(dc, client, titleLeft, titleMiddle, titleRight);
    classlib::UniqueBrush back(::CreateSolidBrush(kBackColour));
    RECT area{0, top, client.right, client.bottom};
    ::FillRect(dc, &area, back.Get());
    // The outer border is drawn after the background, which would otherwise cover it.
    classlib::UniqueBrush border(::CreateSolidBrush(kBorderColour));
    ::FrameRect(dc, &client, border.Get());
    classlib::UniqueBrush inner(::CreateSolidBrush(kInnerColour));
    // This frame encloses the radio buttons and the edit row, which ends at y 210; OK and Cancel
    // stand below it at y 250.
    RECT frame{15, 39, 245, 235};
    ::FrameRect(dc, &frame, inner.Get());
}

bool CInputDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_NCHITTEST:
        // The window can be dragged by any point that no child control covers.
        result = HTCAPTION;
        return true;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // Notifications other than clicks leave the switch and go on to the checks below it, as do
        // ids outside this dialog's own.
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        if (id == kOk) {
            OnOkButton();
        } else if (id == kClose || id == kCancel) {
            RestoreAndClose();
        } else if (id >= kFirstRadio && id <= kCustomRadio) {
            OnRadio(id);
        } else {
            break;
        }
        result = 0;
        return true;
    }
    default:
        break;
    }
    // IDOK and IDCANCEL are not this window's buttons: the plain dialog handling would end it.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        result = 0;
        return true;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

// The object must have been created with new, since it frees itself here, or in ShowZoomError when
// an error box is still open.
void CInputDlg::PostNcDestroy() {
    // Also when the window went with its owner's window: the owner must not keep the pointer.
    if (owner) {
        owner->OnZoomInputGone(this);
        owner = nullptr;
    }
    if (boxesOpen > 0) {
        deletePending = true; // ShowZoomError is still on the stack and deletes on its way out
        return;
    }
    delete this;
}
