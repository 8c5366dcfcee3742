// A progress control painted by itself, used as a level meter (voice level, volume): a solid
// or bitmap bar over a background colour, with an optional caption kept by the control.
// Owned by its dialog; UI thread.
#pragma once

#include "classlib/Gdi.h"
#include "classlib/MemDC.h"
#include "classlib/SubclassWnd.h"

#include <string>

class CBLProgress : public classlib::CSubclassWnd {
public:
    CBLProgress();
    ~CBLProgress() override = default;

    void SetRange(int lower, int upper);
    // The previous position; -1 when the window does not exist. Repaints only when the bar's
    // length in pixels changes.
    int SetPos(int position);
    int GetPos() const { return position; }
    // A non-zero id draws the bar from that bitmap; 0 returns to the solid bar colour.
    BOOL SetBarBitmap(UINT id);
    void SetBarColor(COLORREF color) { barColor = color; }
    void SetBkColor(COLORREF color) { bkColor = color; }
    void SetTextColor(COLORREF color) { textColor = color; }
    void SetVertical(BOOL on) { vertical = on; }
    void SetCaptionFont(HFONT captionFont) { font = captionFont; }
    int GetBarLength() const { return barLength; }

    // Paints the whole client area into the DC (also used for WM_PRINTCLIENT).
    void Paint(HDC dc);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int ComputeBarLength() const;

    std::wstring caption;
    int position = 0;
    int step = 1;
    int upper = 100;
    int lower = 0;
    int barLength = -1;
    COLORREF barColor = RGB(125, 242, 125);
    COLORREF bkColor;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF textBkColor;
    BOOL vertical = FALSE;
    classlib::UniqueBitmap barBitmap;
    BOOL useBarBitmap = FALSE;
    HFONT font = nullptr; // not owned
};
