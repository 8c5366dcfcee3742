/*
 * Hosts an ActiveX control in a child window and lets the program call it and receive its events
 * through IDispatch. A create call makes the window, activates the object in place and connects a
 * sink to its events. Outgoing arguments travel as DispArg values through Invoke and results are
 * read back through DispValue; events go from Sink to OnEvent and on to the event handler. Site
 * and Sink are reference counted and can outlive the host, so teardown clears their pointer back
 * to it. Events are accepted on the thread that made the host window.
 */
#include "ControlHost.h"

#include "Format.h"

#include <olectl.h>

#include <exception>
#include <vector>

namespace classlib {

namespace {
constexpr wchar_t kHostClass[] = L"VelmoraControlHost";

#ifdef _WIN64
// The integer type as wide as a pointer on this platform, so that Address and AsAddress carry a
// LONG_PTR without cutting it.
constexpr VARTYPE kAddressType = VT_I8;
#else
constexpr VARTYPE kAddressType = VT_I4;
#endif

// Reads v as the given type; nullopt when it does not convert.
bool Convert(const VARIANT *v, VARTYPE type, Variant &out) {
    if (!v)
        return false;
    // The result goes into a separate Variant, so the source stays unchanged despite the
    // const_cast. A by-reference source is converted from the value it refers to.
    return SUCCEEDED(::VariantChangeType(out.Receive(), const_cast<VARIANT *>(v), 0, type));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// DispArg

DispArg::DispArg() {
    ::VariantInit(&value);
    ::VariantInit(&inner);
}

// A by-reference argument points at its own inner value, so a plain copy would leave the new
// object pointing into the old one, which may be a temporary about to go. The inner value is
// copied and the pointer set to this object's copy.
DispArg::DispArg(const DispArg &other) : DispArg() {
    if (other.value.vt == (VT_BYREF | VT_VARIANT)) {
        ::VariantCopy(&inner, const_cast<VARIANT *>(&other.inner));
        value.vt = VT_BYREF | VT_VARIANT;
        value.pvarVal = &inner;
    } else {
        ::VariantCopy(&value, const_cast<VARIANT *>(&other.value));
    }
}

DispArg::~DispArg() {
    // A by-reference value owns nothing itself; the string it leads to belongs to inner, which is
    // cleared next.
    if (value.vt != (VT_BYREF | VT_VARIANT))
        ::VariantClear(&value);
    ::VariantClear(&inner);
}

DispArg DispArg::Short(short v) {
    DispArg a;
    a.value.vt = VT_I2;
    a.value.iVal = v;
    return a;
}
DispArg DispArg::UShort(unsigned short v) {
    DispArg a;
    a.value.vt = VT_UI2;
    a.value.uiVal = v;
    return a;
}
DispArg DispArg::Long(long v) {
    DispArg a;
    a.value.vt = VT_I4;
    a.value.lVal = v;
    return a;
}
DispArg DispArg::Bool(BOOL v) {
    DispArg a;
    a.value.vt = VT_BOOL;
    // VARIANT_TRUE is -1 while TRUE is 1, so any non-zero input is mapped rather than stored as it
    // is.
    a.value.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return a;
}
DispArg DispArg::String(const std::wstring &text) {
    DispArg a;
    a.value.vt = VT_BSTR;
    // The length is passed explicitly, so null characters inside the text survive.
    a.value.bstrVal = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return a;
}
DispArg DispArg::Address(const void *p) {
    return Address(reinterpret_cast<LONG_PTR>(p));
}
DispArg DispArg::Address(LONG_PTR v) {
    DispArg a;
    a.value.vt = kAddressType;
#ifdef _WIN64
    a.value.llVal = v;
#else
    a.value.lVal = v;
#endif
    return a;
}
// The control writes its answer through p, so the caller's variable must outlive the call. The
// argument does not own it.
DispArg DispArg::LongRef(long *p) {
    DispArg a;
    a.value.vt = VT_BYREF | VT_I4;
    a.value.plVal = p;
    return a;
}
DispArg DispArg::Dispatch(IDispatch *p) {
    DispArg a;
    a.value.vt = VT_DISPATCH;
    a.value.pdispVal = p;
    // The argument holds a reference of its own, which VariantClear gives back in the destructor.
    if (p)
        p->AddRef();
    return a;
}
// Passes the text as a VARIANT by reference that holds a BSTR, the form BufferOf unwraps on the
// receiving side. The control may replace the inner string; whatever is there at the end is freed
// with this object.
DispArg DispArg::StringRef(const std::wstring &text) {
    DispArg a;
    a.inner.vt = VT_BSTR;
    a.inner.bstrVal = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    a.value.vt = VT_BYREF | VT_VARIANT;
    a.value.pvarVal = &a.inner;
    return a;
}

// Returns a shallow VARIANT that still shares its string or object with this DispArg. It must not
// be cleared, and this DispArg has to outlive its use.
VARIANT DispArg::Prepare() const {
    VARIANT v = value;
    if (v.vt == (VT_BYREF | VT_VARIANT))
        v.pvarVal = &inner; // this object's own inner value, wherever it now lives
    return v;
}

// ---------------------------------------------------------------------------------------------
// DispValue and ControlEventArgs

std::optional<short> DispValue::AsShort() const {
    Variant out;
    // Conversion fails on overflow, so a long of 40000 gives nullopt here instead of a wrapped
    // negative number.
    if (!Convert(v, VT_I2, out))
        return std::nullopt;
    return out.Get()->iVal;
}
std::optional<long> DispValue::AsLong() const {
    Variant out;
    if (!Convert(v, VT_I4, out))
        return std::nullopt;
    return out.Get()->lVal;
}
std::optional<BOOL> DispValue::AsBool() const {
    Variant out;
    if (!Convert(v, VT_BOOL, out))
        return std::nullopt;
    // Turns VARIANT_TRUE (-1) back into TRUE (1), so callers may compare with TRUE.
    return out.Get()->boolVal != VARIANT_FALSE ? TRUE : FALSE;
}
std::optional<std::wstring> DispValue::AsString() const {
    Variant out;
    if (!Convert(v, VT_BSTR, out))
        return std::nullopt;
    const BSTR b = out.Get()->bstrVal;
    // A null BSTR is a valid empty string in COM, so it yields an empty text and not nullopt.
    return b ? std::wstring(b, ::SysStringLen(b)) : std::wstring();
}
std::optional<LONG_PTR> DispValue::AsAddress() const {
    Variant out;
    if (!Convert(v, kAddressType, out))
        return std::nullopt;
#ifdef _WIN64
    return static_cast<LONG_PTR>(out.Get()->llVal);
#else
    return static_cast<LONG_PTR>(out.Get()->lVal);
#endif
}

// Takes the index in the order of the event's declaration. Outside the range it gives a value over
// a null VARIANT, whose As methods return nullopt.
DispValue ControlEventArgs::At(UINT index) const {
    if (!params || index >= params->cArgs)
        return DispValue(nullptr);
    // DISPPARAMS hold the arguments last first.
    return DispValue(&params->rgvarg[params->cArgs - 1 - index]);
}

BSTR *ControlEventArgs::BufferOf(UINT index) const {
    if (!params || index >= params->cArgs)
        return nullptr;
    // With three arguments, index 0 reads rgvarg[2] and index 2 reads rgvarg[0].
    VARIANT *v = &params->rgvarg[params->cArgs - 1 - index];
    // A VARIANT passed by reference is unwrapped one level, so that a string inside it is found as
    // well as one passed directly.
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    if (v->vt == VT_BSTR)
        return &v->bstrVal;
    // Here the VARIANT holds the address of the sender's own BSTR, so that address is returned
    // rather than one inside the argument.
    if (v->vt == (VT_BYREF | VT_BSTR))
        return v->pbstrVal;
    return nullptr;
}

std::optional<size_t> ControlEventArgs::BufferUnits(UINT index) const {
    BSTR *b = BufferOf(index);
    if (!b || !*b)
        return std::nullopt;
    // Counted in UTF-16 units, not bytes, and without the terminator.
    return ::SysStringLen(*b);
}

BOOL ControlEventArgs::FillBuffer(UINT index, const std::wstring &text) const {
    BSTR *b = BufferOf(index);
    if (!b || !*b)
        return FALSE;
    // The control sized the buffer; the text is cut to it and the rest cleared.
    const size_t units = ::SysStringLen(*b);
    // The BSTR is written in place and keeps its length. For a buffer of 4 units, "ab" is stored
    // as a, b and two nulls, while "abcdef" is cut to "abcd".
    const size_t n = text.size() < units ? text.size() : units;
    for (size_t i = 0; i < units; ++i)
        (*b)[i] = i < n ? text[i] : L'\0';
    return TRUE;
}

BOOL ControlEventArgs::SetBoolRef(UINT index, BOOL value) const {
    if (!params || index >= params->cArgs)
        return FALSE;
    VARIANT *v = &params->rgvarg[params->cArgs - 1 - index];
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    // This is the usual output flag of an event: the answer goes straight into the control's
    // variable.
    if (v->vt == (VT_BYREF | VT_BOOL) && v->pboolVal) {
        *v->pboolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return TRUE;
    }
    // Reached also after unwrapping, when the control passed a VARIANT by reference that holds a
    // boolean. The change is then made inside that VARIANT, where the sender can read it.
    if (v->vt == VT_BOOL) {
        v->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return TRUE;
    }
    return FALSE;
}

// Checks the arguments before a handler relies on them, with one letter in signature for each
// argument in declared order. A check passes when the value can be converted, not just when its
// type is the same. On failure why holds the reason; on success it is left untouched.
bool ControlEventArgs::Matches(const char *signature, std::wstring &why) const {
    const UINT expected = static_cast<UINT>(::lstrlenA(signature));
    if (Count() != expected) {
        why = Format(L"%u arguments where %u were expected", Count(), expected);
        return false;
    }
    for (UINT i = 0; i < expected; ++i) {
        const DispValue v = At(i);
        bool ok = false;
        switch (signature[i]) {
        case 's':
            ok = v.AsShort().has_value();
            break;
        case 'u': {
            // Read as a long because the upper half of the range does not fit a short: 40000
            // passes here but fails under 's'. Negative values are refused.
            const auto n = v.AsLong();
            ok = n && *n >= 0 && *n <= 0xFFFF;
            break;
        }
        case 'l':
            ok = v.AsLong().has_value();
            break;
        case 'b':
            ok = v.AsBool().has_value();
            break;
        case 't':
            ok = v.AsString().has_value();
            break;
        case 'a':
            ok = v.AsAddress().has_value();
            break;
        case 'o':
            // An output buffer has to exist already, since FillBuffer writes into it and does not
            // allocate one.
            ok = BufferUnits(i).has_value();
            break;
        // An unknown letter leaves ok false, so a mistyped signature refuses the event instead of
        // letting it through.
        default:
            break;
        }
        if (!ok) {
            // The index is shown from 1, so index 0 is reported as argument 1.
            why = Format(L"argument %u is not of the expected type", i + 1);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The site: what the control sees of its container.

class CControlHost::Site final : public IOleClientSite,
                                 public IOleInPlaceSite,
                                 public IOleInPlaceFrame,
                                 public IOleControlSite,
                                 public IDispatch {
public:
    // The new site starts with one reference, which belongs to the host and is given back in
    // ReleaseControl.
    explicit Site(CControlHost *host) : host(host) {}
    // The control may keep its reference after the host is gone. From here on the methods that
    // need the host see null and answer without it.
    void Detach() { host = nullptr; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Each interface is a separate base with its own pointer, so the cast has to name the one
        // asked for. IUnknown is given through the same base each time, because COM compares that
        // pointer to tell whether two objects are the same.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *out = static_cast<IOleClientSite *>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
            *out = static_cast<IOleInPlaceSite *>(this);
        else if (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow)
            *out = static_cast<IOleInPlaceFrame *>(this);
        else if (iid == IID_IOleControlSite)
            *out = static_cast<IOleControlSite *>(this);
        else if (iid == IID_IDispatch)
            *out = static_cast<IDispatch *>(this);
        else if (iid == IID_IServiceProvider && host && host->documentServices)
            return host->documentServices->QueryInterface(iid, out);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ::InterlockedIncrement(&refs); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = ::InterlockedDecrement(&refs);
        if (n == 0)
            delete this;
        return n;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD which, IMoniker **m) override {
        if (!m)
            return E_POINTER;
        *m = nullptr;
        // Just the container's moniker is offered, and just when SetDocument supplied one. The
        // returned pointer carries a reference that the control must release.
        if (which != OLEWHICHMK_CONTAINER || !host || !host->documentMoniker)
            return E_NOTIMPL;
        *m = host->documentMoniker.Get();
        (*m)->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetContainer(IOleContainer **c) override {
        if (c)
            *c = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and the frame)
    STDMETHODIMP GetWindow(HWND *w) override {
        // One body serves both the in-place site and the frame, so the control sees the host
        // window in either role.
        if (!w)
            return E_POINTER;
        *w = host ? host->m_hWnd : nullptr;
        return *w ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return host && host->m_hWnd ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // Tells the control where it lives: this same object is its frame, and position and clip are
    // the whole client area of the host window.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame **frame, IOleInPlaceUIWindow **doc, LPRECT pos,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        if (frame) {
            *frame = static_cast<IOleInPlaceFrame *>(this);
            // The frame pointer is handed out as an out-parameter, so the control receives its own
            // reference to release.
            AddRef();
        }
        // A null document window tells the control that frame and document window are the same.
        if (doc)
            *doc = nullptr;
        RECT client = {};
        if (host && host->m_hWnd)
            ::GetClientRect(host->m_hWnd, &client);
        if (pos)
            *pos = client;
        if (clip)
            *clip = client;
        if (info) {
            info->fMDIApp = FALSE;
            // The frame window is the top-level ancestor, not the host window, which is usually a
            // child.
            info->hwndFrame = host && host->m_hWnd ? ::GetAncestor(host->m_hWnd, GA_ROOT) : nullptr;
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    // Accepts the rectangle the control asks for and hands it straight back to it. The host window
    // itself is not resized.
    STDMETHODIMP OnPosRectChange(LPCRECT rect) override {
        if (host && host->inPlaceObject && rect)
            host->inPlaceObject->SetObjectRects(rect, rect);
        return S_OK;
    }

    // IOleInPlaceUIWindow / IOleInPlaceFrame: no tool space, menus or status line to share.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject *, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE tells the control that the container did not use the keystroke.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    STDMETHODIMP GetExtendedControl(IDispatch **d) override {
        if (d)
            *d = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TransformCoords(POINTL *, POINTF *, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG *, DWORD) override { return S_FALSE; }
    STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
    STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

    // IDispatch: the ambient properties. The control runs in user mode, not in a designer.
    STDMETHODIMP GetTypeInfoCount(UINT *n) override {
        if (n)
            *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **t) override {
        if (t)
            *t = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *result, EXCEPINFO *,
                        UINT *) override {
        // An ambient property is pure output, so without a place for the result there is nothing
        // to answer.
        if (!result)
            return DISP_E_MEMBERNOTFOUND;
        switch (id) {
        case DISPID_AMBIENT_USERMODE:
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
            return S_OK;
        // False for all three: the control should respond to input and draw no designer hatching
        // or grab handles.
        case DISPID_AMBIENT_UIDEAD:
        case DISPID_AMBIENT_SHOWHATCHING:
        case DISPID_AMBIENT_SHOWGRABHANDLES:
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_FALSE;
            return S_OK;
        default:
            // Tells the control that this property is not offered, so it falls back to its own
            // default.
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // The private destructor keeps the object off the stack and away from an outside delete, so it
    // ends through Release.
    ~Site() = default;
    LONG refs = 1;
    CControlHost *host;
};

// The event sink: answers the control's event interface and hands each event to the host.
class CControlHost::Sink final : public IDispatch {
public:
    // The event interface id is kept because QueryInterface must also answer to it: a connection
    // point commonly asks the sink for exactly that interface.
    Sink(CControlHost *host, const IID &eventIid) : host(host), eventIid(eventIid) {}
    // After this, events still arriving are answered with S_OK and go no further.
    void Detach() { host = nullptr; }

    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // The event interface is a dispinterface, so the plain IDispatch pointer serves all three
        // ids.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == eventIid) {
            *out = static_cast<IDispatch *>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ::InterlockedIncrement(&refs); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = ::InterlockedDecrement(&refs);
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT *n) override {
        if (n)
            *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **t) override {
        if (t)
            *t = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                        UINT *) override {
        // No C++ exception may cross the COM boundary into the control, so one thrown by a handler
        // ends the process here.
        try {
            if (!host)
                return S_OK;
            // Events belong to the thread that hosts the control; a call from any other thread
            // is a fault of the control and is dropped.
            if (::GetCurrentThreadId() != host->threadId) {
                host->ReportError(Format(L"event %ld fired from another thread was dropped", id));
                return RPC_E_WRONG_THREAD;
            }
            host->OnEvent(id, params);
            return S_OK;
        } catch (...) {
            std::terminate();
        }
    }

private:
    ~Sink() = default;
    LONG refs = 1;
    CControlHost *host;
    IID eventIid;
};

// ---------------------------------------------------------------------------------------------
// CControlHost

CControlHost::CControlHost() = default;

CControlHost::~CControlHost() {
    DestroyControl();
}

// Gives the code and the system's text for it, such as "0x80070005 (Access is denied)" on an
// English system. Codes the system has no text for are shown as "unknown error".
std::wstring CControlHost::ErrorText(HRESULT hr) {
    wchar_t *text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(hr), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message = n && text ? std::wstring(text, n) : std::wstring(L"unknown error");
    if (text)
        ::LocalFree(text);
    // System messages end in a full stop and a line break, which would spoil the closing bracket
    // and any text put after it.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    return Format(L"0x%08lX (%s)", static_cast<unsigned long>(hr), message.c_str());
}

void CControlHost::ReportError(const std::wstring &text) const {
    if (errorHandler)
        errorHandler(text);
}

bool CControlHost::RegisterWindowClass() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // The class is registered once for each process, so later hosts find it here and return at
    // once.
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), kHostClass, &wc))
        return true;
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CControlHost::WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kHostClass;
    // An existing class counts as success, which covers another registration made between the
    // lookup above and this call.
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The site hands these out on request, possibly already during activation, so they should be set
// before the control is created. The host takes its own references, a null argument clears the old
// value, and DestroyControl leaves both in place for the next control.
void CControlHost::SetDocument(IMoniker *moniker, IServiceProvider *services) {
    documentMoniker = ComPtr<IMoniker>(moniker);
    documentServices = ComPtr<IServiceProvider>(services);
}

HRESULT CControlHost::CreateHostWindow(const wchar_t *name, HWND parent, const RECT &rect, UINT id,
                                       DWORD style) {
    // Whatever was hosted before goes first, so the same object can be used for one control after
    // another.
    DestroyControl();
    // The sink compares the thread of each event with this one, so it has to be set before events
    // are connected.
    threadId = ::GetCurrentThreadId();
    if (!RegisterWindowClass()) {
        // The error code is read before anything else runs, since formatting and reporting could
        // overwrite it.
        const HRESULT hr = HRESULT_FROM_WIN32(::GetLastError());
        ReportError(Format(L"control %s: host window class not registered: %s", name, ErrorText(hr).c_str()));
        return hr;
    }
    // The last argument passes this object to WindowProc, which sets m_hWnd during WM_NCCREATE,
    // before this call returns. WS_CLIPCHILDREN keeps the host from painting over the control.
    const HWND hwnd = ::CreateWindowExW(0, kHostClass, L"", style | WS_CLIPCHILDREN, rect.left, rect.top,
                                        rect.right - rect.left, rect.bottom - rect.top, parent,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                        ::GetModuleHandleW(nullptr), this);
    if (!hwnd) {
        const HRESULT hr = HRESULT_FROM_WIN32(::GetLastError());
        ReportError(Format(L"control %s: host window not created: %s", name, ErrorText(hr).c_str()));
        return hr;
    }
    return S_OK;
}

HRESULT CControlHost::CreateControl(REFCLSID clsid, HWND parent, const RECT &rect, UINT id, DWORD style) {
    // A GUID in text form takes 39 characters with its terminator, so 64 is enough. The text names
    // the control in error messages.
    wchar_t clsidText[64] = {};
    ::StringFromGUID2(clsid, clsidText, 64);
    HRESULT hr = CreateHostWindow(clsidText, parent, rect, id, style);
    if (FAILED(hr))
        return hr;
    // This reference lasts until the method returns; by then Activate has stored its own
    // references to the object.
    ComPtr<IUnknown> object;
    hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.ReceiveVoid());
    if (FAILED(hr)) {
        ReportError(Format(L"control %s could not be created: %s", clsidText, ErrorText(hr).c_str()));
        // Removes the host window as well, so a failed creation leaves no empty window behind.
        DestroyControl();
        return hr;
    }
    hr = Activate(object.Get(), clsidText, rect);
    if (FAILED(hr)) {
        DestroyControl();
        return hr;
    }
    return S_OK;
}

// Hosts an object the caller already made. The caller keeps its own reference, since Activate
// obtains separate ones through QueryInterface. A null object is refused before the current
// control is torn down.
HRESULT CControlHost::CreateControl(IUnknown *object, HWND parent, const RECT &rect, UINT id, DWORD style) {
    const wchar_t name[] = L"object";
    if (!object) {
        ReportError(L"no control object to host");
        return E_POINTER;
    }
    HRESULT hr = CreateHostWindow(name, parent, rect, id, style);
    if (SUCCEEDED(hr))
        hr = Activate(object, name, rect);
    if (FAILED(hr))
        DestroyControl();
    return hr;
}

// Replaces a dialog item with the control, keeping its position, id and place in the tab order.
// The placeholder is destroyed even when the control cannot be created, and its id then finds
// nothing.
HRESULT CControlHost::CreateControlInPlaceOf(REFCLSID clsid, HWND dialog, UINT id) {
    const HWND placeholder = ::GetDlgItem(dialog, static_cast<int>(id));
    if (!placeholder) {
        ReportError(Format(L"no placeholder %u for a control in the dialog", id));
        return E_INVALIDARG;
    }
    RECT rect = {};
    ::GetWindowRect(placeholder, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&rect), 2);
    const LONG_PTR oldStyle = ::GetWindowLongPtrW(placeholder, GWL_STYLE);
    // Just the styles that mean the same for any child window are carried over; bits particular to
    // the placeholder's class would have another meaning here.
    const DWORD style =
        WS_CHILD | (static_cast<DWORD>(oldStyle) & (WS_VISIBLE | WS_TABSTOP | WS_DISABLED | WS_GROUP));
    // The placeholder gives up its id first, so that the id finds the control from now on.
    ::SetWindowLongPtrW(placeholder, GWLP_ID, 0);
    const HRESULT hr = CreateControl(clsid, dialog, rect, id, style);
    // Tab order follows z-order, so the host goes directly behind the placeholder. This has to
    // happen while the placeholder still exists.
    if (SUCCEEDED(hr))
        ::SetWindowPos(m_hWnd, placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::DestroyWindow(placeholder);
    return hr;
}

// Brings an object to life inside the existing host window. On failure it returns with some
// members already set, and the caller cleans up through DestroyControl.
HRESULT CControlHost::Activate(IUnknown *object, const wchar_t *clsidText, const RECT &rect) {
    HRESULT hr = object->QueryInterface(IID_IOleObject, oleObject.ReceiveVoid());
    if (FAILED(hr)) {
        ReportError(Format(L"control %s is not an embeddable object: %s", clsidText, ErrorText(hr).c_str()));
        return hr;
    }
    site = new Site(this);
    // The site is set before InitNew because some controls read ambient properties while they
    // initialise.
    hr = oleObject->SetClientSite(static_cast<IOleClientSite *>(site));
    if (FAILED(hr)) {
        ReportError(Format(L"control %s refused its site: %s", clsidText, ErrorText(hr).c_str()));
        return hr;
    }
    ComPtr<IPersistStreamInit> persist;
    // A new object has no saved state to load, so it is told to start from its defaults. Controls
    // without this interface are activated as they are.
    if (SUCCEEDED(oleObject.As(persist)))
        persist->InitNew();
    const wchar_t appName[] = L"Velmora";
    oleObject->SetHostNames(appName, nullptr);

    // The rectangle is relative to the host window, so it starts at zero: left 10, top 20, right
    // 110, bottom 70 becomes 0, 0, 100, 50.
    RECT client = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    hr = oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite *>(site), 0, m_hWnd,
                           &client);
    if (FAILED(hr)) {
        ReportError(Format(L"control %s could not be activated: %s", clsidText, ErrorText(hr).c_str()));
        return hr;
    }
    // Optional, so the result is not checked: without it GetControlWindow falls back to the first
    // child window. Until it is set, WM_SIZE has nothing to resize.
    oleObject.As(inPlaceObject);
    // Required, because Invoke reaches the control's methods and properties through this
    // interface.
    hr = oleObject.As(dispatch);
    if (FAILED(hr)) {
        ReportError(Format(L"control %s has no dispatch interface: %s", clsidText, ErrorText(hr).c_str()));
        return hr;
    }
    hr = ConnectEvents();
    if (FAILED(hr))
        ReportError(Format(L"control %s: events not connected: %s", clsidText, ErrorText(hr).c_str()));
    // A control without events still serves its methods.
    return S_OK;
}

// Finds the control's event interface, by its class information if it has any and otherwise by
// search, and connects a new sink to it. A failure is returned, and Activate reports it but
// carries on.
HRESULT CControlHost::ConnectEvents() {
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = oleObject.As(container);
    if (FAILED(hr))
        return hr;
    // Stays IID_NULL when the control cannot name its default event interface, and that selects
    // the search below.
    IID eventIid = IID_NULL;
    ComPtr<IProvideClassInfo2> info;
    if (SUCCEEDED(oleObject.As(info)))
        info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &eventIid);
    if (eventIid != IID_NULL) {
        hr = container->FindConnectionPoint(eventIid, connectionPoint.Receive());
        if (FAILED(hr))
            return hr;
    } else {
        // No class information: take the first connection point that is not the property sink.
        ComPtr<IEnumConnectionPoints> points;
        hr = container->EnumConnectionPoints(points.Receive());
        if (FAILED(hr))
            return hr;
        for (;;) {
            ComPtr<IConnectionPoint> point;
            ULONG fetched = 0;
            // Next returns S_FALSE at the end of the list, which ends the search with no
            // connection point chosen.
            if (points->Next(1, point.Receive(), &fetched) != S_OK || fetched != 1)
                break;
            IID iid = IID_NULL;
            if (SUCCEEDED(point->GetConnectionInterface(&iid)) && iid != IID_IPropertyNotifySink) {
                eventIid = iid;
                // Moves the reference out of the loop's variable, which would otherwise release it
                // at the end of this pass.
                connectionPoint = std::move(point);
                break;
            }
        }
        if (!connectionPoint)
            return CONNECT_E_NOCONNECTION;
    }
    // The sink starts with the host's own reference; the connection takes further ones for as long
    // as it needs them.
    sink = new Sink(this, eventIid);
    hr = connectionPoint->Advise(sink, &adviseCookie);
    if (FAILED(hr)) {
        connectionPoint.Reset();
        // A zero cookie means not connected, so ReleaseControl makes no Unadvise call. The sink
        // itself is released there.
        adviseCookie = 0;
    }
    return hr;
}

// Takes the control down but leaves the host window. Each member is cleared after use, so a second
// call does nothing; that matters because DestroyControl calls it directly and again through
// WM_DESTROY.
void CControlHost::ReleaseControl() {
    // Detached before anything else, so that events fired while the control deactivates and closes
    // no longer reach the handler.
    if (sink)
        sink->Detach();
    if (connectionPoint && adviseCookie)
        connectionPoint->Unadvise(adviseCookie);
    adviseCookie = 0;
    connectionPoint.Reset();
    if (inPlaceObject)
        inPlaceObject->InPlaceDeactivate();
    inPlaceObject.Reset();
    dispatch.Reset();
    if (oleObject) {
        oleObject->Close(OLECLOSE_NOSAVE);
        // Makes the control drop its reference to the site. The site stays attached until after
        // this, since the control may still call it while closing.
        oleObject->SetClientSite(nullptr);
    }
    oleObject.Reset();
    if (site) {
        site->Detach();
        // Gives back the host's reference only; if the control still holds one, the site lives on
        // in its detached state.
        site->Release();
        site = nullptr;
    }
    if (sink) {
        sink->Release();
        sink = nullptr;
    }
}

void CControlHost::DestroyControl() {
    // The control goes while its window still exists, so it can deactivate in an orderly way.
    ReleaseControl();
    if (m_hWnd) {
        const HWND hwnd = m_hWnd;
        ::DestroyWindow(hwnd); // WM_NCDESTROY clears m_hWnd
        m_hWnd = nullptr;
    }
}

void CControlHost::OnEvent(DISPID id, const DISPPARAMS *params) {
    if (eventHandler) {
        // The arguments are a view of the control's own array, so a handler must copy what it
        // wants to keep after it returns.
        ControlEventArgs args(params);
        eventHandler(id, args);
    }
}

// Both forms share one path; this one just unpacks the list, whose elements live until the call is
// over.
HRESULT CControlHost::Invoke(DISPID id, WORD flags, std::initializer_list<DispArg> args, Variant *result) {
    return Invoke(id, flags, args.begin(), args.size(), result);
}

HRESULT CControlHost::Invoke(DISPID id, WORD flags, const DispArg *args, size_t count, Variant *result) {
    // Without a control every call fails quietly: its creation failure was reported once.
    if (!dispatch)
        return E_HANDLE;
    // Holds shallow copies whose strings and objects still belong to args, so the entries are not
    // cleared afterwards.
    std::vector<VARIANT> list;
    list.reserve(count);
    // Arguments go last first.
    for (size_t i = count; i > 0; --i)
        list.push_back(args[i - 1].Prepare());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {list.empty() ? nullptr : list.data(), nullptr, static_cast<UINT>(list.size()), 0};
    // IDispatch requires the new value of a property to be passed as an argument named
    // DISPID_PROPERTYPUT. Other calls have no named arguments.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    // Receives and frees a return value the caller did not ask for.
    Variant local;
    // Zeroed so that the strings can be freed below even when the control did not fill them;
    // SysFreeString accepts null.
    EXCEPINFO exception = {};
    UINT argError = 0;
    // Keep the control alive through the call even if a handler of its events releases it.
    ComPtr<IDispatch> keep(dispatch);
    const HRESULT hr = keep->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                    result ? result->Receive() : local.Get(), &exception, &argError);
    // A control may put off filling in the details of an error; this asks for them before they are
    // read.
    if (hr == DISP_E_EXCEPTION && exception.pfnDeferredFillIn)
        exception.pfnDeferredFillIn(&exception);
    std::wstring description;
    if (exception.bstrDescription)
        description = Format(L": %s", exception.bstrDescription);
    ::SysFreeString(exception.bstrSource);
    ::SysFreeString(exception.bstrDescription);
    ::SysFreeString(exception.bstrHelpFile);
    // An error with a description reads like "call of dispatch id 5 failed: 0x80020009 (Exception
    // occurred): text from the control".
    if (FAILED(hr))
        ReportError(
            Format(L"call of dispatch id %ld failed: %s%s", id, ErrorText(hr).c_str(), description.c_str()));
    return hr;
}

// Drops the HRESULT; a failed call on a live control has already been reported by Invoke.
void CControlHost::CallVoid(DISPID id, std::initializer_list<DispArg> args) {
    Invoke(id, DISPATCH_METHOD, args);
}

// Returns failValue both when the call fails and when its result does not convert, so choose a
// value the method does not return. A method that returns nothing gives an empty VARIANT, which
// converts to 0 and not to failValue.
short CControlHost::CallShort(DISPID id, std::initializer_list<DispArg> args, short failValue) {
    Variant result;
    if (FAILED(Invoke(id, DISPATCH_METHOD, args, &result)))
        return failValue;
    return DispValue(result.Get()).AsShort().value_or(failValue);
}

long CControlHost::CallLong(DISPID id, std::initializer_list<DispArg> args, long failValue) {
    Variant result;
    if (FAILED(Invoke(id, DISPATCH_METHOD, args, &result)))
        return failValue;
    return DispValue(result.Get()).AsLong().value_or(failValue);
}

BOOL CControlHost::CallBool(DISPID id, std::initializer_list<DispArg> args, BOOL failValue) {
    Variant result;
    if (FAILED(Invoke(id, DISPATCH_METHOD, args, &result)))
        return failValue;
    return DispValue(result.Get()).AsBool().value_or(failValue);
}

// An empty text can mean a failed call as well as an empty result.
std::wstring CControlHost::CallString(DISPID id, std::initializer_list<DispArg> args) {
    Variant result;
    if (FAILED(Invoke(id, DISPATCH_METHOD, args, &result)))
        return std::wstring();
    return DispValue(result.Get()).AsString().value_or(std::wstring());
}

// Zero stands for failure here, which suits pointers and handles.
LONG_PTR CControlHost::CallAddress(DISPID id, std::initializer_list<DispArg> args) {
    Variant result;
    if (FAILED(Invoke(id, DISPATCH_METHOD, args, &result)))
        return 0;
    return DispValue(result.Get()).AsAddress().value_or(0);
}

short CControlHost::GetShortProperty(DISPID id, short failValue) {
    Variant result;
    // Both flags are passed because a control may implement a readable value as a property or as a
    // method.
    if (FAILED(Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result)))
        return failValue;
    return DispValue(result.Get()).AsShort().value_or(failValue);
}

void CControlHost::SetProperty(DISPID id, const DispArg &value) {
    Invoke(id, DISPATCH_PROPERTYPUT, {value});
}

BOOL CControlHost::MoveWindow(int x, int y, int cx, int cy, BOOL repaint) {
    return m_hWnd ? ::MoveWindow(m_hWnd, x, y, cx, cy, repaint) : FALSE;
}

// As with the Windows function, the result tells whether the window was visible before, not
// whether the call worked.
BOOL CControlHost::ShowWindow(int command) {
    return m_hWnd ? ::ShowWindow(m_hWnd, command) : FALSE;
}

void CControlHost::SetFocus() {
    // Focus goes straight to the control's window if there is one; otherwise the host takes it.
    if (const HWND control = GetControlWindow())
        ::SetFocus(control);
    else if (m_hWnd)
        ::SetFocus(m_hWnd);
}

HWND CControlHost::GetControlWindow() const {
    HWND w = nullptr;
    // Asks the control first, since its in-place window is the authoritative answer; the first
    // child of the host is the fallback.
    if (inPlaceObject && SUCCEEDED(inPlaceObject->GetWindow(&w)))
        return w;
    return m_hWnd ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr;
}

LRESULT CALLBACK CControlHost::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (message == WM_NCCREATE) {
            // The creation parameter is the host passed by CreateHostWindow. It is stored with the
            // window so that later messages find it.
            auto *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
            auto *self = static_cast<CControlHost *>(create->lpCreateParams);
            self->m_hWnd = hwnd;
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        }
        auto *self = reinterpret_cast<CControlHost *>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Null for messages sent before WM_NCCREATE and after WM_NCDESTROY; those get the default
        // handling.
        if (self) {
            switch (message) {
            case WM_SIZE:
                if (self->inPlaceObject) {
                    // For WM_SIZE, lParam holds the new client width in its low word and the
                    // height in its high word, so the control fills the whole host window.
                    const RECT r = {0, 0, LOWORD(lParam), HIWORD(lParam)};
                    self->inPlaceObject->SetObjectRects(&r, &r);
                }
                return 0;
            case WM_SETFOCUS:
                // The host has no use for the keyboard itself, so focus that arrives by tabbing is
                // passed on.
                if (const HWND control = self->GetControlWindow())
                    ::SetFocus(control);
                return 0;
            case WM_ERASEBKGND:
                return 1; // the control paints the whole area
            case WM_DESTROY:
                // Destroyed with its parent: the control goes with the window.
                self->ReleaseControl();
                break;
            case WM_NCDESTROY:
                ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
                // The window is gone, so the pointer is cleared; a later DestroyControl then finds
                // no window to destroy.
                self->m_hWnd = nullptr;
                break;
            default:
                break;
            }
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    } catch (...) {
        // An exception must not unwind through the system's message dispatch, so the process ends
        // here instead.
        std::terminate();
    }
}

} // namespace classlib
