#include "StandinControl.h"

#include <cstdio>
#include <exception>

namespace standin {

namespace {
LONG liveObjects = 0;
LONG moduleLocks = 0;
constexpr wchar_t kWindowClass[] = L"VelmoraStandinControl";

#ifdef _WIN64
// Addresses go through a VARIANT as plain integers of the pointer's width: I8 in a 64-bit build,
// I4 in a 32-bit one.
constexpr VARTYPE kAddressType = VT_I8;
#else
constexpr VARTYPE kAddressType = VT_I4;
#endif

// Finds the module by the address of this very function, so inside a DLL it gives the DLL and not
// the host program. The module's reference count is left alone, so there is nothing to free.
HMODULE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// Converts into a VARIANT of its own, so a host may send 5 as text and still be read as VT_I2. A
// missing argument gives false. After a successful read as VT_BSTR the caller has to clear out.
bool Read(const VARIANT *v, VARTYPE type, VARIANT &out) {
    ::VariantInit(&out);
    return v && SUCCEEDED(::VariantChangeType(&out, const_cast<VARIANT *>(v), 0, type));
}

std::wstring Number(long long v) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%lld", v);
    return text;
}

// An event fired from a thread of its own, as a faulty control would.
struct FireJob {
    // Referenced by Point::Sinks; TestCall releases them after the thread has ended.
    std::vector<IDispatch *> sinks;
    DISPID id;
    bool accepted = true;
};

DWORD WINAPI FireJobThread(void *p) {
    // Calls the pointers with no COM set-up or marshalling, so an in-process handler runs on this
    // thread and not on the one it was advised from. An answer other than S_OK clears accepted.
    auto *job = static_cast<FireJob *>(p);
    for (IDispatch *sink : job->sinks) {
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        if (sink->Invoke(job->id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                         nullptr) != S_OK)
            job->accepted = false;
    }
    return 0;
}

std::wstring DescribeValue(const VARIANT *v) {
    switch (v->vt) {
    case VT_I2:
        return L"i2 " + Number(v->iVal);
    case VT_UI2:
        return L"ui2 " + Number(v->uiVal);
    case VT_I4:
        return L"i4 " + Number(v->lVal);
    case VT_I8:
        return L"i8 " + Number(v->llVal);
    case VT_BOOL:
        return std::wstring(L"bool ") + (v->boolVal ? L"1" : L"0");
    case VT_BSTR:
        return L"bstr \"" + std::wstring(v->bstrVal ? v->bstrVal : L"") + L"\"";
    case VT_DISPATCH:
        return std::wstring(L"dispatch ") + (v->pdispVal ? L"set" : L"null");
    case VT_BYREF | VT_I4:
        return std::wstring(L"ref i4 ") + (v->plVal ? L"set" : L"null");
    case VT_BYREF | VT_VARIANT:
        // A variant by reference is described by what it points to, for example: ref i4 5.
        return v->pvarVal ? L"ref " + DescribeValue(v->pvarVal) : L"ref null";
    default:
        return L"vt " + Number(v->vt);
    }
}
// Tests that cannot reach a control inside another program read its calls from a file: when
// VELMORA_STANDIN_JOURNAL names one, every journal line is appended to it as UTF-8, after the
// control's name and a tab. A file that cannot be opened is passed over; the journal stays.
void AppendToJournalFile(const std::wstring &control, const std::wstring &line) {
    wchar_t path[MAX_PATH + 1] = {};
    // 0 means unset or empty; when the value does not fit, the return is the size needed, which is
    // above MAX_PATH.
    const DWORD n = ::GetEnvironmentVariableW(L"VELMORA_STANDIN_JOURNAL", path, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH)
        return;
    // Append access puts each write at the end of the file, and the sharing lets other processes
    // read and write it meanwhile. It is opened and closed for each line, so a test can read a
    // line as soon as it is written.
    const HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::wstring text = control + L"\t" + line + L"\n";
    // First the size, then the conversion. The length is given, so no terminator is counted or
    // written.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                            0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0 && ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           utf8.data(), bytes, nullptr, nullptr) == bytes) {
        DWORD written = 0;
        ::WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }
    ::CloseHandle(file);
}

} // namespace

