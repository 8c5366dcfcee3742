// Hands a second start's command line to the instance that already runs.
#pragma once

#include <windows.h>

#include <string>

// CD_OPENFILE for a recording or player word, CD_AVSETTING for "AVSetting", else CD_COMMANDLINE.
DWORD ChooseHandoverCode(const std::wstring &commandLine);
// Sends the command line's characters, without a terminator, as WM_COPYDATA to the window;
// brings the window to the foreground for a recording. FALSE when the send was not taken.
BOOL HandOverCommandLine(HWND runningInstance, const std::wstring &commandLine);
