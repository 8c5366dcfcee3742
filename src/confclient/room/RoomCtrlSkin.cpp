// The room control bar's look: its four background pictures (left, middle, right and the
// separator), the images and fonts of its controls, the fixed places of the menu, audio and
// view-mode rows, and the background painting. The size-dependent right part is fitted in
// RoomCtrlLayout.cpp.
#include "RoomCtrlDlg.h"

#include "shell/ClientLog.h"
#include "shell/InfoDlg2.h"

#include <algorithm>
#include <cwchar>

namespace {

struct ControlImages {
    UINT id;
    UINT normal, pressed, hover, disabled;
};

// Normal, pressed (checked, selected), hover and disabled images of each control; 0 is none.
constexpr ControlImages kImages[] = {
    {IDC_RC_FILEMENU, 10882, 10883, 10885, 10884},
    {IDC_RC_VIEWMENU, 10882, 10883, 10885, 10884},
    {IDC_RC_DRAWMENU, 10882, 10883, 10885, 10884},
    {IDC_RC_TOOLMENU, 10882, 10883, 10885, 10884},
    {IDC_RC_INVITEMENU, 10882, 10883, 10885, 10884},
    {IDC_RC_CONFCALLMENU, 10882, 10883, 10885, 10884},
    {IDC_RC_PRESENTATION, 10899, 10900, 10902, 10901},
    {IDC_RC_MINIMIZE, 370, 371, 10028, 0},
    {IDC_RC_RESTORE, 10891, 10892, 10893, 0},
    {IDC_RC_MAXIMIZE, 10894, 10895, 10896, 0},
    {IDC_RC_CLOSE, 369, 368, 10025, 0},
    {IDC_RC_SHARE, 10277, 10278, 10279, 10570},
    {IDC_RC_SHAREFLOATING, 10277, 10278, 10279, 10570},
    {IDC_RC_ROOMTYPE, 10795, 10796, 10798, 10797},
    {IDC_RC_VIEW_QUESTION, 139, 142, 149, 150},
    {IDC_RC_VIEW_SECONDVIDEO, 511, 512, 514, 513},
    {IDC_RC_VIEW_VIDEO, 143, 147, 10033, 143},
    {IDC_RC_VIEW_BOARD, 146, 144, 10031, 146},
    {IDC_RC_BOARDWEB, 176, 171, 10023, 184},
    {IDC_RC_WEBDRAW, 179, 180, 10022, 181},
    {IDC_RC_SPEAKERMUTE, 209, 210, 211, 212},
    {IDC_RC_TALK, 217, 218, 219, 220},
    {IDC_RC_CAMERA, 201, 202, 203, 204},
    {IDC_RC_OPEN, 10815, 10816, 10818, 10817},
    {IDC_RC_RECORD, 10308, 10309, 10311, 10310},
    {IDC_RC_PRESENTER, 10283, 10284, 10285, 10286},
};

// Whichever of the three button kinds the control was bound to takes the four images.
bool SetImages(HWND bar, UINT id, UINT normal, UINT pressed, UINT hover, UINT disabled) {
    const HWND control = ::GetDlgItem(bar, static_cast<int>(id));
    classlib::CWnd *object = control ? classlib::CWnd::FromHandlePermanent(control) : nullptr;
    if (auto *button = dynamic_cast<CBLBitmapButton *>(object))
        return button->SetBitmaps(normal, pressed, hover, disabled) != FALSE;
    if (auto *check = dynamic_cast<CBitmapCheckButton *>(object))
        return check->SetBitmaps(normal, pressed, hover, disabled) != FALSE;
    if (auto *hoverButton = dynamic_cast<CHBitmapButton *>(object))
        return hoverButton->SetBitmaps(normal, pressed, hover, disabled) != FALSE;
    return false;
}

RECT ChildRect(HWND bar, UINT id) {
    RECT r{};
    if (const HWND child = ::GetDlgItem(bar, static_cast<int>(id))) {
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, bar, reinterpret_cast<POINT *>(&r), 2);
    }
    return r;
}

std::wstring Text(const wchar_t *key) {
    return g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
}

