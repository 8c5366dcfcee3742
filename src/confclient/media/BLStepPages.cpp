/*
 * Builds the pages of the device wizard and routes their messages. The base page creates the
 * window, prepares labels, buttons, sliders and lists, and supplies texts and fonts from the
 * conference dialog. The test page adds the cycle of choosing a device and listening, which it
 * drives through the wizard's test player. A message reaches the test page's handler first, then
 * the base page, which offers it to the child controls before CDialog. The summary page reads the
 * wizard's results once, while it is being initialised, so they must be set before that page is
 * created.
 */
#include "BLStepPages.h"

#include "AVSettingDlg.h"
#include "AVSettingResourceIds.h"
#include "AudioMixer.h"

#include "classlib/Format.h"
#include "classlib/Gdi.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

CBLStepPage::CBLStepPage(UINT id, CAVSettingDlg *wizard) : CDialog(id, wizard), wizard(wizard) {}

// The made flag is set after a successful Create, so it stays as it was when the template could
// not be loaded.
BOOL CBLStepPage::CreatePage() {
    if (Create(templateId, wizard)) {
        made = true;
        return TRUE;
    }
    AddLog(LOG_ERROR, L"[CAVSettingDlg] page template %u could not be created (%lu)", templateId,
           ::GetLastError());
    return FALSE;
}

// The wizard's filter comes before the dialog's own handling, so a key it takes does not reach the
// page's controls.
BOOL CBLStepPage::PreTranslateMessage(MSG *msg) {
    if (CAVSettingDlg::WizardKeyFilter(msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// Without a conference dialog every text is empty, and the controls are then set up with blank
// captions.
std::wstring CBLStepPage::Text(const wchar_t *key) const {
    return g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
}

HFONT CBLStepPage::DefaultFont() const {
    return g_pConfDlg ? g_pConfDlg->defaultFont.Get() : nullptr;
}

void CBLStepPage::InitLabel(CBLStatic &label, UINT id, const std::wstring &text, int x, int y, int cx,
                            int cy) {
    // Without a subclassed control the label has no window to work on, so the remaining steps are
    // skipped; InitCheckButton and InitVolumeSlider stop in the same way.
    if (!label.SubclassDlgItem(id, m_hWnd))
        return;
    if (const HFONT f = DefaultFont())
        ::SendMessageW(label.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    label.SetBkMode(TRANSPARENT);
    ::SetWindowPos(label.m_hWnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    label.SetText(text.c_str());
}

void CBLStepPage::InitCheckButton(CBLBitmapButton &button, UINT id, const wchar_t *captionKey, BOOL checked) {
    if (!button.SubclassDlgItem(id, m_hWnd))
        return;
    button.SetBitmaps(IDB_AVCHECK_NORMAL, IDB_AVCHECK_PRESSED, 0, IDB_AVCHECK_DISABLED);
    // The font size is stored as text and converted here: "12" gives 12, and an empty text gives
    // 0.
    button.SetFont(_wtoi(Text(L"IDS_DEFAULT_FONTSIZE").c_str()), Text(L"IDS_DEFAULT_FONT").c_str());
    const RECT at = button.GetWindowRectInParent();
    button.SetIconCaption(Text(captionKey).c_str(), at.left, at.top, 200, 24);
    button.SetCheck(checked);
}

void CBLStepPage::InitVolumeSlider(CBitmapSlider &slider, UINT id, int mixerLine) {
    if (!slider.SubclassDlgItem(id, m_hWnd))
        return;
    slider.SetBitmaps(IDB_AVSLIDER_CHANNEL, IDB_AVSLIDER_THUMB);
    slider.SetRange(0, 100);
    // The slider starts in the middle when the mixer has no readable volume for this line.
    int volume = 50;
    if (!GetMixerVolume(mixerLine, &volume))
        volume = 50;
    slider.SetPos(volume);
}

// Clears the list first, so it can be filled again. The index given to the text function must
// remain the item's index in the combo box, because Selected returns that index later; a sorting
// combo box would break the link.
void CBLStepPage::FillList(HWND combo, bool enabled, size_t selected,
                           const std::function<std::wstring(size_t)> &text, size_t count) const {
    if (!combo)
        return;
    if (const HFONT f = wizard ? wizard->Font() : nullptr)
        ::SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < count; ++i)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(i).c_str()));
    ::SendMessageW(combo, CB_SETCURSEL, selected, 0);
    ::EnableWindow(combo, enabled);
}

// Gives -1 (CB_ERR) when no item is selected, which callers must handle before using it as an
// index.
int CBLStepPage::Selected(UINT id) const {
    return static_cast<int>(::SendDlgItemMessageW(m_hWnd, static_cast<int>(id), CB_GETCURSEL, 0, 0));
}

// Child controls get their reflected messages first; what they take goes no further. Returning
// true means that result holds the answer.
bool CBLStepPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // A click on the bare page moves the focus to the wizard window. The false below leaves
        // the click to default handling too.
        if (wizard && wizard->m_hWnd)
            ::SetFocus(wizard->m_hWnd);
        return false;
    case WM_CTLCOLORDLG:
        // lParam is the window about to be painted, so the wizard's brush is used for this page
        // alone. Without a brush the default background stays.
        if (wizard && reinterpret_cast<HWND>(lParam) == m_hWnd && wizard->BackgroundBrush()) {
            result = reinterpret_cast<LRESULT>(wizard->BackgroundBrush());
            return true;
        }
        return false;
    default:
        return CDialog::OnMessage(message, wParam, lParam, result);
    }
}

