// The room frame's window settings: its icon by mode, the process's taskbar identity and the
// taskbar group's icon and name.
#include "RoomMainViewDlg.h"

#include "classlib/Format.h"
#include "classlib/Unique.h"
#include "classlib/WinApp.h"
#include "library/IniStringTable.h"
#include "net/RegistryHelpers.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/StartupHelpers.h"

#include <array>

namespace {

constexpr wchar_t kAppUserModelId[] = L"BrenloComms.Velmora";

HICON LoadResourceIcon(UINT id) {
    return static_cast<HICON>(::LoadImageW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                           0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

// Groups the program's windows on the taskbar under one identity; older systems and a
// Shell32 without the entry keep the default grouping.
void SetAppUserModelId() {
    using SetId = HRESULT(WINAPI *)(PCWSTR);
    const classlib::UniqueModule shell(::LoadLibraryW(L"Shell32.dll"));
    if (!shell) {
        AddLog(LOG_INFO, L"[CRoomMainViewDlg] Shell32.dll is not available (%lu)", ::GetLastError());
        return;
    }
    if (auto set = reinterpret_cast<SetId>(reinterpret_cast<void *>(
            ::GetProcAddress(shell.Get(), "SetCurrentProcessExplicitAppUserModelID")))) {
        const HRESULT hr = set(kAppUserModelId);
        if (FAILED(hr))
            AddLog(LOG_INFO, L"[CRoomMainViewDlg] the application identity was not set (0x%08lX)",
                   static_cast<unsigned long>(hr));
    } else {
        AddLog(LOG_INFO, L"[CRoomMainViewDlg] SetCurrentProcessExplicitAppUserModelID is not available");
    }
}

} // namespace

std::wstring CRoomMainViewDlg::SkinFile(const wchar_t *name) const {
    const IConfDlg *s = g_pConfDlg;
    return classlib::Format(L"%s%s/%s", s ? s->programFolder.c_str() : L"", L"/skin", name);
}

void CRoomMainViewDlg::ApplyWindowSettings() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    // The window icon; the player and the set-up wizard have their own.
    HICON icon = nullptr;
    if (s->playerMode) {
        const std::wstring file = SkinFile(L"PlayerIcon.ico");
        if (FileExists(file)) {
            ownedIcon.Reset(static_cast<HICON>(
                ::LoadImageW(nullptr, file.c_str(), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_LOADFROMFILE)));
            icon = ownedIcon.Get();
            if (!icon)
                AddLog(LOG_ERROR, L"[CRoomMainViewDlg] %s is no icon", file.c_str());
        }
        if (!icon)
            icon = LoadResourceIcon(s->editionCode % 10 == 0 ? 348 : 413);
    } else if (s->avSettingMode) {
        icon = LoadResourceIcon(380);
    } else {
        icon = LoadResourceIcon(128);
        if (IsVistaOrLater())
            SetAppUserModelId();
    }
    if (icon)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    else
        AddLog(LOG_ERROR, L"[CRoomMainViewDlg] the window icon could not be loaded");
    // The taskbar group: an icon for the program's group (a machine-wide value a normal user
    // may not write; the refusal is logged and nothing is elevated) and its name.
    const std::wstring programPath =
        ReadRegString(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"ProgramPath", L"");
    const std::wstring groupIcon = SkinFile(L"GroupIcon.ico");
    const std::wstring classes = L"SOFTWARE\\Classes\\Applications\\" + s->appName + L".exe";
    if (!WriteRegString(HKEY_LOCAL_MACHINE, classes.c_str(), L"TaskbarGroupIcon",
                        FileExists(groupIcon) ? groupIcon.c_str() : programPath.c_str()))
        AddLog(LOG_INFO, L"[CRoomMainViewDlg] TaskbarGroupIcon not written (%lu)", ::GetLastError());
    // The group's name: "GROUP" of the skin's taskbar file, else the program's name.
    std::array<wchar_t, 256> group{};
    s->appName.copy(group.data(), group.size() - 1);
    IniStringTable names;
    const std::wstring namesFile = TaskbarNamePath(s->programFolder);
    if (FileExists(namesFile) && names.Load(namesFile.c_str(), L"TASKBARNAME", nullptr, nullptr))
        names.Lookup(L"GROUP", s->appName.c_str(), group.data(), group.size());
    if (programPath.empty())
        AddLog(LOG_INFO, L"[CRoomMainViewDlg] no ProgramPath: the taskbar group has no name");
    else if (!WriteRegString(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache",
                             programPath.c_str(), group.data()))
        AddLog(LOG_INFO, L"[CRoomMainViewDlg] the taskbar group name was not written (%lu)",
               ::GetLastError());
}
