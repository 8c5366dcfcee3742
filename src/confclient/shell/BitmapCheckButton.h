// The two-state bitmap button of the room control window and the tool windows: every click
// toggles it (or, in push mode, it looks pressed only while held), with normal, checked, hover
// and disabled images, an optional caption (centred on the image, or beside it when the button
// is wider than its image) and a hand cursor. Timer 9998 notices the
// pointer leaving. Owned by its dialog; UI thread.
#pragma once

#include "classlib/Button.h"

#include <string>

class CBitmapCheckButton : public classlib::CButton {
public:
    static constexpr UINT_PTR kHoverTimer = 9998;

    CBitmapCheckButton();
    ~CBitmapCheckButton() override;

    // The normal and checked images are required (FALSE without either); hover and disabled
    // are loaded when not 0. Sizes the window to the checked image without moving it.
    BOOL SetBitmaps(UINT normal, UINT checked, UINT hover = 0, UINT disabled = 0);
    void SetCheck(int state);
    // The check state while enabled, -1 while the button's own enabled flag is clear.
    int GetCheck() const;
    void Enable(BOOL enable);
    BOOL IsEnabled() const { return enabled; }
    UINT GetBitmapId() const { return normalId; }
    int GetBitmapWidth() const { return bitmapWidth; }
    BOOL GetBitmapSize(SIZE *size) const;
    void SetHandCursor(BOOL on) { handCursorWanted = on; }
    void SetPushMode(BOOL on) { pushMode = on; }
    void SetCaption(const wchar_t *text);
    void SetCaptionFont(int height, const wchar_t *face, int weight);
    // The caption's text width in the caption font (0 without a caption or a window).
    int MeasureCaptionWidth() const;
    HCURSOR GetHandCursor() const { return handCursor.Get(); }

    void DrawItem(DRAWITEMSTRUCT *item) override;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawImage(HDC dc, HBITMAP image) const;

    BOOL clickable = TRUE;
    classlib::UniqueCursor handCursor;
    UINT normalId = 0;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    BOOL checked = FALSE;
    BOOL enabled = TRUE;
    BOOL handCursorWanted = TRUE;
    BOOL pushMode = FALSE;
    BOOL pressed = FALSE;
    classlib::UniqueBitmap bitmapChecked;
    classlib::UniqueBitmap bitmapNormal;
    classlib::UniqueBitmap bitmapDisabled;
    classlib::UniqueBitmap bitmapHover;
    std::wstring caption;
    classlib::UniqueFont captionFont;
};
