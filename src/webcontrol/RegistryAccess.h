// Registry reads of the web control and the writes of its self-registration.
#pragma once

#include <windows.h>

#include <string>

namespace webctl {

// The REG_DWORD value, or the default when the key or the value is missing.
DWORD ReadRegDword(HKEY root, const std::wstring &subKey, const wchar_t *name, DWORD fallback);
// The REG_SZ value, sized to fit; empty when it cannot be read.
std::wstring ReadRegString(HKEY root, const std::wstring &subKey, const wchar_t *name);
// Creates the key when needed and writes a REG_SZ (name null: the key's default value).
LSTATUS WriteRegString(HKEY root, const std::wstring &subKey, const wchar_t *name, const std::wstring &text);
// Removes the key with everything below it; a key that is already gone counts as removed.
LSTATUS DeleteRegTree(HKEY root, const std::wstring &subKey);

} // namespace webctl
