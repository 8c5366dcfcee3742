// The system colour dialog, opened at a screen position its user sets before it runs (beside
// the colour popup that asked for it). Lives on its user's stack for one modal run; UI thread.
#pragma once

#include <windows.h>
#include <commdlg.h>

class CBLColorDialog {
public:
    explicit CBLColorDialog(COLORREF initial = 0, DWORD flags = 0, HWND parent = nullptr);
    virtual ~CBLColorDialog() = default;
    CBLColorDialog(const CBLColorDialog &) = delete;
    CBLColorDialog &operator=(const CBLColorDialog &) = delete;

    // IDOK or IDCANCEL.
    INT_PTR DoModal();
    COLORREF GetColor() const { return chooser.rgbResult; }

    // Runs once the dialog exists: moves it to (x, y) without changing its size or z-order.
    virtual BOOL OnInitDialog(HWND dialog);

    int x = 0;
    int y = 0;

private:
    static UINT_PTR CALLBACK HookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    CHOOSECOLORW chooser = {};
    COLORREF customColors[16] = {};
};
