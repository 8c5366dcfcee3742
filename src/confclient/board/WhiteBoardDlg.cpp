/*
 * Puts a topmost white dialog over the primary screen and drops the input that would normally
 * close it. The constructor makes the brush and OnInitDialog places the window once. From then on
 * PreTranslateMessage removes keys before the dialog's own key handling sees them, while OnMessage
 * stops the close command and answers the colour messages.
 */
#include "WhiteBoardDlg.h"

#include "shell/ClientLog.h"

namespace {
// The system menu's Close, compared with the whole command value as the window receives it.
constexpr WPARAM kSystemClose = 0xF060;
} // namespace

CWhiteBoardDlg::CWhiteBoardDlg(classlib::CWnd *roomFrame)
    : CDialog(kTemplate, roomFrame), whiteBrush(::CreateSolidBrush(RGB(255, 255, 255))) {}

BOOL CWhiteBoardDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The primary screen only: a second monitor stays as it is.
    if (!::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, ::GetSystemMetrics(SM_CXSCREEN),
                        ::GetSystemMetrics(SM_CYSCREEN), SWP_SHOWWINDOW))
        AddLog(LOG_ERROR, L"[CWhiteBoardDlg] the white screen could not be placed (%lu)", ::GetLastError());
    return TRUE;
}

bool CWhiteBoardDlg::IsSwallowedKey(UINT message, WPARAM key) {
    // VK_CANCEL is Ctrl+Break. Alt+F4 does not match here, as it arrives as WM_SYSKEYDOWN; it is
    // stopped later, when it has become a system command in OnMessage.
    return message == WM_KEYDOWN &&
           (key == VK_CANCEL || key == VK_RETURN || key == VK_ESCAPE || key == VK_F1);
}

BOOL CWhiteBoardDlg::PreTranslateMessage(MSG *msg) {
    if (msg && IsSwallowedKey(msg->message, msg->wParam))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

bool CWhiteBoardDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORMSGBOX:
        // The brush handed back stays owned by the member. If its creation failed, the stock white
        // brush takes its place and needs no deletion.
        result = reinterpret_cast<LRESULT>(whiteBrush ? whiteBrush.Get()
                                                      : static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        return true;
    case WM_SYSCOMMAND:
        if (wParam == kSystemClose) {
            // Returning here keeps the command from the default handling, which would turn it into
            // WM_CLOSE.
            result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}
