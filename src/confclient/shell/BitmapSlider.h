// The bitmap slider of the room windows: a horizontal slider drawn by itself over a static
// control of its dialog, with optional channel and thumb bitmaps. While its thumb is held it
// posts WM_BITMAPSLIDER_MOVING (0x28D1) to its parent on every move and WM_BITMAPSLIDER_MOVED
// (0x28D2) on release, wParam the control id, lParam the position. It also answers the
// trackbar messages TBM_SETRANGE, TBM_SETRANGEMIN, TBM_SETRANGEMAX, TBM_SETPOS, TBM_GETPOS,
// TBM_GETRANGEMIN and TBM_GETRANGEMAX, so callers that set a volume need not know which kind of
// slider the template holds. Owned by its dialog; UI thread.
#pragma once

#include "classlib/Gdi.h"
#include "classlib/SubclassWnd.h"

class CBitmapSlider : public classlib::CSubclassWnd {
public:
    static constexpr UINT kMsgMoving = 0x28D1;
    static constexpr UINT kMsgMoved = 0x28D2;
    static constexpr int kThumbWidth = 8;

    CBitmapSlider() = default;
    ~CBitmapSlider() override = default;

    void SetRange(int low, int high, BOOL redraw = TRUE);
    void SetPos(int position);
    int GetPos() const { return position; }
    int GetRangeMin() const { return low; }
    int GetRangeMax() const { return high; }
    // Channel and thumb pictures of the resource library; 0 keeps the plain drawing. FALSE
    // when a non-zero id does not load.
    BOOL SetBitmaps(UINT channel, UINT thumb);
    // TRUE while the thumb is held by the mouse.
    BOOL IsThumbHeld() const { return held; }
    // The position of a client x coordinate, clamped to the range.
    int PositionAt(int x) const;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc) const;
    int ThumbLeft() const;
    void Notify(UINT message) const;

    int low = 0;
    int high = 100;
    int position = 0;
    BOOL held = FALSE;
    classlib::UniqueBitmap channelBitmap;
    classlib::UniqueBitmap thumbBitmap;
};
