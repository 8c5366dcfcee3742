/*
 * Plays a web page around a control under test: a hidden frame window, a control host that is
 * given the page's address, and logs of what comes back. The constructor sets the address and both
 * handlers before a Create overload puts the control in the frame, so even its first event is
 * caught. Events land in one vector that Count, Last and Sequence read, while calls go out through
 * host.Invoke. FakeBrowser serves the browser route: it hands itself out as a service and returns
 * the address from get_LocationURL.
 */
#include "PageContainer.h"

#include "TestSupport.h"

#include <exdisp.h>
#include <shlguid.h>
#include <urlmon.h>

namespace testsupport {

namespace {
constexpr wchar_t kFrameClass[] = L"VelmoraTestPageFrame";

// The commas of a signature sit inside its own parentheses, so the preprocessor takes it as one
// argument. Each use makes an override that fails with E_NOTIMPL and leaves its out parameters
// untouched.
#define NOT_HERE(signature)                                                                                  \
    STDMETHODIMP signature override {                                                                        \
        return E_NOTIMPL;                                                                                    \
    }

// A web browser that knows only its location, and the service provider that hands it out.
class FakeBrowser final : public classlib::ComObject<IWebBrowser2, IServiceProvider> {
public:
    explicit FakeBrowser(std::wstring location) : location(std::move(location)) {}

    // Both bases carry an IUnknown, so the one handed out for identity must be the same pointer
    // whichever interface asks: here the IServiceProvider side. The browser and dispatch ids share
    // one pointer, since IWebBrowser2 derives from the other three in a single line.
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IServiceProvider)
            *out = static_cast<IServiceProvider *>(this);
        else if (iid == IID_IDispatch || iid == IID_IWebBrowser || iid == IID_IWebBrowserApp ||
                 iid == IID_IWebBrowser2)
            *out = static_cast<IWebBrowser2 *>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP QueryService(REFGUID service, REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Only the browser service is known; the wanted interface then goes through
        // QueryInterface, which also counts the reference.
        if (service != SID_SWebBrowserApp)
            return E_NOINTERFACE;
        return QueryInterface(iid, out);
    }
    // The caller frees the string with SysFreeString. An empty address still gives an allocated,
    // empty BSTR, so a null result means only that memory ran out.
    STDMETHODIMP get_LocationURL(BSTR *url) override {
        if (!url)
            return E_POINTER;
        *url = ::SysAllocStringLen(location.data(), static_cast<UINT>(location.size()));
        return *url ? S_OK : E_OUTOFMEMORY;
    }

    NOT_HERE(GetTypeInfoCount(UINT *))
    NOT_HERE(GetTypeInfo(UINT, LCID, ITypeInfo **))
    NOT_HERE(GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *))
    NOT_HERE(Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *))
    NOT_HERE(GoBack())
    NOT_HERE(GoForward())
    NOT_HERE(GoHome())
    NOT_HERE(GoSearch())
    NOT_HERE(Navigate(BSTR, VARIANT *, VARIANT *, VARIANT *, VARIANT *))
    NOT_HERE(Refresh())
    NOT_HERE(Refresh2(VARIANT *))
    NOT_HERE(Stop())
    NOT_HERE(get_Application(IDispatch **))
    NOT_HERE(get_Parent(IDispatch **))
    NOT_HERE(get_Container(IDispatch **))
    NOT_HERE(get_Document(IDispatch **))
    NOT_HERE(get_TopLevelContainer(VARIANT_BOOL *))
    NOT_HERE(get_Type(BSTR *))
    NOT_HERE(get_Left(LONG *))
    NOT_HERE(put_Left(LONG))
    NOT_HERE(get_Top(LONG *))
    NOT_HERE(put_Top(LONG))
    NOT_HERE(get_Width(LONG *))
    NOT_HERE(put_Width(LONG))
    NOT_HERE(get_Height(LONG *))
    NOT_HERE(put_Height(LONG))
    NOT_HERE(get_LocationName(BSTR *))
    NOT_HERE(get_Busy(VARIANT_BOOL *))
    NOT_HERE(Quit())
    NOT_HERE(ClientToWindow(int *, int *))
    NOT_HERE(PutProperty(BSTR, VARIANT))
    NOT_HERE(GetProperty(BSTR, VARIANT *))
    NOT_HERE(get_Name(BSTR *))
    NOT_HERE(get_HWND(SHANDLE_PTR *))
    NOT_HERE(get_FullName(BSTR *))
    NOT_HERE(get_Path(BSTR *))
    NOT_HERE(get_Visible(VARIANT_BOOL *))
    NOT_HERE(put_Visible(VARIANT_BOOL))
    NOT_HERE(get_StatusBar(VARIANT_BOOL *))
    NOT_HERE(put_StatusBar(VARIANT_BOOL))
    NOT_HERE(get_StatusText(BSTR *))
    NOT_HERE(put_StatusText(BSTR))
    NOT_HERE(get_ToolBar(int *))
    NOT_HERE(put_ToolBar(int))
    NOT_HERE(get_MenuBar(VARIANT_BOOL *))
    NOT_HERE(put_MenuBar(VARIANT_BOOL))
    NOT_HERE(get_FullScreen(VARIANT_BOOL *))
    NOT_HERE(put_FullScreen(VARIANT_BOOL))
    NOT_HERE(Navigate2(VARIANT *, VARIANT *, VARIANT *, VARIANT *, VARIANT *))
    NOT_HERE(QueryStatusWB(OLECMDID, OLECMDF *))
    NOT_HERE(ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT *, VARIANT *))
    NOT_HERE(ShowBrowserBar(VARIANT *, VARIANT *, VARIANT *))
    NOT_HERE(get_ReadyState(READYSTATE *))
    NOT_HERE(get_Offline(VARIANT_BOOL *))
    NOT_HERE(put_Offline(VARIANT_BOOL))
    NOT_HERE(get_Silent(VARIANT_BOOL *))
    NOT_HERE(put_Silent(VARIANT_BOOL))
    NOT_HERE(get_RegisterAsBrowser(VARIANT_BOOL *))
    NOT_HERE(put_RegisterAsBrowser(VARIANT_BOOL))
    NOT_HERE(get_RegisterAsDropTarget(VARIANT_BOOL *))
    NOT_HERE(put_RegisterAsDropTarget(VARIANT_BOOL))
    NOT_HERE(get_TheaterMode(VARIANT_BOOL *))
    NOT_HERE(put_TheaterMode(VARIANT_BOOL))
    NOT_HERE(get_AddressBar(VARIANT_BOOL *))
    NOT_HERE(put_AddressBar(VARIANT_BOOL))
    NOT_HERE(get_Resizable(VARIANT_BOOL *))
    NOT_HERE(put_Resizable(VARIANT_BOOL))

