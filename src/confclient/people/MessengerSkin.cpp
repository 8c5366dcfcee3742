// The message window's skin: the pictures of its buttons and title bar, the narrowest width the
// button row and the transfer bar need, and the tool tips of the title buttons.
#include "MessangeDlg.h"

#include "PeopleResourceIds.h"
#include "ToolTipTable.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/InfoDlg2.h"

namespace {
struct ButtonSkin {
    int id;
    UINT normal, pressed, hover, disabled;
};
// In the order of CMessangeDlg::buttons.
constexpr ButtonSkin kButtonSkins[] = {
    {IDC_MSG_SAVE, 10076, 10077, 10078, 0},       {IDC_MSG_FILESEND, 10082, 10083, 10084, 10102},
    {IDC_MSG_INVITE, 10085, 10086, 10088, 10087}, {IDC_MSG_MINIMIZE, 370, 371, 10028, 0},
    {IDC_MSG_MAXIMIZE, 10894, 10895, 10896, 0},   {IDC_MSG_RESTORE, 10891, 10892, 10893, 0},
    {IDC_MSG_CLOSE, 369, 368, 10025, 0}};

int WidthOf(HWND control) {
    RECT r{};
    return control && ::GetWindowRect(control, &r) ? r.right - r.left : 0;
}
} // namespace

void CMessangeDlg::SetButtonPictures() {
    for (size_t i = 0; i < buttons.size(); ++i) {
        const ButtonSkin &b = kButtonSkins[i];
        if (buttons[i].SubclassDlgItem(static_cast<UINT>(b.id), m_hWnd) &&
            !buttons[i].SetBitmaps(b.normal, b.pressed, b.hover, b.disabled))
            AddLog(LOG_ERROR, L"[CMessangeDlg] the pictures of button %d could not be loaded", b.id);
    }
}

BOOL CMessangeDlg::LoadTitleImages() {
    constexpr struct {
        const wchar_t *file;
        UINT resource;
    } kTitle[] = {{L"Mback_top1.gif", 10484}, {L"Mback_top2.gif", 10485}, {L"Mback_top3.gif", 10486}};
    titleLoaded = FALSE;
    for (size_t i = 0; i < titlePictures.size(); ++i)
        if (!LoadSkinPicture(titlePictures[i], kTitle[i].file, kTitle[i].resource)) {
            AddLog(LOG_ERROR, L"[CMessangeDlg] neither %s nor BACKIMAGE %u could be loaded", kTitle[i].file,
                   kTitle[i].resource);
            return FALSE; // the pieces after a missing one are not tried
        }
    titleLoaded = TRUE;
    return TRUE;
}

BOOL CMessangeDlg::MeasureMinimumWidth(bool invitationsHidden) {
    minWidth = WidthOf(::GetDlgItem(m_hWnd, IDC_MSG_SAVE)) + WidthOf(::GetDlgItem(m_hWnd, IDC_MSG_FILESEND)) +
               (invitationsHidden ? 0 : WidthOf(::GetDlgItem(m_hWnd, IDC_MSG_INVITE)));
    CBLPictureEx bar;
    if (!LoadSkinPicture(bar, L"back_FSendbarDlg.gif", 10444)) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] neither back_FSendbarDlg.gif nor BACKIMAGE 10444 could be loaded");
        return FALSE;
    }
    minWidth += bar.width;
    return TRUE;
}

void CMessangeDlg::AddToolTips() {
    IConfDlg *s = g_pConfDlg;
    if (!s || !toolTip.Create(m_hWnd))
        return;
    constexpr ToolTipKey kTips[] = {{IDC_MSG_MINIMIZE, L"IDCT_BTN_MINIMIZE"},
                                    {IDC_MSG_MAXIMIZE, L"IDCT_BTN_MAXIMIZE"},
                                    {IDC_MSG_CLOSE, L"IDCT_BTN_ROOMCLOSE"},
                                    {IDC_MSG_RESTORE, L"IDCT_BTN_RESTORE"}};
    AddToolTipTexts(toolTip, m_hWnd, *s, kTips);
    toolTip.Activate(TRUE);
}

int CMessangeDlg::PaintTitle(HDC dc, int width) {
    if (!titleLoaded)
        return 0;
    CBLPictureEx &left = titlePictures[0], &middle = titlePictures[1], &right = titlePictures[2];
    left.Draw(dc, 0, 0);
    middle.Draw(dc, left.width, 0, width - left.width - right.width, middle.height);
    right.Draw(dc, width - right.width, 0);
    return left.height;
}
