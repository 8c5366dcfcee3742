// The COM frame of the web control: identity, embedding and in-place activation, the view,
// persistence of the version, the connection point, object safety and the control's window.
#include "BLWebManagerCtrl.h"

#include "Module.h"
#include "PropPage.h"
#include "ControlResourceIds.h"
#include "SiteLock.h"
#include "classlib/Format.h"

#include <olectl.h>

#include <cstdarg>
#include <exception>

namespace webctl {

namespace {
constexpr wchar_t kWindowClass[] = L"BLWebManagerCtrlWindow";
// The persisted version, 1.0: major in the high word.
constexpr uint32_t kPersistVersion = 0x00010000;
// Three 32-bit fields: the version at offset 0, the width at 4 and the height at 8.
constexpr ULONG kPersistBytes = 12;

// Shifting makes the byte order independent of the machine: 0x00010000 is stored as 00 00 01 00.
void StoreLE32(BYTE *at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(v >> (8 * i));
}
uint32_t LoadLE32(const BYTE *at) {
    uint32_t v = 0;
    // The byte is widened to unsigned before the shift; as a plain int, a byte of 0x80 or more
    // moved up by 24 would run into the sign bit.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Life

CBLWebManagerCtrl::CBLWebManagerCtrl(const ControlServices &services) : services(services) {
    // Held for the control's whole life, so DllCanUnloadNow answers S_FALSE as long as a control
    // exists. The destructor gives it back.
    LockModule();
}

CBLWebManagerCtrl::~CBLWebManagerCtrl() {
    // A container may release the control without deactivating it, so the window can still be
    // alive here. It has to go first, because its user data points to this object.
    if (m_hWnd) {
        const HWND window = m_hWnd;
        ::DestroyWindow(window); // WM_DESTROY still reaches OnDestroy; WM_NCDESTROY detaches
    }
    UnlockModule();
}

HRESULT CBLWebManagerCtrl::Create(const ControlServices &services, REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    auto *control = new (std::nothrow) CBLWebManagerCtrl(services);
    if (!control)
        return E_OUTOFMEMORY;
    // The new object starts with one reference of its own. The query adds the caller's and the
    // Release drops the first, so a refused interface leaves none and the control is deleted here.
    const HRESULT hr = control->QueryInterface(iid, out);
    control->Release();
    return hr;
}

STDMETHODIMP CBLWebManagerCtrl::QueryInterface(REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // IUnknown is answered through the IDispatch base each time, because COM compares IUnknown
    // pointers to tell whether two interfaces belong to one object. Every interface base has its
    // own table of methods, so each branch must cast to the exact base it promises.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kDispatchIid)
        *out = static_cast<IDispatch *>(this);
    else if (iid == IID_IOleObject)
        *out = static_cast<IOleObject *>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject)
        *out = static_cast<IOleInPlaceObject *>(this);
    else if (iid == IID_IOleInPlaceActiveObject)
        *out = static_cast<IOleInPlaceActiveObject *>(this);
    else if (iid == IID_IOleControl)
        *out = static_cast<IOleControl *>(this);
    else if (iid == IID_IViewObject || iid == IID_IViewObject2)
        *out = static_cast<IViewObject2 *>(this);
    else if (iid == IID_IPersist || iid == IID_IPersistStreamInit)
        *out = static_cast<IPersistStreamInit *>(this);
    else if (iid == IID_IPersistPropertyBag)
        *out = static_cast<IPersistPropertyBag *>(this);
    else if (iid == IID_ISpecifyPropertyPages)
        *out = static_cast<ISpecifyPropertyPages *>(this);
    else if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2)
        *out = static_cast<IProvideClassInfo2 *>(this);
    else if (iid == IID_IConnectionPointContainer)
        *out = static_cast<IConnectionPointContainer *>(this);
    else if (iid == IID_IObjectSafety)
        *out = static_cast<IObjectSafety *>(&objectSafety);
    else
        return E_NOINTERFACE;
    // One count covers every branch, including object safety, which is a member object and not a
    // base: the reference handed out is on the control itself.
    AddRef();
    return S_OK;
}

void CBLWebManagerCtrl::Log(LogLevel level, const wchar_t *format, ...) const {
    va_list args;
    va_start(args, format);
    LogFormatted(services.log, level, format, args);
    va_end(args);
}

bool CBLWebManagerCtrl::IsTrustedPage(std::wstring *address) const {
    // The address is read from the client site on every call and not cached, so the answer follows
    // the current site. It is handed back even when the answer is no, which lets a refusal name
    // the page in the log.
    const std::wstring page = PageAddressOf(clientSite.Get());
    if (address)
        *address = page;
    return IsServicePage(page);
}

// ---------------------------------------------------------------------------------------------
// Type information and events

HRESULT CBLWebManagerCtrl::LoadTypeInfo() {
    // dispatchInfo marks the whole set as loaded, so it may be set only when classInfo is set too.
    if (dispatchInfo)
        return S_OK;
    // The library the control carries as resource TYPELIB 1 of its own module, registered or not.
    HRESULT hr = ::LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, typeLib.Receive());
    if (SUCCEEDED(hr))
        hr = typeLib->GetTypeInfoOfGuid(kDispatchIid, dispatchInfo.Receive());
    if (SUCCEEDED(hr))
        hr = typeLib->GetTypeInfoOfGuid(kControlClsid, classInfo.Receive());
    if (FAILED(hr)) {
        Log(LOG_ERROR, L"[TypeLib] the type library could not be loaded (0x%08lX)",
            static_cast<unsigned long>(hr));
        // The first lookup may have succeeded and the second failed. Keeping dispatchInfo then
        // would make the next call report success with classInfo empty, and GetClassInfo would use
        // a null pointer. Clearing both also lets a later call try again.
        dispatchInfo.Reset();
        classInfo.Reset();
    }
    return hr;
}

