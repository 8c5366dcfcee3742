// The shared body of the stand-in ActiveX controls (test equipment): an in-process control with
// a window of its own once activated in place, an IDispatch that answers by dispatch id (no type
// library), one connection point for its events, and the test hooks every stand-in offers:
//   dispid 0x6000 JournalText () -> BSTR   every call received since the last clear, one a line
//   dispid 0x6001 ClearJournal ()
//   dispid 0x6002 FireEvent (long event dispid, arguments...)   fires that event with the
//                 arguments as given; -> BOOL, TRUE when a sink was connected
//   dispid 0x6003 AskText (long event dispid, argument, long units) -> BSTR   fires that event
//                 with the argument and a text buffer of that many units, and answers what the
//                 host wrote into the buffer
//   dispid 0x6004 FireFromThread (long event dispid) -> BOOL   fires that event without
//                 arguments from a thread of its own, as a faulty control would; TRUE when the
//                 sink accepted it
// and the export StandinLiveObjects(), the number of live control objects of the module.
// Single-threaded: the apartment thread that created the object uses it.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>
#include <vector>

namespace standin {

enum : DISPID {
    kDispJournalText = 0x6000,
    kDispClearJournal = 0x6001,
    kDispFireEvent = 0x6002,
    kDispAskText = 0x6003,
    kDispFireFromThread = 0x6004,
    // Ids up to this one are test hooks, never journaled; a stand-in may add its own.
    kDispLastTestHook = 0x60FF,
};

// Live control objects and class-factory locks of this module.
LONG LiveObjects();
void ObjectCreated();
void ObjectDestroyed();
void LockModule(bool lock);
bool CanUnload();

// The arguments of one call, first argument at index 0.
class CallArgs {
public:
    explicit CallArgs(const DISPPARAMS *params) : params(params) {}
    UINT Count() const { return params ? params->cArgs : 0; }
    const VARIANT *At(UINT i) const;
    // Typed reads; ok is cleared when the argument is missing or does not convert.
    short Short(UINT i, bool &ok) const;
    long Long(UINT i, bool &ok) const;
    bool Bool(UINT i, bool &ok) const;
    std::wstring String(UINT i, bool &ok) const;
    LONG_PTR Address(UINT i, bool &ok) const;
    long *LongRef(UINT i, bool &ok) const;
    // One journal line: "<dispid>: <type> <value>, ..."
    std::wstring Describe(DISPID id, WORD flags) const;

private:
    const DISPPARAMS *params;
};

// Event arguments built by a stand-in, first argument first.
class EventArgs {
public:
    EventArgs() = default;
    ~EventArgs();
    EventArgs(const EventArgs &) = delete;
    EventArgs &operator=(const EventArgs &) = delete;
    EventArgs &Short(short v);
    EventArgs &Long(long v);
    EventArgs &Bool(bool v);
    EventArgs &String(const std::wstring &v);
    EventArgs &Address(const void *p);
    // A text buffer of the given length that the host fills; read back with BufferText.
    EventArgs &Buffer(size_t units);
    std::wstring BufferText(size_t i) const;
    std::vector<VARIANT> &Values() { return values; }

private:
    std::vector<VARIANT> values;
};

class StandinControl : public IDispatch,
                       public IOleObject,
                       public IOleInPlaceObject,
                       public IConnectionPointContainer,
                       public IProvideClassInfo2,
                       public IPersistStreamInit {
public:
    StandinControl(const CLSID &clsid, const IID &eventIid, const wchar_t *name);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT *n) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **t) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *,
                        UINT *) override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite *site) override;
    STDMETHODIMP GetClientSite(IOleClientSite **site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker *) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject *, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject **) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite *site, LONG, HWND parent, LPCRECT rect) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB **) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID *id) override;
    STDMETHODIMP GetUserType(DWORD, LPOLESTR *) override { return OLE_S_USEREG; }
    STDMETHODIMP SetExtent(DWORD, SIZEL *) override { return S_OK; }
    STDMETHODIMP GetExtent(DWORD, SIZEL *size) override;
    STDMETHODIMP Advise(IAdviseSink *, DWORD *) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA **) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD *status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE *) override { return E_NOTIMPL; }

    // IOleWindow / IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND *w) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints **) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint **point) override;

    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo **t) override;
    STDMETHODIMP GetGUID(DWORD kind, GUID *guid) override;

    // IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID *id) override;
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM) override { return S_OK; }
    STDMETHODIMP Save(LPSTREAM, BOOL) override { return S_OK; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER *) override { return E_NOTIMPL; }
    STDMETHODIMP InitNew() override { return S_OK; }

protected:
    virtual ~StandinControl();

    // One call of a listed dispatch id. Return DISP_E_MEMBERNOTFOUND for an unknown id and
    // DISP_E_TYPEMISMATCH for arguments that do not fit.
    virtual HRESULT Call(DISPID id, WORD flags, const CallArgs &args, VARIANT *result) = 0;
    virtual void Paint(HDC dc, const RECT &client);
    virtual void OnTimer(UINT_PTR) {}
    virtual void OnWindowDestroying() {}

    // Fires an event to every connected sink; FALSE when none is connected.
    bool Fire(DISPID id, EventArgs &args);
    // A line of the stand-in's own for tests outside the program: written to the journal file
    // only, so the call journal stays a list of calls.
    void Note(const std::wstring &line);
    HWND Window() const { return window; }
    void Redraw();

    static void SetShort(VARIANT *result, short v);
    static void SetLong(VARIANT *result, long v);
    static void SetBool(VARIANT *result, bool v);
    static void SetString(VARIANT *result, const std::wstring &v);
    static void SetAddress(VARIANT *result, const void *p);

private:
    class Point;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HRESULT TestCall(DISPID id, const DISPPARAMS *params, VARIANT *result);

    LONG refs = 1;
    CLSID clsid;
    IID eventIid;
    std::wstring name;
    IOleClientSite *clientSite = nullptr;
    IOleInPlaceSite *inPlaceSite = nullptr;
    HWND window = nullptr;
    Point *point = nullptr;
    std::vector<std::wstring> journal;
};

// A class factory for one stand-in class.
class ClassFactory final : public IClassFactory {
public:
    using Creator = StandinControl *(*)();
    explicit ClassFactory(Creator creator) : creator(creator) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateInstance(IUnknown *outer, REFIID iid, void **out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    ~ClassFactory() = default;
    LONG refs = 1;
    Creator creator;
};

} // namespace standin
