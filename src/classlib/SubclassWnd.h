// A window object over an existing control window (a dialog's control or a created one): the
// control keeps its own window procedure and this object sees every message first, as the
// class library's subclassed controls do. Notifications a control sends its parent (owner
// draw, control colours, WM_NOTIFY, WM_COMMAND) come back to the control when the parent
// passes them to ReflectChildMessage, so each control draws and colours itself.
// UI thread only; the object must outlive the subclassing or unsubclass itself (its destructor
// does); WM_NCDESTROY detaches it.
#pragma once

#include "Wnd.h"

namespace classlib {

class CSubclassWnd : public CWnd {
public:
    CSubclassWnd() = default;
    ~CSubclassWnd() override;

    // Attaches to the window; FALSE when it is null or already attached to an object.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, HWND parent);
    // Detaches and returns the window.
    HWND UnsubclassWindow();

    // The object attached to a window, null for none.
    static CSubclassWnd *FromHandle(HWND hwnd);

    // Handles a notification reflected from the parent (see ReflectChildMessage); true when
    // handled, with the parent's result set.
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);

    void Invalidate(BOOL erase = TRUE) const { ::InvalidateRect(m_hWnd, nullptr, erase); }
    RECT GetClientRect() const;
    RECT GetWindowRectInParent() const;

protected:
    // Called just before the window is attached (styles may be changed here).
    virtual void PreSubclassWindow() {}
    // Every message of the window; the default passes it on to the control's own procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The control's own handling of the message being processed.
    LRESULT Default();
    // The control's own handling of another message.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR refData);
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage current = {};
};

// For a parent window's procedure: hands WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM,
// WM_DELETEITEM, WM_CTLCOLOR*, WM_NOTIFY and WM_COMMAND from a child to the child's object
// (and owner-drawn menu items to their CMenu). True when the child handled it; result is then
// what the parent returns.
bool ReflectChildMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);

} // namespace classlib
