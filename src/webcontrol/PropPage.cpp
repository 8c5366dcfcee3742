/*
 * Implements a property page whose dialog lives from Activate until Deactivate or the end of the
 * page. Create hands the page out through QueryInterface, and each page holds a module lock for
 * its lifetime. Show and Move act on the live dialog, so they fail with E_UNEXPECTED before
 * Activate; GetPageInfo can do without it by building a temporary one.
 */
#include "PropPage.h"

#include "Module.h"
#include "ControlResourceIds.h"

#include <new>

namespace webctl {

namespace {
// The copy includes the terminating null and comes from the COM task allocator, because the
// receiver of PROPPAGEINFO frees the title with CoTaskMemFree. Null means out of memory.
LPOLESTR TaskMemText(const std::wstring &text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto *copy = static_cast<LPOLESTR>(::CoTaskMemAlloc(bytes));
    if (copy)
        ::CopyMemory(copy, text.c_str(), bytes);
    return copy;
}
} // namespace

CBLWebManagerPropPage::CBLWebManagerPropPage() {
    LockModule();
}

CBLWebManagerPropPage::~CBLWebManagerPropPage() {
    if (dialog)
        ::DestroyWindow(dialog);
    UnlockModule();
}

HRESULT CBLWebManagerPropPage::Create(REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    auto *page = new (std::nothrow) CBLWebManagerPropPage();
    if (!page)
        return E_OUTOFMEMORY;
    const HRESULT hr = page->QueryInterface(iid, out);
    // Gives up Create's own reference: on success the caller's reference keeps the page, on a
    // refused interface the page goes away here.
    page->Release();
    return hr;
}

STDMETHODIMP CBLWebManagerPropPage::QueryInterface(REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IPropertyPage)
        return E_NOINTERFACE;
    *out = static_cast<IPropertyPage *>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP CBLWebManagerPropPage::SetPageSite(IPropertyPageSite *pageSite) {
    site = classlib::ComPtr<IPropertyPageSite>(pageSite);
    return S_OK;
}

INT_PTR CALLBACK CBLWebManagerPropPage::DialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

STDMETHODIMP CBLWebManagerPropPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (dialog)
        return E_UNEXPECTED;
    dialog = ::CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(IDD_PROPPAGE), parent, &DialogProc, 0);
    if (!dialog)
        return HRESULT_FROM_WIN32(::GetLastError());
    if (rect)
        Move(rect);
    return S_OK;
}

STDMETHODIMP CBLWebManagerPropPage::Deactivate() {
    if (dialog) {
        ::DestroyWindow(dialog);
        // Cleared so that a later Activate is accepted and the destructor does not destroy the
        // window again.
        dialog = nullptr;
    }
    return S_OK;
}

STDMETHODIMP CBLWebManagerPropPage::GetPageInfo(PROPPAGEINFO *info) {
    if (!info)
        return E_POINTER;
    // The page's size is its dialog's, in pixels of the dialog units.
    RECT r = {0, 0, 250, 62};
    // The frame may ask for the size before Activate, so a dialog is created just to be measured.
    // If that fails, the 250 by 62 rectangle stands.
    const HWND probe = dialog ? dialog
                              : ::CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(IDD_PROPPAGE),
                                                     ::GetDesktopWindow(), &DialogProc, 0);
    if (probe) {
        ::GetWindowRect(probe, &r);
        // A dialog that Activate created stays; only the temporary one goes.
        if (probe != dialog)
            ::DestroyWindow(probe);
    }
    info->cb = sizeof(*info);
    info->pszTitle = TaskMemText(LoadModuleString(IDS_PROPPAGE_CAPTION));
    info->size.cx = r.right - r.left;
    info->size.cy = r.bottom - r.top;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return info->pszTitle ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CBLWebManagerPropPage::SetObjects(ULONG count, IUnknown **objects) {
    return count == 0 || objects ? S_OK : E_POINTER;
}

STDMETHODIMP CBLWebManagerPropPage::Show(UINT command) {
    if (!dialog)
        return E_UNEXPECTED;
    ::ShowWindow(dialog, static_cast<int>(command));
    return S_OK;
}

STDMETHODIMP CBLWebManagerPropPage::Move(LPCRECT rect) {
    if (!rect)
        return E_POINTER;
    if (!dialog)
        return E_UNEXPECTED;
    ::MoveWindow(dialog, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

} // namespace webctl
