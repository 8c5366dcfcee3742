// The translucent bar shown at the top of the shared monitor while the local desktop is shared
// or remotely controlled (template 11026): "<state> (<own name>)", a check button that opens or
// closes the screen draw tool, and a button that ends the share or the control. Modeless with
// the desktop as parent; the session creates one bar when a share or a control starts, keeps
// the one pointer to it and destroys it when that ends or the room is left. The bar never
// closes itself, not even by Enter or Escape. User-interface thread.
#pragma once

#include "room/RoomResourceIds.h"

#include "shell/BLBitmapButton.h"
#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/BLToolTipCtrl.h"

#include "classlib/Dialog.h"

#include <string>

class CNoticeDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = IDD_NOTICE;
    static constexpr BYTE kAlpha = 150;
    // sharing: TRUE while the local desktop is shared, FALSE for a remote control.
    CNoticeDlg(BOOL sharing, classlib::CWnd *parent);

    // Creates the bar, shown without activation at the top of the shared monitor.
    BOOL Create();
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // The draw-tool button's new state to the main window (0xFD9) and its tip.
    void OnDrawToolButton();
    // Ends the local share, or closes the draw tool when nobody shares, or has the sharing
    // program drop the clients of the sharer's channel.
    void OnStopButton();

    BOOL sharing;
    // 1 from a mouse move over the bar or its buttons until the pointer leaves them: a press
    // then is the bar's, never a stroke of the annotation canvas.
    int pointerOver = 0;
    std::wstring label;
    int barLeft = 0, barWidth = 0, barHeight = 0;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void UpdateDrawToolTip();
    // Keeps pointerOver from the bar's own and its buttons' mouse moves and leaves.
    void TrackPointer(const MSG &msg);

    CBLBitmapButton drawToolButton, stopButton;
    CBLStatic labelStatic;
    CBLToolTipCtrl toolTip;
    CBLPictureEx background;
};