LONG LiveObjects() {
    return liveObjects;
}
void ObjectCreated() {
    ::InterlockedIncrement(&liveObjects);
}
void ObjectDestroyed() {
    ::InterlockedDecrement(&liveObjects);
}
void LockModule(bool lock) {
    if (lock)
        ::InterlockedIncrement(&moduleLocks);
    else
        ::InterlockedDecrement(&moduleLocks);
}
bool CanUnload() {
    return liveObjects == 0 && moduleLocks == 0;
}

// ---------------------------------------------------------------------------------------------
// CallArgs

const VARIANT *CallArgs::At(UINT i) const {
    if (!params || i >= params->cArgs)
        return nullptr;
    // COM hands arguments over last first: with three of them, argument 0 is rgvarg[2].
    return &params->rgvarg[params->cArgs - 1 - i];
}

// ok is only ever set to false, so a caller sets it to true once, reads several arguments and
// checks it at the end. A value out of range, such as 70000 for a short, fails the conversion. The
// other readers treat ok the same way.
short CallArgs::Short(UINT i, bool &ok) const {
    VARIANT out;
    if (!Read(At(i), VT_I2, out)) {
        ok = false;
        return 0;
    }
    return out.iVal;
}
long CallArgs::Long(UINT i, bool &ok) const {
    VARIANT out;
    if (!Read(At(i), VT_I4, out)) {
        ok = false;
        return 0;
    }
    return out.lVal;
}
bool CallArgs::Bool(UINT i, bool &ok) const {
    VARIANT out;
    if (!Read(At(i), VT_BOOL, out)) {
        ok = false;
        return false;
    }
    // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE and not against 1.
    return out.boolVal != VARIANT_FALSE;
}
std::wstring CallArgs::String(UINT i, bool &ok) const {
    VARIANT out;
    if (!Read(At(i), VT_BSTR, out)) {
        ok = false;
        return std::wstring();
    }
    // Copied by its stored length, so zeros inside the text survive, and before the clear that
    // frees the BSTR.
    std::wstring text = out.bstrVal ? std::wstring(out.bstrVal, ::SysStringLen(out.bstrVal)) : std::wstring();
    ::VariantClear(&out);
    return text;
}
LONG_PTR CallArgs::Address(UINT i, bool &ok) const {
    VARIANT out;
    if (!Read(At(i), kAddressType, out)) {
        ok = false;
        return 0;
    }
#ifdef _WIN64
    return static_cast<LONG_PTR>(out.llVal);
#else
    return out.lVal;
#endif
}
long *CallArgs::LongRef(UINT i, bool &ok) const {
    // No conversion here: a write has to reach the caller's own variable, which a converted copy
    // would not give. The pointer may be null with ok still true.
    const VARIANT *v = At(i);
    if (!v || v->vt != (VT_BYREF | VT_I4)) {
        ok = false;
        return nullptr;
    }
    return v->plVal;
}

// Lists the arguments in the order the caller wrote them: DISPID 7 called with 3 and "ab" gives 7:
// i4 3, bstr "ab".
std::wstring CallArgs::Describe(DISPID id, WORD flags) const {
    std::wstring line = Number(id);
    if (flags & DISPATCH_PROPERTYPUT)
        line += L" put";
    else if (flags & DISPATCH_PROPERTYGET)
        line += L" get";
    line += L":";
    for (UINT i = 0; i < Count(); ++i)
        line += (i ? L", " : L" ") + DescribeValue(At(i));
    return line;
}

// ---------------------------------------------------------------------------------------------
// EventArgs

