#pragma once

#include "classlib/Wnd.h"

#include <windows.h>

#include <cstdint>

// Window-edge hit test of the floating windows: within 4 pixels of an edge 10 (left), 11 (right),
// 12 (top), 13 (top-left), 14 (top-right), 15 (bottom), 16 (bottom-left), 17 (bottom-right),
// elsewhere inside HTCLIENT 1, outside the window 0. The point and rectangle are in screen
// coordinates.
LRESULT HitTestResizeBorderAt(const RECT &window, POINT point);
LRESULT HitTestResizeBorder(classlib::CWnd *window);
// The system sizing cursor of an edge of HitTestResizeBorder (null for any other answer).
const wchar_t *ResizeCursorOf(LRESULT edge);
