/*
 * Keeps the process-wide application object and resource module, and runs the application's start
 * and end. Constructing a CWinApp registers it, so one must exist before AfxWinMain, which
 * otherwise returns 1.
 */
#include "WinApp.h"

#include <vector>

namespace classlib {

namespace {
CWinApp *theApp = nullptr;
HINSTANCE resourceHandle = nullptr;

// The folder is cut first, so its dots do not matter: C:\a.b\tool.v2.exe gives tool.v2.
std::wstring ModuleTitle(HINSTANCE instance) {
    std::wstring name = ModulePath(instance);
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}
} // namespace

std::wstring ModulePath(HINSTANCE module) {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        // A result that fills the buffer was cut off, so the size doubles, from 260 to 520 and on,
        // until the path fits.
        if (n < path.size())
            return std::wstring(path.data(), n);
        path.resize(path.size() * 2);
    }
}

CWinApp::CWinApp() {
    theApp = this;
}

CWinApp::~CWinApp() {
    // A later object may have taken the slot; it stays registered.
    if (theApp == this)
        theApp = nullptr;
}

CWinApp *AfxGetApp() {
    return theApp;
}

HINSTANCE AfxGetResourceHandle() {
    return resourceHandle ? resourceHandle : ::GetModuleHandleW(nullptr);
}

void AfxSetResourceHandle(HINSTANCE module) {
    resourceHandle = module;
}

int AfxWinMain(HINSTANCE instance, const wchar_t *commandLine) {
    CWinApp *app = theApp;
    if (!app)
        return 1;
    app->m_hInstance = instance;
    app->m_pszAppName = ModuleTitle(instance);
    app->m_lpCmdLine = commandLine ? commandLine : L"";
    app->InitInstance();
    return app->ExitInstance();
}

} // namespace classlib
