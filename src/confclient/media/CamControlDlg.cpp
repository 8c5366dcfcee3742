#include "CamControlDlg.h"

#include "classlib/Format.h"
#include "shell/ClientLog.h"

void CCamControlDlg::MoveCamera(int code) {
    LogNotAvailable(L"CCamControlDlg::MoveCamera",
                    classlib::Format(L"camera move %d is not built yet", code));
}

void CCamControlDlg::StorePreset(int n) {
    LogNotAvailable(L"CCamControlDlg::StorePreset",
                    classlib::Format(L"camera preset %d is not built yet", n));
}

void CCamControlDlg::RecallPreset(int code) {
    LogNotAvailable(L"CCamControlDlg::RecallPreset",
                    classlib::Format(L"camera preset %d is not built yet", code));
}
