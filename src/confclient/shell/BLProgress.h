// The client's self-painted progress controls. Owned by their dialog; UI thread.
// - CBLProgress: a level meter (voice level, volume): a solid or bitmap bar over a background
//   colour, with an optional caption kept by the control.
// - CProgressCtrlX: a transfer bar over a progress control: a gradient bar over a background
//   colour with a formatted percentage, drawn in one colour over the bar and another beside it.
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

class CProgressCtrlX : public classlib::CSubclassWnd {
public:
    CProgressCtrlX() = default;
    ~CProgressCtrlX() override = default;

    // Range and position live in the progress control itself (PBM_SETRANGE32, PBM_SETPOS), so
    // anyone may read them back with PBM_GETRANGE and PBM_GETPOS.
    void SetRange32(int lower, int upper);
    int SetPos(int position);
    int GetPos() const;
    void SetBkColor(COLORREF color);
    // Colours at the bar's start and at its end.
    void SetGradientColors(COLORREF start, COLORREF end);
    // The text over the bar and the text over the background.
    void SetTextColors(COLORREF overBar, COLORREF overBackground);
    // A printf format with one integer conversion, filled with the percentage (0 to 100); an
    // empty format shows no text. Anything but exactly one integer conversion shows the format as
    // it is.
    void SetTextFormat(const std::wstring &format);
    // The text the bar shows now.
    std::wstring Text() const;
    // The whole percent of the range the position covers, 0 to 100.
    int Percent() const;
    void SetCaptionFont(HFONT captionFont) { font = captionFont; }

    // Paints the whole client area into the DC (also used for WM_PRINTCLIENT).
    void Paint(HDC dc);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF startColor = RGB(0, 0, 128);
    COLORREF endColor = RGB(0, 0, 128);
    COLORREF barTextColor = RGB(255, 255, 255);
    COLORREF backgroundTextColor = RGB(0, 0, 0);
    std::wstring textFormat;
    HFONT font = nullptr; // not owned
};
