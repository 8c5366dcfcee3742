// The ActiveX container in place of the class library's control site: one control, created by
// CLSID as a child window of a dialog or window, called by dispatch id with typed arguments,
// and its events received through its connection point by dispatch id.
//
// Owner and thread: the window or dialog that hosts the control owns the CControlHost object;
// everything runs on the user-interface thread that created it (which has called OleInitialize).
// Lifetime: the control is released when DestroyControl is called, when the host window is
// destroyed (for instance with its parent dialog), or when the object dies, whichever is first.
// Callers never see a VARIANT: arguments go in as DispArg, results come back typed, and event
// arguments are read through ControlEventArgs.
#pragma once

#include "ComPtr.h"
#include "Wnd.h"

#include <oaidl.h>
#include <ocidl.h>
#include <servprov.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace classlib {

// One typed argument of a dispatch call.
class DispArg {
public:
    static DispArg Short(short v);
    static DispArg UShort(unsigned short v);
    static DispArg Long(long v);
    static DispArg Bool(BOOL v);
    static DispArg String(const std::wstring &text);
    // An address or handle handed as a number: a 32-bit long in the 32-bit program, and a
    // pointer-sized integer in a 64-bit build so that it is never cut.
    static DispArg Address(const void *p);
    static DispArg Address(LONG_PTR v);
    // A long passed by reference; null is passed as a null reference.
    static DispArg LongRef(long *p);
    static DispArg Dispatch(IDispatch *p);
    // A text passed as a VARIANT by reference (the callee may replace it).
    static DispArg StringRef(const std::wstring &text);

    DispArg(const DispArg &other);
    DispArg &operator=(const DispArg &) = delete;
    ~DispArg();

    // The VARIANT handed to IDispatch::Invoke; valid while this argument lives.
    VARIANT Prepare() const;

private:
    DispArg();
    VARIANT value;
    mutable VARIANT inner; // the target of StringRef
};

// A typed view of a result or of one event argument.
class DispValue {
public:
    explicit DispValue(const VARIANT *v) : v(v) {}
    std::optional<short> AsShort() const;
    std::optional<long> AsLong() const;
    std::optional<BOOL> AsBool() const; // TRUE or FALSE
    std::optional<std::wstring> AsString() const;
    std::optional<LONG_PTR> AsAddress() const;

private:
    const VARIANT *v;
};

// The arguments of one event, first argument at index 0.
class ControlEventArgs {
public:
    explicit ControlEventArgs(const DISPPARAMS *params) : params(params) {}
    UINT Count() const { return params ? params->cArgs : 0; }
    DispValue At(UINT index) const;
    // For an argument that carries a text buffer the control supplies (a BSTR, by value or by
    // reference through a VARIANT): its length in characters, or nullopt when it has none.
    std::optional<size_t> BufferUnits(UINT index) const;
    // Copies text into that buffer, cut to the buffer's length; FALSE when there is none.
    BOOL FillBuffer(UINT index, const std::wstring &text) const;
    // Writes a BOOL passed by reference (VARIANT_BOOL, or a VARIANT holding one); FALSE when the
    // argument is no such reference.
    BOOL SetBoolRef(UINT index, BOOL value) const;
    // Checks the arguments against a signature, one letter an argument: 's' short, 'u' unsigned
    // short, 'l' long, 'b' BOOL, 't' text, 'a' address, 'o' text buffer to fill. On a mismatch
    // why tells which argument failed.
    bool Matches(const char *signature, std::wstring &why) const;

private:
    BSTR *BufferOf(UINT index) const;
    const DISPPARAMS *params;
};

// One text buffer argument of an event, handed to the host's handler to fill.
class EventTextBuffer {
public:
    EventTextBuffer(const ControlEventArgs &args, UINT index) : args(args), index(index) {}
    size_t Units() const { return args.BufferUnits(index).value_or(0); }
    BOOL Fill(const std::wstring &text) const { return args.FillBuffer(index, text); }

private:
    const ControlEventArgs &args;
    UINT index;
};

class CControlHost : public CWnd {
public:
    using EventHandler = std::function<void(DISPID id, const ControlEventArgs &args)>;
    using ErrorHandler = std::function<void(const std::wstring &text)>;

    CControlHost();
    ~CControlHost() override;

