#include "MemoDlg.h"

#include "session/IConfDlg.h"

#include <cstdio>

BOOL CMemoDlg::ConfirmSave() {
    if (!modified || !g_pConfDlg)
        return TRUE;
    const int answer = g_pConfDlg->ShowMessageModal(g_pConfDlg->LoadText(L"IDS_MEMO_SAVECONFIRM"), 3, 0, 0);
    if (answer == 2)
        return FALSE;
    if (answer == 1)
        Save();
    return TRUE;
}

BOOL CMemoDlg::Save() {
    if (path.empty())
        return FALSE;
    FILE *file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return FALSE;
    const size_t written = std::fwrite(text.data(), sizeof(wchar_t), text.size(), file);
    std::fclose(file);
    if (written != text.size())
        return FALSE;
    modified = FALSE;
    return TRUE;
}
