// The text and tool buttons of the room windows: normal, pressed, hover and disabled images,
// hover tracked by mouse-leave notices, toggling when the button was made as a check box, an
// optional caption (margins, colour, auto width, or icon-and-text mode), a hand cursor from the
// resource library and a tooltip. Mouse input stays off until the images are set. Owned by its
// dialog; UI thread.
#pragma once

#include "BLToolTipCtrl.h"

#include "classlib/Button.h"

#include <string>

#include "KitResourceIds.h"

class CBLBitmapButton : public classlib::CButton {
public:
    static constexpr UINT kFormatCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE; // 37
    static constexpr UINT kFormatLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE;      // 36
    static constexpr COLORREF kDisabledTextColor = RGB(0xAC, 0xA8, 0x99);

    CBLBitmapButton() = default;
    ~CBLBitmapButton() override = default;

    // Normal and pressed are required; hover and disabled are loaded when not 0.
    BOOL SetBitmaps(UINT normal, UINT pressed, UINT hover = 0, UINT disabled = 0);
    void SetCheck(BOOL check);
    BOOL GetCheck() const { return checked; }
    void Enable(BOOL enable);
    void SetCaption(const wchar_t *text);
    void SetIconCaption(const wchar_t *text, int x, int y, int maxWidth, int extraWidth);
    void SetTextMargins(int left, int top, int right, int bottom, BOOL autoWidth);
    void SetTextColor(COLORREF color) { textColor = color; }
    void SetHandCursor(BOOL on) { handCursorWanted = on; }
    void SetFont(int height, const wchar_t *face);
    void SetFontEx(int height, const wchar_t *face, int weight);
    // The button's width (0 before the first load).
    int GetBitmapWidth() const { return width; }
    BOOL GetBitmapSize(SIZE *size) const;
    void SetMouseInput(BOOL on) { mouseInput = on; }
    BOOL GetMouseInput() const { return mouseInput; }
    BOOL IsHovering() const { return hover; }
    UINT GetTextFormat() const { return textFormat; }
    CBLToolTipCtrl &ToolTip() { return toolTip; }

    void DrawItem(DRAWITEMSTRUCT *item) override;
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    SIZE MeasureCaption() const;

    COLORREF textColor = RGB(0, 0, 0);
    int width = 0;
    int height = 0;
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    BOOL autoWidth = TRUE;
    BOOL iconCaption = FALSE;
    UINT textFormat = kFormatCentred;
    BOOL handCursorWanted = TRUE;
    HBRUSH bkBrush = nullptr; // a stock brush, never freed
    BOOL checked = FALSE;
    BOOL hover = FALSE;
    BOOL toggles = FALSE;
    BOOL mouseInput = FALSE;
    BOOL styleRead = FALSE;
    CBLToolTipCtrl toolTip;
    classlib::UniqueBitmap bitmapNormal;
    classlib::UniqueBitmap bitmapPressed;
    classlib::UniqueBitmap bitmapDisabled;
    classlib::UniqueBitmap bitmapHover;
    std::wstring caption;
    classlib::UniqueFont font;
    BOOL captionEnabled = TRUE;
};
