/*
 * Runs the title strip on top of a floating window and carries out its commands on that window.
 * Button commands, F5, Escape, double clicks and drags arrive through OnMessage and
 * PreTranslateMessage and mostly end in Maximize, Restore or SetOwnerMaximized. Create needs an
 * owner that already has its window. Entering presentation starts a timer whose ticks hide a
 * resting pointer; leaving presentation or destroying the strip stops it and shows the pointer
 * again.
 */
#include "RoomVideoViewTopDlg.h"

#include "RoomVideoViewDlg.h"
#include "board/WindowKit.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "shell/InfoDlg2.h"

#include <algorithm>

namespace {

// The cast is unchecked, so kind 0 must come with an owner that really is a CRoomVideoViewDlg. A
// null answer means the desktop-share window or no owner at all, and callers take their
// plain-window branch on it.
CRoomVideoViewDlg *GridOf(int kind, classlib::CWnd *owner) {
    return kind == 0 ? static_cast<CRoomVideoViewDlg *>(owner) : nullptr;
}

} // namespace

CRoomVideoViewTopDlg::CRoomVideoViewTopDlg(int kind, classlib::CWnd *ownerWindow)
    : CVLConfDialog(kTemplate, ownerWindow), ownerKind(kind), owner(ownerWindow) {}

CRoomVideoViewTopDlg::~CRoomVideoViewTopDlg() {
    // A virtual call in a destructor stays in this class, so it reaches the DestroyWindow below,
    // which stops the pointer timer and shows the pointer before the window goes.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CRoomVideoViewTopDlg::Create() {
    if (m_hWnd)
        return TRUE;
    if (!owner || !owner->m_hWnd)
        return FALSE;
    if (!CVLConfDialog::Create(kTemplate, owner))
        return FALSE;
    RECT client{};
    ::GetClientRect(owner->m_hWnd, &client);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, client.right, kHeight, SWP_NOACTIVATE);
    return TRUE;
}

BOOL CRoomVideoViewTopDlg::OnInitDialog() {
    CVLConfDialog::OnInitDialog();
    LoadSkin();
    if (const IConfDlg *s = g_pConfDlg; s && ownerKind == 0) {
        title = s->LoadText(L"IDMS_VIDEOVIEW");
        if (HWND text = ::GetDlgItem(m_hWnd, kTitle))
            ::SetWindowTextW(text, title.c_str());
    }
    ShowMaximizeOrRestore();
    return TRUE;
}

void CRoomVideoViewTopDlg::LoadSkin() {
    IConfDlg *s = g_pConfDlg;
    const struct {
        CBLPictureEx *picture;
        const wchar_t *file;
        UINT id;
    } pictures[] = {{&picLeft, L"dlg_title2_L.gif", 10923},
                    {&picMiddle, L"dlg_title_M.gif", 10925},
                    {&picRight, L"dlg_title_R.gif", 10924},
                    {&picBar, L"back_ctrldlg_Bar.gif", 10890}};
    for (const auto &p : pictures)
        if (!LoadSkinPicture(*p.picture, p.file, p.id))
            AddLog(LOG_ERROR, L"[CRoomVideoViewTopDlg] neither %s nor BACKIMAGE %u could be loaded", p.file,
                   p.id);
    const struct {
        CBLBitmapButton *button;
        UINT id, normal, pressed, hover, disabled;
    } buttons[] = {{&presentationButton, kPresentation, 10899, 10900, 10902, 10901},
                   {&maximizeButton, kMaximize, 10894, 10895, 10896, 0},
                   {&restoreButton, kRestore, 10891, 10892, 10893, 0},
                   {&closeButton, kClose, 369, 368, 10025, 0}};
    for (const auto &b : buttons)
        if (b.button->SubclassDlgItem(b.id, m_hWnd))
            b.button->SetBitmaps(b.normal, b.pressed, b.hover, b.disabled);
    if (minimizeButton.SubclassDlgItem(kMinimize, m_hWnd))
        minimizeButton.SetBitmaps(370, 371, 10028, 0);
    if (titleStatic.SubclassDlgItem(kTitle, m_hWnd)) {
        titleStatic.SetTextColor(RGB(86, 96, 124));
        const std::wstring height = s ? s->LoadText(L"IDS_MAM_FONTSIZE") : std::wstring();
        const std::wstring face = s ? s->LoadText(L"IDS_DEFAULT_FONT") : std::wstring();
        titleStatic.SetFontWeight(_wtoi(height.c_str()), face.c_str(), 600, 0);
    }
}