private:
    std::wstring location;
};
#undef NOT_HERE

} // namespace

PageContainer::PageContainer(const std::wstring &pageAddress, AddressFrom from) {
    RegisterPlainWindowClass(kFrameClass);
    frame = ::CreateWindowExW(0, kFrameClass, L"page", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 400, 300,
                              nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // At most one of the two is filled: with Nowhere both stay null, and the host is told of no
    // address.
    classlib::ComPtr<IMoniker> moniker;
    FakeBrowser *browser = nullptr;
    if (from == AddressFrom::Moniker)
        ::CreateURLMonikerEx(nullptr, pageAddress.c_str(), moniker.Receive(), URL_MK_UNIFORM);
    else if (from == AddressFrom::Browser)
        browser = new FakeBrowser(pageAddress);
    host.SetDocument(moniker.Get(), browser);
    if (browser)
        browser->Release(); // the host holds it
    host.SetErrorHandler([this](const std::wstring &text) { errors.push_back(text); });
    // An argument whose AsString gives nothing is logged as "?", so the later ones keep their
    // positions: with the second of three unreadable, args still holds three entries.
    host.SetEventHandler([this](DISPID id, const classlib::ControlEventArgs &args) {
        Event e{id, {}};
        for (UINT i = 0; i < args.Count(); ++i)
            e.args.push_back(args.At(i).AsString().value_or(L"?"));
        events.push_back(std::move(e));
    });
}

// The control goes first, while its frame still exists and while events and errors are alive: both
// are declared after host, so they are destroyed before it, and a handler called that late would
// write into dead vectors.
PageContainer::~PageContainer() {
    Destroy();
    if (frame)
        ::DestroyWindow(frame);
}

// The control gets a 100 by 50 rectangle (110 - 10, 60 - 10) inside the frame, as in the other
// overload.
HRESULT PageContainer::Create(REFCLSID clsid) {
    const RECT rect = {10, 10, 110, 60};
    return host.CreateControl(clsid, frame, rect, 1);
}

HRESULT PageContainer::Create(IUnknown *control) {
    const RECT rect = {10, 10, 110, 60};
    return host.CreateControl(control, frame, rect, 1);
}

void PageContainer::Destroy() {
    host.DestroyControl();
}

HRESULT PageContainer::Call(DISPID id, std::initializer_list<classlib::DispArg> args,
                            classlib::Variant *result) {
    return host.Invoke(id, DISPATCH_METHOD, args, result);
}

// -1 stands for a failed call and for a result that does not convert to short, so a method that
// itself returns -1 looks the same; use Call when the HRESULT matters.
short PageContainer::CallShort(DISPID id, std::initializer_list<classlib::DispArg> args) {
    classlib::Variant result;
    if (FAILED(Call(id, args, &result)))
        return -1;
    return classlib::DispValue(result.Get()).AsShort().value_or(-1);
}

size_t PageContainer::Count(DISPID id) const {
    size_t n = 0;
    for (const Event &e : events)
        n += e.id == id;
    return n;
}

// Searches from the newest event back. The pointer goes into the events vector, so a further event
// or ClearEvents can leave it dangling: copy what is needed before pumping again.
const PageContainer::Event *PageContainer::Last(DISPID id) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

std::vector<DISPID> PageContainer::Sequence() const {
    std::vector<DISPID> ids;
    for (const Event &e : events)
        ids.push_back(e.id);
    return ids;
}

} // namespace testsupport
