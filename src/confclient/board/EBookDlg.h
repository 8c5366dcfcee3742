#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

// The e-book navigator (template 473, child of the side column).
class CEBookDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 473;
    explicit CEBookDlg(classlib::CWnd *sideColumn);
    // Lays the navigator's controls out again. Its controls are not built yet: it says so.
    void ResetLayout();

    BOOL poppedOut = FALSE;
};