EventArgs::~EventArgs() {
    for (VARIANT &v : values) {
        // VariantClear does not follow a reference, so the inner VARIANT that Buffer allocated is
        // cleared and deleted by hand.
        if (v.vt == (VT_BYREF | VT_VARIANT)) {
            ::VariantClear(v.pvarVal);
            delete v.pvarVal;
        } else {
            ::VariantClear(&v);
        }
    }
}
// Values are added in the order the event declares them; Fire turns them round. Returning *this
// lets the calls be chained.
EventArgs &EventArgs::Short(short v) {
    VARIANT x;
    ::VariantInit(&x);
    x.vt = VT_I2;
    x.iVal = v;
    values.push_back(x);
    return *this;
}
EventArgs &EventArgs::Long(long v) {
    VARIANT x;
    ::VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    values.push_back(x);
    return *this;
}
EventArgs &EventArgs::Bool(bool v) {
    VARIANT x;
    ::VariantInit(&x);
    x.vt = VT_BOOL;
    x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    values.push_back(x);
    return *this;
}
EventArgs &EventArgs::String(const std::wstring &v) {
    VARIANT x;
    ::VariantInit(&x);
    x.vt = VT_BSTR;
    // The string passes to values with the copy of x, and the destructor frees it; x itself is not
    // to be cleared.
    x.bstrVal = ::SysAllocStringLen(v.data(), static_cast<UINT>(v.size()));
    values.push_back(x);
    return *this;
}
EventArgs &EventArgs::Address(const void *p) {
    VARIANT x;
    ::VariantInit(&x);
    x.vt = kAddressType;
#ifdef _WIN64
    x.llVal = reinterpret_cast<LONG_PTR>(p);
#else
    x.lVal = reinterpret_cast<LONG_PTR>(p);
#endif
    values.push_back(x);
    return *this;
}
EventArgs &EventArgs::Buffer(size_t units) {
    // A text buffer for the handler to write into: the event carries a reference to this VARIANT,
    // and BufferText reads it after Fire.
    auto *inner = new VARIANT;
    ::VariantInit(inner);
    inner->vt = VT_BSTR;
    inner->bstrVal = ::SysAllocStringLen(nullptr, static_cast<UINT>(units));
    // SysAllocStringLen without a source leaves the characters unset, so they are zeroed; an
    // untouched buffer then reads as empty text.
    for (size_t i = 0; i < units; ++i)
        inner->bstrVal[i] = L'\0';
    VARIANT x;
    ::VariantInit(&x);
    x.vt = VT_BYREF | VT_VARIANT;
    x.pvarVal = inner;
    values.push_back(x);
    return *this;
}
std::wstring EventArgs::BufferText(size_t i) const {
    // The inner type is looked at again because a handler may have put a value of another type in
    // its place.
    if (i >= values.size() || values[i].vt != (VT_BYREF | VT_VARIANT) || values[i].pvarVal->vt != VT_BSTR)
        return std::wstring();
    return values[i].pvarVal->bstrVal; // up to the first terminator
}

// ---------------------------------------------------------------------------------------------
// The connection point: a list of sinks, each with its cookie.

