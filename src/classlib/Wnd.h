// The window object: owns nothing but the handle it wraps; derived classes route messages.
// A window object attached to its window (dialogs, subclassed controls) is found from the handle,
// so every message loop can give the objects on a message's way their PreTranslateMessage turn.
#pragma once

#include <windows.h>

namespace classlib {

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd &) = delete;
    CWnd &operator=(const CWnd &) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // Sees a message of the thread's loops before it is dispatched, when the message is for this
    // window or one below it; TRUE when it consumed the message.
    virtual BOOL PreTranslateMessage(MSG *msg);

    // The object attached to the window, null for none.
    static CWnd *FromHandlePermanent(HWND hwnd);

    HWND m_hWnd = nullptr;

protected:
    // Makes this object the one found for the window; FALSE when another one already is.
    BOOL AttachHandle(HWND hwnd);
    // Forgets the window's object when it is this one.
    void DetachHandle(HWND hwnd);
};

// The pre-translation every loop of the program runs: from the message's window up through its
// parents (a popup's owner counts as its parent) each attached object gets its turn, the main
// window's ending the walk; a message whose chain does not reach the main window gives the main
// window the last turn. TRUE when some object consumed the message.
BOOL AfxPreTranslateMessage(MSG *msg);

} // namespace classlib
