#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

// A blank white full-screen dialog (template 101) the panel's WHITEBOARD request shows.
class CWhiteBoardDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 101;
    explicit CWhiteBoardDlg(classlib::CWnd *roomFrame);

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
};
