// Self-registration of the stand-in controls: the programmatic id with its CLSID, and the
// CLSID's in-process server path, written and removed under HKEY_CLASSES_ROOT.
#pragma once

#include <windows.h>

HRESULT RegisterComServer(HMODULE module, const wchar_t *progId, const wchar_t *classId,
                          const wchar_t *description);
HRESULT UnregisterComServer(const wchar_t *progId, const wchar_t *classId);
