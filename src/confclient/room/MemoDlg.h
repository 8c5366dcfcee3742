// The room's memo window: a text the user keeps beside the conference, saved to a file. Owned
// by the room control window, which keeps the one pointer to it; the main dialog asks it before
// a close whether it may go. User-interface thread.
#pragma once

#include "room/RoomResourceIds.h"

#include "classlib/Dialog.h"

#include <string>

class CMemoDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = IDD_MEMO;
    explicit CMemoDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}

    BOOL Create();
    BOOL OnInitDialog() override;

    // When the memo is modified asks "IDS_MEMO_SAVECONFIRM" (yes, no, cancel); yes saves.
    // TRUE when the memo may be closed, FALSE on cancel (and when saving fails).
    BOOL ConfirmSave();
    // Writes the text (with the edit box's text when the window exists) as UTF-16 to path.
    BOOL Save();

    BOOL modified = FALSE;
    std::wstring text;
    std::wstring path;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
};
