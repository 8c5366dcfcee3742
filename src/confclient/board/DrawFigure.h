// The figure picker (template 504): the small strip that drops out of the floating board palette
// when its figure or line button is pressed, with six shapes or two lines. A choice goes back to
// the palette, which passes it to the room control window, and the strip hides. The palette
// owns one of each kind, created on first use; user-interface thread.
#pragma once

#include "BoardResourceIds.h"

#include "classlib/Dialog.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/BitmapCheckButton.h"

#include <windows.h>

#include <array>

class CFloatingBoardToolDlg;

class CDrawFigure : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = IDD_DRAW_FIGURE;
    static constexpr int kShapes = 1;
    static constexpr int kLines = 2;

    CDrawFigure(int kind, int x, int y, CFloatingBoardToolDlg *owner);
    ~CDrawFigure() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    // Shows the strip at (x, y) in screen coordinates; left of its monitor's work area it opens
    // at the palette's right edge instead.
    void ShowAt(int x, int y);
    void SelectShapeButton(int id);
    void SelectLineButton(int id);
    // Hands id to the palette (0: no tool) and hides the strip.
    void Pick(int id);
    BOOL OwnsButton(HWND window) const;
    int Kind() const { return kind; }
    BOOL IsChecked(int id) const;

    // The click that took the strip's activation away, replayed on the palette button under the
    // pointer: one press and one release marked CFloatingBoardToolDlg::kReplayMark. Tests put a
    // recorder in its place.
    using ClickInjector = void (*)(ULONG_PTR extraInfo);
    static void SetClickInjector(ClickInjector injector);

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void OnDeactivated();
    void Restore();
    CBitmapCheckButton *ButtonOf(int id);
    void SelectInRange(int first, int last, int id);

    // Controls 1527, 1524, 1525, 1522, 1526, 1523, 1530, 1531, in this order.
    std::array<CBitmapCheckButton, 8> buttons;
    CBLToolTipCtrl toolTip;
    CFloatingBoardToolDlg *owner;
    int x, y;
    int kind;
};
