// Lets files dropped from a less privileged program reach a window: WM_DROPFILES and message
// 0x49 (WM_COPYGLOBALDATA) only, for that window alone.
#pragma once

#include <windows.h>

void AllowDropsThroughThePrivilegeFilter(HWND window, const wchar_t *who);
