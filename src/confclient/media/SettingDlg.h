// The audio and video settings dialog.
#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

// The settings dialog (template 387).
class CSettingDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 387;
    explicit CSettingDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}
    void EnableFrameRateControls(BOOL on) { frameRateEnabled = on; }
    void ShowFrameRate(uint16_t fps) { frameRate = fps; }
    void UpdateShareAreaEnable();
    BOOL frameRateEnabled = TRUE;
    uint16_t frameRate = 0;
    BOOL shareAreaEnabled = TRUE;
};
