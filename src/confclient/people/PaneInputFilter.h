// Mouse and key rules the side panes (room chat, participant list) share in their message
// pre-filters. User-interface thread only; they read and change the session's drag state.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace panefilter {

// A press or hover on the collapse button of the only open side pane while it lies docked and
// expanded: the filter takes it, so the room never ends up with no pane at all.
bool BlocksLastPaneCollapse(const MSG &msg, HWND collapseButton, bool expanded, bool floating);

// A video-pane drag crossing the pane: a move shows the drag cursor; a release ends the drag and
// swaps whatever was selected (a source alone swaps nothing and is forgotten).
void FollowChannelDrag(const MSG &msg);

// A key down that belongs to the focused text field: Space, Page Up and Down, Home, End, the
// arrows and the letters of the room's shortcuts, unless Ctrl or Alt make them a shortcut.
// Such keys get only the dialog's own pre-translation, so they reach the field.
bool IsFieldKey(const MSG &msg, std::initializer_list<HWND> fields);

} // namespace panefilter
