// The control's property page `CBLWebManagerPropPage`: dialog 200 with caption string 200; the
// control has no properties of its own, so the page exchanges no data.
// Thread: the thread of the property frame that shows it.
#pragma once

#include <ocidl.h>

#include "classlib/ComPtr.h"

namespace webctl {

class CBLWebManagerPropPage final : public classlib::ComObject<IPropertyPage> {
public:
    static HRESULT Create(REFIID iid, void **out);

    STDMETHODIMP QueryInterface(REFIID iid, void **out) override;

    STDMETHODIMP SetPageSite(IPropertyPageSite *site) override;
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO *info) override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown **objects) override;
    STDMETHODIMP Show(UINT command) override;
    STDMETHODIMP Move(LPCRECT rect) override;
    STDMETHODIMP IsPageDirty() override { return S_FALSE; }
    STDMETHODIMP Apply() override { return S_OK; }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG *) override { return S_FALSE; }

private:
    CBLWebManagerPropPage();
    ~CBLWebManagerPropPage() override;
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    classlib::ComPtr<IPropertyPageSite> site;
    HWND dialog = nullptr;
};

} // namespace webctl
