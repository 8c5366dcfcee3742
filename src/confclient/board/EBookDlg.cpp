#include "EBookDlg.h"

CEBookDlg::CEBookDlg(classlib::CWnd *sideColumn) : CDialog(kTemplate, sideColumn) {}

void CEBookDlg::ResetLayout() {
    ++layoutResets;
}
