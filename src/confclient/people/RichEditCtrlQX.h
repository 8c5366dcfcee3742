// The rich-edit control of the room chat, the memo and the messenger (a Rich Edit 2.0 window of
// a dialog template), and the data object that puts a bitmap into such a control as a static
// picture. Both belong to the user-interface thread that owns the control; the rich-edit library
// and OLE are initialised by the application before any of them exists.
#pragma once

#include "classlib/SubclassWnd.h"

#include <windows.h>

#include <objidl.h>
#include <richedit.h>
#include <richole.h>

class CRichEditCtrlQX : public classlib::CSubclassWnd {
public:
    // Replaces the selection with the UTF-16 text (EM_SETTEXTEX, ST_SELECTION, code page 1200);
    // an empty text deletes the selection. The flag is not used.
    LRESULT InsertTextAtSel(const wchar_t *text, BOOL flag = FALSE);
    // Inverts the selection's protected effect when the selection reports it uniformly, else
    // sets it.
    void ToggleProtectedEffect();
    // Inverts the link effect under the mask the control reports, so a selection that is only
    // partly a link keeps its state.
    void ToggleLinkEffect();
    // CFE_LINK when the selection is a link, else 0.
    DWORD IsLinkEffect() const;
    // The control's rich-edit OLE interface, held by the caller.
    IRichEditOle *GetRichEditOle() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// An IDataObject that holds one bitmap (CF_BITMAP, TYMED_GDI) and inserts it into a rich edit as
// a static OLE picture. It is made with one reference (Create) and deletes itself when the last
// reference goes. Every inserted picture keeps its own copy of the bitmap, so the caller keeps
// ownership of what it hands in.
class CImageDataObject final : public IDataObject {
public:
    // A new object with one reference, null when out of memory.
    static CImageDataObject *Create();
    // Live objects of this class in the process.
    static LONG LiveObjects();

    void SetBitmap(HBITMAP bitmap);
    // The static picture object made from this data for the site and storage.
    HRESULT GetOleObject(IOleClientSite *site, IStorage *storage, IOleObject **out);
    // Puts the bitmap at the rich edit's selection as one picture character. Every failing step
    // ends the insertion with its result; nothing is left behind.
    HRESULT InsertBitmap(IRichEditOle *richEditOle, HBITMAP bitmap);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IDataObject
    STDMETHODIMP GetData(FORMATETC *format, STGMEDIUM *medium) override;
    STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC *) override { return E_NOTIMPL; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC *format, STGMEDIUM *medium, BOOL release) override;
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC **) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA **) override { return E_NOTIMPL; }

private:
    CImageDataObject();
    ~CImageDataObject();
    CImageDataObject(const CImageDataObject &) = delete;
    CImageDataObject &operator=(const CImageDataObject &) = delete;

    LONG refs = 1;
    STGMEDIUM medium{};
    FORMATETC format{};
};
