// Starts the real Velmora.exe from a program folder of its own and watches it from outside.
#pragma once

#include "classlib/Unique.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ClientProcess {
public:
    // The registry keys the client reads at start: the product family's and its own.
    static constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
    static constexpr wchar_t kAppKey[] = L"Software\\BrenloSoft\\Velmora\\";

    // Copies the program, its language library, the stand-in controls, the board notification
    // library and the codec libraries into the folder: from the test's bin folder, or from the
    // folder VELMORA_PROGRAM_FOLDER names.
    static bool PrepareProgramFolder(const std::wstring &folder);
    // The login command line the web control gives the client: the stand-in server on loopback
    // at this port, the test user "demo", and the page window that hears the client.
    static std::wstring LoginLine(uint16_t port, HWND page);
    // Today's log file of the client whose program folder this is.
    static std::string ReadTodaysLog(const std::wstring &folder);
    // Sends a copy-data message naming `sender` (wParam) and waits for the answer; nullopt when the
    // window did not answer in time.
    static std::optional<LRESULT> SendCopyData(HWND to, HWND sender, ULONG_PTR code, const void *bytes,
                                               size_t size, DWORD timeoutMs);
    // A window of the process with exactly that text, child windows included; null when none.
    // visibleOnly takes only a window shown within its top-level window.
    static HWND FindWindowWithText(DWORD process, const std::wstring &text, bool visibleOnly = false);
    // A window of the process (children included) of that class (any when empty) whose text
    // holds the given text (any when empty); null when none.
    static HWND FindWindowOf(DWORD process, const std::wstring &className, const std::wstring &contains);
    // The top-level window of the process that holds a control with that id; null when none.
    static HWND FindHolderOf(DWORD process, int control);
    // A child window of the process with that control id and class (any when empty).
    static HWND FindControl(DWORD process, int id, const std::wstring &className = {});
    // Types the path into a file dialog's name box (the edit alone, 1152, or inside the combo
    // box, 1148) and presses its OK button; false when the dialog has no name box.
    static bool FillFileDialog(HWND dialog, const std::wstring &path);
    // Waits for the file dialog that find returns, then fills it with the path and confirms it;
    // a dialog still settling may drop the confirmation, so it is filled again while it stays
    // open. wait is the caller's (one that handles what the client sends meanwhile). False when
    // no dialog came or it never closed.
    using Wait = std::function<bool(const std::function<bool()> &condition, DWORD timeoutMs)>;
    static bool ChooseInFileDialog(const std::function<HWND()> &find, const std::wstring &path,
                                   const Wait &wait, DWORD timeoutMs);
    // The text of a window of any process (a control's text comes from the control itself).
    static std::wstring WindowText(HWND window);

    // A variable the program finds in its environment besides this process's own, from the
    // next Start on: the test build's program takes its test settings from there.
    void SetEnvironment(const std::wstring &name, const std::wstring &value);
    // Starts the program of the folder; it runs in currentFolder, or in its own folder when empty.
    bool Start(const std::wstring &folder, const std::wstring &commandLine,
               const std::wstring &currentFolder = {});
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
    std::vector<wchar_t> EnvironmentBlock() const;

    std::vector<std::pair<std::wstring, std::wstring>> environment;
    classlib::UniqueHandle process;
    DWORD processId = 0;
};
