// The white screen: a blank white window over the whole primary screen, topmost, on which a
// presenter annotating the shared desktop draws instead of on the programs below. The main
// window creates and destroys it (one at a time) and keeps its only pointer; the user cannot
// close it: Esc, Enter, Alt+F4 and the system menu's Close are all ignored.
// Owner: the session controller; user-interface thread.
#pragma once

#include "classlib/Dialog.h"
#include "classlib/Gdi.h"

#include <windows.h>

class CWhiteBoardDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 101;
    explicit CWhiteBoardDlg(classlib::CWnd *roomFrame);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    // Neither Enter nor Esc ends it: only its owner destroys it.
    void OnOK() override {}
    void OnCancel() override {}

    // The keys the window swallows so that no key ends it or asks for help.
    static bool IsSwallowedKey(UINT message, WPARAM key);

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    classlib::UniqueBrush whiteBrush;
};
