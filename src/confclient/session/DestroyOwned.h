// Destroys a session window the session owns by pointer (its window first) and forgets it.
#pragma once

// The pointer is cleared before the window goes, so nothing reached while it is being destroyed
// finds a half-destroyed window through the session.
template <typename Window> void DestroyOwned(Window *&window) {
    if (!window)
        return;
    Window *const going = window;
    window = nullptr;
    if (going->m_hWnd)
        going->DestroyWindow();
    delete going;
}
