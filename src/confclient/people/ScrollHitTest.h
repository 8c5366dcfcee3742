// The non-client hit test of the participant and chat controls: a point inside the client
// rectangle is client area, to its right the vertical scroll bar, below it the horizontal one,
// below and to the right the size box.
#pragma once

#include <windows.h>

inline LRESULT ClientOrScrollBarHit(HWND window, LPARAM screenPoint) {
    POINT p{static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))};
    ::ScreenToClient(window, &p);
    RECT client{};
    ::GetClientRect(window, &client);
    if (p.x < client.right)
        return p.y < client.bottom ? HTCLIENT : HTHSCROLL;
    return p.y < client.bottom ? HTVSCROLL : HTSIZE;
}
