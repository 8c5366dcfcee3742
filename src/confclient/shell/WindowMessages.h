// Private window messages of the client's main window.
#pragma once

#include <windows.h>

constexpr UINT WM_CLIENT_EXIT = WM_USER + 3001;
