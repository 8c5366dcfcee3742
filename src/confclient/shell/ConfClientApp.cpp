/*
 * Carries the program from launch to exit, with InitInstance doing nearly all of the work. It
 * looks for an instance already running and may hand the command line over to it, then loads the
 * resource library, prepares the controls and runs the main dialog modally. Most startup failures
 * are only recorded through SetStartupError, and the dialog is still opened; a missing resource
 * library ends the start at once. InitInstance returns FALSE on all paths, since the dialog is the
 * whole run. ExitInstance gives back what was acquired.
 */
#include "ConfClientApp.h"

#include "InstanceHandover.h"
#include "LoginText.h"
#include "StartupHelpers.h"
#include "ControlRegistration.h"
#include "classlib/Format.h"
#include "net/RegistryHelpers.h"
#include "session/ConfClientDlg.h"

#include <ole2.h>

HANDLE g_hInstanceMutex = nullptr;
int g_nLogPixelsX = 0;
int g_nLogPixelsY = 0;

namespace {
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr wchar_t kControlList[] = L"BLVideoU.ocx BLBoardU.ocx";
} // namespace

CConfClientApp *GetConfClientApp() {
    // Valid only while the application object really is a CConfClientApp, as the cast is not
    // checked.
    return static_cast<CConfClientApp *>(classlib::AfxGetApp());
}

bool UsesWesternResource() {
    // Checked by type: test programs run these dialogs under an application of their own.
    const auto *app = dynamic_cast<const CConfClientApp *>(classlib::AfxGetApp());
    return app && app->IsWesternResource();
}

CConfClientApp::CConfClientApp() : registryKey(L"Software\\BrenloSoft\\Velmora\\") {
    if (HDC screen = ::GetDC(nullptr)) {
        g_nLogPixelsX = ::GetDeviceCaps(screen, LOGPIXELSX);
        g_nLogPixelsY = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
    }
}

CConfClientApp::~CConfClientApp() = default;

BOOL CConfClientApp::IsWesternResource() const {
    return resourceLibraryName.find(L"Dialex_Eng") != std::wstring::npos ||
           resourceLibraryName.find(L"Dialex_Ger") != std::wstring::npos;
}

std::wstring CConfClientApp::ApplicationTitle() const {
    std::wstring title = m_pszAppName;
    // The length test keeps size - 2 from wrapping on a short name. "Velmora_D" becomes "Velmora".
    if (title.size() >= 2 &&
        (title.compare(title.size() - 2, 2, L"_D") == 0 || title.compare(title.size() - 2, 2, L"_d") == 0))
        title.erase(title.size() - 2);
    return title;
}

void CConfClientApp::GetProgramFolder(std::wstring &folder) {
    folder = GetProgramFolderPath();
    // Besides returning the folder, this puts the unshortened application name in appTitle;
    // InitInstance sets the final title after calling it.
    appTitle = m_pszAppName;
}

void CConfClientApp::SetStartupError(const wchar_t *key) {
    // A later error replaces an earlier one.
    startupErrorKey = key;
    hasStartupError = TRUE;
}

BOOL CConfClientApp::InitInstance() {
    // An S_FALSE result, meaning already initialized, counts as success and needs its
    // OleUninitialize too.
    if (SUCCEEDED(::OleInitialize(nullptr)))
        comInitialized = true;

    g_hInstanceMutex = ::CreateMutexW(nullptr, TRUE, L"TWX_CONF_SYSTEM");
    // Read at once, before another call can overwrite the error code.
    const DWORD mutexError = ::GetLastError();
    const std::wstring title = ApplicationTitle();
    const std::wstring commandLine = NormalizeCommandLine(m_lpCmdLine);

    // With a window found and a command line to pass on, the running instance gets it and this one
    // ends. If that instance is logging out, this one carries on and notes the fact. Otherwise a
    // second start is recorded as an error, unless a logout is under way.
    if (mutexError == ERROR_ALREADY_EXISTS) {
        const DWORD loggingOut = ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 0);
        const HWND running = ::FindWindowW(L"#32770", title.c_str());
        if (running && !commandLine.empty()) {
            if (loggingOut == 0) {
                HandOverCommandLine(running, commandLine);
                return FALSE;
            }
            previousInstanceLoggingOut = TRUE;
        } else if (loggingOut == 0) {
            SetStartupError(L"IDS_MUTEX");
        }
    }

    registryKey = L"Software\\BrenloSoft\\" + title;

    const std::wstring folder = GetProgramFolderPath();
    const std::optional<std::wstring> library = ChooseResourceDll(commandLine, folder, GetBrowserLanguage());
    if (library) {
        resourceLibraryName = *library;
        // By full path: a bare name would be looked for along the search order, not in our folder.
        resourceLibrary = ::LoadLibraryW((folder + L"\\" + resourceLibraryName).c_str());
    }
    // Covers both no library chosen and a failed load. The text is fixed here because the string
    // resources are what could not be loaded.
    if (!resourceLibrary) {
        ::MessageBoxW(nullptr, L"can't load resource DLL\r\nplease, Download resource Dll", title.c_str(),
                      MB_OK);
        return FALSE;
    }
    classlib::AfxSetResourceHandle(resourceLibrary);

    // Loading this library registers the rich edit window class, so it has to come before any
    // dialog that uses such a control.
    richEditLibrary = ::LoadLibraryW(L"riched20.dll");
    if (!richEditLibrary)
        SetStartupError(L"IDS_NOTSTART");

    CConfClientDlg dialog;
    m_pMainWnd = &dialog;
    GetProgramFolder(dialog.programFolder);
    dialog.commandLine = commandLine;

    // Controls are not registered once an error is recorded, which also keeps that error's key
    // from being replaced.
    if (!hasStartupError && !RegisterControls(kControlList, dialog.programFolder)) {
        wchar_t system[MAX_PATH] = {};
        ::GetSystemDirectoryW(system, MAX_PATH);
        const std::wstring regsvr = classlib::Format(L"%s\\regsvr32.exe", system);
        SetStartupError(FileExists(regsvr) ? L"IDS_NOTREGSVR" : L"IDS_FINDREGSVR32");
    }

    // Comes after GetProgramFolder, which stored the name with its suffix.
    appTitle = title;
    dialog.DoModal();
    // The dialog is a local object, so the pointer must not outlive this function.
    m_pMainWnd = nullptr;
    return FALSE;
}

// Also has to cope with a start that ended early, so each item is tested before it is released.
// OLE is shut down after the libraries are freed.
int CConfClientApp::ExitInstance() {
    if (resourceLibrary) {
        ::FreeLibrary(resourceLibrary);
        resourceLibrary = nullptr;
        classlib::AfxSetResourceHandle(nullptr);
    }
    if (richEditLibrary) {
        ::FreeLibrary(richEditLibrary);
        richEditLibrary = nullptr;
    }
    if (g_hInstanceMutex) {
        ::ReleaseMutex(g_hInstanceMutex);
        ::CloseHandle(g_hInstanceMutex);
        g_hInstanceMutex = nullptr;
    }
    if (comInitialized) {
        ::OleUninitialize();
        comInitialized = false;
    }
    return CWinApp::ExitInstance();
}
