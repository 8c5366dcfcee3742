// Names that come from outside (a page, a peer, the server) and become file names: only a bare
// name is taken, never a path, a device or a name Windows would silently change.
#pragma once

#include <string>

// True for a name without folder parts, wildcard or control characters, not "." or "..", not
// ending in a dot or a blank, and not a reserved device name ("CON", "NUL", "COM1", "LPT1"...,
// with or without an extension, in any letter case).
bool IsPlainFileName(const std::wstring &name);
// True for the reserved device names alone (the part before the first dot, blanks trimmed).
bool IsReservedDeviceName(const std::wstring &name);