    // Creates the control and its host window (a child of parent at rect in the parent's client
    // coordinates, with the given control id), activates it in place and connects its events.
    // On failure nothing is left behind; the error handler gets the reason.
    HRESULT CreateControl(REFCLSID clsid, HWND parent, const RECT &rect, UINT id,
                          DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    // The same for a control object the caller has made already; the host takes a reference.
    HRESULT CreateControl(IUnknown *object, HWND parent, const RECT &rect, UINT id,
                          DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    // Creates the control in place of the dialog's child window with this id (a placeholder of
    // the dialog template): same rectangle, place in the tab order and visibility; the
    // placeholder is destroyed. Fails with E_INVALIDARG, reported, when there is no such child.
    HRESULT CreateControlInPlaceOf(REFCLSID clsid, HWND dialog, UINT id);
    void DestroyControl();
    bool HasControl() const { return dispatch.Get() != nullptr; }

    // Calls a method (DISPATCH_METHOD), reads a property (DISPATCH_PROPERTYGET) or sets one
    // (DISPATCH_PROPERTYPUT, the value being the last argument). result may be null. Without a
    // control the call fails with E_HANDLE and nothing is reported (its creation failure was);
    // every failure of a created control goes to the error handler.
    HRESULT Invoke(DISPID id, WORD flags, std::initializer_list<DispArg> args, Variant *result = nullptr);
    HRESULT Invoke(DISPID id, WORD flags, const DispArg *args, size_t count, Variant *result);

    // The typed calls, answering failValue when the call fails.
    void CallVoid(DISPID id, std::initializer_list<DispArg> args = {});
    short CallShort(DISPID id, std::initializer_list<DispArg> args = {}, short failValue = 0);
    long CallLong(DISPID id, std::initializer_list<DispArg> args = {}, long failValue = 0);
    BOOL CallBool(DISPID id, std::initializer_list<DispArg> args = {}, BOOL failValue = FALSE);
    std::wstring CallString(DISPID id, std::initializer_list<DispArg> args = {});
    LONG_PTR CallAddress(DISPID id, std::initializer_list<DispArg> args = {});
    // Reads a property; the call is also accepted by a control that made it a method.
    short GetShortProperty(DISPID id, short failValue = 0);
    void SetProperty(DISPID id, const DispArg &value);

    // The document this host shows, for the controls it creates afterwards: the site answers
    // the control's question for the container's moniker with the document's moniker, and its
    // service requests with the document's services. Either may be null.
    void SetDocument(IMoniker *moniker, IServiceProvider *services);

    // Called for each event the control fires, on this thread.
    void SetEventHandler(EventHandler handler) { eventHandler = std::move(handler); }
    void SetErrorHandler(ErrorHandler handler) { errorHandler = std::move(handler); }

    BOOL MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
    BOOL ShowWindow(int command);
    // Gives the keyboard focus to the control's own window.
    void SetFocus();
    // The control's own window inside the host window, when it has one.
    HWND GetControlWindow() const;
    IDispatch *GetDispatch() const { return dispatch.Get(); }

    // The text of an HRESULT as logged: "0x80040154 (Class not registered)".
    static std::wstring ErrorText(HRESULT hr);

private:
    class Site;
    class Sink;
    friend class Site;
    friend class Sink;

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static bool RegisterWindowClass();
    HRESULT CreateHostWindow(const wchar_t *name, HWND parent, const RECT &rect, UINT id, DWORD style);
    HRESULT Activate(IUnknown *object, const wchar_t *name, const RECT &rect);
    HRESULT ConnectEvents();
    void ReleaseControl();
    void ReportError(const std::wstring &text) const;
    void OnEvent(DISPID id, const DISPPARAMS *params);

    ComPtr<IOleObject> oleObject;
    ComPtr<IOleInPlaceObject> inPlaceObject;
    ComPtr<IDispatch> dispatch;
    ComPtr<IConnectionPoint> connectionPoint;
    ComPtr<IMoniker> documentMoniker;
    ComPtr<IServiceProvider> documentServices;
    DWORD adviseCookie = 0;
    Site *site = nullptr; // one reference held
    Sink *sink = nullptr; // one reference held
    DWORD threadId = 0;
    EventHandler eventHandler;
    ErrorHandler errorHandler;
};

} // namespace classlib
