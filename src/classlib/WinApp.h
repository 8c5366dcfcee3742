// The application object: one per process, run by AfxWinMain from the program's wWinMain.
// InitInstance does the program's work; ExitInstance runs after it on every path.
#pragma once

#include <windows.h>

#include <string>

namespace classlib {

class CWnd;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp &) = delete;
    CWinApp &operator=(const CWinApp &) = delete;

    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return 0; }

    HINSTANCE m_hInstance = nullptr;
    std::wstring m_pszAppName; // the program file's name without its extension
    std::wstring m_lpCmdLine;  // the command line after the program name
    CWnd *m_pMainWnd = nullptr;
};

CWinApp *AfxGetApp();

// The module that dialog templates and custom resources are loaded from: the program itself
// until start-up installs a resource library.
HINSTANCE AfxGetResourceHandle();
// The full path of a module's file (null: the program's); empty when it cannot be read.
std::wstring ModulePath(HINSTANCE module);
void AfxSetResourceHandle(HINSTANCE module);

// Called by the program's wWinMain: fills the application object, runs InitInstance and
// ExitInstance, and returns ExitInstance's result.
int AfxWinMain(HINSTANCE instance, const wchar_t *commandLine);

} // namespace classlib
