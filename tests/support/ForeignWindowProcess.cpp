/*
 * Launches the helper program and polls the desktop's top-level windows until the requested number
 * belonging to that process exists or 20 seconds pass. If the launch fails, the object stays
 * without windows, so a test should check Window() first. The journal is read back from the file
 * the helper appends to.
 */
#include "ForeignWindowProcess.h"

#include "TestSupport.h"

namespace testsupport {

namespace {
struct Search {
    DWORD process;
    std::vector<HWND> found;
};

// Matches both process and class name, so other windows that the process may own are left out.
// Returning TRUE keeps the enumeration going to the end.
BOOL CALLBACK Visit(HWND window, LPARAM param) {
    auto *search = reinterpret_cast<Search *>(param);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (process == search->process && std::wstring(name) == L"VelmoraTestForeignWindow")
        search->found.push_back(window);
    return TRUE;
}
} // namespace

ForeignWindowProcess::ForeignWindowProcess(const std::wstring &journalPath, int count) : journal(journalPath) {
    const std::wstring program = BinFolder() + L"\\test_foreign_window.exe";
    // The count comes first and the journal path last, unquoted, because the helper takes
    // everything after the first space as the path. CreateProcessW needs a writable buffer, hence
    // the non-const string.
    std::wstring commandLine = L"\"" + program + L"\" " + std::to_wstring(count) + L" " + journal;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info))
        return;
    process.Reset(info.hProcess);
    ::CloseHandle(info.hThread);
    processId = info.dwProcessId;
    const DWORD until = ::GetTickCount() + 20000;
    while (windows.size() < static_cast<size_t>(count) && ::GetTickCount() < until) {
        // Each poll starts from an empty list and replaces the previous result, so no window is
        // counted twice.
        Search search{processId, {}};
        ::EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
        windows = search.found;
        if (windows.size() < static_cast<size_t>(count))
            ::Sleep(20);
    }
}

ForeignWindowProcess::~ForeignWindowProcess() {
    if (process) {
        ::TerminateProcess(process.Get(), 0);
        ::WaitForSingleObject(process.Get(), 5000);
    }
}

std::string ForeignWindowProcess::Journal() const {
    return ReadFileBytes(journal);
}

} // namespace testsupport