STDMETHODIMP CBLWebManagerCtrl::GetTypeInfoCount(UINT *count) {
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetTypeInfo(UINT index, LCID, ITypeInfo **info) {
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    // The control keeps its own reference to the description and adds one for the caller, who must
    // release it.
    const HRESULT hr = LoadTypeInfo();
    if (FAILED(hr))
        return hr;
    *info = dispatchInfo.Get();
    (*info)->AddRef();
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT count, LCID, DISPID *ids) {
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    const HRESULT hr = LoadTypeInfo();
    if (FAILED(hr))
        return hr;
    // Names bind to the ids of the type library, so both kinds of caller reach the same method.
    return dispatchInfo->GetIDsOfNames(names, count, ids);
}

STDMETHODIMP CBLWebManagerCtrl::GetClassInfo(ITypeInfo **info) {
    if (!info)
        return E_POINTER;
    *info = nullptr;
    const HRESULT hr = LoadTypeInfo();
    if (FAILED(hr))
        return hr;
    *info = classInfo.Get();
    (*info)->AddRef();
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetGUID(DWORD kind, GUID *guid) {
    if (!guid)
        return E_POINTER;
    // The one kind answered is the default event interface, which tells a script host what to
    // connect its handlers to. For any other kind the output is cleared before the error is
    // returned.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *guid = GUID_NULL;
        return E_INVALIDARG;
    }
    *guid = kEventsIid;
    return S_OK;
}

namespace {
// Hands out the control's one connection point.
class CPointList final : public classlib::ComObject<IEnumConnectionPoints> {
public:
    // Takes a reference on the point, so an enumerator keeps it usable for as long as the
    // enumerator lives. The position is 0 while the point is still to come and 1 once it has been
    // passed.
    CPointList(IConnectionPoint *point, ULONG position) : point(point), position(position) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IEnumConnectionPoints)
            return E_NOINTERFACE;
        *out = static_cast<IEnumConnectionPoints *>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP Next(ULONG count, IConnectionPoint **out, ULONG *fetched) override {
        // A caller asking for more than one item must supply fetched, as it could not otherwise
        // learn how many slots were filled.
        if (!out || (count > 1 && !fetched))
            return E_POINTER;
        ULONG n = 0;
        if (count > 0 && position == 0) {
            out[0] = point.Get();
            out[0]->AddRef();
            n = 1;
            position = 1;
        }
        if (fetched)
            *fetched = n;
        // Next(3) from the start fills one slot, sets fetched to 1 and returns S_FALSE; Next(0)
        // gives nothing and is still S_OK.
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        // Comparing with what is left avoids adding a large count to the position, which could
        // wrap. Skip(2) from the start has left = 1, so it stops at position 1 and returns
        // S_FALSE.
        const ULONG left = 1 - position;
        position = count >= left ? 1 : position + count;
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        position = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumConnectionPoints **out) override {
        if (!out)
            return E_POINTER;
        *out = new (std::nothrow) CPointList(point.Get(), position);
        // The copy carries on from the same position, and its first reference belongs to the
        // caller.
        return *out ? S_OK : E_OUTOFMEMORY;
    }

private:
    classlib::ComPtr<IConnectionPoint> point;
    ULONG position;
};
} // namespace

