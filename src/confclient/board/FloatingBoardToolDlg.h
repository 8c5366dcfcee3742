#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

// The floating board tool palette (template 477, child of the room frame).
class CFloatingBoardToolDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 477;
    explicit CFloatingBoardToolDlg(classlib::CWnd *roomFrame);

    // Keeps whether the palette is collapsed; its buttons are not built yet to arrange: it says so.
    void ArrangeButtons(BOOL collapsed);
    // TRUE when page moving is free or the local user is the presenter.
    BOOL CanMovePages() const;
    // Shows, docks or floats the palette from the board rights, the presenter and the board mode.
    void Reposition(int, int, int);
    void UpdatePageButton();

    uint32_t floating = 0;     // 1 floating, 0 docked into the room frame
    uint32_t cursorHidden = 0; // written by the session while the cursor is hidden
    BOOL shown = FALSE;
    BOOL collapsed = FALSE;
    BOOL pageButtonEnabled = FALSE;
};
