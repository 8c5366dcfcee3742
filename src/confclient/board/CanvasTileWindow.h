// One tile of the screen annotation canvas: a borderless, topmost, layered tool window of at
// most 256 x 256 pixels that shows its part of the canvas's shared surface with per-pixel
// alpha. Owned by the canvas, which destroys and deletes it. User-interface thread.
#pragma once

#include "classlib/Wnd.h"

#include <windows.h>

class CCanvasTileWindow : public classlib::CWnd {
public:
    static constexpr int kTileSize = 256;

    // x, y: the tile's top-left on the screen; x0, y0: the screen point of the surface's origin.
    CCanvasTileWindow(int x, int y, int cx, int cy, HDC memoryDC, const BLENDFUNCTION *blend, int x0, int y0);
    ~CCanvasTileWindow() override;

    // Creates the window and shows its part of the surface (the surface must be selected into
    // the memory DC).
    BOOL CreateTile(HDC destinationDC);
    // Brings the tile to the top and shows its part of the surface again.
    void Refresh();

    BOOL IsLayered() const { return updateLayeredWindow != nullptr; }
    int RefreshCount() const { return refreshes; }
    RECT Rect() const { return {x, y, x + cx, y + cy}; }

private:
    using UpdateLayeredWindowFn = BOOL(WINAPI *)(HWND, HDC, POINT *, SIZE *, HDC, POINT *, COLORREF,
                                                 BLENDFUNCTION *, DWORD);
    UpdateLayeredWindowFn updateLayeredWindow = nullptr;
    HMODULE user32 = nullptr;
    int cx, cy, x, y, x0, y0;
    HDC memoryDC;
    BLENDFUNCTION blend;
    int refreshes = 0;
};