// ---------------------------------------------------------------------- test pages

namespace {

// The frame around the volume slider, open at the top left for the slider's caption.
void DrawSliderFrame(HWND page) {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(page, &paint);
    classlib::UniquePen pen(::CreatePen(PS_SOLID, 1, RGB(210, 210, 210)));
    // The earlier object is kept so that it can be selected back before the pen is destroyed; GDI
    // does not properly delete a pen still selected into a device context.
    const HGDIOBJ old = ::SelectObject(dc, pen.Get());
    // The line runs left from x 20 to 13, down to 197, right to 365, up to 151 and back to x 90.
    // The gap between 20 and 90 on the top edge is left for the caption.
    const POINT frame[] = {{20, 151}, {13, 151}, {13, 197}, {365, 197}, {365, 151}, {90, 151}};
    ::Polyline(dc, frame, static_cast<int>(std::size(frame)));
    ::SelectObject(dc, old);
    ::EndPaint(page, &paint);
}

} // namespace

CBLStepTestPage::CBLStepTestPage(UINT id, CAVSettingDlg *wizard, UINT listId, UINT listenId, UINT sliderId)
    : CBLStepPage(id, wizard), listId(listId), listenId(listenId), sliderId(sliderId) {}

// No selection counts as item 0, the default device in the lists.
size_t CBLStepTestPage::SelectedItem() const {
    const int chosen = Selected(listId);
    return chosen >= 0 ? static_cast<size_t>(chosen) : 0;
}

// Moves the test to another device in a fixed order: remember the button, stop the test, apply the
// choice, create the player, then restore the button. Applying the choice before creating the
// player is what puts the new player on the new device.
void CBLStepTestPage::OnSelChange() {
    if (!hasDevices)
        return;
    const BOOL listening = listenButton.GetCheck();
    listenButton.SetCheck(FALSE);
    wizard->StopTest();
    ApplySelection();
    // A new engine on the new device; a test that ran goes on there.
    wizard->CreateTestPlayer();
    listenButton.SetCheck(listening);
    // Acts on the restored state: it starts the test if one was running and otherwise asks for a
    // stop.
    OnListenButton();
}

// The button's check state is the request: checked starts the test, unchecked stops it. Both a
// click and a change of device end up here, so the two paths cannot differ.
void CBLStepTestPage::OnListenButton() {
    if (!hasDevices)
        return;
    if (listenButton.GetCheck())
        wizard->StartTest();
    else
        wizard->StopTest();
}