class StandinControl::Point final : public IConnectionPoint {
public:
    Point(StandinControl *owner, const IID &iid) : owner(owner), iid(iid) {}
    // owner is held without a reference, since the control owns the point. A client may keep the
    // point longer than the control lives, so the control cuts this link in its destructor.
    void Detach() { owner = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void **out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
            *out = static_cast<IConnectionPoint *>(this);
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
    STDMETHODIMP GetConnectionInterface(IID *out) override {
        if (!out)
            return E_POINTER;
        *out = iid;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer **out) override {
        if (!out)
            return E_POINTER;
        *out = owner;
        // After Detach there is no container any more: the caller gets null and E_UNEXPECTED.
        if (!owner)
            return E_UNEXPECTED;
        owner->AddRef();
        return S_OK;
    }
    STDMETHODIMP Advise(IUnknown *unknown, DWORD *cookie) override {
        if (!unknown || !cookie)
            return E_POINTER;
        IDispatch *sink = nullptr;
        // The sink has to answer the event interface's own IID, not just IDispatch; its pointer is
        // then used as IDispatch. The reference from QueryInterface is kept until Unadvise or
        // ReleaseAll.
        if (FAILED(unknown->QueryInterface(iid, reinterpret_cast<void **>(&sink))) || !sink)
            return CONNECT_E_CANNOTCONNECT;
        // The counter is raised first, so cookies start at 1.
        sinks.push_back({++lastCookie, sink});
        *cookie = lastCookie;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override {
        for (auto it = sinks.begin(); it != sinks.end(); ++it) {
            if (it->cookie == cookie) {
                IDispatch *sink = it->sink;
                // Erased before the release, because Release can run the sink's own code, which
                // may come back to this list.
                sinks.erase(it);
                sink->Release();
                return S_OK;
            }
        }
        return CONNECT_E_NOCONNECTION;
    }
    STDMETHODIMP EnumConnections(IEnumConnections **out) override {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

    // Snapshot of the sinks, each with a reference the caller releases.
    std::vector<IDispatch *> Sinks() {
        // A handler may advise or unadvise while an event is being sent; going through this copy
        // is not disturbed by that, and its references keep the sinks alive.
        std::vector<IDispatch *> list;
        for (auto &s : sinks) {
            s.sink->AddRef();
            list.push_back(s.sink);
        }
        return list;
    }
    void ReleaseAll() {
        for (auto &s : sinks)
            s.sink->Release();
        // Emptied, so that the call from the point's destructor, after the one from the control's,
        // releases nothing twice.
        sinks.clear();
    }

private:
    ~Point() { ReleaseAll(); }
    struct Entry {
        DWORD cookie;
        IDispatch *sink;
    };
    LONG refs = 1;
    StandinControl *owner;
    IID iid;
    DWORD lastCookie = 0;
    std::vector<Entry> sinks;
};

// ---------------------------------------------------------------------------------------------
// StandinControl

StandinControl::StandinControl(const CLSID &clsid, const IID &eventIid, const wchar_t *name)
    : clsid(clsid), eventIid(eventIid), name(name) {
    ObjectCreated();
    // The one reference the point starts with belongs to the control.
    point = new Point(this, eventIid);
}

StandinControl::~StandinControl() {
    // Comes first because the window holds a pointer to this object.
    InPlaceDeactivate();
    if (point) {
        point->Detach();
        point->ReleaseAll();
        point->Release();
    }
    if (clientSite)
        clientSite->Release();
    ObjectDestroyed();
}

STDMETHODIMP StandinControl::QueryInterface(REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // IUnknown is answered with the IDispatch part in every case, as COM tells objects apart by
    // that pointer. The interfaces are separate bases with their own addresses, so each cast has
    // to name the right one.
    if (iid == IID_IUnknown || iid == IID_IDispatch)
        *out = static_cast<IDispatch *>(this);
    else if (iid == IID_IOleObject)
        *out = static_cast<IOleObject *>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject)
        *out = static_cast<IOleInPlaceObject *>(this);
    else if (iid == IID_IConnectionPointContainer)
        *out = static_cast<IConnectionPointContainer *>(this);
    else if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2)
        *out = static_cast<IProvideClassInfo2 *>(this);
    else if (iid == IID_IPersist || iid == IID_IPersistStreamInit)
        *out = static_cast<IPersistStreamInit *>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) StandinControl::AddRef() {
    return ::InterlockedIncrement(&refs);
}

STDMETHODIMP_(ULONG) StandinControl::Release() {
    const LONG n = ::InterlockedDecrement(&refs);
    if (n == 0)
        delete this;
    return n;
}

STDMETHODIMP StandinControl::GetTypeInfoCount(UINT *n) {
    if (n)
        *n = 0;
    return S_OK;
}
STDMETHODIMP StandinControl::GetTypeInfo(UINT, LCID, ITypeInfo **t) {
    if (t)
        *t = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP StandinControl::GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) {
    // Names are not resolved; callers have to know the DISPIDs.
    return E_NOTIMPL;
}

void StandinControl::Note(const std::wstring &line) {
    // Goes to the file only; the text that kDispJournalText returns does not have this line.
    AppendToJournalFile(name, line);
}

STDMETHODIMP StandinControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                                    EXCEPINFO *, UINT *) {
    // An exception must not pass into a COM caller, so one that gets this far ends the process.
    try {
        if (result)
            ::VariantInit(result);
        // Taken out before the journal is written, so reading the journal does not change it.
        if (id >= kDispJournalText && id <= kDispFireFromThread)
            return TestCall(id, params, result);
        CallArgs args(params);
        // Test hooks of a stand-in (0x6000 to 0x60FF) stay out of its journal.
        if (id < kDispJournalText || id > kDispLastTestHook) {
            // Noted before the call is made, so a call that fails is there too, and calls made by
            // an event handler during it come after it.
            journal.push_back(args.Describe(id, flags));
            AppendToJournalFile(name, journal.back());
        }
        AddRef(); // a handler of a fired event may release the host's last reference
        const HRESULT hr = Call(id, flags, args, result);
        Release();
        return hr;
    } catch (...) {
        std::terminate();
    }
}

