// The audio and video setup wizard: opened modeless by the session, closed through it.
#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

// The audio and video setup wizard (template 390); OK and Cancel close the setup through the
// session, which deletes the object.
class CAVSettingDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 390;
    explicit CAVSettingDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}
    void OnOK() override;
    void OnCancel() override;
};
