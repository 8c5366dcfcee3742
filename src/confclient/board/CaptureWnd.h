// The capture overlay of the room's window capture: covers the picked window's rectangle with a
// grey-tinted copy of the screen for a moment, hides, and 400 ms later copies the real screen
// rectangle to the clipboard as a bitmap, then tells its notify window (WM_CAPTURE_DONE, lParam
// 1 when the clipboard took the picture, 0 when it could not be opened). Created and destroyed
// by the room control window; user-interface thread.
#pragma once

#include "classlib/Gdi.h"

#include <windows.h>

constexpr UINT WM_CAPTURE_REGION = WM_USER + 10;
constexpr UINT WM_CAPTURE_START = WM_USER + 11;

class CCaptureWnd {
public:
    static constexpr UINT_PTR kCaptureTimer = 1;
    static constexpr UINT kCaptureDelayMs = 400;

    CCaptureWnd() = default;
    ~CCaptureWnd();
    CCaptureWnd(const CCaptureWnd &) = delete;
    CCaptureWnd &operator=(const CCaptureWnd &) = delete;

    // The hidden popup "Capture" owned by owner, reporting to notify.
    BOOL CreateOverlay(HWND owner, HWND notify);
    void DestroyOverlay();
    // The screen at (x, y, cx, cy) blended with the tint at alpha; FALSE without a bitmap.
    BOOL MakeVeil(int x, int y, int cx, int cy, COLORREF tint, BYTE alpha);
    BOOL DrawVeil(HDC dc, int x, int y, DWORD rop) const;
    // Copies the overlay's last rectangle of the screen to the clipboard; FALSE when the
    // clipboard could not be opened.
    BOOL CaptureToClipboard();

    HWND m_hWnd = nullptr;
    HWND notifyWindow = nullptr;
    classlib::UniqueBitmap veil;
    int veilWidth = 0, veilHeight = 0;

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
};
