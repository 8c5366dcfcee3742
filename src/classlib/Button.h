// Button objects over button controls. CButton routes the reflected owner-draw notice to
// DrawItem; CBitmapButton is the owner-drawn button with four bitmaps (normal, selected,
// focus, disabled) from the resource module. UI thread only.
#pragma once

#include "Gdi.h"
#include "SubclassWnd.h"

namespace classlib {

class CButton : public CSubclassWnd {
public:
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    virtual void DrawItem(DRAWITEMSTRUCT *) {}

    // Makes the button owner-drawn (its type bits become BS_OWNERDRAW).
    void SetOwnerDraw() const;
};

class CBitmapButton : public CButton {
public:
    // Loads the bitmaps from the resource module (ids of 0 are skipped); FALSE when the normal
    // one or any other non-zero id cannot be loaded. Makes the button owner-drawn.
    BOOL LoadBitmaps(UINT normal, UINT selected = 0, UINT focus = 0, UINT disabled = 0);
    // Sizes the window to the normal bitmap without moving it.
    void SizeToContent() const;
    void DrawItem(DRAWITEMSTRUCT *item) override;

protected:
    UniqueBitmap bitmap;
    UniqueBitmap bitmapSel;
    UniqueBitmap bitmapFocus;
    UniqueBitmap bitmapDisabled;
};

// A bitmap of the resource module (AfxGetResourceHandle), then of the program itself.
HBITMAP LoadResourceBitmap(UINT id);
// Copies a bitmap unscaled to (x, y) of the DC in its own size.
void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y);

} // namespace classlib
