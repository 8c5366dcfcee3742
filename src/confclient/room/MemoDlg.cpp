#include "MemoDlg.h"

#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Unique.h"

namespace {
// Answers of the skinned yes/no/cancel box (Esc acts as its third button).
constexpr int kYes = 1;
constexpr int kCancel = 3;
} // namespace

BOOL CMemoDlg::Create() {
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CMemoDlg] the memo could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CMemoDlg::OnInitDialog() {
    ::SetDlgItemTextW(m_hWnd, IDC_MEMO_EDIT, text.c_str());
    modified = FALSE;
    return TRUE;
}

bool CMemoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_MEMO_EDIT && HIWORD(wParam) == EN_CHANGE) {
        modified = TRUE;
        result = 0;
        return true;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

BOOL CMemoDlg::ConfirmSave() {
    if (!modified || !g_pConfDlg)
        return TRUE;
    const int answer = g_pConfDlg->ShowMessageModal(g_pConfDlg->LoadText(L"IDS_MEMO_SAVECONFIRM"), 3, 0, 0);
    if (answer == kCancel)
        return FALSE;
    if (answer == kYes && !Save())
        return FALSE; // the text is not lost: the close waits
    return TRUE;
}

BOOL CMemoDlg::Save() {
    if (m_hWnd) {
        const HWND edit = ::GetDlgItem(m_hWnd, IDC_MEMO_EDIT);
        std::wstring current(static_cast<size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
        current.resize(
            static_cast<size_t>(::GetWindowTextW(edit, current.data(), static_cast<int>(current.size()))));
        text = std::move(current);
    }
    if (path.empty() && g_pConfDlg && !g_pConfDlg->savePath.empty())
        path = g_pConfDlg->savePath + L"\\Memo.txt";
    if (path.empty()) {
        AddLog(LOG_ERROR, L"[CMemoDlg::Save] no file to save to");
        return FALSE;
    }
    classlib::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        AddLog(LOG_ERROR, L"[CMemoDlg::Save] %s cannot be written (%lu)", path.c_str(), ::GetLastError());
        return FALSE;
    }
    static const wchar_t kByteOrderMark = 0xFEFF;
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0, markWritten = 0;
    if (!::WriteFile(file.Get(), &kByteOrderMark, sizeof(kByteOrderMark), &markWritten, nullptr) ||
        !::WriteFile(file.Get(), text.data(), bytes, &written, nullptr) || written != bytes) {
        AddLog(LOG_ERROR, L"[CMemoDlg::Save] %s: write failed (%lu)", path.c_str(), ::GetLastError());
        return FALSE;
    }
    modified = FALSE;
    return TRUE;
}
