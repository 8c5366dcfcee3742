// WebControlHost.exe <server port> <client path> <journal file>: a page of the service's site
// ("http://127.0.0.1/page") built for the same width as the control it hosts, so the 32-bit
// BLWebManager.ocx is driven from a 32-bit process as a browser would drive it. It creates the
// control registered by class id (regsvr32 registered it beforehand), asks it to be safe for
// scripting, logs in to the server on the port (the control starts the client from the
// product's "path", set here to the client path), and waits for the login to complete and the
// lobby's users. Then the page goes away and the client, left without a page, ends.
// The journal gets one line per thing seen: "event <id> <arguments separated by |>",
// "state <REQLoginCompleteState>", "client <image path>", "width <32|64>" (the client's),
// "exit <code>" (the client's), "failed <why>". Exit code 0 when every step ran, 1 otherwise.
#include "PageContainer.h"
#include "TestSupport.h"

#include "webcontrol/WebControlIds.h"

#include <windows.h>
#include <objsafe.h>

#include <cwchar>
#include <string>

namespace {

using classlib::DispArg;
using testsupport::PageContainer;
using testsupport::RegistryValueGuard;

constexpr DWORD kTimeoutMs = 60000;
constexpr wchar_t kAppKey[] = L"Software\\BrenloSoft\\Velmora";
constexpr wchar_t kServicePage[] = L"http://127.0.0.1/page";
constexpr wchar_t kServiceHost[] = L"127.0.0.1";

// The journal file, written again whole (UTF-8) with every line, so it holds all seen so far.
class Journal {
public:
    explicit Journal(std::wstring path) : path(std::move(path)) {}

    bool Open() const { return testsupport::WriteFileBytes(path, text); }
    void Line(const std::wstring &line) {
        const std::wstring wide = line + L"\n";
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0,
                                               nullptr, nullptr);
        std::string bytes(static_cast<size_t>(size), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), bytes.data(), size, nullptr,
                              nullptr);
        text += bytes;
        testsupport::WriteFileBytes(path, text);
    }
    bool Fail(const std::wstring &why) {
        Line(L"failed " + why);
        return false;
    }

private:
    std::wstring path;
    std::string text;
};

void SetString(HKEY root, const wchar_t *key, const wchar_t *name, const std::wstring &value) {
    ::RegSetKeyValueW(root, key, name, REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void SetDword(const wchar_t *key, const wchar_t *name, DWORD value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value));
}

bool HasEvent(const PageContainer &page, DISPID id, const std::vector<std::wstring> &args) {
    for (const PageContainer::Event &e : page.Events())
        if (e.id == id && (args.empty() || e.args == args))
            return true;
    return false;
}

// The process behind the client's main window, once a program of this image shows it.
HANDLE OpenClient(const std::wstring &image, std::wstring *path) {
    HANDLE found = nullptr;
    testsupport::PumpUntil(
        [&] {
            const HWND w = ::FindWindowW(L"#32770", L"Velmora");
            DWORD id = 0;
            if (!w || !::GetWindowThreadProcessId(w, &id))
                return false;
            const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
            if (!h)
                return false;
            wchar_t name[MAX_PATH] = {};
            DWORD size = MAX_PATH;
            if (::QueryFullProcessImageNameW(h, 0, name, &size) && ::lstrcmpiW(name, image.c_str()) == 0) {
                *path = name;
                found = h;
                return true;
            }
            ::CloseHandle(h);
            return false;
        },
        kTimeoutMs);
    return found;
}

