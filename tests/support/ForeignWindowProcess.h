// Starts test_foreign_window.exe: live windows of another process, which journal what they
// receive. Ends the process at destruction.
#pragma once

#include "classlib/Unique.h"

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

class ForeignWindowProcess {
public:
    // journal: the file the windows write their lines to; count: how many windows.
    explicit ForeignWindowProcess(const std::wstring &journal, int count = 1);
    ~ForeignWindowProcess();
    ForeignWindowProcess(const ForeignWindowProcess &) = delete;
    ForeignWindowProcess &operator=(const ForeignWindowProcess &) = delete;

    HWND Window() const { return windows.empty() ? nullptr : windows.front(); }
    const std::vector<HWND> &Windows() const { return windows; }
    DWORD ProcessId() const { return processId; }
    // The journal's lines so far.
    std::string Journal() const;

private:
    std::wstring journal;
    classlib::UniqueHandle process;
    DWORD processId = 0;
    std::vector<HWND> windows;
};

} // namespace testsupport