void CRoomVideoViewTopDlg::EraseBackground(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ExcludeVisibleChildren(m_hWnd, dc);
    picLeft.Draw(dc, 0, 0);
    // The middle starts on the left picture's last column and one row above the client area, so no
    // gap shows at the joint: a left picture 10 wide puts it at x = 9.
    picMiddle.Draw(dc, picLeft.width - 1, -1, client.right - picLeft.width, picMiddle.height);
    // The separator stands just right of the presentation button.
    if (HWND button = ::GetDlgItem(m_hWnd, kPresentation); button && ::IsWindowVisible(button)) {
        RECT r{};
        ::GetWindowRect(button, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
        // Two pixels stay free above and below: a button at y 6 and 16 high gives a bar at y 8, 12
        // high. The lower bound of 0 covers a button less than 4 pixels high.
        picBar.Draw(dc, r.right, r.top + 2, 8, std::max(0L, r.bottom - r.top - 4));
    }
}

BOOL CRoomVideoViewTopDlg::DestroyWindow() {
    // Comes before the base call because KillTimer needs the live window handle. It also brings
    // back a pointer hidden in presentation.
    SetHoverTimer(FALSE);
    return CVLConfDialog::DestroyWindow();
}

std::vector<std::wstring> CRoomVideoViewTopDlg::InitToolTips() const {
    std::vector<std::wstring> texts;
    for (const wchar_t *key : {L"IDCT_BTN_PRESENTATION", L"IDCT_BTN_MINIMIZE", L"IDCT_BTN_MAXIMIZE",
                               L"IDCT_BTN_RESTORE", L"IDCT_BTN_ROOMCLOSE"})
        texts.push_back(g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring());
    return texts;
}

uint32_t CRoomVideoViewTopDlg::Now() const {
    return clock ? clock() : ::GetTickCount();
}

POINT CRoomVideoViewTopDlg::CursorPos() const {
    if (cursor)
        return cursor();
    POINT p{};
    ::GetCursorPos(&p);
    return p;
}

bool CRoomVideoViewTopDlg::OwnerInPresentation() const {
    // For the grid its own full-screen flag decides, not ownerMaximized; for the other owner the
    // strip's flag is the answer.
    if (const CRoomVideoViewDlg *grid = GridOf(ownerKind, owner))
        return grid->fullScreen != FALSE;
    return ownerMaximized != FALSE;
}

bool CRoomVideoViewTopDlg::OwnerZoomed() const {
    const HWND window = OwnerWindow();
    return window && ::IsZoomed(window);
}

void CRoomVideoViewTopDlg::ShowMaximizeOrRestore() {
    if (!m_hWnd)
        return;
    const bool maximizeShown = !OwnerInPresentation() && !OwnerZoomed();
    if (HWND maximize = ::GetDlgItem(m_hWnd, kMaximize))
        ::ShowWindow(maximize, maximizeShown ? SW_SHOWNA : SW_HIDE);
    if (HWND restore = ::GetDlgItem(m_hWnd, kRestore))
        ::ShowWindow(restore, maximizeShown ? SW_HIDE : SW_SHOWNA);
}

void CRoomVideoViewTopDlg::SetHoverTimer(BOOL on) {
    IConfDlg *s = g_pConfDlg;
    if (on) {
        // The wait restarts from now and from the present pointer position, so the pointer cannot
        // vanish at once. Calling this again while the timer runs replaces the timer, as its
        // identifier is the same.
        lastActivity = Now();
        if (s)
            s->lastCursorPos = CursorPos();
        if (m_hWnd)
            timerOn = ::SetTimer(m_hWnd, kPointerTimer, kPointerPeriod, nullptr) != 0;
        return;
    }
    if (timerOn && m_hWnd)
        ::KillTimer(m_hWnd, kPointerTimer);
    timerOn = false;
    if (pointer)
        pointer(TRUE);
    else if (s)
        s->SetCursorVisible(TRUE);
}

void CRoomVideoViewTopDlg::OnPointerTick() {
    IConfDlg *s = g_pConfDlg;
    const POINT at = CursorPos();
    RECT area{};
    const HWND window = OwnerWindow();
    if (!window || !::GetWindowRect(window, &area) || !::PtInRect(&area, at)) {
        lastActivity = Now();
        return;
    }
    // Unsigned subtraction stays right when the tick count wraps. With the timer set at 10000, the
    // ticks at 11000 and 12000 return here and leave lastCursorPos alone; the one at 13000 is the
    // first to compare, against the position stored at the start.
    if (Now() - lastActivity <= 2000 || !s)
        return;
    // Still since the last tick: hidden in presentation, shown otherwise.
    if (at.x == s->lastCursorPos.x && at.y == s->lastCursorPos.y) {
        const BOOL show = OwnerInPresentation() ? FALSE : TRUE;
        if (pointer)
            pointer(show);
        else
            s->SetCursorVisible(show);
    }
    s->lastCursorPos = at;
}

// Works in a fixed order: redrawing off, old placement saved, flags set, window moved, redrawing
// on. The placement has to be saved before the window changes, or leaving presentation would bring
// back the wrong rectangle.
void CRoomVideoViewTopDlg::SetOwnerMaximized(BOOL on) {
    const HWND window = OwnerWindow();
    state = on ? 2 : 1;
    CRoomVideoViewDlg *grid = GridOf(ownerKind, owner);
    if (!window) {
        ownerMaximized = on ? TRUE : FALSE;
        return;
    }
    ::SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    if (m_hWnd)
        ::ShowWindow(m_hWnd, on ? SW_HIDE : SW_SHOWNA);
    if (on) {
        if (grid)
            grid->SaveFloatingVideoPos();
        ::GetWindowRect(window, &savedOwnerRect);
        if (grid)
            grid->SetFullScreen(TRUE);
        ownerMaximized = TRUE;
        // Remembered so that leaving presentation can maximise the owner again. It is restored now
        // because the rectangle set below is meant for a normal window; savedOwnerRect still holds
        // the maximised one.
        ownerWasZoomed = ::IsZoomed(window) ? TRUE : FALSE;
        if (ownerWasZoomed)
            ::ShowWindow(window, SW_RESTORE);
        SetHoverTimer(TRUE);
        // First to the screen the owner is mostly on, then over the strip's whole monitor.
        const int virtualLeft = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
        const int virtualWidth = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
        const int primaryWidth = ::GetSystemMetrics(SM_CXSCREEN),
                  primaryHeight = ::GetSystemMetrics(SM_CYSCREEN);
        RECT now{};
        ::GetWindowRect(window, &now);
        // Minus 1 puts the border just off the primary screen. With two 1920-wide screens side by
        // side and a window 800 wide, the limit is 3840 / 2 - 400 = 1520, so a left edge of 1521
        // moves it to x = 1920. A negative left edge with a screen on the left picks virtualLeft.
        int x = -1;
        if (virtualWidth > primaryWidth && now.left > virtualWidth / 2 - (now.right - now.left) / 2)
            x = primaryWidth;
        else if (virtualLeft < 0 && now.left < 0)
            x = virtualLeft;
        ::SetWindowPos(window, nullptr, x, -1, primaryWidth + 2, primaryHeight + 2,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        // cbSize must be set or GetMonitorInfoW fails, and the placement above then stands. The
        // strip, being a child, moved along with the owner, so it names the monitor just chosen.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd ? m_hWnd : window, MONITOR_DEFAULTTONEAREST),
                              &monitor)) {
            // The window starts one row above the monitor and is one row higher: 1920 by 1080 at
            // 0, 0 gives top -1 and height 1081, with the bottom still at 1080.
            const RECT &m = monitor.rcMonitor;
            ::SetWindowPos(window, nullptr, m.left, m.top - 1, m.right - m.left, m.bottom - m.top + 1,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
    } else {
        if (grid)
            grid->SetFullScreen(FALSE);
        ownerMaximized = FALSE;
        SetHoverTimer(FALSE);
        // The grid's own saved rectangle wins when it has a width; otherwise the one taken on
        // entering presentation is used.
        const RECT back = grid && grid->savedFloatRect.right > grid->savedFloatRect.left
                              ? grid->savedFloatRect
                              : savedOwnerRect;
        if (grid) {
            grid->PlaceFloatingRect(back, SWP_SHOWWINDOW);
        } else {
            ::SetWindowPos(window, nullptr, back.left, back.top, back.right - back.left,
                           back.bottom - back.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
    }
    ::SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // An owner that was maximised before the presentation is maximised again after it.
    if (!on && ownerWasZoomed) {
        ownerWasZoomed = FALSE;
        Maximize();
        return;
    }
    ShowMaximizeOrRestore();
}

void CRoomVideoViewTopDlg::Maximize() {
    const HWND window = OwnerWindow();
    if (!window)
        return;
    // The floating position is saved just when leaving the normal state; a second Maximize would
    // otherwise store the maximised placement over it.
    if (!::IsZoomed(window)) {
        if (CRoomVideoViewDlg *grid = GridOf(ownerKind, owner))
            grid->SaveFloatingVideoPos();
    }
    ::ShowWindow(window, SW_MAXIMIZE);
    ::PostMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ShowMaximizeOrRestore();
}

void CRoomVideoViewTopDlg::Restore() {
    // One call undoes one step: an owner that was maximised before its presentation comes back
    // maximised, and the next Restore makes it normal.
    if (OwnerInPresentation()) {
        SetOwnerMaximized(FALSE);
        return;
    }
    const HWND window = OwnerWindow();
    if (window && ::IsZoomed(window)) {
        ::ShowWindow(window, SW_RESTORE);
        ::PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
    ShowMaximizeOrRestore();
}

void CRoomVideoViewTopDlg::OnCommand(UINT id) {
    IConfDlg *s = g_pConfDlg;
    switch (id) {
    case kPresentation:
        SetOwnerMaximized(OwnerInPresentation() ? FALSE : TRUE);
        break;
    case kMinimize:
        if (HWND window = OwnerWindow())
            ::ShowWindow(window, SW_MINIMIZE);
        break;
    case kMaximize:
        Maximize();
        break;
    case kRestore:
        Restore();
        break;
    case kClose:
        // For the grid, close switches between docked and floating instead of closing. The
        // full-screen state is settled first, before SetFloating changes how the grid stands in
        // the room.
        if (CRoomVideoViewDlg *grid = GridOf(ownerKind, owner)) {
            // In the room's presentation with the video view, the grid docks in presentation.
            if (s && s->fullScreen && s->viewMode == 0) {
                if (!grid->fullScreen)
                    SetOwnerMaximized(TRUE);
            } else if (grid->fullScreen) {
                SetOwnerMaximized(FALSE);
            }
            grid->SetFloating(grid->floating ? FALSE : TRUE);
        } else {
            // The desktop-share window docks on its own close command when it floats.
            if (HWND window = OwnerWindow())
                ::SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        break;
    default:
        break;
    }
}

void CRoomVideoViewTopDlg::OnLButtonDblClk(int x, int y) {
    if (OwnerInPresentation() || !m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (x <= 0 || x >= client.right || y < 1 || y > 31)
        return;
    if (OwnerZoomed())
        Restore();
    else
        Maximize();
}

void CRoomVideoViewTopDlg::OnSize(int cx, int) {
    const CConfClientApp *app = GetConfClientApp();
    const int titleY = app && !app->IsWesternResource() ? 7 : 5;
    const auto place = [this](UINT id, int x, int y, int w, int h, bool show) {
        if (HWND item = ::GetDlgItem(m_hWnd, id))
            ::SetWindowPos(item, nullptr, x, y, w, h,
                           SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : 0));
    };
    // Positions count from the right edge. At cx 400 the title spans 7 to 317, presentation starts
    // at 321, minimise at 343, maximise and restore at 361, close at 379.
    place(kTitle, 7, titleY, cx - 90, 14, true);
    place(kPresentation, cx - 79, 6, 16, 16, true);
    place(kMinimize, cx - 57, 6, 16, 16, true);
    // FALSE does not hide the button; it leaves out SWP_SHOWWINDOW, so a resize keeps the choice
    // ShowMaximizeOrRestore made between the two.
    place(kRestore, cx - 39, 6, 16, 16, false);
    place(kMaximize, cx - 39, 6, 16, 16, false);
    place(kClose, cx - 21, 6, 16, 16, true);
}

BOOL CRoomVideoViewTopDlg::PreTranslateMessage(MSG *msg) {
    const CRoomVideoViewDlg *grid = GridOf(ownerKind, owner);
    // Escape is swallowed outside presentation too, so it does not reach the dialog's default
    // handling as a cancel. A popped-out grid gets neither key from here.
    const bool keysHere = grid ? !grid->poppedOut : ownerKind == 1;
    if (msg->message == WM_KEYDOWN && keysHere && (msg->wParam == VK_F5 || msg->wParam == VK_ESCAPE)) {
        if (msg->wParam == VK_F5)
            OnCommand(kPresentation);
        else if (OwnerInPresentation())
            SetOwnerMaximized(FALSE);
        return TRUE;
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

bool CRoomVideoViewTopDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // The strip's buttons are owner-drawn: each draws its own pictures.
    if (message == WM_DRAWITEM && classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kPresentation:
        case kMinimize:
        case kMaximize:
        case kRestore:
        case kClose:
            OnCommand(LOWORD(wParam));
            result = 0;
            return true;
        default:
            break;
        }
        break;
    case WM_TIMER:
        if (wParam == kPointerTimer) {
            OnPointerTick();
            result = 0;
            return true;
        }
        break;
    case WM_LBUTTONDOWN:
        // A press on the strip is handed to the owner as a press on a caption, which makes Windows
        // run its own move loop. The capture is released first so that loop can take the mouse. A
        // maximised or presenting owner stays put.
        if (!OwnerZoomed() && !OwnerInPresentation() && OwnerWindow()) {
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::ClientToScreen(m_hWnd, &at);
            ::ReleaseCapture();
            ::SendMessageW(OwnerWindow(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
        }
        result = 0;
        return true;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        result = 0;
        return true;
    case WM_SIZE:
        OnSize(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_ERASEBKGND:
        EraseBackground(reinterpret_cast<HDC>(wParam));
        result = TRUE;
        return true;
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}
