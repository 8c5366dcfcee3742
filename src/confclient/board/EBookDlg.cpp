#include "EBookDlg.h"

#include "shell/ClientLog.h"

CEBookDlg::CEBookDlg(classlib::CWnd *sideColumn) : CDialog(kTemplate, sideColumn) {}

void CEBookDlg::ResetLayout() {
    LogNotAvailable(L"CEBookDlg::ResetLayout", L"the e-book navigator's layout is not built yet");
}
