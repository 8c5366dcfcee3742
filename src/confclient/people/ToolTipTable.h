// The tool tips of a dialog's buttons as a table of control ids and text keys.
#pragma once

#include "session/IConfDlg.h"
#include "shell/BLToolTipCtrl.h"

#include <windows.h>

#include <cstddef>

struct ToolTipKey {
    int id;
    const wchar_t *key;
};

// One tool for each control of the dialog, with the text of its key.
template <size_t N>
void AddToolTipTexts(const CBLToolTipCtrl &toolTip, HWND dialog, IConfDlg &session,
                     const ToolTipKey (&table)[N]) {
    for (const ToolTipKey &tip : table)
        toolTip.AddTool(::GetDlgItem(dialog, tip.id), session.LoadText(tip.key).c_str());
}
