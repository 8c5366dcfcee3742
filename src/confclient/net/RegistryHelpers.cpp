/*
 * Each function handles one registry value per call, and the key handle's wrapper closes the key
 * on every return path. A read gives the caller's default when the key cannot be opened or the
 * value cannot be read, so a caller cannot tell a failure from a stored value equal to the
 * default. Both writers go through one helper, which creates a missing key.
 */
#include "RegistryHelpers.h"

#include "classlib/Unique.h"

#include <cwchar>

using classlib::UniqueRegKey;

DWORD ReadRegDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD defaultValue) {
    UniqueRegKey key;
    if (::RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return defaultValue;
    // The type is not checked: any value of up to 4 bytes reads as a DWORD, zero-extended.
    DWORD value = 0;
    // On input this is the capacity: a value longer than 4 bytes fails with ERROR_MORE_DATA and
    // gives the default.
    DWORD size = sizeof(value);
    if (::RegQueryValueExW(key.Get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size) !=
        ERROR_SUCCESS)
        return defaultValue;
    return value;
}

std::wstring ReadRegString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR defaultText) {
    // A null default becomes empty text, since a std::wstring must not be built from a null
    // pointer.
    const std::wstring fallback = defaultText ? defaultText : L"";
    UniqueRegKey key;
    if (::RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return fallback;
    wchar_t buffer[kRegStringUnits] = {};
    // Counted in bytes, 520 for the 260 units; a longer value gives the fallback, not a cut text.
    DWORD size = sizeof(buffer);
    if (::RegQueryValueExW(key.Get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE *>(buffer), &size) !=
        ERROR_SUCCESS)
        return fallback;
    // A value that fills all 260 units has no terminator: take the 260 units, nothing beyond.
    return std::wstring(buffer, ::wcsnlen(buffer, kRegStringUnits));
}

namespace {
BOOL WriteValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD type, const BYTE *data, DWORD size) {
    UniqueRegKey key;
    if (::RegCreateKeyExW(root, subKey, 0, const_cast<LPWSTR>(L""), REG_OPTION_NON_VOLATILE, KEY_WRITE,
                          nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
        return FALSE;
    return ::RegSetValueExW(key.Get(), valueName, 0, type, data, size) == ERROR_SUCCESS;
}
} // namespace

BOOL WriteRegDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD value) {
    return WriteValue(root, subKey, valueName, REG_DWORD, reinterpret_cast<const BYTE *>(&value),
                      sizeof(value));
}

BOOL WriteRegString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR text) {
    const wchar_t *t = text ? text : L"";
    const DWORD bytes = static_cast<DWORD>(std::wcslen(t) * sizeof(wchar_t));
    return WriteValue(root, subKey, valueName, REG_SZ, reinterpret_cast<const BYTE *>(t), bytes);
}
