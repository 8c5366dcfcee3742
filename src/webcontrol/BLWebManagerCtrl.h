// The web control `CBLWebManagerCtrl`: the ActiveX control the service's pages embed to start
// the desktop client, hand it the page's requests and hear its answers as events.
//
// COM frame: IDispatch over the type library (_DBLWebManager), one connection point for
// _DBLWebManagerEvents, the embedding, in-place and view interfaces a container needs, stream
// and property-bag persistence (the version only), the property page list and IObjectSafety.
// The control is safe for scripting only on the service's own pages (SiteLock.h): elsewhere
// every method answers E_ACCESSDENIED without acting and no event is fired.
//
// Thread: apartment threaded; everything runs on the container's user-interface thread. The
// installer thread reaches the control only through posted messages.
// Files: BLWebManagerCtrl.cpp (COM frame and window), CtrlDispatch.cpp (the method table),
// WebMethods.cpp (what each method does), ClientChannel.cpp (finding, starting and talking to
// the client, and its answers), WebInstall.cpp (the install check, start, progress and
// registration of controls).
#pragma once

#include "ControlServices.h"
#include "InstallThread.h"
#include "WebControlIds.h"
#include "classlib/ComPtr.h"

#include <ocidl.h>
#include <objsafe.h>
#include <oleidl.h>

#include <memory>
#include <string>
#include <vector>

