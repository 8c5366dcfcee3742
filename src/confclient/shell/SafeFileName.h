// Names that come from outside (a page, a peer, the server) and become file names: only a bare
// name is taken, never a path, a device or a name Windows would silently change.
#pragma once

#include <string>

// True for a name without folder parts, wildcard or control characters, not "." or "..", not
// ending in a dot or a blank, and not a reserved device name ("CON", "NUL", "COM1", "LPT1"...,
// with or without an extension, in any letter case).
bool IsPlainFileName(const std::wstring &name);
// The file name part of a name from outside: no folder, drive or stream part, without the
// trailing dots and spaces Windows would drop. Empty when nothing usable is left ("", "..").
std::wstring BareFileName(const std::wstring &name);

// True for a name Windows maps to a device whatever the extension, letter case or trailing dots
// and spaces: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9 (with the
// superscript digits 1 to 3 as well).
bool IsReservedDeviceName(const std::wstring &name);
