// Small helpers the board's tool windows share: clipping their visible controls out of a
// background paint, and making a window's tooltip afresh.
#pragma once

#include "shell/BLToolTipCtrl.h"

#include <windows.h>

// Excludes every visible child of window from dc's clip region (client coordinates).
void ExcludeVisibleChildren(HWND window, HDC dc);
// Destroys the tooltip when it has a window, creates it for owner and activates it. FALSE when
// it could not be made.
BOOL RecreateToolTip(CBLToolTipCtrl &toolTip, HWND owner);