bool CBLStepTestPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_PAINT:
        // Painting is finished here and not passed on, so DrawSliderFrame must call BeginPaint
        // even with nothing to draw; otherwise the area stays invalid and WM_PAINT keeps coming.
        DrawSliderFrame(m_hWnd);
        result = 0;
        return true;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == listenId) {
            OnListenButton();
            return true;
        }
        // Other buttons go to the derived page through OnButton. If it declines, the message
        // continues to the base class.
        if (HIWORD(wParam) == BN_CLICKED && OnButton(LOWORD(wParam)))
            return true;
        if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == listId) {
            OnSelChange();
            return true;
        }
        break;
    case CBitmapSlider::kMsgMoving:
        // The slider sends its control id in wParam and its position in lParam; a message from a
        // different slider goes on to the base class.
        if (wParam == sliderId) {
            OnSliderMoving(static_cast<int>(lParam));
            return true;
        }
        break;
    default:
        break;
    }
    return CBLStepPage::OnMessage(message, wParam, lParam, result);
}

// ---------------------------------------------------------------------- introduction

CBLStep_01::CBLStep_01(CAVSettingDlg *wizard) : CBLStepPage(IDD_AVSTEP_01, wizard) {}

// The five paragraphs share one label, with a blank line between each pair, so their spacing
// follows the font rather than fixed positions.
BOOL CBLStep_01::OnInitDialog() {
    const std::wstring intro =
        classlib::Format(L"%s\n\n%s\n\n%s\n\n%s\n\n%s\n", Text(L"IDS_STEP01_TEXT1").c_str(),
                         Text(L"IDS_STEP01_TEXT2").c_str(), Text(L"IDS_STEP01_TEXT3").c_str(),
                         Text(L"IDS_STEP01_TEXT4").c_str(), Text(L"IDS_STEP01_TEXT5").c_str());
    InitLabel(text, IDC_STEP01_TEXT, intro, 20, 0, 370, 196);
    InitLabel(nextHint, IDC_STEP01_NEXT_HINT, Text(L"IDS_STEP_NEXT"), 20, 203, 350, 16);
    return TRUE;
}

// ---------------------------------------------------------------------- summary

CBLStep_05::CBLStep_05(CAVSettingDlg *wizard) : CBLStepPage(IDD_AVSTEP_05, wizard) {}

BOOL CBLStep_05::OnInitDialog() {
    InitLabel(captions, IDC_STEP05_CAPTIONS,
              classlib::Format(L"%s\n\n\n%s\n\n\n%s\n", Text(L"IDS_STEP05_SPK").c_str(),
                               Text(L"IDS_STEP05_MIC").c_str(), Text(L"IDS_STEP05_CAM").c_str()),
              20, 50, 100, 146);
    const std::wstring ok = Text(L"IDS_RET_OK");
    const std::wstring no = Text(L"IDS_RET_NO");
    // The camera has several possible failures, so its text is chosen by key, while speaker and
    // microphone share a plain yes or no.
    const std::wstring camera = Text(CameraResultKey(
        wizard->cameraOk != FALSE, wizard->CameraSizes().GetDeviceCount(), wizard->cameraError));
    InitLabel(results, IDC_STEP05_RESULTS,
              classlib::Format(L"%s\n%s\n\n%s\n%s\n\n%s\n%s\n", wizard->speakerName.c_str(),
                               (wizard->speakerOk ? ok : no).c_str(), wizard->micName.c_str(),
                               (wizard->micOk ? ok : no).c_str(), wizard->cameraName.c_str(), camera.c_str()),
              120, 50, 270, 146);
    // The results keep the template's font while every device works.
    if (wizard->cameraOk && results.m_hWnd)
        ::SendMessageW(results.m_hWnd, WM_SETFONT, ::SendMessageW(m_hWnd, WM_GETFONT, 0, 0), FALSE);
    InitLabel(title, IDC_STEP05_TITLE, Text(L"IDS_STEP05_TEXT1"), 20, 0, 370, 20);
    InitLabel(endText, IDC_STEP05_END, Text(L"IDS_STEP05_END"), 20, 196, 350, 16);
    return TRUE;
}
