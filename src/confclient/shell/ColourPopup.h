// The colour picker popup of the pen-colour and text-colour buttons: a borderless grid of
// swatches opened at a screen point, with an optional "default" row above and a "custom" row
// below that opens the system colour dialog beside the popup. The chosen colour is posted to
// the parent as kColourChosenMessage (wParam the colour); closing it any other way posts
// kColourCancelledMessage, so the opener knows the popup is gone. Created with new; the popup
// deletes itself when its window is destroyed. UI thread.
#pragma once

#include "classlib/Wnd.h"

#include <string>

class CColourPopup : public classlib::CWnd {
public:
    static constexpr UINT kColourChosenMessage = 0x7EC;
    static constexpr UINT kColourCancelledMessage = 0x7ED;
    static constexpr int kColumns = 8;
    static constexpr int kRows = 5;
    static constexpr int kCell = 18;
    static constexpr int kTextRow = 22;
    // Hit-test results other than a swatch index.
    static constexpr int kNone = -1;
    static constexpr int kDefaultRow = -2;
    static constexpr int kCustomRow = -3;

    // Opens at (x, y) in screen coordinates. customBesideRight: the custom dialog opens right of
    // the popup, else at its left edge; customBelow: below the popup, else at its top.
    CColourPopup(int x, int y, COLORREF current, COLORREF defaultColour, HWND parent,
                 const wchar_t *defaultText, const wchar_t *customText, BOOL customBesideRight,
                 BOOL customBelow);

    static COLORREF SwatchColour(int index);
    // What lies under a client point.
    int HitTest(POINT point) const;
    RECT SwatchRect(int index) const;
    // Where the custom dialog opens for a popup at this screen rectangle.
    static POINT CustomDialogPosition(const RECT &popup, BOOL besideRight, BOOL below);

private:
    ~CColourPopup() override = default;
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc) const;
    void Choose(int hit);
    void Close();

    COLORREF current;
    COLORREF defaultColour;
    HWND parent;
    std::wstring defaultText;
    std::wstring customText;
    BOOL customBesideRight;
    BOOL customBelow;
    int hover = kNone;
    bool closing = false;
    bool reported = false; // the parent was told of a colour, or will be by the custom dialog
};
