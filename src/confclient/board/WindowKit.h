// Small helpers the board's tool windows share: clipping their visible controls out of a
// background paint, making a window's tooltip afresh, and following a video pane's drag.
#pragma once

#include "shell/BLToolTipCtrl.h"

#include <windows.h>

class IConfDlg;

// Excludes every visible child of window from dc's clip region (client coordinates).
void ExcludeVisibleChildren(HWND window, HDC dc);
// Destroys the tooltip when it has a window, creates it for owner and activates it. FALSE when
// it could not be made.
BOOL RecreateToolTip(CBLToolTipCtrl &toolTip, HWND owner);
// While a video pane is dragged over a pane: a mouse move shows the drag cursor (10353), a
// left-button release ends the drag and swaps the selected channels.
void FollowChannelDrag(IConfDlg *session, const MSG *msg);
