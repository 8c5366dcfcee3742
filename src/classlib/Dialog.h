// A dialog from a template of the resource module (AfxGetResourceHandle), modal or modeless.
// One static dialog procedure attaches the object at WM_INITDIALOG (messages before it find no
// object and get default handling) and detaches it at WM_NCDESTROY. The modal loop is our own
// so that PreTranslateMessage sees every message, as the client's dialogs expect.
#pragma once

#include "Wnd.h"

namespace classlib {

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd *parent = nullptr);
    ~CDialog() override;

    INT_PTR DoModal();
    BOOL Create(UINT templateId = 0, CWnd *parent = nullptr);
    BOOL EndDialog(INT_PTR result);
    virtual BOOL DestroyWindow();

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // The default gives keyboard and mouse messages of this dialog and its controls the dialog
    // keyboard interface (IsDialogMessage): Tab, Enter, Esc, arrows. TRUE when consumed.
    BOOL PreTranslateMessage(MSG *msg) override;

protected:
    // The dialog's message handling: return true when the message was handled and set result.
    // The default splits WM_COMMAND for IDOK and IDCANCEL.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
    // Runs after the window is gone; modeless dialogs that own themselves delete here.
    virtual void PostNcDestroy() {}

    UINT templateId;
    CWnd *parentWnd;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR RunModalLoop();

    bool modal = false;
    bool endModal = false;
    INT_PTR modalResult = -1;
};

} // namespace classlib
