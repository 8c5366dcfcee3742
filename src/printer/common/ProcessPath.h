// Which program the printer libraries are running in, told from its executable path. Windows
// file names ignore case, so every test here does too.
#pragma once

#include "printer/common/Owners.h"

namespace vip {

// Whether the path holds the name, ignoring the case of ASCII letters.
bool PathContainsNoCase(const wchar_t *path, const wchar_t *name);

// The print spooler ("spoolsv.exe").
bool IsSpoolerProcess(const wchar_t *path);
// Adobe's reader or Acrobat ("acrord32.exe", "acrobat.exe").
bool IsAcrobatProcess(const wchar_t *path);
// The 32-bit applications' print host of 64-bit Windows ("splwow64.exe").
bool IsSplwow64Process(const wchar_t *path);

// The longest path Windows has: 32767 characters and a terminator.
constexpr DWORD kLongestPath = 32768;

// GetModuleFileNameW of this process's executable: the length written, 0 when it fails.
DWORD CurrentProcessPath(wchar_t *buffer, DWORD units);

// The executable path as a query (units as GetModuleFileNameW) answers it, whole however long it
// is; an empty block when the query fails or the path does not fit.
template <class Query> HeapBytes ReadProcessPath(Query &&query) {
    HeapBytes path(kLongestPath * sizeof(wchar_t));
    if (!path)
        return path;
    const DWORD length = query(path.As<wchar_t>(), kLongestPath);
    if (length == 0 || length >= kLongestPath)
        return HeapBytes();
    return path;
}

} // namespace vip
