/*
 * Finds the module that holds this code, reads its path and strings, and keeps an atomic lock
 * count that is in use while not zero.
 */
#include "Module.h"

#include <atomic>
#include <vector>

namespace webctl {

namespace {
std::atomic<long> moduleLocks{0};
} // namespace

HMODULE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

std::wstring ModulePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(ThisModule(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        // A result as large as the buffer means the path was cut, so the buffer doubles, from 260
        // to 520 and on.
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring LoadModuleString(UINT id) {
    const wchar_t *text = nullptr;
    // With a size of 0 LoadStringW returns a pointer into the resource, where the text need not
    // end in a null, so n bounds the copy.
    const int n = ::LoadStringW(ThisModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

void LockModule() {
    ++moduleLocks;
}

void UnlockModule() {
    --moduleLocks;
}

bool IsModuleInUse() {
    return moduleLocks.load() != 0;
}

} // namespace webctl
