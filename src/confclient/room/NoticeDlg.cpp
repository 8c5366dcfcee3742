/*
 * Lays out a small translucent bar from a skin picture and turns its two buttons into requests to
 * the session or its main window. Create leads to OnInitDialog, which takes the bar's size from
 * the picture, so the picture has to be loaded before anything is placed. PreTranslateMessage sees
 * mouse messages ahead of the controls, keeps pointerOver up to date and feeds the tool tip, while
 * OnMessage routes the button commands. The session comes from g_pConfDlg, and a null pointer
 * there is tolerated.
 */
#include "NoticeDlg.h"

#include "session/DSDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

CNoticeDlg::CNoticeDlg(BOOL sharing, classlib::CWnd *parent) : CDialog(kTemplate, parent), sharing(sharing) {}

BOOL CNoticeDlg::Create() {
    // A second call while the window exists succeeds without creating another.
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CNoticeDlg] the notice bar could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CNoticeDlg::OnInitDialog() {
    IConfDlg *s = g_pConfDlg;
    if (drawToolButton.SubclassDlgItem(IDC_NOTICE_DRAWTOOL, m_hWnd))
        drawToolButton.SetBitmaps(11507, 11508, 11510, 11509);
    if (stopButton.SubclassDlgItem(IDC_NOTICE_STOP, m_hWnd))
        stopButton.SetBitmaps(10550, 10551, 10553, 10552);

    // The state and the own name, inserted as they stand.
    const std::wstring state = SessionText(sharing ? L"IDMS_SHARE_NAME" : L"IDMS_SHARE_REMOTECTRL");
    // Without a session the name is empty but the brackets stay: "state ()".
    label = state + L" (" + (s ? s->GetLocalUserInfo().name : std::wstring()) + L")";
    if (labelStatic.SubclassDlgItem(IDC_NOTICE_LABEL, m_hWnd)) {
        labelStatic.SetTextColor(0x00FFFFFF);
        labelStatic.SetFontWeight(_wtoi(SessionText(L"IDS_MAM_FONTSIZE").c_str()),
                                  SessionText(L"IDS_DEFAULT_FONT").c_str(), 500, 0);
        labelStatic.SetText(label.c_str());
        ::SetWindowPos(labelStatic.m_hWnd, nullptr, 38, 6, 300, 18,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }

    // The skin file wins; the built-in picture is tried when there is no session or the skin
    // fails. With neither there is no size to lay out by, so the set-up stops before the bar is
    // placed or shown.
    if (!(s && s->LoadSkinImage(L"back_sharerTop.gif", &background)) &&
        !background.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", 11500)) {
        AddLog(LOG_ERROR, L"[CNoticeDlg] neither back_sharerTop.gif nor BACKIMAGE 11500 could be loaded");
        return FALSE;
    }
    barWidth = background.width;
    barHeight = background.height;
    // Centred on the monitor the share covers; a monitor never measured is the primary one.
    int monitorLeft = 0, monitorWidth = ::GetSystemMetrics(SM_CXSCREEN);
    if (s) {
        // Two monitors are kept, so an index other than 0 selects the second entry.
        const size_t index = s->shareScreenIndex == 0 ? 0 : 1;
        if (s->monitors.size[index].cx > 0) {
            monitorLeft = s->monitors.position[index].x;
            monitorWidth = s->monitors.size[index].cx;
        }
    }
    // For a monitor at 1920 that is 1920 wide and a bar of 400, this is 1920 + 960 - 200 = 2680.
    barLeft = monitorLeft + monitorWidth / 2 - barWidth / 2;
    ::SetWindowPos(drawToolButton.m_hWnd, nullptr, barWidth - 45, 2, 0, 0,
                   SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::SetWindowPos(stopButton.m_hWnd, nullptr, barWidth - 22, 2, 0, 0,
                   SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Translucent before it shows, so the bar never appears opaque first.
    IConfDlg::SetWindowTransparency(TRUE, kAlpha, m_hWnd);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, barLeft, 0, barWidth, barHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);

    if (toolTip.Create(m_hWnd)) {
        toolTip.Activate(TRUE);
        toolTip.AddTool(stopButton.m_hWnd, SessionText(L"IDMS_SHARE_CLOSE").c_str());
        toolTip.AddTool(drawToolButton.m_hWnd, SessionText(L"IDMS_DS_DRAWTOOLTITLE").c_str());
    }
    UpdateDrawToolTip();
    return TRUE;
}

// The tip names what the next press will do: hide the tool while the button is checked, open it
// otherwise.
void CNoticeDlg::UpdateDrawToolTip() {
    if (toolTip.m_hWnd && drawToolButton.m_hWnd)
        toolTip.UpdateTipText(
            SessionText(drawToolButton.GetCheck() ? L"IDMS_DRAWTOOL_HIDE" : L"IDMS_DS_DRAWTOOLTITLE").c_str(),
            drawToolButton.m_hWnd);
}

void CNoticeDlg::OnDrawToolButton() {
    const BOOL on = drawToolButton.GetCheck() ? TRUE : FALSE;
    if (IConfDlg *s = g_pConfDlg)
        ::PostMessageW(s->MainWindow(), WM_OPEN_DRAW_TOOL, static_cast<WPARAM>(on), 0);
    UpdateDrawToolTip();
}

void CNoticeDlg::OnStopButton() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    // Tested first, because a share run by this client is stopped directly through its own dialog
    // and needs no command to another program.
    if (s->dsDlg && s->dsDlg->m_hWnd && s->dsDlg->IsLocalSharer()) {
        s->dsDlg->StopDesktopShare();
        return;
    }
    // 0xFFFF marks that there is no sharer. It has to be caught here, or it would go out below as
    // a channel number.
    if (s->desktopSharer == 0xFFFF) {
        ::PostMessageW(s->MainWindow(), WM_CLOSE_DRAW_TOOL, 0, 0);
        return;
    }
    s->SendSharerCommand(2001, static_cast<WORD>(s->desktopSharer), 0xFFFF);
}

void CNoticeDlg::TrackPointer(const MSG &msg) {
    if (!m_hWnd || (msg.hwnd != m_hWnd && !::IsChild(m_hWnd, msg.hwnd)))
        return;
    if (msg.message == WM_MOUSEMOVE) {
        // Windows drops a tracking request once it has reported the leave or hover, so the request
        // is renewed with every move. It names the window under the pointer, bar or button,
        // because the leave message goes to that window.
        pointerOver = 1;
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = msg.hwnd;
        track.dwHoverTime = HOVER_DEFAULT;
        ::TrackMouseEvent(&track);
    } else if (msg.message == WM_MOUSELEAVE) {
        // Leaving the bar for one of its buttons (or a button for the bar) is no leave of the bar.
        POINT at{};
        RECT bar{};
        // If the cursor or the bar's rectangle cannot be read, the pointer counts as gone, so
        // pointerOver does not stay set by mistake.
        if (!::GetCursorPos(&at) || !::GetWindowRect(m_hWnd, &bar) || !::PtInRect(&bar, at))
            pointerOver = 0;
    }
}

BOOL CNoticeDlg::PreTranslateMessage(MSG *msg) {
    TrackPointer(*msg);
    if (toolTip.m_hWnd && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
        MSG copy = *msg; // the relay rewrites the point
        toolTip.RelayEvent(&copy);
    }
    // The bar never closes by keyboard.
    if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) &&
        (msg->wParam == VK_CANCEL || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

bool CNoticeDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_NOTICE_STOP) {
            OnStopButton();
        } else if (LOWORD(wParam) == IDC_NOTICE_DRAWTOOL) {
            OnDrawToolButton();
        } else {
            break;
        }
        result = 0;
        return true;
    case WM_ERASEBKGND:
        // The picture is the bar's whole background. TRUE tells Windows that erasing is done, so
        // the default brush does not paint over it.
        if (background.IsLoaded())
            background.Draw(reinterpret_cast<HDC>(wParam), 0, 0);
        result = TRUE;
        return true;
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}
