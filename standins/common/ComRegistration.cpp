#include "ComRegistration.h"

#include <olectl.h>

#include <string>
#include <vector>

namespace {
bool SetDefault(const std::wstring &subKey, const std::wstring &value, const wchar_t *name = nullptr) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                          nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // A null name sets the key's default value. The size is in bytes and counts the terminator:
    // "Apartment" takes 20.
    const LONG rc = ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}
} // namespace

HRESULT RegisterComServer(HMODULE module, const wchar_t *progId, const wchar_t *classId,
                          const wchar_t *description) {
    std::vector<wchar_t> path(MAX_PATH);
    const DWORD n = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    // A path that was cut short returns the full buffer size; registering it would point COM at a
    // wrong file.
    if (n == 0 || n >= path.size())
        return SELFREG_E_CLASS;
    const std::wstring clsidKey = std::wstring(L"CLSID\\") + classId;
    const bool ok = SetDefault(progId, description) &&
                    SetDefault(std::wstring(progId) + L"\\CLSID", classId) &&
                    SetDefault(clsidKey, description) && SetDefault(clsidKey + L"\\ProgID", progId) &&
                    SetDefault(clsidKey + L"\\InprocServer32", std::wstring(path.data(), n)) &&
                    SetDefault(clsidKey + L"\\InprocServer32", L"Apartment", L"ThreadingModel");
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterComServer(const wchar_t *progId, const wchar_t *classId) {
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, progId);
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + classId).c_str());
    // The results of the deletions are not looked at, so removing a control that was not
    // registered succeeds too.
    return S_OK;
}
