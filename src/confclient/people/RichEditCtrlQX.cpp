/*
 * Wraps the rich-edit messages for text, character effects and hit testing, and supplies the data
 * object that turns a bitmap into an embedded picture. InsertBitmap drives the picture path: it
 * stores the bitmap, prepares a site and a memory storage, lets OLE build a static object from
 * this data object, and inserts that object at the selection. OLE reads the bitmap back through
 * GetData, so SetBitmap must come before GetOleObject. The object's lifetime follows its reference
 * count.
 */
#include "RichEditCtrlQX.h"

#include "ScrollHitTest.h"
#include "classlib/ComPtr.h"

#include <ole2.h>

namespace {
LONG g_liveDataObjects = 0;
} // namespace

LRESULT CRichEditCtrlQX::InsertTextAtSel(const wchar_t *text, BOOL) {
    SETTEXTEX how{};
    how.flags = ST_SELECTION;
    how.codepage = 1200;
    return ::SendMessageW(m_hWnd, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how),
                          reinterpret_cast<LPARAM>(text ? text : L""));
}

void CRichEditCtrlQX::ToggleProtectedEffect() {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_PROTECTED;
    ::SendMessageW(m_hWnd, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    if (cf.dwMask & CFM_PROTECTED)
        cf.dwEffects ^= CFE_PROTECTED;
    else
        cf.dwEffects |= CFE_PROTECTED;
    // The read above clears the mask bit for a mixed selection. It is set again here, since
    // otherwise the control would ignore the new effect.
    cf.dwMask = CFM_PROTECTED;
    ::SendMessageW(m_hWnd, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

void CRichEditCtrlQX::ToggleLinkEffect() {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_LINK;
    ::SendMessageW(m_hWnd, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    // The control clears CFM_LINK from the mask when the selection is mixed; applying that mask
    // then changes nothing.
    cf.dwEffects ^= CFE_LINK;
    ::SendMessageW(m_hWnd, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

DWORD CRichEditCtrlQX::IsLinkEffect() const {
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_LINK;
    ::SendMessageW(m_hWnd, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    return cf.dwEffects & CFE_LINK;
}

IRichEditOle *CRichEditCtrlQX::GetRichEditOle() const {
    IRichEditOle *ole = nullptr;
    if (m_hWnd)
        ::SendMessageW(m_hWnd, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
    return ole;
}

LRESULT CRichEditCtrlQX::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCHITTEST)
        return ClientOrScrollBarHit(m_hWnd, lParam);
    return CSubclassWnd::WindowProc(message, wParam, lParam);
}

CImageDataObject::CImageDataObject() {
    ::InterlockedIncrement(&g_liveDataObjects);
}

CImageDataObject::~CImageDataObject() {
    ::InterlockedDecrement(&g_liveDataObjects);
}

CImageDataObject *CImageDataObject::Create() {
    return new (std::nothrow) CImageDataObject();
}

LONG CImageDataObject::LiveObjects() {
    return g_liveDataObjects;
}

STDMETHODIMP CImageDataObject::QueryInterface(REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        *out = static_cast<IDataObject *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CImageDataObject::AddRef() {
    return static_cast<ULONG>(::InterlockedIncrement(&refs));
}

STDMETHODIMP_(ULONG) CImageDataObject::Release() {
    // The count is kept in a local because the member is gone after delete.
    const LONG n = ::InterlockedDecrement(&refs);
    if (n == 0)
        delete this;
    return static_cast<ULONG>(n);
}

STDMETHODIMP CImageDataObject::GetData(FORMATETC *, STGMEDIUM *out) {
    if (!out)
        return E_POINTER;
    // The receiver gets its own duplicate. With pUnkForRelease null, releasing the medium deletes
    // that duplicate and leaves the stored bitmap alone. The requested format is not looked at.
    const HANDLE copy = ::OleDuplicateData(medium.hBitmap, CF_BITMAP, 0);
    if (!copy)
        return E_HANDLE;
    out->tymed = TYMED_GDI;
    out->hBitmap = static_cast<HBITMAP>(copy);
    out->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP CImageDataObject::SetData(FORMATETC *f, STGMEDIUM *m, BOOL) {
    if (!f || !m)
        return E_POINTER;
    // This copies the handle, not the picture, so the bitmap must stay alive for as long as
    // GetData may be called.
    format = *f;
    medium = *m;
    return S_OK;
}

void CImageDataObject::SetBitmap(HBITMAP bitmap) {
    FORMATETC f{};
    // The same description is later passed to OleCreateStaticFromData as the format to render, so
    // it has to match what GetData returns: a CF_BITMAP in a GDI medium.
    f.cfFormat = CF_BITMAP;
    f.ptd = nullptr;
    f.dwAspect = DVASPECT_CONTENT;
    f.lindex = -1;
    f.tymed = TYMED_GDI;
    STGMEDIUM m{};
    m.tymed = TYMED_GDI;
    m.hBitmap = bitmap;
    m.pUnkForRelease = nullptr;
    SetData(&f, &m, TRUE);
}

HRESULT CImageDataObject::GetOleObject(IOleClientSite *site, IStorage *storage, IOleObject **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // OLE takes the bitmap from this object and stores the picture in the given storage. The
    // result is null on failure because it was cleared first.
    return ::OleCreateStaticFromData(this, IID_IOleObject, OLERENDER_FORMAT, &format, site, storage,
                                     reinterpret_cast<void **>(out));
}

HRESULT CImageDataObject::InsertBitmap(IRichEditOle *richEditOle, HBITMAP bitmap) {
    if (!richEditOle || !bitmap)
        return E_POINTER;
    SetBitmap(bitmap);
    classlib::ComPtr<IOleClientSite> site;
    HRESULT hr = richEditOle->GetClientSite(site.Receive());
    if (FAILED(hr))
        return hr;
    classlib::ComPtr<ILockBytes> bytes;
    // The null handle makes OLE allocate the memory, and TRUE frees it with the last reference to
    // the byte array. The storage built on it lives in memory, without a file.
    hr = ::CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.Receive());
    if (FAILED(hr))
        return hr;
    classlib::ComPtr<IStorage> storage;
    hr = ::StgCreateDocfileOnILockBytes(bytes.Get(), STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0,
                                        storage.Receive());
    if (FAILED(hr))
        return hr;
    classlib::ComPtr<IOleObject> object;
    hr = GetOleObject(site.Get(), storage.Get(), object.Receive());
    if (FAILED(hr))
        return hr;
    ::OleSetContainedObject(object.Get(), TRUE);
    REOBJECT insert{};
    insert.cbStruct = sizeof(insert);
    // The position stands for the current selection, so the picture replaces whatever is selected.
    insert.cp = REO_CP_SELECTION;
    // The class identifier must come from the created object, because OLE chooses the static
    // object's class by the format.
    hr = object->GetUserClassID(&insert.clsid);
    if (FAILED(hr))
        return hr;
    insert.poleobj = object.Get();
    insert.pstg = storage.Get();
    insert.polesite = site.Get();
    insert.dvaspect = DVASPECT_CONTENT;
    return richEditOle->InsertObject(&insert);
}
