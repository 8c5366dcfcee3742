// The tooltip control of the skinned dialogs and bitmap buttons. Its relay finds the window
// under the point itself, so tools that are child windows of child windows get their mouse
// messages in their own client coordinates. Owned by the window that shows it; UI thread.
#pragma once

#include "classlib/SubclassWnd.h"

#include <string>

class CBLToolTipCtrl : public classlib::CSubclassWnd {
public:
    CBLToolTipCtrl() = default;
    ~CBLToolTipCtrl() override;

    // A tooltip window owned by the parent, with the given extra style.
    BOOL Create(HWND parent, DWORD style = 0);
    void Activate(BOOL active) const;
    // A tool that is a whole window; the text is copied by the control.
    BOOL AddTool(HWND tool, const wchar_t *text) const;
    void UpdateTipText(const wchar_t *text, HWND tool) const;
    // Passes a message to the tooltip; mouse messages (0x200 to 0x20D) with their point made
    // client coordinates of the window under it. The message's point field is converted in place.
    void RelayEvent(MSG *msg) const;
};
