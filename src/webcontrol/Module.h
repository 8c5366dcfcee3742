// The library's module object: its instance, the resources it carries, and the count of live
// objects and server locks that keeps it loaded. Also serves a program that links the control's
// code directly (the tests): the module is then the one that holds this code.
#pragma once

#include <windows.h>

#include <string>

namespace webctl {

HMODULE ThisModule();
// The full path of the module file, sized to fit.
std::wstring ModulePath();
std::wstring LoadModuleString(UINT id);

void LockModule();
void UnlockModule();
bool IsModuleInUse();

} // namespace webctl