HRESULT StandinControl::TestCall(DISPID id, const DISPPARAMS *params, VARIANT *result) {
    CallArgs args(params);
    switch (id) {
    case kDispJournalText: {
        std::wstring text;
        for (const auto &line : journal)
            text += line + L"\n";
        SetString(result, text);
        return S_OK;
    }
    case kDispClearJournal:
        // Clears the list in memory; the journal file keeps its lines.
        journal.clear();
        return S_OK;
    case kDispFireEvent: {
        bool ok = true;
        const long event = args.Long(0, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        EventArgs fired;
        // Argument 0 is the event's DISPID; the rest are the event's own arguments in order.
        for (UINT i = 1; i < args.Count(); ++i) {
            VARIANT copy;
            ::VariantInit(&copy);
            ::VariantCopy(&copy, const_cast<VARIANT *>(args.At(i)));
            fired.Values().push_back(copy);
        }
        // TRUE says that a sink was there, not that it handled the event.
        SetBool(result, Fire(event, fired));
        return S_OK;
    }
    case kDispAskText: {
        bool ok = true;
        const long event = args.Long(0, ok);
        const long units = args.Long(2, ok);
        // Exactly three arguments: the event, one value for it and the buffer's length in
        // characters.
        if (!ok || args.Count() != 3 || units < 0 || units > 4096)
            return DISP_E_TYPEMISMATCH;
        EventArgs fired;
        VARIANT copy;
        ::VariantInit(&copy);
        ::VariantCopy(&copy, const_cast<VARIANT *>(args.At(1)));
        fired.Values().push_back(copy);
        fired.Buffer(static_cast<size_t>(units));
        Fire(event, fired);
        // The buffer was added second, so its index is 1.
        SetString(result, fired.BufferText(1));
        return S_OK;
    }
    case kDispFireFromThread: {
        bool ok = true;
        const long event = args.Long(0, ok);
        if (!ok || !point)
            return DISP_E_TYPEMISMATCH;
        // job lives in this stack frame, so the wait for the thread has no time limit. The calling
        // thread handles no window messages meanwhile: a handler that waits for it would not
        // return.
        FireJob job{point->Sinks(), event};
        const HANDLE thread = ::CreateThread(nullptr, 0, &FireJobThread, &job, 0, nullptr);
        if (thread) {
            ::WaitForSingleObject(thread, INFINITE);
            ::CloseHandle(thread);
        }
        for (IDispatch *sink : job.sinks)
            sink->Release();
        // TRUE only if the thread was made, there was a sink and every sink answered S_OK.
        SetBool(result, thread && !job.sinks.empty() && job.accepted);
        return S_OK;
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

bool StandinControl::Fire(DISPID id, EventArgs &args) {
    if (!point)
        return false;
    // DISPPARAMS holds the last argument first, so (1, 2, 3) is sent as 3, 2, 1. The VARIANTs are
    // copied bit for bit and args still owns their contents; a buffer's copy points to the same
    // inner VARIANT, so BufferText sees what the handler wrote.
    std::vector<VARIANT> reversed(args.Values().rbegin(), args.Values().rend());
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                         static_cast<UINT>(reversed.size()), 0};
    const std::vector<IDispatch *> sinks = point->Sinks();
    // A handler may release the last outside reference to the control; this one holds it until the
    // loop is over. After the Release below the object may be gone, so the result comes from the
    // local list.
    AddRef();
    for (IDispatch *sink : sinks) {
        VARIANT ignored;
        ::VariantInit(&ignored);
        // The sink's answer is passed over: one that fails does not keep the event from the rest.
        sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &ignored, nullptr, nullptr);
        ::VariantClear(&ignored);
        sink->Release();
    }
    Release();
    return !sinks.empty();
}

STDMETHODIMP StandinControl::SetClientSite(IOleClientSite *site) {
    // The new site is referenced first: if it is the one already set, releasing first could
    // destroy it.
    if (site)
        site->AddRef();
    if (clientSite)
        clientSite->Release();
    clientSite = site;
    return S_OK;
}

STDMETHODIMP StandinControl::GetClientSite(IOleClientSite **site) {
    if (!site)
        return E_POINTER;
    *site = clientSite;
    if (clientSite)
        clientSite->AddRef();
    return S_OK;
}

STDMETHODIMP StandinControl::Close(DWORD) {
    InPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP StandinControl::DoVerb(LONG verb, LPMSG, IOleClientSite *site, LONG, HWND parent, LPCRECT rect) {
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE)
        return OLEOBJ_S_INVALIDVERB;
    // Already active: the rectangle of a second call is not used, and SetObjectRects is the way to
    // move the window.
    if (window)
        return S_OK;
    IOleClientSite *s = site ? site : clientSite;
    if (!s)
        return E_UNEXPECTED;
    if (FAILED(s->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void **>(&inPlaceSite))))
        return E_NOINTERFACE;
    // S_FALSE is a refusal as well, so the test is for S_OK and not for SUCCEEDED.
    if (inPlaceSite->CanInPlaceActivate() != S_OK) {
        inPlaceSite->Release();
        inPlaceSite = nullptr;
        return E_FAIL;
    }
    inPlaceSite->OnInPlaceActivate();
    HWND host = parent;
    if (!host)
        inPlaceSite->GetWindow(&host);
    // The caller's rectangle counts first, then the site's, and 100 x 100 pixels if neither is to
    // be had.
    RECT pos = rect ? *rect : RECT{0, 0, 100, 100};
    IOleInPlaceFrame *frame = nullptr;
    IOleInPlaceUIWindow *doc = nullptr;
    RECT sitePos = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {};
    info.cb = sizeof(info);
    if (SUCCEEDED(inPlaceSite->GetWindowContext(&frame, &doc, &sitePos, &clip, &info))) {
        if (!rect)
            pos = sitePos;
        // frame and doc come with references and are not used here, so they are given back at
        // once.
        if (frame)
            frame->Release();
        if (doc)
            doc->Release();
    }

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    const HMODULE module = ThisModule();
    // The class is registered once in the module, by the first control to be activated. The lookup
    // may have written to wc, so it is filled anew.
    if (!::GetClassInfoExW(module, kWindowClass, &wc)) {
        wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &StandinControl::WindowProc;
        wc.hInstance = module;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClass;
        ::RegisterClassExW(&wc);
    }
    // this goes along as the creation parameter, from which WindowProc takes it in WM_NCCREATE. A
    // rectangle of {10, 20, 110, 80} makes a window of 100 x 60 at 10, 20.
    window =
        ::CreateWindowExW(0, kWindowClass, name.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, pos.left,
                          pos.top, pos.right - pos.left, pos.bottom - pos.top, host, nullptr, module, this);
    return window ? S_OK : E_FAIL;
}

STDMETHODIMP StandinControl::GetUserClassID(CLSID *id) {
    if (!id)
        return E_POINTER;
    *id = clsid;
    return S_OK;
}

STDMETHODIMP StandinControl::GetExtent(DWORD, SIZEL *size) {
    if (!size)
        return E_POINTER;
    // In hundredths of a millimetre: 5 cm by 4 cm, whatever aspect is asked for.
    size->cx = 5000;
    size->cy = 4000;
    return S_OK;
}

STDMETHODIMP StandinControl::GetMiscStatus(DWORD, DWORD *status) {
    if (!status)
        return E_POINTER;
    *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
    return S_OK;
}

STDMETHODIMP StandinControl::GetWindow(HWND *w) {
    if (!w)
        return E_POINTER;
    *w = window;
    return window ? S_OK : E_FAIL;
}

STDMETHODIMP StandinControl::InPlaceDeactivate() {
    if (window) {
        // Told while the window still exists. The window's pointer to this object and the window
        // field are then cleared before DestroyWindow, so the messages it sends go to
        // DefWindowProcW and a call that comes back in here finds no window.
        OnWindowDestroying();
        const HWND w = window;
        ::SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        window = nullptr;
        ::DestroyWindow(w);
    }
    // Answers the OnInPlaceActivate of DoVerb. The field is emptied afterwards, so Close and the
    // destructor can both come here and the site is told once.
    if (inPlaceSite) {
        inPlaceSite->OnInPlaceDeactivate();
        inPlaceSite->Release();
        inPlaceSite = nullptr;
    }
    return S_OK;
}

STDMETHODIMP StandinControl::SetObjectRects(LPCRECT pos, LPCRECT) {
    // The clip rectangle is passed over, and without a window the position is not kept.
    if (window && pos)
        ::MoveWindow(window, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
    return S_OK;
}

STDMETHODIMP StandinControl::EnumConnectionPoints(IEnumConnectionPoints **out) {
    if (out)
        *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP StandinControl::FindConnectionPoint(REFIID iid, IConnectionPoint **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The only point is that of eventIid, the IID that GetGUID gives as the default source; a host
    // goes from there to Advise.
    if (iid != eventIid || !point)
        return CONNECT_E_NOCONNECTION;
    point->AddRef();
    *out = point;
    return S_OK;
}

STDMETHODIMP StandinControl::GetClassInfo(ITypeInfo **t) {
    if (t)
        *t = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP StandinControl::GetGUID(DWORD kind, GUID *guid) {
    if (!guid)
        return E_POINTER;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *guid = eventIid;
    return S_OK;
}

STDMETHODIMP StandinControl::GetClassID(CLSID *id) {
    return GetUserClassID(id);
}

// WindowProc turns background erasing off, so painting has to cover the whole client area.
void StandinControl::Paint(HDC dc, const RECT &client) {
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

void StandinControl::Redraw() {
    // Marks the whole client area; Paint runs later, with WM_PAINT.
    if (window)
        ::InvalidateRect(window, nullptr, FALSE);
}

// Writes without clearing, as Invoke has already emptied result; null means that the caller wants
// no value. The setters below do the same.
void StandinControl::SetShort(VARIANT *result, short v) {
    if (result) {
        result->vt = VT_I2;
        result->iVal = v;
    }
}
void StandinControl::SetLong(VARIANT *result, long v) {
    if (result) {
        result->vt = VT_I4;
        result->lVal = v;
    }
}
void StandinControl::SetBool(VARIANT *result, bool v) {
    if (result) {
        result->vt = VT_BOOL;
        result->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    }
}
void StandinControl::SetString(VARIANT *result, const std::wstring &v) {
    if (result) {
        result->vt = VT_BSTR;
        result->bstrVal = ::SysAllocStringLen(v.data(), static_cast<UINT>(v.size()));
    }
}
void StandinControl::SetAddress(VARIANT *result, const void *p) {
    if (result) {
        result->vt = kAddressType;
#ifdef _WIN64
        result->llVal = reinterpret_cast<LONG_PTR>(p);
#else
        result->lVal = reinterpret_cast<LONG_PTR>(p);
#endif
    }
}

LRESULT CALLBACK StandinControl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        // Brings the object's pointer along. Messages before it, and those after InPlaceDeactivate
        // has cleared the pointer, find none and go to DefWindowProcW.
        if (message == WM_NCCREATE) {
            auto *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
        }
        auto *self = reinterpret_cast<StandinControl *>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self) {
            switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                // BeginPaint validates the area; without it Windows would send WM_PAINT again and
                // again.
                const HDC dc = ::BeginPaint(hwnd, &ps);
                RECT client;
                ::GetClientRect(hwnd, &client);
                self->Paint(dc, client);
                ::EndPaint(hwnd, &ps);
                return 0;
            }
            case WM_ERASEBKGND:
                // Reports the background as erased, so it does not flash up before Paint fills it.
                return 1;
            case WM_TIMER:
                // OnTimer may lead to an event whose handler releases the last outside reference;
                // self has to live until it returns.
                self->AddRef();
                self->OnTimer(wParam);
                self->Release();
                return 0;
            default:
                break;
            }
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    } catch (...) {
        std::terminate();
    }
}

// ---------------------------------------------------------------------------------------------
// ClassFactory

STDMETHODIMP ClassFactory::QueryInterface(REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *out = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) ClassFactory::AddRef() {
    return ::InterlockedIncrement(&refs);
}
STDMETHODIMP_(ULONG) ClassFactory::Release() {
    const LONG n = ::InterlockedDecrement(&refs);
    if (n == 0)
        delete this;
    return n;
}
STDMETHODIMP ClassFactory::CreateInstance(IUnknown *outer, REFIID iid, void **out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The control cannot be part of an outer object.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // The new control comes with one reference. QueryInterface adds the host's and Release drops
    // the first, so a control without the wanted interface is destroyed right here.
    StandinControl *control = creator();
    const HRESULT hr = control->QueryInterface(iid, out);
    control->Release();
    return hr;
}
STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
    // Keeps CanUnload false while a host holds the lock, even with no objects alive.
    LockModule(lock != FALSE);
    return S_OK;
}

} // namespace standin
