// The transparent radio button of the skinned dialogs: a system radio button whose text is
// drawn on a transparent background over the dialog's picture. The parent passes
// WM_CTLCOLORSTATIC to classlib::ReflectChildMessage. Owned by its dialog; UI thread.
#pragma once

#include "classlib/Button.h"

class CTransRadio : public classlib::CButton {
public:
    // Transparent text background over the dialog's picture.
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    HBRUSH bkBrush = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
};
