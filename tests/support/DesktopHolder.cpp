// Holds the test prefix's desktop for a whole test run. Wine starts its desktop process from the
// first program that needs the desktop and ends it a moment after the last one has gone; started
// from a test, that process inherits the test's output pipe, and CTest waits for the pipe to
// close long after the test has ended. tools/test.sh starts this program first, with its output
// away from CTest, and the run's end takes it down with the wineserver.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    // A hidden window makes this process a user of the desktop, so the desktop process is up
    // before the ready file is written.
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    const std::wstring readyFile = commandLine ? commandLine : L"";
    if (!readyFile.empty()) {
        const HANDLE file = ::CreateFileW(readyFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 1;
        ::CloseHandle(file);
    }
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&message);
    return 0;
}
