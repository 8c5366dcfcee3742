/*
 * Drives the browser control by dispatch id through the control host and turns its numbered events
 * into calls of the owner's function members. The constructor hooks OnEvent into the host, and an
 * unset function member just skips its event. MeasureBody goes beyond the host: it fetches the
 * document and its body as IDispatch objects and reads their properties by name.
 */
#include "WebBrowser.h"

namespace classlib {

namespace {

// A property of a dispatch object by name; empty when it has none.
bool GetNamedProperty(IDispatch *object, const wchar_t *name, Variant &out) {
    if (!object)
        return false;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return false;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                    out.Receive(), nullptr, nullptr));
}

// Sets a text property of a dispatch object by name; false when it has none or refuses.
bool PutNamedString(IDispatch *object, const wchar_t *name, const wchar_t *value) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (!object || FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return false;
    Variant text;
    text.Get()->vt = VT_BSTR;
    text.Get()->bstrVal = ::SysAllocString(value);
    // A property put must label its value argument DISPID_PROPERTYPUT; IDispatch implementations
    // may reject the call otherwise.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {text.Get(), &named, 1, 1};
    return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr,
                                    nullptr, nullptr));
}

std::wstring UrlOf(const ControlEventArgs &args, UINT index) {
    // The URL comes as a VARIANT by reference in the browser's events; the text view reads both.
    if (index >= args.Count())
        return std::wstring();
    return args.At(index).AsString().value_or(std::wstring());
}

} // namespace

const CLSID CWebBrowser::kClsid = {
    0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

CWebBrowser::CWebBrowser() {
    // The handler keeps this pointer, so the object must stay at its address while the host can
    // raise events.
    host.SetEventHandler([this](DISPID id, const ControlEventArgs &args) { OnEvent(id, args); });
}

HRESULT CWebBrowser::CreateInPlaceOf(HWND dialog, UINT id) {
    return host.CreateControlInPlaceOf(kClsid, dialog, id);
}

HRESULT CWebBrowser::Navigate(const std::wstring &url) {
    return host.Invoke(kDispNavigate, DISPATCH_METHOD, {DispArg::String(url)});
}

long CWebBrowser::ReadyState() {
    Variant result;
    if (FAILED(host.Invoke(kDispReadyState, DISPATCH_PROPERTYGET, {}, &result)))
        return -1;
    return DispValue(result.Get()).AsLong().value_or(-1);
}

CWebBrowser::BodyMeasure CWebBrowser::MeasureBody(long &width, long &height) {
    Variant document;
    // A successful call can still yield no object, so the type and the pointer are both checked
    // before use.
    if (FAILED(host.Invoke(kDispDocument, DISPATCH_PROPERTYGET, {}, &document)) ||
        document.Get()->vt != VT_DISPATCH || !document.Get()->pdispVal)
        return BodyMeasure::NoBody;
    Variant body;
    if (!GetNamedProperty(document.Get()->pdispVal, L"body", body) || body.Get()->vt != VT_DISPATCH ||
        !body.Get()->pdispVal)
        return BodyMeasure::NoBody;
    // No reference is added here, so body must stay in scope while element is used.
    IDispatch *const element = body.Get()->pdispVal;
    // Without scroll bars the scroll size is the page's whole extent.
    PutNamedString(element, L"scroll", L"NO");
    // A refused scroll setting is ignored and the sizes are read anyway.
    Variant w, h;
    if (!GetNamedProperty(element, L"scrollWidth", w) || !GetNamedProperty(element, L"scrollHeight", h))
        return BodyMeasure::NoSize;
    const auto wv = DispValue(w.Get()).AsLong();
    const auto hv = DispValue(h.Get()).AsLong();
    if (!wv || !hv)
        return BodyMeasure::NoSize;
    width = *wv;
    height = *hv;
    return BodyMeasure::Measured;
}

void CWebBrowser::OnEvent(DISPID id, const ControlEventArgs &args) {
    switch (id) {
    case kEventBeforeNavigate2:
        // The notification comes before the veto, so onBeforeNavigate also sees navigations that
        // are then cancelled. Counting from 0, argument 1 is the URL and argument 6 is Cancel,
        // which is left untouched unless the veto says yes.
        if (onBeforeNavigate)
            onBeforeNavigate(UrlOf(args, 1));
        if (cancelNavigation && cancelNavigation(UrlOf(args, 1)))
            args.SetBoolRef(6, TRUE);
        break;
    case kEventNavigateComplete2:
        if (onNavigateComplete)
            onNavigateComplete(UrlOf(args, 1));
        break;
    // The browser raises this for frames too, so one page can bring several calls.
    case kEventDocumentComplete:
        if (onDocumentComplete)
            onDocumentComplete(UrlOf(args, 1));
        break;
    case kEventCommandStateChange:
        // The count is checked before At is used. An unreadable command becomes 0 and an
        // unreadable state FALSE.
        if (onCommandStateChange && args.Count() >= 2)
            onCommandStateChange(args.At(0).AsLong().value_or(0), args.At(1).AsBool().value_or(FALSE));
        break;
    default:
        break;
    }
}

} // namespace classlib
