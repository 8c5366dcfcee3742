/*
 * Writes and removes the registry entries through which COM finds the control and its property
 * page. RegisterServer first registers the type library from the module's own file, then writes
 * the class keys under HKEY_CLASSES_ROOT; UnregisterServer also begins with the type library. Both
 * stop at the first failure and roll nothing back, so a failed call can leave some of the entries
 * in place.
 */
#include "Registration.h"

#include "Module.h"
#include "RegistryAccess.h"
#include "ControlResourceIds.h"
#include "WebControlIds.h"
#include "classlib/ComPtr.h"
#include "classlib/Format.h"

#include <olectl.h>

#include <string>

namespace webctl {

namespace {
#ifdef _WIN64
// UnRegisterTypeLib removes the entry of one platform, so this follows the bitness of the build.
constexpr SYSKIND kSysKind = SYS_WIN64;
#else
constexpr SYSKIND kSysKind = SYS_WIN32;
#endif

struct KeyValue {
    std::wstring key;
    const wchar_t *name; // null: the key's default value
    std::wstring value;
};

// Parent keys need no entry of their own, since WriteRegString creates missing keys.
bool WriteAll(std::initializer_list<KeyValue> values) {
    for (const KeyValue &v : values)
        if (WriteRegString(HKEY_CLASSES_ROOT, v.key, v.name, v.value) != ERROR_SUCCESS)
            return false;
    return true;
}

bool RegisterControlClass(const std::wstring &path) {
    const std::wstring clsid = std::wstring(L"CLSID\\") + kControlClsidText;
    const std::wstring typeName = LoadModuleString(IDS_CONTROL_TYPE);
    // MiscStatus itself holds the status for aspects without a subkey, here 0; subkey 1 is
    // DVASPECT_CONTENT and carries kMiscStatus in decimal.
    return WriteAll({
        {clsid, nullptr, typeName},
        {clsid + L"\\InprocServer32", nullptr, path},
        {clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {clsid + L"\\ProgID", nullptr, kControlProgId},
        {clsid + L"\\Control", nullptr, L""},
        {clsid + L"\\ToolboxBitmap32", nullptr, classlib::Format(L"%s, %d", path.c_str(), IDB_TOOLBOX)},
        {clsid + L"\\MiscStatus", nullptr, L"0"},
        {clsid + L"\\MiscStatus\\1", nullptr, classlib::Format(L"%lu", kMiscStatus)},
        {clsid + L"\\TypeLib", nullptr, kLibIdText},
        {clsid + L"\\Version", nullptr, L"1.0"},
        {kControlProgId, nullptr, typeName},
        {std::wstring(kControlProgId) + L"\\CLSID", nullptr, kControlClsidText},
    });
}

bool RegisterPropertyPage(const std::wstring &path) {
    const std::wstring clsid = std::wstring(L"CLSID\\") + kPropPageClsidText;
    return WriteAll({
        {clsid, nullptr, LoadModuleString(IDS_PROPPAGE_TYPE)},
        {clsid + L"\\InprocServer32", nullptr, path},
        {clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
    });
}
} // namespace

HRESULT RegisterServer() {
    std::wstring path = ModulePath();
    classlib::ComPtr<ITypeLib> library;
    // REGKIND_NONE only loads the library and leaves the registering to RegisterTypeLib. The empty
    // path is tested first because the load needs a file name.
    if (path.empty() || FAILED(::LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Receive())) ||
        FAILED(::RegisterTypeLib(library.Get(), path.data(), nullptr)))
        return SELFREG_E_TYPELIB;
    if (!RegisterControlClass(path) || !RegisterPropertyPage(path))
        return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT UnregisterServer() {
    if (FAILED(::UnRegisterTypeLib(kLibId, 1, 0, LOCALE_NEUTRAL, kSysKind)))
        return SELFREG_E_TYPELIB;
    for (const std::wstring &key :
         {std::wstring(L"CLSID\\") + kControlClsidText, std::wstring(kControlProgId),
          std::wstring(L"CLSID\\") + kPropPageClsidText})
        if (DeleteRegTree(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
    return S_OK;
}

} // namespace webctl
