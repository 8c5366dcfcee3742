/*
 * Wraps the registry calls so that callers get a plain value or a status. Reads turn a failure
 * into the fallback or an empty string; writes and deletes return the system's status. No state is
 * kept between calls.
 */
#include "RegistryAccess.h"

#include <vector>

namespace webctl {

DWORD ReadRegDword(HKEY root, const std::wstring &subKey, const wchar_t *name, DWORD fallback) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // A value of another type fails the RRF_RT_REG_DWORD filter and gives the fallback, like a
    // missing one.
    if (::RegGetValueW(root, subKey.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return fallback;
    return value;
}

std::wstring ReadRegString(HKEY root, const std::wstring &subKey, const wchar_t *name) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = 0;
        if (::RegGetValueW(root, subKey.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS)
            return {};
        // The size is in bytes: 8 bytes give 4 characters plus a spare one, so the second read is
        // offered 10 bytes.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1);
        size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LSTATUS status =
            ::RegGetValueW(root, subKey.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer.data(), &size);
        if (status == ERROR_SUCCESS)
            return std::wstring(buffer.data());
        if (status != ERROR_MORE_DATA) // the value grew between the two reads: ask again
            return {};
    }
    return {};
}

LSTATUS WriteRegString(HKEY root, const std::wstring &subKey, const wchar_t *name, const std::wstring &text) {
    // The length is in bytes and includes the terminating null: "abc" is written as 8 bytes.
    return ::RegSetKeyValueW(root, subKey.c_str(), name, REG_SZ, text.c_str(),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LSTATUS DeleteRegTree(HKEY root, const std::wstring &subKey) {
    const LSTATUS status = ::RegDeleteTreeW(root, subKey.c_str());
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
        // RegDeleteTree empties the key; the key itself goes with RegDeleteKey.
        const LSTATUS removed = ::RegDeleteKeyW(root, subKey.c_str());
        // A key already gone at this point is the wanted result, so removing twice succeeds.
        return removed == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : removed;
    }
    return status;
}

} // namespace webctl
