// Shared fixtures of the Win32 tests: temporary folders, registry values restored after a
// test, the build's bin folder, and waiting with a bound.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A new empty folder under the temporary folder, removed with its content at destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::wstring &Path() const { return path; }
    std::wstring File(const std::wstring &name) const { return path + L"\\" + name; }
    void Touch(const std::wstring &name) const;

private:
    std::wstring path;
};

void DeleteTree(const std::wstring &folder);

// Remembers a registry value (or its absence) and puts it back at destruction.
class RegistryValueGuard {
public:
    RegistryValueGuard(HKEY root, std::wstring subKey, std::wstring valueName);
    ~RegistryValueGuard();
    RegistryValueGuard(const RegistryValueGuard &) = delete;
    RegistryValueGuard &operator=(const RegistryValueGuard &) = delete;

private:
    HKEY root;
    std::wstring subKey;
    std::wstring valueName;
    bool existed = false;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// The folder of the running test program: the build's bin folder, where every binary lands.
std::wstring BinFolder();
// The full path of the running test program.
std::wstring OwnProgramPath();
// Makes `link` (a new empty folder) a junction to the folder `target` (absolute). False when the
// file system cannot (the error is left in GetLastError).
bool MakeJunction(const std::wstring &link, const std::wstring &target);

// Registers (or unregisters) a control library through its own DllRegisterServer entry.
bool RegisterControlLibrary(const std::wstring &path, bool on);
// Loads the library and calls one of its exports that take nothing and answer an HRESULT
// (DllRegisterServer, DllUnregisterServer, DllCanUnloadNow).
HRESULT CallLibraryEntry(const std::wstring &path, const char *entry);

// Registers, once, a window class of this program that does nothing of its own (DefWindowProc);
// test windows subclass such windows or host children in them.
void RegisterPlainWindowClass(const wchar_t *name);

bool CopyFileTo(const std::wstring &from, const std::wstring &to);

// CreateProcessW, tried again (three times in all, 200 ms apart) when Wine reports an internal
// error starting the process, which it does now and then on a loaded machine.
BOOL StartProcess(wchar_t *commandLine, DWORD flags, void *environment, const wchar_t *currentFolder,
                  STARTUPINFOW *startup, PROCESS_INFORMATION *info);
std::string ReadFileBytes(const std::wstring &path);
// Creates or replaces the file with these bytes.
bool WriteFileBytes(const std::wstring &path, const std::string &bytes);
// The names in the folder (files and folders, not "." and ".."), sorted.
std::vector<std::wstring> FolderEntries(const std::wstring &folder);

// Dispatches this thread's messages and checks the condition, again every 10 ms or on the next
// message, until it holds or the time runs out. With a period, the thread sleeps that long
// between its turns instead, as a thread busy with other work: what is sent to its windows
// meanwhile waits (every message waiting is handled at each turn).
bool PumpUntil(const std::function<bool()> &condition, DWORD timeoutMs, DWORD periodMs = 0);
// The same as the program's loop: each message first gets the PreTranslateMessage turns of the
// objects on its way.
bool PumpRoutedUntil(const std::function<bool()> &condition, DWORD timeoutMs);

// Polls the condition every 10 ms until it holds or the time runs out.
bool WaitUntil(const std::function<bool()> &condition, DWORD timeoutMs);

// Waits, without handling it, until another thread's SendMessage to this thread is pending: that
// thread is then blocked in the call until this one handles messages again.
bool WaitForIncomingSend(DWORD timeoutMs);

// The tool tip window (of any process) that the window owns; null when none.
HWND FindToolTipOf(HWND owner);
// The tool tip of this thread that has the window as a tool; null when none.
HWND FindToolTipWithTool(HWND tool);
// The text a tool tip of this process shows for a tool that is a whole child window.
std::wstring ToolTipText(HWND toolTip, HWND tool);

} // namespace testsupport
