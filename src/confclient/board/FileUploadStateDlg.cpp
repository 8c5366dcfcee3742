#include "FileUploadStateDlg.h"

#include "classlib/Format.h"
#include "session/IConfDlg.h"
#include "shell/WindowMessages.h"

CFileUploadStateDlg::CFileUploadStateDlg(int kind, BOOL isDownload, classlib::CWnd *owner)
    : CDialog(kTemplate, owner), ownerKind(kind), download(isDownload) {}

void CFileUploadStateDlg::Begin(long totalBytes) {
    total = totalBytes;
    done = 0;
    label = classlib::Format(L"0 / %ld", total);
    ShowLabel();
}

void CFileUploadStateDlg::SetFileCount(long index, long count) {
    fileIndex = index;
    fileCount = count;
    label = classlib::Format(L"%ld / %ld", index, count);
    ShowLabel();
}

void CFileUploadStateDlg::ShowPrinterConvert(long convertDone, long convertTotal) {
    label = classlib::Format(L"%ld / %ld", convertDone, convertTotal);
    ShowLabel();
}

void CFileUploadStateDlg::ShowLobbyUpload() {
    label = g_pConfDlg ? g_pConfDlg->LoadText(L"IDS_BOARD_LOBBY_UPLOAD") : std::wstring();
    ShowLabel();
}

void CFileUploadStateDlg::OnProgress(WPARAM bytesDone) {
    done = static_cast<long>(bytesDone);
    label = classlib::Format(L"%ld / %ld", done, total);
    ShowLabel();
}

void CFileUploadStateDlg::ShowLabel() {
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, label.c_str());
}

bool CFileUploadStateDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_UPLOAD_PROGRESS) {
        OnProgress(wParam);
        result = 0;
        return true;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}