// Shown in the bar, whether or not the bar itself is on screen.
bool Shown(HWND child) {
    return child && (::GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool Visible(HWND bar, UINT id) {
    return Shown(::GetDlgItem(bar, static_cast<int>(id)));
}

// Moves a control keeping its size; answers its new right edge.
int MoveKeepingSize(HWND bar, UINT id, int x, int y) {
    const HWND child = ::GetDlgItem(bar, static_cast<int>(id));
    if (!child)
        return x;
    const RECT r = ChildRect(bar, id);
    ::SetWindowPos(child, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return x + (r.right - r.left);
}

} // namespace

BOOL CRoomCtrlDlg::LoadSkinImages() {
    const struct {
        CBLPictureEx *picture;
        const wchar_t *file;
        UINT id;
    } pictures[] = {{&barLeft, L"back_ctrldlg_L.gif", 10886},
                    {&barMiddle, L"back_ctrldlg_M.gif", 10887},
                    {&barRight, L"back_ctrldlg_R.gif", 10888},
                    {&barSeparator, L"back_ctrldlg_Bar.gif", 10890}};
    for (const auto &p : pictures)
        if (!LoadSkinPicture(*p.picture, p.file, p.id)) {
            AddLog(LOG_ERROR, L"[CRoomCtrlDlg] neither %s nor BACKIMAGE %u could be loaded", p.file, p.id);
            return FALSE;
        }
    return TRUE;
}

void CRoomCtrlDlg::ApplyControlImages() {
    if (!m_hWnd)
        return;
    const IConfDlg *s = g_pConfDlg;
    for (const ControlImages &c : kImages)
        SetImages(m_hWnd, c.id, c.normal, c.pressed, c.hover, c.disabled);
    // The media-share button: the film images for media sharing, the note images for sound
    // sharing, none when the room shares neither.
    const uint32_t mode = s ? s->confOption.U8(46) & 3u : 0;
    if (mode == 3)
        SetImages(m_hWnd, IDC_RC_VIEW_MEDIASHARE, 10239, 10240, 10242, 10239);
    else if (mode != 0)
        SetImages(m_hWnd, IDC_RC_VIEW_MEDIASHARE, 11341, 11342, 11344, 11341);
    for (CBitmapSlider &volume : sliders)
        volume.SetBitmaps(10873, 367);

    const int size = s ? _wtoi(s->LoadText(L"IDS_DEFAULT_FONTSIZE").c_str()) : 0;
    const std::wstring face = s ? s->LoadText(L"IDS_DEFAULT_FONT") : std::wstring();
    if (titleText.m_hWnd) {
        titleText.SetTextColor(RGB(0, 0, 0));
        titleText.SetFontWeight(size, face.c_str(), 600, 0);
    }
    for (CBLBitmapButton &button : menuButtons)
        if (button.m_hWnd)
            button.SetFont(size, face.c_str());
    if (roomTypeButton.m_hWnd) {
        roomTypeButton.SetTextColor(RGB(71, 115, 144));
        roomTypeButton.SetFontEx(size, face.c_str(), 600);
    }
}

void CRoomCtrlDlg::LayoutControls(BOOL) {
    const IConfDlg *s = g_pConfDlg;
    if (!m_hWnd)
        return;
    const HWND bar = m_hWnd;
    // Menu row: each button from the right edge of the one before; a caption may widen it.
    static const struct {
        UINT id;
        const wchar_t *key;
    } kMenuRow[] = {
        {IDC_RC_FILEMENU, L"IDMS_MENU_FILE"},     {IDC_RC_VIEWMENU, L"IDMS_MENU_VIEW"},
        {IDC_RC_DRAWMENU, L"IDMS_MENU_DRAW"},     {IDC_RC_TOOLMENU, L"IDMS_MENU_TOOL"},
        {IDC_RC_INVITEMENU, L"IDMS_MENU_INVITE"}, {IDC_RC_CONFCALLMENU, L"IDMS_MENU_CONFCALL"},
    };
    const bool invite = s && !s->webPageUrls[1].empty() && inviteHasItems;
    const bool confCall = s && ((s->confOption.U32(20) >> 30) & 1u);
    int x = 5;
    for (const auto &item : kMenuRow) {
        const HWND control = ::GetDlgItem(bar, static_cast<int>(item.id));
        if (!control)
            continue;
        if (auto *button = dynamic_cast<CBLBitmapButton *>(classlib::CWnd::FromHandlePermanent(control)))
            button->SetCaption(Text(item.key).c_str());
        const int right = MoveKeepingSize(bar, item.id, x, 5);
        const bool shown = item.id == IDC_RC_INVITEMENU     ? invite
                           : item.id == IDC_RC_CONFCALLMENU ? confCall
                                                            : true;
        ::ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
        x = right;
    }
    if (!s)
        return;
    // The address box reads like the rest of the program: the main dialog's font.
    if (const HWND main = s->MainWindow())
        ::SendDlgItemMessageW(bar, IDC_RC_URLBOX, WM_SETFONT, ::SendMessageW(main, WM_GETFONT, 0, 0), FALSE);

    // Audio row.
    int right = MoveKeepingSize(bar, IDC_RC_CAMERA, 12, 31);
    right = MoveKeepingSize(bar, IDC_RC_SPEAKERMUTE, right + 9, 31);
    right = MoveKeepingSize(bar, IDC_RC_SPEAKERSLIDER, right + 3, 40);
    right = MoveKeepingSize(bar, IDC_RC_TALK, right + 10, 31);
    MoveKeepingSize(bar, IDC_RC_MICSLIDER, right + 3, 40);

    // View-mode row: each placed control 2 pixels right of the one before.
    const bool noLayout = (s->confOption.U32(0) >> 12) & 1u;
    int next = 212;
    const auto place = [&](UINT id, bool shown) {
        next = MoveKeepingSize(bar, id, next, 28) + 2;
        ::ShowWindow(::GetDlgItem(bar, static_cast<int>(id)), shown ? SW_SHOWNA : SW_HIDE);
    };
    if (!noLayout)
        place(IDC_RC_VIEW_VIDEO, true);
    place(IDC_RC_VIEW_BOARD, true);
    if ((s->confOption.U8(46) & 3u) != 0)
        place(IDC_RC_VIEW_MEDIASHARE, true);
    if (s->questionAvailable)
        place(IDC_RC_VIEW_QUESTION, true);
    else
        ::ShowWindow(::GetDlgItem(bar, IDC_RC_VIEW_QUESTION), SW_HIDE);
    if (s->secondVideoAvailable)
        place(IDC_RC_VIEW_SECONDVIDEO, true);
    else
        ::ShowWindow(::GetDlgItem(bar, IDC_RC_VIEW_SECONDVIDEO), SW_HIDE);
    if ((s->confOption.U32(32) >> 17) & 1u) {
        MoveKeepingSize(bar, IDC_RC_SHAREFLOATING, next, 28);
        ::ShowWindow(::GetDlgItem(bar, IDC_RC_SHAREFLOATING), SW_HIDE);
        place(IDC_RC_SHARE, true);
    }
    place(IDC_RC_BOARDWEB, true);
    place(IDC_RC_WEBDRAW, true);
}

bool CRoomCtrlDlg::EraseBarBackground(HDC dc) {
    // Without its pictures the bar keeps the plain dialog background.
    if (!m_hWnd || !dc || !barMiddle.IsLoaded())
        return false;
    const HWND bar = m_hWnd;
    const int saved = ::SaveDC(dc);
    // The controls draw themselves: their places are left out, except the conference-call
    // button and the title, which draw on the bar's picture.
    for (HWND child = ::GetWindow(bar, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        if (id == IDC_RC_CONFCALLMENU || id == IDC_RC_TITLE || !Shown(child))
            continue;
        const RECT r = ChildRect(bar, static_cast<UINT>(id));
        ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    RECT client{};
    ::GetClientRect(bar, &client);
    barMiddle.Draw(dc, 0, 0, client.right + 1, client.bottom);
    barLeft.Draw(dc, -1, 0);
    barRight.Draw(dc, client.right + 1 - barRight.width, 0);
    // Separators after the window buttons, after the camera and after the speaker slider.
    if (Visible(bar, IDC_RC_PRESENTATION)) {
        const RECT p = ChildRect(bar, IDC_RC_PRESENTATION);
        barSeparator.Draw(dc, p.right, p.top + 2, 8, std::max(0L, p.bottom - p.top - 4));
    }
    const RECT camera = ChildRect(bar, IDC_RC_CAMERA);
    const int cameraHeight = std::max(0L, camera.bottom - camera.top - 1);
    barSeparator.Draw(dc, camera.right + 1, camera.top + 1, 8, cameraHeight);
    const RECT speaker = ChildRect(bar, IDC_RC_SPEAKERSLIDER);
    barSeparator.Draw(dc, speaker.right + 3, camera.top + 1, 8, cameraHeight);
    ::RestoreDC(dc, saved);
    return true;
}
