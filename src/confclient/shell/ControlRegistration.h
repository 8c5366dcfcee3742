// Checks that the video and whiteboard controls are registered from the program folder, and
// registers them with "regsvr32" when they are not.
#pragma once

#include <windows.h>

#include <string>

// The programmatic id key checked for a control file title ("BLVideoU" -> the send control).
std::wstring ProgIdKeyFor(const std::wstring &fileTitle);
BOOL IsComServerRegisteredHere(const std::wstring &fileTitle, const std::wstring &folder);
// Every listed file as a quoted full path followed by one space.
std::wstring BuildRegisterArguments(const std::wstring &list, const std::wstring &folder);
// list: space-separated file names. TRUE when every control is registered from the folder
// already, or regsvr32 registered them all and ended with 0.
BOOL RegisterControls(const std::wstring &list, const std::wstring &folder);
