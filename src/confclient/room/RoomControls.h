// The common-control classes the room templates use (trackbars, tooltips, up-down), registered
// once before a room window is created from its template: a template naming an unregistered
// class fails to load as a whole.
#pragma once

#include <windows.h>
#include <commctrl.h>

inline void EnsureRoomControlClasses() {
    static const bool done = [] {
        INITCOMMONCONTROLSEX controls = {sizeof(controls),
                                         ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES};
        return ::InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)done;
}
