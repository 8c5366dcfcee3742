// The room's memo window, owned by the room control window.
#pragma once

#include "classlib/Dialog.h"

#include <string>

class CMemoDlg : public classlib::CDialog {
public:
    explicit CMemoDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}
    static constexpr UINT kTemplate = 0;

    // When the memo is modified asks "IDS_MEMO_SAVECONFIRM" (yes, no, cancel); yes saves.
    // TRUE when the memo may be closed, FALSE on cancel.
    BOOL ConfirmSave();
    BOOL Save();

    BOOL modified = FALSE;
    std::wstring text;
    std::wstring path;
};
