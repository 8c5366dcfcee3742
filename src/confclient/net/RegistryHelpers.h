// Single-value registry access: each call opens the key, does one value and closes it again.
// Reads fall back to the caller's default; writes report FALSE. Any thread.
#pragma once

#include <windows.h>

#include <string>

// Strings are read into a zero-filled buffer of this many UTF-16 units.
constexpr size_t kRegStringUnits = 260;

DWORD ReadRegDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD defaultValue);
std::wstring ReadRegString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR defaultText);
BOOL WriteRegDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD value);
// Stores the text without its terminator, as every reader of the product family expects.
BOOL WriteRegString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR text);
