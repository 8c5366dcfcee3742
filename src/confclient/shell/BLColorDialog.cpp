/*
 * Wraps ChooseColorW. The constructor fills the CHOOSECOLORW block, DoModal runs the dialog, and
 * the hook moves the dialog on WM_INITDIALOG, so x and y must be set before DoModal.
 */
#include "BLColorDialog.h"

#include <commdlg.h>

#include <exception>

CBLColorDialog::CBLColorDialog(COLORREF initial, DWORD flags, HWND parent) {
    for (COLORREF &c : customColors)
        c = RGB(0xFF, 0xFF, 0xFF);
    chooser.lStructSize = sizeof(chooser);
    chooser.hwndOwner = parent;
    chooser.rgbResult = initial;
    chooser.lpCustColors = customColors;
    chooser.Flags = flags | CC_RGBINIT | CC_ENABLEHOOK;
    // The hook is static, so the object travels in lCustData; WM_INITDIALOG brings it back, as its
    // lParam points to this block.
    chooser.lCustData = reinterpret_cast<LPARAM>(this);
    chooser.lpfnHook = &CBLColorDialog::HookProc;
}

INT_PTR CBLColorDialog::DoModal() {
    return ::ChooseColorW(&chooser) ? IDOK : IDCANCEL;
}

BOOL CBLColorDialog::OnInitDialog(HWND dialog) {
    ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

UINT_PTR CALLBACK CBLColorDialog::HookProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    try {
        if (message == WM_INITDIALOG) {
            const auto *chooser = reinterpret_cast<const CHOOSECOLORW *>(lParam);
            auto *self = reinterpret_cast<CBLColorDialog *>(chooser->lCustData);
            return self ? self->OnInitDialog(dialog) : TRUE;
        }
        return 0;
    } catch (...) {
        std::terminate(); // nothing may unwind through the common dialog
    }
}
