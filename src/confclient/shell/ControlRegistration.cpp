/*
 * Finds out from the registry whether a list of control files is registered from a given folder,
 * and runs regsvr32 over the whole list when a check fails. The check goes from the file title to
 * a programmatic id, from there to the class id, and from that to the InprocServer32 path, which
 * must equal the file's path in the folder. Registration blocks the calling thread until the
 * started process ends, and the exit code decides the result.
 */
#include "ControlRegistration.h"

#include "LoginText.h"
#include "StartupHelpers.h"
#include "classlib/Format.h"
#include "classlib/Unique.h"

#include <shellapi.h>

#include <vector>

namespace {
bool EndsWithNoCase(const std::wstring &text, const wchar_t *tail) {
    const size_t n = ::lstrlenW(tail);
    return text.size() >= n && ::lstrcmpiW(text.c_str() + text.size() - n, tail) == 0;
}

bool ReadDefaultValue(HKEY root, const std::wstring &subKey, std::wstring &value) {
    classlib::UniqueRegKey key;
    if (::RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    DWORD bytes = 0;
    if (::RegQueryValueExW(key.Get(), nullptr, nullptr, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
        bytes == 0)
        return false;
    // The extra zeroed element ends the text even when the stored value has no terminator: 10
    // bytes of data give a buffer of 6 characters, of which the query can fill 5.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key.Get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE *>(buffer.data()),
                           &bytes) != ERROR_SUCCESS)
        return false;
    value = buffer.data();
    return !value.empty();
}
} // namespace

// A trailing U goes first, then a trailing UD, both case-sensitive: BLVideoU becomes BLVideo and
// gives BLVideo.BLVideoSendCtrl.1\CLSID, BLBoardUD becomes BLBoard and gives
// BLBoard2.BLBoard2Ctrl.1\CLSID.
std::wstring ProgIdKeyFor(const std::wstring &fileTitle) {
    std::wstring stem = fileTitle;
    if (!stem.empty() && stem.back() == L'U')
        stem.pop_back();
    if (stem.size() >= 2 && stem.compare(stem.size() - 2, 2, L"UD") == 0)
        stem.erase(stem.size() - 2);
    if (::lstrcmpiW(stem.c_str(), L"BLVideo") == 0)
        return classlib::Format(L"%s.%sSendCtrl.1\\CLSID", stem.c_str(), stem.c_str());
    if (::lstrcmpiW(stem.c_str(), L"BLBoard") == 0)
        return classlib::Format(L"%s2.%s2Ctrl.1\\CLSID", stem.c_str(), stem.c_str());
    return classlib::Format(L"%s.%sCtrl.1\\CLSID", stem.c_str(), stem.c_str());
}

BOOL IsComServerRegisteredHere(const std::wstring &fileTitle, const std::wstring &folder) {
    std::wstring classId;
    if (!ReadDefaultValue(HKEY_CLASSES_ROOT, ProgIdKeyFor(fileTitle), classId))
        return FALSE;
    std::wstring server;
    if (!ReadDefaultValue(HKEY_CLASSES_ROOT, classlib::Format(L"CLSID\\%s\\InprocServer32", classId.c_str()),
                          server))
        return FALSE;
    wchar_t longPath[MAX_PATH] = {};
    // The server may be stored as a short 8.3 path, which would not match. On failure (0) or a
    // result too long for the buffer, the stored path is compared as it is.
    const DWORD n = ::GetLongPathNameW(server.c_str(), longPath, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        server = longPath;
    const std::wstring expected = classlib::Format(L"%s\\%s.%s", folder.c_str(), fileTitle.c_str(), L"ocx");
    return ::lstrcmpiW(server.c_str(), expected.c_str()) == 0;
}

std::wstring BuildRegisterArguments(const std::wstring &list, const std::wstring &folder) {
    std::wstring arguments;
    for (const std::wstring &name : SplitFields(list, L' ')) {
        if (name.empty())
            continue;
        arguments = classlib::Format(L"%s\"%s\\%s\" ", arguments.c_str(), folder.c_str(), name.c_str());
    }
    return arguments;
}

BOOL RegisterControls(const std::wstring &list, const std::wstring &folder) {
    const std::wstring arguments = BuildRegisterArguments(list, folder);
    bool allRegistered = true;
    for (const std::wstring &name : SplitFields(list, L' ')) {
        // Other files are not checked, though they are passed to regsvr32 too; a list without an
        // .ocx counts as registered.
        if (!EndsWithNoCase(name, L".ocx"))
            continue;
        if (!IsComServerRegisteredHere(GetFileTitleOf(name), folder)) {
            allRegistered = false;
            break;
        }
    }
    if (allRegistered)
        return TRUE;

    const std::wstring parameters = classlib::Format(L"%s /s", arguments.c_str());
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    // From Vista on the registration asks for elevation; if the user declines, ShellExecuteExW
    // fails and the result is FALSE.
    info.lpVerb = IsVistaOrLater() ? L"runas" : L"open";
    info.lpFile = L"regsvr32";
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info) || !info.hProcess)
        return FALSE;
    classlib::UniqueHandle process(info.hProcess);
    if (::WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0)
        return FALSE;
    DWORD exitCode = 1;
    if (!::GetExitCodeProcess(process.Get(), &exitCode))
        return FALSE;
    return exitCode == 0;
}
