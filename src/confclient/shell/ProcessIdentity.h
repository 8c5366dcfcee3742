// Who is on the other side: the process behind a window or a pipe, and its program file.
// Used to decide whether a message or a pipe comes from a program the client trusts.
#pragma once

#include <windows.h>

#include <string>

// The full path of the process's program file; empty when the process cannot be opened.
std::wstring ProcessImagePath(DWORD processId);
// Two paths name the same file (ordinal comparison, case ignored).
bool SamePath(const std::wstring &a, const std::wstring &b);
// The process of a live window; 0 for none.
DWORD WindowProcessId(HWND window);
