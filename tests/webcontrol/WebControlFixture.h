// Shared pieces of the web control's tests: the pages (the service's and another site's), the
// deployment's service host setting, and a control made from the library's own code with
// services the test watches (its log, the programs it starts, the elevation facts, a short
// login retry).
#pragma once

#include "BLWebManagerCtrl.h"
#include "PageContainer.h"
#include "TestSupport.h"
#include "WebControlIds.h"

#include "classlib/ComPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webtest {

inline constexpr wchar_t kServicePage[] = L"http://127.0.0.1/page";
inline constexpr wchar_t kOtherPage[] = L"http://other.example/page";
inline constexpr wchar_t kServiceHost[] = L"127.0.0.1";

// Sets the deployment's service host for the test's life, then puts the old value back.
class ServiceHostSetting {
public:
    explicit ServiceHostSetting(const wchar_t *host) {
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kServiceHostValue, REG_SZ, host,
                          static_cast<DWORD>((::lstrlenW(host) + 1) * sizeof(wchar_t)));
    }

private:
    testsupport::RegistryValueGuard guard{HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kServiceHostValue};
};

// What the control did through its services.
struct ServiceProbe {
    std::vector<std::wstring> log;
    std::vector<webctl::ProgramStart> starts;
    webctl::TokenFacts facts{10, TokenElevationTypeFull, false};
    bool startSucceeds = true;
    UINT loginRetryMs = 100;

    webctl::ControlServices Services() {
        webctl::ControlServices s;
        s.log = [this](webctl::LogLevel, const std::wstring &text) { log.push_back(text); };
        s.tokenFacts = [this] { return facts; };
        s.startProgram = [this](const webctl::ProgramStart &start) {
            starts.push_back(start);
            return startSucceeds;
        };
        s.loginRetryMs = loginRetryMs;
        return s;
    }
    bool Logged(const std::wstring &words) const {
        for (const std::wstring &line : log)
            if (line.find(words) != std::wstring::npos)
                return true;
        return false;
    }
};

// Calls an export of the built library (the 64-bit BLWebManager.ocx beside the tests).
inline HRESULT CallLibrary(const char *entry) {
    return testsupport::CallLibraryEntry(testsupport::BinFolder() + L"\\BLWebManager.ocx", entry);
}

// OLE for the test's thread.
class OleScope {
public:
    OleScope() : result(::OleInitialize(nullptr)) {}
    ~OleScope() {
        if (SUCCEEDED(result))
            ::OleUninitialize();
    }
    HRESULT Result() const { return result; }

private:
    HRESULT result;
};

// A new control of the library's code with the probe's services.
inline classlib::ComPtr<IUnknown> MakeControl(ServiceProbe &probe) {
    classlib::ComPtr<IUnknown> control;
    webctl::CBLWebManagerCtrl::Create(probe.Services(), IID_IUnknown, control.ReceiveVoid());
    return control;
}

} // namespace webtest
