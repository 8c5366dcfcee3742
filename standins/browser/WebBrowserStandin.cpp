// Stand-in of the web browser control (test equipment, see README.md): Navigate is journaled and
// answered with the browser's navigation events, the ready state follows, and the document's
// body has scroll sizes a test sets or the address asks for; the address may also ask for a
// page without a document or without a body.
#include "ComRegistration.h"
#include "StandinControl.h"

#include <windows.h>

#include <cwchar>
#include <functional>
#include <string>

namespace {
HMODULE thisModule = nullptr;
constexpr wchar_t kProgId[] = L"Shell.Explorer.2";
constexpr wchar_t kClassId[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";
const CLSID kClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// DWebBrowserEvents2.
const IID kEventIid = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

enum : DISPID {
    kNavigate = 104,
    kDocument = 203,
    kReadyState = -525,
    kCommandStateChange = 105,
    kBeforeNavigate2 = 250,
    kNavigateComplete2 = 252,
    kDocumentComplete = 259,
    kSetBodyScrollSize = 0x6020, // test hook (width, height)
    kBodyScroll = 0x6021,        // test hook () -> the body's "scroll" attribute as last set
};

// What the shown page offers for measuring, as its address asked (see README.md).
struct PageShape {
    bool document = true;
    bool body = true;
    long width = 0;
    long height = 0;
    std::wstring scroll;                            // the body's "scroll" attribute as last set
    std::function<void(const std::wstring &)> note; // the journal file's line for a set attribute
};

// A script object with named properties: the document (its "body") and the body (its scroll
// sizes, read only, and its "scroll" attribute, which may also be set).
class NamedObject final : public IDispatch {
public:
    // A document (whose body may be missing) or, with isDocument false, a body.
    NamedObject(bool isDocument, IDispatch *body, PageShape *page)
        : isDocument(isDocument), body(body), page(page) {
        if (body)
            body->AddRef();
    }
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = ::InterlockedDecrement(&refs);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }
    STDMETHODIMP GetTypeInfoCount(UINT *n) override {
        if (n)
            *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override {
        if (!names || !ids || count != 1)
            return E_INVALIDARG;
        const std::wstring name = names[0];
        if (isDocument && body && name == L"body")
            ids[0] = 1;
        else if (!isDocument && name == L"scrollWidth")
            ids[0] = 2;
        else if (!isDocument && name == L"scrollHeight")
            ids[0] = 3;
        else if (!isDocument && name == L"scroll")
            ids[0] = 4;
        else
            return DISP_E_UNKNOWNNAME;
        return S_OK;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *,
                        UINT *) override {
        if (id == 4 && !isDocument && (flags & DISPATCH_PROPERTYPUT)) {
            if (!params || params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR)
                return DISP_E_TYPEMISMATCH;
            const BSTR value = params->rgvarg[0].bstrVal;
            page->scroll.assign(value ? value : L"");
            if (page->note)
                page->note(L"body scroll = " + page->scroll);
            return S_OK;
        }
        if (!(flags & DISPATCH_PROPERTYGET) || !result)
            return DISP_E_MEMBERNOTFOUND;
        ::VariantInit(result);
        if (id == 1 && isDocument && body) {
            result->vt = VT_DISPATCH;
            result->pdispVal = body;
            body->AddRef();
            return S_OK;
        }
        if ((id == 2 || id == 3) && !isDocument) {
            result->vt = VT_I4;
            result->lVal = id == 2 ? page->width : page->height;
            return S_OK;
        }
        if (id == 4 && !isDocument) {
            result->vt = VT_BSTR;
            result->bstrVal = ::SysAllocString(page->scroll.c_str());
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    ~NamedObject() {
        if (body)
            body->Release();
    }
    LONG refs = 1;
    bool isDocument;
    IDispatch *body;
    PageShape *page;
};

// The address's "standin=" value shapes the page: "nodocument", "nobody", or "<width>x<height>"
// for the body's scroll size; any other address keeps the shape the test hook gave.
void ShapeFromAddress(const std::wstring &url, PageShape &page) {
    const size_t at = url.find(L"standin=");
    if (at == std::wstring::npos)
        return;
    std::wstring value = url.substr(at + 8);
    value = value.substr(0, value.find_first_of(L"&#?"));
    page.document = value != L"nodocument";
    page.body = value != L"nobody";
    long w = 0, h = 0;
    if (std::swscanf(value.c_str(), L"%ldx%ld", &w, &h) == 2) {
        page.width = w;
        page.height = h;
    }
}

class WebBrowser final : public standin::StandinControl {
public:
    WebBrowser() : StandinControl(kClsid, kEventIid, L"WebBrowser") {
        page.note = [this](const std::wstring &line) { Note(line); };
    }

protected:
    HRESULT Call(DISPID id, WORD flags, const standin::CallArgs &a, VARIANT *result) override;

private:
    long readyState = 0;
    PageShape page;
};

HRESULT WebBrowser::Call(DISPID id, WORD, const standin::CallArgs &a, VARIANT *result) {
    bool ok = true;
    switch (id) {
    case kNavigate: {
        const std::wstring url = a.String(0, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        readyState = 4;
        ShapeFromAddress(url, page);
        for (DISPID event : {kBeforeNavigate2, kNavigateComplete2, kDocumentComplete}) {
            standin::EventArgs args;
            args.Long(0).String(url);
            Fire(event, args);
        }
        standin::EventArgs state;
        state.Long(1).Bool(false);
        Fire(kCommandStateChange, state);
        return S_OK;
    }
    case kReadyState:
        SetLong(result, readyState);
        return S_OK;
    case kDocument: {
        if (!page.document)
            return S_OK; // no document: the property stays empty
        auto *body = page.body ? new NamedObject(false, nullptr, &page) : nullptr;
        auto *document = new NamedObject(true, body, &page);
        if (body)
            body->Release();
        if (result) {
            ::VariantInit(result);
            result->vt = VT_DISPATCH;
            result->pdispVal = document;
        } else {
            document->Release();
        }
        return S_OK;
    }
    case kSetBodyScrollSize: {
        const long w = a.Long(0, ok);
        const long h = a.Long(1, ok);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        page.width = w;
        page.height = h;
        return S_OK;
    }
    case kBodyScroll:
        SetString(result, page.scroll);
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

standin::StandinControl *Create() {
    return new WebBrowser();
}
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        thisModule = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
    return RegisterComServer(thisModule, kProgId, kClassId, L"Velmora stand-in web browser control");
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return UnregisterComServer(kProgId, kClassId);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    DllGetClassObject(REFCLSID clsid, REFIID iid, void **object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != kClsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = new standin::ClassFactory(&Create);
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return standin::CanUnload() ? S_OK : S_FALSE;
}

// Test equipment: the number of live control objects of this module.
extern "C" __declspec(dllexport) LONG STDAPICALLTYPE StandinLiveObjects() {
    return standin::LiveObjects();
}