STDMETHODIMP CBLWebManagerCtrl::EnumConnectionPoints(IEnumConnectionPoints **points) {
    if (!points)
        return E_POINTER;
    *points = new (std::nothrow) CPointList(&eventPoint, 0);
    return *points ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CBLWebManagerCtrl::FindConnectionPoint(REFIID iid, IConnectionPoint **point) {
    if (!point)
        return E_POINTER;
    *point = nullptr;
    // The event interface is the only one the control sends out, so every other id is refused.
    if (iid != kEventsIid)
        return CONNECT_E_NOCONNECTION;
    *point = &eventPoint;
    (*point)->AddRef();
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::XEventPoint::QueryInterface(REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The point has an identity of its own and does not answer for the control's interfaces. A
    // client gets back to the control through GetConnectionPointContainer.
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint)
        return E_NOINTERFACE;
    *out = static_cast<IConnectionPoint *>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::XEventPoint::GetConnectionInterface(IID *iid) {
    if (!iid)
        return E_POINTER;
    *iid = kEventsIid;
    return S_OK;
}

STDMETHODIMP
CBLWebManagerCtrl::XEventPoint::GetConnectionPointContainer(IConnectionPointContainer **container) {
    if (!container)
        return E_POINTER;
    *container = static_cast<IConnectionPointContainer *>(outer);
    outer->AddRef();
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::XEventPoint::Advise(IUnknown *sink, DWORD *cookie) {
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    classlib::ComPtr<IDispatch> dispatch;
    // The event interface is tried first and plain IDispatch second, since a script host's sink
    // may know only the latter. Either will do, because events are sent through Invoke alone.
    if (FAILED(sink->QueryInterface(kEventsIid, dispatch.ReceiveVoid())) &&
        FAILED(sink->QueryInterface(IID_IDispatch, dispatch.ReceiveVoid())))
        return CONNECT_E_CANNOTCONNECT;
    *cookie = outer->nextCookie++;
    // The reference gained from the query moves into the list and is held until Unadvise removes
    // the entry. Cookies come from a running counter, so a removed entry's number is not handed
    // straight to the next sink.
    outer->sinks.push_back({*cookie, std::move(dispatch)});
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::XEventPoint::Unadvise(DWORD cookie) {
    for (auto it = outer->sinks.begin(); it != outer->sinks.end(); ++it) {
        if (it->cookie == cookie) {
            outer->sinks.erase(it);
            // The search must end here, because erasing has made the iterator invalid.
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP CBLWebManagerCtrl::XEventPoint::EnumConnections(IEnumConnections **list) {
    if (list)
        *list = nullptr;
    return E_NOTIMPL;
}

void CBLWebManagerCtrl::FireEvent(DISPID id, std::initializer_list<EventArg> args) {
    // Another site's page hears nothing; a frozen container drops events.
    if (frozenEvents > 0 || sinks.empty() || !IsTrustedPage())
        return;
    // Filled from the back: for the arguments (a, b), a goes to list[1] and b to list[0].
    std::vector<VARIANT> list(args.size());
    size_t i = args.size();
    for (const EventArg &arg : args) {
        VARIANT &v = list[--i]; // DISPPARAMS hold the arguments last first
        ::VariantInit(&v);
        // Types other than the two integers are taken to be text, and the string allocated for
        // them belongs to this list until it is cleared at the end.
        v.vt = arg.type;
        if (arg.type == VT_I2)
            v.iVal = static_cast<SHORT>(arg.number);
        else if (arg.type == VT_I4)
            v.lVal = arg.number;
        else
            v.bstrVal = ::SysAllocStringLen(arg.text.data(), static_cast<UINT>(arg.text.size()));
    }
    DISPPARAMS params = {list.empty() ? nullptr : list.data(), nullptr, static_cast<UINT>(list.size()), 0};
    // A sink may release the control or unadvise while it handles the event.
    classlib::ComPtr<IDispatch> keep(static_cast<IDispatch *>(this));
    // The copy holds its own references and does not change when a handler connects or
    // disconnects. A sink removed during the event may therefore still receive this one, and a
    // sink added during it waits for the next.
    const std::vector<Sink> targets = sinks;
    // Results are ignored, so a sink that fails does not keep the event from those after it.
    for (const Sink &sink : targets)
        sink.dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                              nullptr);
    // The arguments stay the sender's property, so their strings are freed only after the last
    // sink has returned.
    for (VARIANT &v : list)
        ::VariantClear(&v);
}

// ---------------------------------------------------------------------------------------------
// Object safety: the table of the frame, on the service's pages only.

namespace {
// Wider than what the control offers: its QueryInterface knows the property bag and the stream but
// not storage or memory. The callers probe the control as well, so those two ids are turned down
// there.
bool IsPersistence(REFIID iid) {
    return iid == IID_IPersistPropertyBag || iid == IID_IPersistStreamInit || iid == IID_IPersistStorage ||
           iid == IID_IPersistMemory;
}
} // namespace

STDMETHODIMP CBLWebManagerCtrl::XObjectSafety::GetInterfaceSafetyOptions(REFIID iid, DWORD *supported,
                                                                         DWORD *enabled) {
    if (!supported || !enabled)
        return E_POINTER;
    *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    *enabled = 0;
    classlib::ComPtr<IUnknown> probe;
    // An interface the control does not have is reported as missing before the page matters at
    // all.
    if (FAILED(outer->QueryInterface(iid, probe.ReceiveVoid())))
        return E_NOINTERFACE;
    DWORD safeFor = 0;
    if (iid == IID_IDispatch)
        safeFor = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
    else if (IsPersistence(iid))
        safeFor = INTERFACESAFE_FOR_UNTRUSTED_DATA;
    else
        return E_NOINTERFACE;
    // On one of the service's pages IDispatch reports supported 3 and enabled 1, and a persistence
    // interface reports 3 and 2. On any other page both values are 0 while the call still
    // succeeds, so a host must read the values and not just the result.
    if (outer->IsTrustedPage())
        *enabled = safeFor;
    else
        *supported = 0; // on another site's page the control is safe for no caller and no data
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::XObjectSafety::SetInterfaceSafetyOptions(REFIID iid, DWORD mask,
                                                                         DWORD options) {
    // A request that changes nothing is granted on every page, before the page is looked at.
    if (mask == 0 && options == 0)
        return S_OK;
    std::wstring page;
    if (!outer->IsTrustedPage(&page)) {
        outer->Log(LOG_ERROR, L"[IObjectSafety] refused on the page \"%s\": not one of the service's",
                   page.c_str());
        return E_FAIL;
    }
    classlib::ComPtr<IUnknown> probe;
    // Options must equal the mask, so a request can only switch on what it names: mask 1 with
    // options 0, which would switch the caller flag off, fails. Nothing is stored on success
    // either, since GetInterfaceSafetyOptions works its answer out from the page each time.
    if (FAILED(outer->QueryInterface(iid, probe.ReceiveVoid())) || mask != options)
        return E_FAIL;
    if (iid == IID_IDispatch && mask == INTERFACESAFE_FOR_UNTRUSTED_CALLER)
        return S_OK;
    if (IsPersistence(iid) && mask == INTERFACESAFE_FOR_UNTRUSTED_DATA)
        return S_OK;
    return E_FAIL;
}

// ---------------------------------------------------------------------------------------------
// Embedding

STDMETHODIMP CBLWebManagerCtrl::SetClientSite(IOleClientSite *site) {
    // Replaces and releases the previous site; null leaves the control without one. Both the page
    // check and in-place activation depend on this pointer.
    clientSite = classlib::ComPtr<IOleClientSite>(site);
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetClientSite(IOleClientSite **site) {
    if (!site)
        return E_POINTER;
    *site = clientSite.Get();
    if (*site)
        (*site)->AddRef();
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::Close(DWORD) {
    // The window is taken down and the site told before the advise sinks hear of the closing. The
    // save option is not used, so nothing is saved here.
    InPlaceDeactivate();
    if (adviseHolder)
        adviseHolder->SendOnClose();
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetMoniker(DWORD, DWORD, IMoniker **moniker) {
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CBLWebManagerCtrl::GetClipboardData(DWORD, IDataObject **data) {
    if (data)
        *data = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CBLWebManagerCtrl::DoVerb(LONG verb, LPMSG, IOleClientSite *site, LONG, HWND, LPCRECT) {
    // A site passed with the verb is adopted only if none was set before; it never replaces the
    // container's own.
    if (site && !clientSite)
        clientSite = classlib::ComPtr<IOleClientSite>(site);
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        return InPlaceActivate(verb);
    case OLEIVERB_HIDE:
        if (m_hWnd)
            ::ShowWindow(m_hWnd, SW_HIDE);
        return S_OK;
    case OLEIVERB_PROPERTIES:
        ShowProperties();
        return S_OK;
    default:
        // Negative numbers are the verbs OLE itself defines, and an unknown one is an error. An
        // unknown positive verb gets a success code that says the verb was not valid, so callers
        // testing only for failure will not notice it.
        return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
    }
}

HRESULT CBLWebManagerCtrl::InPlaceActivate(LONG verb) {
    // The window is made by the first activation only; later ones skip to showing it. Deactivation
    // clears m_hWnd by way of WM_NCDESTROY, so the next activation builds a new window.
    if (!m_hWnd) {
        if (!clientSite)
            return E_UNEXPECTED;
        if (FAILED(clientSite.As(inPlaceSite)))
            return E_NOINTERFACE;
        // A site refuses with S_FALSE, which is a success code, so only S_OK may count as consent.
        if (inPlaceSite->CanInPlaceActivate() != S_OK)
            return E_FAIL;
        inPlaceSite->OnInPlaceActivate();
        HWND parent = nullptr;
        inPlaceSite->GetWindow(&parent);
        classlib::ComPtr<IOleInPlaceFrame> frame;
        classlib::ComPtr<IOleInPlaceUIWindow> document;
        RECT position = {}, clip = {};
        OLEINPLACEFRAMEINFO info = {};
        // The size must be set before the call, since the site uses it to tell which form of the
        // structure it was given.
        info.cb = sizeof(info);
        inPlaceSite->GetWindowContext(frame.Receive(), document.Receive(), &position, &clip, &info);
        if (!RegisterWindowClass())
            return HRESULT_FROM_WIN32(::GetLastError());
        // The control passes itself as the creation parameter, and WindowProc stores the new
        // handle in m_hWnd from there. By the time this call returns, OnCreate has already run.
        // The site gives edges and the call wants sizes: left 10 and right 110 make a width of
        // 100.
        const HWND window =
            ::CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, position.left,
                              position.top, position.right - position.left, position.bottom - position.top,
                              parent, nullptr, ThisModule(), this);
        if (!window) {
            // Read first, because the call to the site may overwrite the thread's last error.
            const HRESULT hr = HRESULT_FROM_WIN32(::GetLastError());
            inPlaceSite->OnInPlaceDeactivate();
            inPlaceSite.Reset();
            // If the last error was 0 the conversion yields S_OK, so E_FAIL takes its place and
            // the caller is not told that a window exists.
            return FAILED(hr) ? hr : E_FAIL;
        }
    }
    ::ShowWindow(m_hWnd, SW_SHOW);
    if (verb == OLEIVERB_UIACTIVATE && !uiActive && inPlaceSite) {
        // Set before the site is told, so that a call back into the control from there does not
        // announce the activation twice.
        uiActive = true;
        inPlaceSite->OnUIActivate();
        ::SetFocus(m_hWnd);
    }
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::InPlaceDeactivate() {
    // The steps undo activation in reverse: first the user interface state, then the window, then
    // the notice to the site. Each checks its own state, so the method can be called when nothing
    // is active, as Close may do.
    UIDeactivate();
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    if (inPlaceSite) {
        // The site is moved out of the member before it is called, so a nested call finds none and
        // does not notify it again. The local reference keeps it alive until the call returns.
        const classlib::ComPtr<IOleInPlaceSite> site = std::move(inPlaceSite);
        site->OnInPlaceDeactivate();
    }
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::UIDeactivate() {
    if (uiActive && inPlaceSite) {
        uiActive = false;
        inPlaceSite->OnUIDeactivate(FALSE);
    }
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::SetObjectRects(LPCRECT position, LPCRECT) {
    if (!position)
        return E_POINTER;
    // Only the position is applied; the clip rectangle is ignored. Without a window the call
    // succeeds and keeps nothing, since activation asks the site for its rectangle anyway.
    if (m_hWnd)
        ::MoveWindow(m_hWnd, position->left, position->top, position->right - position->left,
                     position->bottom - position->top, TRUE);
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetWindow(HWND *window) {
    if (!window)
        return E_POINTER;
    *window = m_hWnd;
    return m_hWnd ? S_OK : E_FAIL;
}

STDMETHODIMP CBLWebManagerCtrl::EnumVerbs(IEnumOLEVERB **verbs) {
    // The list is read from the registry entries of the class, so it depends on the control being
    // registered.
    return ::OleRegEnumVerbs(kControlClsid, verbs);
}

STDMETHODIMP CBLWebManagerCtrl::GetUserClassID(CLSID *clsid) {
    return GetClassID(clsid);
}

STDMETHODIMP CBLWebManagerCtrl::GetUserType(DWORD form, LPOLESTR *type) {
    if (!type)
        return E_POINTER;
    const std::wstring name = LoadModuleString(IDS_CONTROL_TYPE);
    // The resource supplies only the full name. The other forms, and a full name whose resource is
    // empty, come from the registry.
    if (form != USERCLASSTYPE_FULL || name.empty())
        return ::OleRegGetUserType(kControlClsid, form, type);
    // Includes the terminator: a name of 3 characters takes (3 + 1) * 2 = 8 bytes. The caller
    // frees it with CoTaskMemFree, hence the task allocator.
    const size_t bytes = (name.size() + 1) * sizeof(wchar_t);
    *type = static_cast<LPOLESTR>(::CoTaskMemAlloc(bytes));
    if (!*type)
        return E_OUTOFMEMORY;
    ::CopyMemory(*type, name.c_str(), bytes);
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::SetExtent(DWORD aspect, SIZEL *size) {
    if (!size)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    // Only recorded, for GetExtent and for Save; the window keeps its size until SetObjectRects is
    // called.
    extent = *size;
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetExtent(DWORD aspect, SIZEL *size) {
    if (!size)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    *size = extent;
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::Advise(IAdviseSink *sink, DWORD *cookie) {
    // The holder is made on the first connection. Until then Unadvise has nothing to look up,
    // EnumAdvise returns a null list with S_OK, and Close has nobody to tell.
    if (!adviseHolder && FAILED(::CreateOleAdviseHolder(adviseHolder.Receive())))
        return E_OUTOFMEMORY;
    return adviseHolder->Advise(sink, cookie);
}

STDMETHODIMP CBLWebManagerCtrl::Unadvise(DWORD cookie) {
    return adviseHolder ? adviseHolder->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

STDMETHODIMP CBLWebManagerCtrl::EnumAdvise(IEnumSTATDATA **list) {
    if (!list)
        return E_POINTER;
    *list = nullptr;
    return adviseHolder ? adviseHolder->EnumAdvise(list) : S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetMiscStatus(DWORD, DWORD *status) {
    if (!status)
        return E_POINTER;
    *status = kMiscStatus;
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetControlInfo(CONTROLINFO *info) {
    if (!info)
        return E_POINTER;
    info->cb = sizeof(*info);
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::FreezeEvents(BOOL freeze) {
    // Freezes nest: after two freezes one thaw leaves the count at 1 and events are still held
    // off. A thaw too many stays at 0, so it cannot cancel a later freeze.
    frozenEvents += freeze ? 1 : (frozenEvents > 0 ? -1 : 0);
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// View

void CBLWebManagerCtrl::Paint(HDC hdc, const RECT &bounds) const {
    ::FillRect(hdc, &bounds, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::Ellipse(hdc, bounds.left, bounds.top, bounds.right, bounds.bottom);
}

STDMETHODIMP CBLWebManagerCtrl::Draw(DWORD aspect, LONG, void *, DVTARGETDEVICE *, HDC, HDC hdc,
                                     LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE *)(ULONG_PTR),
                                     ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!hdc || !bounds)
        return E_INVALIDARG;
    // The rectangle is copied field by field because OLE passes a RECTL and GDI takes a RECT. The
    // drawing is the one WM_PAINT uses, so the control looks the same without a window.
    const RECT r = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    Paint(hdc, r);
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetColorSet(DWORD, LONG, void *, DVTARGETDEVICE *, HDC, LOGPALETTE **colors) {
    if (colors)
        *colors = nullptr;
    return S_FALSE;
}

STDMETHODIMP CBLWebManagerCtrl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink *sink) {
    // There is room for one view sink: a new one replaces the last, and null ends the connection.
    viewAspects = aspects;
    viewFlags = flags;
    viewSink = classlib::ComPtr<IAdviseSink>(sink);
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetAdvise(DWORD *aspects, DWORD *flags, IAdviseSink **sink) {
    if (aspects)
        *aspects = viewAspects;
    if (flags)
        *flags = viewFlags;
    if (sink) {
        *sink = viewSink.Get();
        if (*sink)
            (*sink)->AddRef();
    }
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE *, LPSIZEL size) {
    return GetExtent(aspect, size);
}

// ---------------------------------------------------------------------------------------------
// Persistence: the version and the stock extent, little-endian.

STDMETHODIMP CBLWebManagerCtrl::GetClassID(CLSID *clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = kControlClsid;
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::Load(LPSTREAM stream) {
    if (!stream)
        return E_POINTER;
    BYTE data[kPersistBytes] = {};
    ULONG read = 0;
    const HRESULT hr = stream->Read(data, kPersistBytes, &read);
    // State that is short or cannot be read is logged and still counts as loaded, so damaged data
    // does not keep the control from starting. The members are untouched at this point.
    if (FAILED(hr) || read != kPersistBytes) {
        Log(LOG_ERROR, L"[Load] the saved state holds %lu of %lu bytes; the control keeps its defaults", read,
            kPersistBytes);
        return S_OK;
    }
    const uint32_t version = LoadLE32(data);
    // Only the major half must match: 0x00010005, version 1.5, is read, while 0x00020000, version
    // 2.0, is ignored. A change to the layout of the fields therefore needs a new major number.
    if (version >> 16 != kPersistVersion >> 16) {
        Log(LOG_ERROR, L"[Load] saved state of version %lu.%lu ignored",
            static_cast<unsigned long>(version >> 16), static_cast<unsigned long>(version & 0xFFFF));
        return S_OK;
    }
    extent.cx = static_cast<LONG>(LoadLE32(data + 4));
    extent.cy = static_cast<LONG>(LoadLE32(data + 8));
    return S_OK;
}

STDMETHODIMP CBLWebManagerCtrl::Save(LPSTREAM stream, BOOL) {
    if (!stream)
        return E_POINTER;
    BYTE data[kPersistBytes] = {};
    StoreLE32(data, kPersistVersion);
    // The sizes are signed but stored as unsigned bits, and Load casts them back, so a negative
    // value survives the round trip.
    StoreLE32(data + 4, static_cast<uint32_t>(extent.cx));
    StoreLE32(data + 8, static_cast<uint32_t>(extent.cy));
    ULONG written = 0;
    const HRESULT hr = stream->Write(data, kPersistBytes, &written);
    // A stream can report success and still take fewer bytes, which is returned as a full medium
    // so that cut-off state does not pass for saved.
    return FAILED(hr) ? hr : (written == kPersistBytes ? S_OK : STG_E_MEDIUMFULL);
}

STDMETHODIMP CBLWebManagerCtrl::GetSizeMax(ULARGE_INTEGER *size) {
    if (!size)
        return E_POINTER;
    size->QuadPart = kPersistBytes;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Property page and about box

STDMETHODIMP CBLWebManagerCtrl::GetPages(CAUUID *pages) {
    if (!pages)
        return E_POINTER;
    // The caller frees the array with CoTaskMemFree, so it must come from the task allocator.
    pages->pElems = static_cast<GUID *>(::CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) {
        // A count of 0 goes with the null array, so a caller that walks the list anyway reads
        // nothing.
        pages->cElems = 0;
        return E_OUTOFMEMORY;
    }
    pages->cElems = 1;
    pages->pElems[0] = kPropPageClsid;
    return S_OK;
}

void CBLWebManagerCtrl::ShowProperties() {
    IUnknown *self = static_cast<IDispatch *>(this);
    CLSID page = kPropPageClsid;
    const std::wstring caption = LoadModuleString(IDS_CONTROL_TYPE);
    // The frame is modal and must disable the whole top-level window, not just the control's child
    // window. With no window of its own the control shows it without an owner.
    const HWND owner = m_hWnd ? ::GetAncestor(m_hWnd, GA_ROOT) : nullptr;
    const HRESULT hr = ::OleCreatePropertyFrame(owner, 0, 0, caption.c_str(), 1, &self, 1, &page,
                                                LOCALE_USER_DEFAULT, 0, nullptr);
    if (FAILED(hr))
        Log(LOG_ERROR, L"[Properties] the property page could not be shown (0x%08lX)",
            static_cast<unsigned long>(hr));
}

namespace {
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    // IDCANCEL also arrives for the Escape key and the close button, so every usual way out ends
    // the dialog.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        ::EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}
} // namespace

void CBLWebManagerCtrl::AboutBox() {
    const HWND owner = m_hWnd ? ::GetAncestor(m_hWnd, GA_ROOT) : nullptr;
    // Only -1 is tested, as other results carry the id of the button that ended the dialog, which
    // is of no interest here.
    if (::DialogBoxParamW(ThisModule(), MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, &AboutProc, 0) == -1)
        Log(LOG_ERROR, L"[AboutBox] the about box could not be shown (error %lu)", ::GetLastError());
}

// ---------------------------------------------------------------------------------------------
// The control's window

bool CBLWebManagerCtrl::RegisterWindowClass() {
    const HMODULE module = ThisModule();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // The class is shared by all controls of this module, so it is normally registered already
    // from the second window on.
    if (::GetClassInfoExW(module, kWindowClass, &wc)) {
        if (wc.lpfnWndProc == &CBLWebManagerCtrl::WindowProc)
            return true;
        // Left behind by an earlier load of this library at another address.
        ::UnregisterClassW(kWindowClass, module);
    }
    // The lookup above may have filled the structure with the old class, so it is cleared again.
    wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CBLWebManagerCtrl::WindowProc;
    wc.hInstance = module;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    // The class can appear between the lookup and this call, when another thread creates its first
    // control; that counts as success.
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

LRESULT CALLBACK CBLWebManagerCtrl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // An exception must not unwind through the system code that called this procedure, so one that
    // gets this far ends the process.
    try {
        if (message == WM_NCCREATE) {
            auto *self =
                static_cast<CBLWebManagerCtrl *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
            // Stored here and not after CreateWindowExW returns, because WM_CREATE comes earlier
            // and OnCreate already needs the handle.
            self->m_hWnd = hwnd;
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        }
        auto *self = reinterpret_cast<CBLWebManagerCtrl *>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Messages that come before the link is made or after it is cut have no control to go to
        // and get default processing.
        if (!self)
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            // This is the window's last message. Clearing both directions keeps the control from
            // using a dead handle and the window from reaching a control that is gone.
            self->m_hWnd = nullptr;
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        }
        return self->OnMessage(message, wParam, lParam);
    } catch (...) {
        std::terminate();
    }
}

LRESULT CBLWebManagerCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Copied because a handler may release the control. The keep references below end with their
    // own blocks, so by the final DefWindowProcW the object may no longer exist and its member
    // could not be read.
    const HWND hwnd = m_hWnd;
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_PAINT: {
        // BeginPaint also marks the area as painted; without it Windows would keep sending
        // WM_PAINT.
        PAINTSTRUCT ps;
        const HDC hdc = ::BeginPaint(hwnd, &ps);
        RECT client = {};
        ::GetClientRect(hwnd, &client);
        Paint(hdc, client);
        ::EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased. Paint fills the whole client area itself, so erasing
        // first would only cause flicker.
        return 1;
    case WM_TIMER: {
        classlib::ComPtr<IDispatch> keep(static_cast<IDispatch *>(this)); // events may release the control
        OnTimer(wParam);
        break; // every timer then goes to default processing
    }
    case WM_INSTALL_STATUS: {
        classlib::ComPtr<IDispatch> keep(static_cast<IDispatch *>(this)); // events may release the control
        OnInstallProgress(wParam, lParam);
        return 0;
    }
    case WM_COPYDATA:
    case WM_WEB_NOTIFY:
    case WM_WEB_EVENT: {
        classlib::ComPtr<IDispatch> keep(static_cast<IDispatch *>(this));
        // The cast is made for all three messages, but only copy-data carries such a structure;
        // for the other two the pointer must not be followed.
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        std::wstring page;
        // The page is checked before any of the three handlers sees the data. A dropped message
        // ends like a handled one, so the sender cannot tell them apart by the result.
        if (!IsTrustedPage(&page))
            Log(LOG_ERROR,
                L"[Channel] message 0x%04X code %llu dropped: the page \"%s\" is not one of the service's",
                message,
                static_cast<unsigned long long>(message == WM_COPYDATA ? (data ? data->dwData : 0) : wParam),
                page.c_str());
        else if (message == WM_COPYDATA)
            OnCopyData(data);
        else if (message == WM_WEB_NOTIFY)
            OnWebNotify(wParam, lParam);
        else
            OnWebEvent(wParam, lParam);
        if (message != WM_COPYDATA)
            return 0;
        break; // copy-data then goes to default processing
    }
    default:
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

int CBLWebManagerCtrl::OnCreate() {
    // Runs for every new window, so a control that is deactivated and activated again starts as
    // not logged in. That state is reported before the install thread starts and can send its own
    // progress.
    m_bLoginComplete = 0;
    FireEvent(event::OnResultLoginComplete, {EventArg::Short(0)});
    m_pInstallThread = CThreadInstall::Start(m_hWnd, services);
    return 0;
}

void CBLWebManagerCtrl::OnDestroy() {
    ::KillTimer(m_hWnd, TIMER_ACK_LOGIN);
    // The window still exists at this point and m_hWnd is still set, since it is cleared only at
    // WM_NCDESTROY. The thread was started with this window's handle, so it is stopped before the
    // handle becomes invalid.
    if (m_pInstallThread) {
        m_pInstallThread->Stop();
        m_pInstallThread.reset();
    }
    // The client forgets this control. The post names the window: the client may handle it
    // before this window is gone, and an unnamed (0) unregistration would then still find the
    // window live and keep the client waiting. With no client known there is nobody to tell (a
    // post to no window would land in this thread's own queue).
    if (m_hClient)
        PostToClient(ToClient_Unregister, reinterpret_cast<LPARAM>(m_hWnd));
}

} // namespace webctl
