/*
 * Ties a dialog window to its C++ object through the DWLP_USER slot: creation passes the object as
 * the WM_INITDIALOG parameter, and later messages read it back and go to OnMessage. A modal run is
 * a modeless creation with the owner disabled and a nested message loop, which EndDialog stops
 * through endModal and modalResult. WM_NCDESTROY clears m_hWnd, so null there means no window, and
 * that too ends the loop.
 */
#include "Dialog.h"

#include "WinApp.h"

#include <exception>

namespace classlib {

CDialog::CDialog(UINT id, CWnd *parent) : templateId(id), parentWnd(parent) {}

CDialog::~CDialog() {
    // Clear the back pointer first so no message reaches a half-destroyed object.
    if (m_hWnd) {
        DetachHandle(m_hWnd);
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
        // Cleared by hand, because WM_NCDESTROY found no object in the slot; for the same reason
        // PostNcDestroy does not run from here.
        m_hWnd = nullptr;
    }
}

BOOL CDialog::Create(UINT id, CWnd *parent) {
    // Zero and null keep the values given earlier, which lets DoModal call Create without
    // arguments.
    if (id != 0)
        templateId = id;
    if (parent)
        parentWnd = parent;
    const HWND owner = parentWnd ? parentWnd->m_hWnd : nullptr;
    const HWND hwnd = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(templateId), owner,
                                           &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    // m_hWnd is already set by now: DialogProc stores it while CreateDialogParamW is still
    // running.
    return hwnd != nullptr;
}

INT_PTR CDialog::DoModal() {
    const HWND owner = parentWnd ? parentWnd->m_hWnd : nullptr;
    // Set before Create, so an EndDialog from within OnInitDialog counts as modal and the loop
    // ends before taking a message.
    modal = true;
    endModal = false;
    modalResult = -1;
    if (!Create())
        return -1;
    // An owner already disabled stays so afterwards, as when an outer modal dialog disabled it.
    const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled)
        ::EnableWindow(owner, FALSE);
    const INT_PTR result = RunModalLoop();
    // Enabled before the dialog is destroyed; otherwise Windows would pass over the disabled owner
    // when choosing the next window to activate.
    if (ownerWasEnabled)
        ::EnableWindow(owner, TRUE);
    if (m_hWnd)
        DestroyWindow();
    modal = false;
    return result;
}

INT_PTR CDialog::RunModalLoop() {
    MSG msg;
    // If the window is destroyed without EndDialog, the loop ends and the result is still -1.
    while (!endModal && m_hWnd) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1)
            break;
        if (got == 0) {
            // Keep WM_QUIT for the loop outside ours.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (AfxPreTranslateMessage(&msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return modalResult;
}

BOOL CDialog::EndDialog(INT_PTR result) {
    modalResult = result;
    // A modal window outlives this call until DoModal destroys it; a modeless one is destroyed at
    // once.
    if (modal) {
        endModal = true;
        // Wake the loop in case nothing else is queued.
        if (m_hWnd)
            ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
        return TRUE;
    }
    return DestroyWindow();
}

BOOL CDialog::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

BOOL CDialog::PreTranslateMessage(MSG *msg) {
    const bool input = (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) ||
                       (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST);
    if (!input || !m_hWnd)
        return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    // IsDialogMessageW also dispatches what it processes, so after TRUE the caller must not
    // dispatch the message again.
    return ::IsDialogMessageW(m_hWnd, msg);
}

bool CDialog::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT &result) {
    // A zero high word means a button click or menu choice; other notifications, and accelerators
    // (1), are not taken here.
    if (message == WM_COMMAND && HIWORD(wParam) == 0) {
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            result = 0;
            return true;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            result = 0;
            return true;
        }
    }
    return false;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        CDialog *self = nullptr;
        if (message == WM_INITDIALOG) {
            self = reinterpret_cast<CDialog *>(lParam);
            self->m_hWnd = hwnd;
            ::SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
            self->AttachHandle(hwnd);
            // TRUE lets Windows set the initial focus; an override that sets it itself returns
            // FALSE.
            return self->OnInitDialog();
        }
        self = reinterpret_cast<CDialog *>(::GetWindowLongPtrW(hwnd, DWLP_USER));
        if (!self)
            return FALSE;
        if (message == WM_NCDESTROY) {
            self->DetachHandle(hwnd);
            ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
            self->m_hWnd = nullptr;
            // Comes last because an override may delete the object; self must not be touched
            // afterwards.
            self->PostNcDestroy();
            return FALSE;
        }
        LRESULT result = 0;
        if (!self->OnMessage(message, wParam, lParam, result))
            return FALSE;
        switch (message) {
        // These return their value directly instead of through DWLP_MSGRESULT.
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
            return static_cast<INT_PTR>(result);
        default:
            ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
            return TRUE;
        }
    } catch (...) {
        // Nothing may unwind through user32.
        std::terminate();
    }
}

} // namespace classlib