namespace webctl {

// One argument of an event, as the event interface declares it.
struct EventArg {
    VARTYPE type;
    long number;
    std::wstring text;
    static EventArg Short(short v) { return {VT_I2, v, {}}; }
    static EventArg Long(long v) { return {VT_I4, v, {}}; }
    static EventArg Text(std::wstring t) { return {VT_BSTR, 0, std::move(t)}; }
};

class CBLWebManagerCtrl final
    : public classlib::ComObject<IDispatch, IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject,
                                 IOleControl, IViewObject2, IPersistStreamInit, IPersistPropertyBag,
                                 ISpecifyPropertyPages, IProvideClassInfo2, IConnectionPointContainer> {
public:
    // Makes a control and answers the interface asked for (the class factory's CreateInstance).
    static HRESULT Create(const ControlServices &services, REFIID iid, void **out);

    // IUnknown (the count is the base's)
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override;

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT *count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo **info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT count, LCID, DISPID *ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                        EXCEPINFO *exception, UINT *argError) override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite *site) override;
    STDMETHODIMP GetClientSite(IOleClientSite **site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker *) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker **moniker) override;
    STDMETHODIMP InitFromData(IDataObject *, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject **data) override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite *site, LONG, HWND parent, LPCRECT rect) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB **verbs) override;
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID *clsid) override;
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR *type) override;
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL *size) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL *size) override;
    STDMETHODIMP Advise(IAdviseSink *sink, DWORD *cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA **list) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD *status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE *) override { return E_NOTIMPL; }

    // IOleWindow (through the in-place object and the active object)
    STDMETHODIMP GetWindow(HWND *window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceObject
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    // IOleInPlaceActiveObject
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow *, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO *info) override;
    STDMETHODIMP OnMnemonic(MSG *) override { return S_OK; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
    STDMETHODIMP FreezeEvents(BOOL freeze) override;

    // IViewObject2
    STDMETHODIMP Draw(DWORD aspect, LONG, void *, DVTARGETDEVICE *, HDC, HDC hdc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE *)(ULONG_PTR), ULONG_PTR) override;
    STDMETHODIMP GetColorSet(DWORD, LONG, void *, DVTARGETDEVICE *, HDC, LOGPALETTE **colors) override;
    STDMETHODIMP Freeze(DWORD, LONG, void *, DWORD *) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink *sink) override;
    STDMETHODIMP GetAdvise(DWORD *aspects, DWORD *flags, IAdviseSink **sink) override;
    STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE *, LPSIZEL size) override;

    // IPersist, IPersistStreamInit, IPersistPropertyBag: the version only.
    STDMETHODIMP GetClassID(CLSID *clsid) override;
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM stream) override;
    STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER *size) override;
    STDMETHODIMP InitNew() override { return S_OK; }
    STDMETHODIMP Load(IPropertyBag *, IErrorLog *) override { return S_OK; }
    STDMETHODIMP Save(IPropertyBag *, BOOL, BOOL) override { return S_OK; }

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID *pages) override;
    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo **info) override;
    STDMETHODIMP GetGUID(DWORD kind, GUID *guid) override;
    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints **points) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint **point) override;

    // ---- The page's methods (WebMethods.cpp), called by the method table after the lock.
    void SetLogin(const std::wstring &product, const std::wstring &server, short port, const std::wstring &id,
                  const std::wstring &name, const std::wstring &password, long groupCode, short executeMode,
                  const std::wstring &language, bool alwaysStart);
    void SetLogout();
    short REQLoginCompleteState() const { return m_bLoginComplete ? 1 : 0; }
    short MakeShortCut(const std::wstring &name, const std::wstring &url);
    void REQConfDelete(short index);
    void REQConfJoin(short roomIndex);
    void REQConfList();
    void REQConfOpen(short roomType, const std::wstring &code, const std::wstring &title,
                     const std::wstring &password);
    void REQConfInUserList(short index);
    void REQOnlineUserList();
    void REQSendMessage(const std::wstring &id, const std::wstring &name, short video);
    void SetAgendaFilePath(short reserved, short slideShow, const std::wstring &code,
                           const std::wstring &path);
    short ASKConferening();
    void REQConfInvite(const std::wstring &id, const std::wstring &name);
    void REQRsvConfDelete(const std::wstring &code);
    void REQRemoteCtrl(const std::wstring &id, const std::wstring &name);
    void SetConferenceMirrorMode(short change, short invite, short videoQuality);
    void GetUsePPTSlideShow();
    void SetConfSetting(long kind, const std::wstring &value);
    void SetConfType(short type, short maxUsers, short modifiedMaxUsers);
    void SetEbook(const std::wstring &title, long level, long step, long page);
    void SendCall(const std::wstring &kind, const std::wstring &name, const std::wstring &number);
    void SetConfTypeComplete();
    void SetURLInfo(short type, const std::wstring &url, short inDialog, short width, short height);
    void REQConfJoinThroughConfCode(const std::wstring &code);
    void REQUserRoomIndex(const std::wstring &id);
    static std::wstring GetData(const std::wstring &query);
    void REQEbookTxtSet(const std::wstring &text, long length);
    void AboutBox();
    // The installer's methods (WebInstall.cpp).
    void SetCheckInstallProgram(const std::wstring &product, const std::wstring &version);
    void SetCheckInstallLanguage(const std::wstring &language);
    void SetSkinFileInfo(const std::wstring &name, const std::wstring &url);
    void SetSkinFileInfo2(const std::wstring &name, const std::wstring &url, short mode);
    short CheckInstallState();
    BOOL StartInstall(const std::wstring &url);
    BOOL SetRegsvr32(const std::wstring &list);
    void InstallFile_ForbidDelete(short value);
    void ExecuteFile(long kind, const std::wstring &data);

    // True when the page is one of the service's (SiteLock.h); the address is kept for logs.
    bool IsTrustedPage(std::wstring *address = nullptr) const;
    void Log(LogLevel level, const wchar_t *format, ...) const;
    // Fires an event to every connected sink, on this thread.
    void FireEvent(DISPID id, std::initializer_list<EventArg> args);
    HWND ControlWindow() const { return m_hWnd; }

