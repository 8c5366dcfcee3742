// Destroys a session window the session owns by pointer (its window first) and forgets it.
#pragma once

template <typename Window> void DestroyOwned(Window *&window) {
    if (!window)
        return;
    if (window->m_hWnd)
        window->DestroyWindow();
    delete window;
    window = nullptr;
}
