// The bitmap push button of the skinned dialogs (message box, zoom, invitation, slider...):
// normal, pressed, hover and disabled images from the resource module, a hover image while the
// pointer is over it (timer 9999 notices when it leaves), a hand cursor, and a switch that
// makes it deaf to the mouse. Owned by its dialog; UI thread.
#pragma once

#include "classlib/Button.h"

class CHBitmapButton : public classlib::CBitmapButton {
public:
    static constexpr UINT_PTR kHoverTimer = 9999;

    CHBitmapButton();
    ~CHBitmapButton() override;

    // Loads the images (0 = none; the hover image goes in the focus slot) and, when that
    // succeeded, sizes the button to the normal image. The load result.
    BOOL SetBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled);
    int GetBitmapWidth() const { return bitmapWidth; }
    int GetBitmapHeight() const { return bitmapHeight; }
    BOOL GetBitmapSize(SIZE *size) const;
    // FALSE: mouse moves, presses and hovering are dropped and no hand cursor shows; the
    // button keeps its enabled look.
    void SetInputEnabled(BOOL enabled) { inputEnabled = enabled; }
    // The check state, kept by the button itself: owner-drawn buttons ignore BM_SETCHECK.
    void SetCheck(int state) const { ::SendMessageW(m_hWnd, BM_SETCHECK, state, 0); }
    int GetCheck() const { return static_cast<int>(::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0)); }

    void DrawItem(DRAWITEMSTRUCT *item) override;
    BOOL IsSelectedDrawn() const { return selectedDrawn; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL selectedDrawn = FALSE;
    classlib::UniqueCursor handCursor;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    BOOL inputEnabled = TRUE;
    int checkState = BST_UNCHECKED;
};