bool Run(Journal &journal, short port, const std::wstring &client) {
    PageContainer page{kServicePage};
    const HRESULT created = page.Create(webctl::kControlClsid);
    if (created != S_OK)
        return journal.Fail(L"the registered control was not made: " + std::to_wstring(created) +
                            (page.Errors().empty() ? L"" : L" " + page.Errors()[0]));
    classlib::ComPtr<IObjectSafety> safety;
    if (page.Dispatch()->QueryInterface(IID_IObjectSafety, safety.ReceiveVoid()) != S_OK ||
        safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                          INTERFACESAFE_FOR_UNTRUSTED_CALLER) != S_OK)
        return journal.Fail(L"the control is not safe for scripting on the service's page");
    const HRESULT login = page.Call(
        webctl::method::SetLogin,
        {DispArg::String(L"Velmora"), DispArg::String(L"127.0.0.1"), DispArg::Short(port), DispArg::String(L"demo"),
         DispArg::String(L"Demo User"), DispArg::String(L"secret"), DispArg::Long(7), DispArg::Short(0),
         DispArg::String(L"Dialex_Eng.dll")});
    if (login != S_OK)
        return journal.Fail(L"SetLogin answered " + std::to_wstring(login));

    std::wstring image;
    const HANDLE process = OpenClient(client, &image);
    if (!process)
        return journal.Fail(L"no client of " + client + L" showed its window");
    journal.Line(L"client " + image);
    BOOL wow64 = FALSE;
    ::IsWow64Process(process, &wow64);
    BOOL ownWow64 = FALSE;
    ::IsWow64Process(::GetCurrentProcess(), &ownWow64);
    // A 32-bit process on a 64-bit system runs under WOW64; the host is 32-bit itself.
    journal.Line(std::wstring(L"width ") + (wow64 || (!ownWow64 && sizeof(void *) == 4) ? L"32" : L"64"));

    const bool loggedIn = testsupport::PumpUntil(
        [&] {
            return HasEvent(page, webctl::event::OnResultLoginComplete, {L"1"}) &&
                   HasEvent(page, webctl::event::OnResultOnlineUserInfo, {});
        },
        kTimeoutMs);
    journal.Line(L"state " + std::to_wstring(page.CallShort(webctl::method::REQLoginCompleteState)));
    for (const PageContainer::Event &e : page.Events()) {
        std::wstring line = L"event " + std::to_wstring(e.id);
        for (size_t i = 0; i < e.args.size(); ++i)
            line += (i ? L"|" : L" ") + e.args[i];
        journal.Line(line);
    }
    page.Destroy();
    const bool ended = ::WaitForSingleObject(process, kTimeoutMs) == WAIT_OBJECT_0;
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process, &code);
    if (!ended)
        ::TerminateProcess(process, 1);
    ::CloseHandle(process);
    journal.Line(L"exit " + std::to_wstring(code));
    if (!loggedIn)
        return journal.Fail(L"the page did not hear the login complete and the lobby's users");
    return ended || journal.Fail(L"the client did not end when the page went");
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc != 4)
        return 2;
    Journal journal{argv[3]};
    if (!journal.Open())
        return 2;
    if (FAILED(::OleInitialize(nullptr)))
        return journal.Fail(L"OLE did not start"), 1;
    bool ok = false;
    {
        // The deployment's service host (the 32-bit view, as this process is the control's
        // width), the product's path and the first-start facts, each put back afterwards.
        RegistryValueGuard host{HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kServiceHostValue};
        RegistryValueGuard path{HKEY_CURRENT_USER, kAppKey, L"path"};
        RegistryValueGuard logout{HKEY_CURRENT_USER, webctl::kCommonKey, L"Logout_State"};
        RegistryValueGuard av{HKEY_CURRENT_USER, webctl::kCommonKey, L"AV_Setting"};
        SetString(HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kServiceHostValue, kServiceHost);
        SetString(HKEY_CURRENT_USER, kAppKey, L"path", argv[2]);
        SetDword(webctl::kCommonKey, L"Logout_State", 0);
        SetDword(webctl::kCommonKey, L"AV_Setting", 1);
        ok = Run(journal, static_cast<short>(std::wcstol(argv[1], nullptr, 10)), argv[2]);
    }
    ::OleUninitialize();
    return ok ? 0 : 1;
}
