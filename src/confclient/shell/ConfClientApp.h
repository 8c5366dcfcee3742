// The application object of the client: one instance per user session, hand-over of a second
// start's command line, the language library, rich edit and COM, control registration, and
// the modal run of the main dialog. Lives for the whole process.
#pragma once

#include "classlib/WinApp.h"

#include <string>

class CConfClientApp : public classlib::CWinApp {
public:
    CConfClientApp();
    ~CConfClientApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // TRUE for the western libraries, whose windows take western fonts and layouts.
    BOOL IsWesternResource() const;
    // The running program's folder; also takes the application name into appTitle.
    void GetProgramFolder(std::wstring &folder);
    // The application title: the application name without a trailing "_D" or "_d".
    std::wstring ApplicationTitle() const;

    std::wstring registryKey;
    std::wstring resourceLibraryName;
    std::wstring appTitle;
    BOOL hasStartupError = FALSE;
    BOOL previousInstanceLoggingOut = FALSE;
    std::wstring startupErrorKey;
    HMODULE richEditLibrary = nullptr;
    HMODULE resourceLibrary = nullptr;

private:
    void SetStartupError(const wchar_t *key);
    bool comInitialized = false;
};

extern HANDLE g_hInstanceMutex;
extern int g_nLogPixelsX;
extern int g_nLogPixelsY;

CConfClientApp *GetConfClientApp();

// TRUE when the running program's language library is a western one (no application: FALSE).
bool UsesWesternResource();
