/*
 * Tells which program the library runs in by searching an executable path for known file names.
 * The tests work on a path the caller has already obtained, for example from CurrentProcessPath.
 */
#include "printer/common/ProcessPath.h"

namespace vip {
namespace {

wchar_t FoldAscii(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
}

} // namespace

bool PathContainsNoCase(const wchar_t *path, const wchar_t *name) {
    if (!path || !name || !*name)
        return false;
    for (const wchar_t *start = path; *start; ++start) {
        size_t i = 0;
        // Stops at the terminator of either text, so a path that ends partway through the name is
        // no match.
        while (name[i] && start[i] && FoldAscii(start[i]) == FoldAscii(name[i]))
            ++i;
        if (!name[i])
            return true;
    }
    return false;
}

bool IsSpoolerProcess(const wchar_t *path) {
    return PathContainsNoCase(path, L"spoolsv.exe");
}

bool IsAcrobatProcess(const wchar_t *path) {
    return PathContainsNoCase(path, L"acrord32.exe") || PathContainsNoCase(path, L"acrobat.exe");
}

bool IsSplwow64Process(const wchar_t *path) {
    return PathContainsNoCase(path, L"splwow64.exe");
}

DWORD CurrentProcessPath(wchar_t *buffer, DWORD units) {
    return ::GetModuleFileNameW(nullptr, buffer, units);
}

} // namespace vip
