// Starts the real Velmora.exe from a program folder of its own and watches it from outside.
#pragma once

#include "classlib/Unique.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

class ClientProcess {
public:
    // Copies the program, its language library, the stand-in controls and the board notification
    // library into the folder.
    static bool PrepareProgramFolder(const std::wstring &folder);

    // A variable the program finds in its environment besides this process's own, from the
    // next Start on: the test build's program takes its test settings from there.
    void SetEnvironment(const std::wstring &name, const std::wstring &value);
    // Starts the program of the folder; it runs in currentFolder, or in its own folder when empty.
    bool Start(const std::wstring &folder, const std::wstring &commandLine,
               const std::wstring &currentFolder = {});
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
    std::vector<wchar_t> EnvironmentBlock() const;

    std::vector<std::pair<std::wstring, std::wstring>> environment;
    classlib::UniqueHandle process;
    DWORD processId = 0;
};
