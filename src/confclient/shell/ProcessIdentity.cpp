/*
 * Finds the process behind a window and the path of its program, and compares two paths by text;
 * failures give 0 or an empty string.
 */
#include "ProcessIdentity.h"

#include "classlib/Unique.h"

#include <vector>

std::wstring ProcessImagePath(DWORD processId) {
    classlib::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return {};
    std::vector<wchar_t> path(1024);
    DWORD size = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size))
        return {};
    // On success size is the length without the terminator.
    return std::wstring(path.data(), size);
}

bool SamePath(const std::wstring &a, const std::wstring &b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

DWORD WindowProcessId(HWND window) {
    DWORD process = 0;
    if (!window || !::GetWindowThreadProcessId(window, &process))
        return 0;
    return process;
}
