// The web browser control in the control host, as the class library's browser wrapper offers
// it: Navigate, the ready state, the document body's measure, and the browser's events
// (DWebBrowserEvents2) BeforeNavigate2 (250), NavigateComplete2 (252), DocumentComplete (259) and
// CommandStateChange (105) handed to the owner with their typed arguments. Owner, thread and
// lifetime as for CControlHost: the window that hosts the browser owns this object.
#pragma once

#include "ControlHost.h"

#include <functional>
#include <string>

namespace classlib {

class CWebBrowser {
public:
    static const CLSID kClsid; // the web browser control's class
    enum : DISPID {
        kDispNavigate = 104,
        kDispDocument = 203,
        kDispReadyState = -525,
        kEventCommandStateChange = 105,
        kEventBeforeNavigate2 = 250,
        kEventNavigateComplete2 = 252,
        kEventDocumentComplete = 259,
    };

    CWebBrowser();

    // The browser in place of the dialog's placeholder control; the failure is reported to the
    // host's error handler and returned.
    HRESULT CreateInPlaceOf(HWND dialog, UINT id);
    bool HasControl() const { return host.HasControl(); }
    HRESULT Navigate(const std::wstring &url);
    // READYSTATE_*; -1 without a browser or when it does not answer.
    long ReadyState();
    enum class BodyMeasure { NoBody, NoSize, Measured };
    // The shown document's body with its scroll bars off (its "scroll" attribute set to "NO"),
    // then its scroll width and height. NoBody without a document or body; NoSize when the body
    // gives no scroll size; width and height are set only for Measured.
    BodyMeasure MeasureBody(long &width, long &height);

    std::function<void(const std::wstring &url)> onBeforeNavigate;
    // Asked before each navigation; TRUE sets the event's Cancel argument.
    std::function<BOOL(const std::wstring &url)> cancelNavigation;
    std::function<void(const std::wstring &url)> onNavigateComplete;
    std::function<void(const std::wstring &url)> onDocumentComplete;
    std::function<void(long command, BOOL enable)> onCommandStateChange;

    CControlHost host;

private:
    void OnEvent(DISPID id, const ControlEventArgs &args);
};

} // namespace classlib
