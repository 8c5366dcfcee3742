// The camera control pad of the serial pan-tilt-zoom camera.
#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

// The camera control pad (template 452), modeless without a parent.
class CCamControlDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 452;
    explicit CCamControlDlg(classlib::CWnd *) : CDialog(kTemplate, nullptr) {}
    // Moves (0 up, 1 down, 2 left, 3 right, 4 stop, 5 zoom in, 6 zoom out, 7 zoom stop), stores
    // and recalls presets. Steering the serial camera from the pad is not built yet: each says
    // so and moves nothing.
    void MoveCamera(int code);
    void StorePreset(int n);
    void RecallPreset(int code);
};
