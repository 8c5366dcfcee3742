#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

// The screen annotation palette (template 500), created with the desktop as parent.
class CShareDrawToolDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 500;
    explicit CShareDrawToolDlg(classlib::CWnd *parent);

    // A key command 1026 to 1041 or 20484; the last one is kept for the palette's action.
    void OnKeyCommand(UINT command);
    // show: 0 hide, 5 show. canvas 5 would restart the screen canvas with the kept pen mode, 0
    // stops it; the canvas is not built yet: a start says so and none runs.
    void ShowTool(int show, int canvas);

    UINT lastCommand = 0;
    BOOL canvasRunning = FALSE; // stays FALSE until the canvas is built
    int penMode = 0;
};
