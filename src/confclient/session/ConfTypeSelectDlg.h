// The room-type picker (template 483): a popup of image buttons, one per room type the server
// allows, in three labelled groups, hanging from an anchor point by its top-right corner. A click
// sends the type's menu command to the room control window that opened it and hides the picker;
// losing activation, Escape, Enter, Space or Ctrl+Break only hide it. Modeless and reused; it
// deletes itself once its window is gone. User-interface thread.
#pragma once

#include "shell/BLToolTipCtrl.h"
#include "shell/HBitmapButton.h"

#include "classlib/Dialog.h"
#include "classlib/Gdi.h"

#include <array>

class CConfTypeSelectDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 483;
    static constexpr size_t kButtons = 33;

    CConfTypeSelectDlg(int x, int y, classlib::CWnd *parent);

    BOOL Create();
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    void Hide();

    int anchorX, anchorY;
    int rightEdge = 0;
    int height = 0;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void PostNcDestroy() override;

private:
    void OnTypeButton(UINT id);
    void Paint(HDC dc);

    std::array<CHBitmapButton, kButtons> buttons;
    CBLToolTipCtrl tooltip;
    classlib::CWnd *parent;
    classlib::UniqueFont labelFont;
};
