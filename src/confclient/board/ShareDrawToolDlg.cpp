#include "ShareDrawToolDlg.h"

#include "shell/ClientLog.h"

CShareDrawToolDlg::CShareDrawToolDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}

void CShareDrawToolDlg::OnKeyCommand(UINT command) {
    if ((command >= 1026 && command <= 1041) || command == 20484)
        lastCommand = command;
}

void CShareDrawToolDlg::ShowTool(int show, int canvas) {
    if (m_hWnd)
        ::ShowWindow(m_hWnd, show == 5 ? SW_SHOWNA : SW_HIDE);
    if (canvas == 5)
        LogNotAvailable(L"CShareDrawToolDlg::ShowTool", L"the screen annotation canvas is not built yet");
    canvasRunning = FALSE; // the pen mode is kept for the next start
}
