// Where a file that another participant sends is stored: the file pushed to the room and the
// file received in a one-to-one message window. The name comes from outside, so it is cut to a
// bare file name, a name Windows reserves for a device is refused, and a file already in the
// folder is never opened or replaced: the new file takes the first free name of "name.ext",
// "name (2).ext", "name (3).ext"... Any thread; nothing here is shown to the user.
#pragma once

#include "classlib/Unique.h"
#include "shell/SafeFileName.h"

#include <windows.h>

#include <string>

// The name with the number put before its extension: ("notes.txt", 2) -> "notes (2).txt".
std::wstring NumberedFileName(const std::wstring &bareName, unsigned number);

struct ReceivedFile {
    classlib::UniqueHandle file;      // open for writing, made by this call; invalid on failure
    std::wstring path;                // the file made, or the last path tried
    const wchar_t *refusal = nullptr; // why the name itself was refused, null otherwise
    DWORD error = ERROR_SUCCESS;      // the system's error when no file could be made
};

// Makes a new, empty file in the folder for a name that came from outside. A refused name (empty
// once cut, or a device name) or a missing folder makes no file and sets refusal.
[[nodiscard]] ReceivedFile CreateReceivedFile(const std::wstring &folder, const std::wstring &name);
