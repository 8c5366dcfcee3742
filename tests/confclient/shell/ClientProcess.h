// Starts the real Velmora.exe from a program folder of its own and watches it from outside.
#pragma once

#include "classlib/Unique.h"

#include <windows.h>

#include <string>

class ClientProcess {
public:
    // Copies the program, its language library and the stand-in controls into the folder.
    static bool PrepareProgramFolder(const std::wstring &folder);

    bool Start(const std::wstring &folder, const std::wstring &commandLine);
    // Watches a client that something else started (the web control), by one of its windows.
    bool Attach(HWND window);
    // Pumps this thread's messages while it waits, so the client's sends to our windows land.
    bool WaitForExit(DWORD timeoutMs);
    // The client's top-level "#32770" window with the given title, once it exists.
    HWND WaitForWindow(const std::wstring &title, DWORD timeoutMs);
    // Any top-level window of the client whose text contains the given words.
    HWND FindWindowWithText(const std::wstring &text) const;
    DWORD ExitCode() const;
    DWORD Id() const { return processId; }
    void Kill();

private:
    classlib::UniqueHandle process;
    DWORD processId = 0;
};
