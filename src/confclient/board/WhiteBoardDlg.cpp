#include "WhiteBoardDlg.h"

CWhiteBoardDlg::CWhiteBoardDlg(classlib::CWnd *roomFrame) : CDialog(kTemplate, roomFrame) {}

bool CWhiteBoardDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_CTLCOLORDLG) {
        result = reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
        return true;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}