private:
    class XObjectSafety final : public IObjectSafety {
    public:
        explicit XObjectSafety(CBLWebManagerCtrl *outer) : outer(outer) {}
        STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
            return outer->QueryInterface(iid, out);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return outer->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return outer->Release(); }
        STDMETHODIMP GetInterfaceSafetyOptions(REFIID iid, DWORD *supported, DWORD *enabled) override;
        STDMETHODIMP SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD options) override;

    private:
        CBLWebManagerCtrl *outer;
    };
    class XEventPoint final : public IConnectionPoint {
    public:
        explicit XEventPoint(CBLWebManagerCtrl *outer) : outer(outer) {}
        STDMETHODIMP QueryInterface(REFIID iid, void **out) override;
        STDMETHODIMP_(ULONG) AddRef() override { return outer->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return outer->Release(); }
        STDMETHODIMP GetConnectionInterface(IID *iid) override;
        STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer **container) override;
        STDMETHODIMP Advise(IUnknown *sink, DWORD *cookie) override;
        STDMETHODIMP Unadvise(DWORD cookie) override;
        STDMETHODIMP EnumConnections(IEnumConnections **list) override;

    private:
        CBLWebManagerCtrl *outer;
    };
    struct Sink {
        DWORD cookie;
        classlib::ComPtr<IDispatch> dispatch;
    };

    explicit CBLWebManagerCtrl(const ControlServices &services);
    ~CBLWebManagerCtrl() override;

    // Frame (BLWebManagerCtrl.cpp)
    HRESULT LoadTypeInfo();
    HRESULT InPlaceActivate(LONG verb);
    void ShowProperties();
    static bool RegisterWindowClass();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    int OnCreate();
    void OnDestroy();
    void Paint(HDC hdc, const RECT &bounds) const;

    // Installer (WebInstall.cpp)
    BOOL ReadProgramPath();
    BOOL ReadProgramFolder();
    static std::wstring GetFileVersionString(const std::wstring &path);
    int CompareVersion(const std::wstring &installed, const std::wstring &required) const;
    void CheckSkinState();
    void PostInstallStart();
    void OnInstallProgress(WPARAM status, LPARAM value);
    void VerifyInstallResult();
    bool IsOcxRegistered(const std::wstring &title, const std::wstring &folder) const;
    bool IsDllRegistered(const std::wstring &title, const std::wstring &folder) const;

    // Channel (ClientChannel.cpp)
    void FireOCXError(short code, long systemError = 0);
    void SendCopyDataToClient(UINT code, const std::wstring &text);
    void PostToClient(UINT code, LPARAM value);
    bool SendToClient(UINT code, LPARAM value);
    BOOL ClientSearch();
    BOOL CheckClientReady();
    void ClinetExecute();
    void SendSkinPath();
    void BringControlToFront();
    std::wstring ProductKey() const;
    std::wstring ProductPath() const;
    struct ClientFinder;
    static BOOL CALLBACK VisitTopWindow(HWND window, LPARAM param);
    HWND FindClientWindow() const;
    bool IsClientWindow(HWND window) const;
    std::wstring WindowText() const;
    void OnTimer(UINT_PTR id);
    void OnWebNotify(WPARAM code, LPARAM value);
    void OnWebEvent(WPARAM code, LPARAM value);
    void OnCopyData(const COPYDATASTRUCT *data);
    // Request checks of the page's methods.
    bool ConnectedCheck();
    bool LobbyCheck() const { return m_bInLobby != 0; }
    bool ClientCheck();
    // Refuses (logs) a command whose text fields would shift the client's line-feed fields.
    bool FieldsAreClean(const wchar_t *method, std::initializer_list<const std::wstring *> fields) const;

    ControlServices services;
    XObjectSafety objectSafety{this};
    XEventPoint eventPoint{this};

    // Members shared with the installer (declaration order as the installer expects them).
    short m_nLastPercent = 0;
    short m_nSkinMode = 0;
    LONG m_bForbidDelete = 0;
    std::shared_ptr<CThreadInstall> m_pInstallThread;
    std::wstring m_strProgramPath;
    std::wstring m_strLanguage;
    std::wstring m_strLanguagePath;
    std::wstring m_strProgramFolder;
    std::wstring m_strProductName;
    std::wstring m_strCheckVersion;
    std::wstring m_strSkinFileURL;
    std::wstring m_strSkinFileName;
    std::wstring m_strLogin;
    HWND m_hClient = nullptr;
    LONG m_bLoginComplete = 0;
    BYTE m_bConnected = 0;
    BYTE m_bInLobby = 0;
    BYTE m_bInConference = 0;
    BYTE m_bBusy = 0;

    // Frame state.
    HWND m_hWnd = nullptr;
    classlib::ComPtr<IOleClientSite> clientSite;
    classlib::ComPtr<IOleInPlaceSite> inPlaceSite;
    classlib::ComPtr<IOleAdviseHolder> adviseHolder;
    classlib::ComPtr<IAdviseSink> viewSink;
    DWORD viewAspects = 0;
    DWORD viewFlags = 0;
    SIZEL extent{2646, 1323}; // 100 x 50 pixels at 96 dpi, in HIMETRIC
    bool uiActive = false;
    LONG frozenEvents = 0;
    classlib::ComPtr<ITypeLib> typeLib;
    classlib::ComPtr<ITypeInfo> dispatchInfo;
    classlib::ComPtr<ITypeInfo> classInfo;
    std::vector<Sink> sinks;
    DWORD nextCookie = 1;
};

} // namespace webctl
