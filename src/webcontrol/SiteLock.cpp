/*
 * Finds the address of the page that holds the control and tests it against the deployment's
 * service host. PageAddressOf asks the site's moniker first and the hosting browser second, and
 * its result is what IsServicePage takes. ServiceHost reads the registry at each call, so a
 * changed setting counts from the next test on.
 */
#include "SiteLock.h"

#include "RegistryAccess.h"
#include "Utf16Text.h"
#include "WebControlIds.h"
#include "classlib/ComPtr.h"
#include "webcontrol/wire/ChannelText.h"

#include <exdisp.h>
#include <objbase.h>
#include <servprov.h>
#include <shlguid.h>

namespace webctl {

namespace {
std::wstring MonikerAddress(IOleClientSite *site) {
    classlib::ComPtr<IMoniker> moniker;
    // ONLYIFTHERE asks for an existing moniker without having one made; the pointer is tested as
    // well as the result.
    if (FAILED(site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_CONTAINER, moniker.Receive())) ||
        !moniker)
        return {};
    classlib::ComPtr<IBindCtx> bind;
    if (FAILED(::CreateBindCtx(0, bind.Receive())))
        return {};
    LPOLESTR name = nullptr;
    if (FAILED(moniker->GetDisplayName(bind.Get(), nullptr, &name)) || !name)
        return {};
    // Copied first, because the caller of GetDisplayName has to free the name with CoTaskMemFree.
    std::wstring address(name);
    ::CoTaskMemFree(name);
    return address;
}

std::wstring BrowserAddress(IOleClientSite *site) {
    classlib::ComPtr<IServiceProvider> services;
    if (FAILED(site->QueryInterface(IID_IServiceProvider, services.ReceiveVoid())))
        return {};
    classlib::ComPtr<IWebBrowser2> browser;
    if (FAILED(services->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2, browser.ReceiveVoid())) ||
        !browser)
        return {};
    classlib::Bstr location;
    if (FAILED(browser->get_LocationURL(location.Receive())))
        return {};
    return location.Text();
}
} // namespace

std::wstring PageAddressOf(IOleClientSite *site) {
    if (!site)
        return {};
    std::wstring address = MonikerAddress(site);
    if (address.empty())
        address = BrowserAddress(site);
    return address;
}

std::wstring ServiceHost() {
    return ReadRegString(HKEY_LOCAL_MACHINE, kControlKey, kServiceHostValue);
}

bool IsServicePage(const std::wstring &pageAddress) {
    return webwire::IsAddressOnHost(U16(pageAddress), U16(ServiceHost()));
}

} // namespace webctl
