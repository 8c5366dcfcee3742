// A web page's container for tests of an ActiveX control: a hidden top-level window that hosts
// one control in place (classlib's control host), tells the control the page's address (through
// the container's moniker, as a browser document does, or through the web browser's location),
// records every event the control fires in order, and calls the control's methods by id.
// Thread: the thread that makes it, which has initialised OLE; pump its messages (PumpUntil)
// so that what the control posts arrives.
#pragma once

#include "classlib/ControlHost.h"

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

class PageContainer {
public:
    // How the control can learn the page's address.
    enum class AddressFrom { Moniker, Browser, Nowhere };

    struct Event {
        DISPID id;
        std::vector<std::wstring> args; // each argument as text, numbers in decimal
    };

    explicit PageContainer(const std::wstring &pageAddress, AddressFrom from = AddressFrom::Moniker);
    ~PageContainer();
    PageContainer(const PageContainer &) = delete;
    PageContainer &operator=(const PageContainer &) = delete;

    // Creates and activates the control: a registered class, or an object the test made.
    HRESULT Create(REFCLSID clsid);
    HRESULT Create(IUnknown *control);
    // Deactivates and releases the control, as a page that goes away.
    void Destroy();

    // Calls a method by dispatch id; the HRESULT of IDispatch::Invoke.
    HRESULT Call(DISPID id, std::initializer_list<classlib::DispArg> args = {},
                 classlib::Variant *result = nullptr);
    short CallShort(DISPID id, std::initializer_list<classlib::DispArg> args = {});

    classlib::CControlHost &Host() { return host; }
    IDispatch *Dispatch() const { return host.GetDispatch(); }
    HWND ControlWindow() const { return host.GetControlWindow(); }
    HWND Window() const { return frame; }

    const std::vector<Event> &Events() const { return events; }
    size_t Count(DISPID id) const;
    // The last event with this id; null when there is none.
    const Event *Last(DISPID id) const;
    // The events' ids in order.
    std::vector<DISPID> Sequence() const;
    void ClearEvents() { events.clear(); }
    // What the host reported: failed calls, a control that could not be made.
    const std::vector<std::wstring> &Errors() const { return errors; }

private:
    HWND frame = nullptr;
    classlib::CControlHost host;
    std::vector<Event> events;
    std::vector<std::wstring> errors;
};

} // namespace testsupport
