// The page's setting commands: option keys (417), the agenda of a conference to open (409), a
// desktop shortcut (411), the unpacked skin package (419), a call (421) and the service's page
// addresses (1010).
#include "IConfDlg.h"

#include "PageText.h"
#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "net/RegistryHelpers.h"
#include "people/CallToHTerminal.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/LoginText.h"
#include "shell/SafeFileName.h"
#include "shell/WindowMessages.h"

#include <shlobj.h>

#include <cstdio>
#include <cwctype>
#include <memory>

namespace {

// The page's shortcut file, written in the system code page as Internet shortcuts are.
BOOL WriteInternetShortcut(const std::wstring &path, const std::vector<std::wstring> &lines) {
    // The deleter closes the file on every way out. Text mode turns each \n into the line ending
    // that Windows expects.
    std::unique_ptr<FILE, int (*)(FILE *)> file(_wfopen(path.c_str(), L"wt"), &std::fclose);
    if (!file)
        return FALSE;
    for (const std::wstring &line : lines) {
        // The first call only measures. As the length is passed, n counts no terminator;
        // characters the code page lacks are replaced by a substitute.
        const int n = ::WideCharToMultiByte(CP_ACP, 0, line.c_str(), static_cast<int>(line.size()), nullptr,
                                            0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(n), '\0');
        ::WideCharToMultiByte(CP_ACP, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(), n,
                              nullptr, nullptr);
        if (std::fputs(bytes.c_str(), file.get()) < 0)
            return FALSE;
    }
    return TRUE;
}

// An empty result means the folder could not be found, and callers must test for it before
// building a path.
std::wstring KnownFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return path;
}

bool IsFolder(const std::wstring &path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // The failure value has all bits set and would pass the directory test, so it is ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// Splits the page's text into numbered fields, counted from 0, and passes them to the handler for
// the code. Unknown codes are ignored, and the handlers' results are not reported back to the
// page.
void IConfDlg::OnWebSettingCommand(UINT code, const std::wstring &text) {
    switch (code) {
    case ToClient_ConfSetting:
        OnOptionKey(static_cast<int>(PageNumber(PageField(text, 0))), PageField(text, 1));
        break;
    case ToClient_AgendaFilePath:
        OnAgendaFilePath(text);
        break;
    case ToClient_MakeShortcut:
        MakeDesktopShortcut(PageField(text, 0), PageField(text, 1));
        break;
    case ToClient_SkinPath:
        // The whole text is the folder path here, not a list of fields.
        InstallSkinFolder(text);
        break;
    case ToClient_SendCall:
        OnWebCall(PageField(text, 0), PageField(text, 2));
        break;
    case ToClient_UrlInfo:
        SetPageUrl(static_cast<int>(PageNumber(PageField(text, 0))), PageField(text, 1),
                   static_cast<int>(PageNumber(PageField(text, 3))),
                   static_cast<int>(PageNumber(PageField(text, 4))));
        break;
    default:
        break;
    }
}

void IConfDlg::OnAgendaFilePath(const std::wstring &text) {
    // The order decides which reason the user sees: in player mode with an upload running, the
    // playing text is shown.
    const wchar_t *refusal = playerMode        ? L"IDS_CONF_PLAYING"
                             : agendaUploading ? L"IDS_CONF_AGENDA_UPLOADING"
                             : inRoom          ? L"IDS_CONF_CONFERENTING"
                                               : nullptr;
    if (refusal) {
        AddLog(LOG_INFO, L"[ToClient_AgendaFilePath] refused: %s", refusal);
        ShowMessageModeless(1, LoadText(refusal), 1, MainWindow(), 0, 0xFFFF);
        return;
    }
    reservedConfFlag = static_cast<uint32_t>(PageNumber(PageField(text, 0)));
    pendingConfCode = PageField(text, 2);
    agendaFilePath = PageField(text, 3);
    // The page sends the window handle as a number, widened to pointer size before the cast.
    agendaRequester = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(PageNumber(PageField(text, 4))));
    // Set before the message is posted, so a second agenda command is refused while this one is
    // under way.
    agendaUploading = 1;
    agendaUploadStep = 0;
    // The slide-show flag travels in wParam, where the agenda copy reads it.
    ::PostMessageW(MainWindow(), WM_COPY_LOBBY_AGENDA, static_cast<WPARAM>(PageNumber(PageField(text, 1))), 0);
}

// TRUE needs both the desktop and the program-menu file to be written. FALSE can therefore come
// back although the desktop shortcut exists.
BOOL IConfDlg::MakeDesktopShortcut(const std::wstring &name, const std::wstring &address) {
    if (address.empty())
        return FALSE;
    // The name becomes a file name and the address a line of the file: neither may reach
    // outside the shortcut folders or add lines of its own.
    if (!IsPlainFileName(name)) {
        AddLog(LOG_ERROR, L"[ToClient_MakeShortcut] refused shortcut name \"%s\"", name.c_str());
        return FALSE;
    }
    if (address.find_first_of(L"\r\n") != std::wstring::npos) {
        AddLog(LOG_ERROR, L"[ToClient_MakeShortcut] refused address with a line break");
        return FALSE;
    }
    // A desktop shortcut opens a web page: any other scheme (file:, a program's own) would run
    // whatever the page names at the user's click.
    auto begins = [&](const wchar_t *scheme) {
        const int n = static_cast<int>(::wcslen(scheme));
        return address.size() >= static_cast<size_t>(n) &&
               ::CompareStringOrdinal(address.c_str(), n, scheme, n, TRUE) == CSTR_EQUAL;
    };
    if (!begins(L"http://") && !begins(L"https://")) {
        AddLog(LOG_ERROR, L"[ToClient_MakeShortcut] refused address of another scheme than http or https");
        return FALSE;
    }
    const std::wstring icon = programFolder + L"/skin/DesktopShortCut.ico";
    // The skin's own icon is used if it is there, otherwise the first icon in the program file.
    const std::wstring iconLine = ::GetFileAttributesW(icon.c_str()) != INVALID_FILE_ATTRIBUTES
                                      ? L"IconFile=" + icon + L"\n"
                                      : classlib::Format(L"IconFile=%s\\%s.exe\n", programFolder.c_str(),
                                                         ShortcutProgramName().c_str());
    // Each line brings its own line break, because WriteInternetShortcut adds none.
    const std::vector<std::wstring> lines = {L"[InternetShortcut]\n",
                                             L"Hotkey=0\n",
                                             L"IconIndex=0\n",
                                             L"ShowCommand=1\n",
                                             L"URL=" + address + L"\n",
                                             iconLine,
                                             L"WorkingDirectory=" + programFolder + L"\n"};

    const std::wstring desktop = KnownFolder(CSIDL_DESKTOPDIRECTORY);
    if (desktop.empty() ||
        !WriteInternetShortcut(classlib::Format(L"%s\\%s.URL", desktop.c_str(), name.c_str()), lines)) {
        AddLog(LOG_ERROR, L"[ToClient_MakeShortcut] the desktop shortcut \"%s\" could not be written",
               name.c_str());
        return FALSE;
    }
    const std::wstring programs = KnownFolder(CSIDL_COMMON_PROGRAMS);
    // A second shortcut goes into a program-menu folder of the same name, but only if it already
    // exists: for the name Demo, that is Demo\Demo.URL.
    const std::wstring menuFolder = programs.empty() ? std::wstring() : programs + L"\\" + name;
    if (menuFolder.empty() || !IsFolder(menuFolder))
        return FALSE;
    return WriteInternetShortcut(classlib::Format(L"%s\\%s.URL", menuFolder.c_str(), name.c_str()), lines);
}

// The application object's name comes first; appName stands in when there is no object or its name
// is empty.
std::wstring IConfDlg::ShortcutProgramName() const {
    const classlib::CWinApp *app = classlib::AfxGetApp();
    return app && !app->m_pszAppName.empty() ? app->m_pszAppName : appName;
}

namespace {
// A folder path with '\\' separators and no trailing separator.
std::wstring NormalFolder(std::wstring path) {
    for (wchar_t &c : path)
        if (c == L'/')
            c = L'\\';
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

bool IsReparsePoint(const std::wstring &path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
} // namespace

bool IConfDlg::IsRecordedSkinFolder(const std::wstring &folder) {
    // Only the folder the web control unpacked the skin package into (it records it as
    // "SkinFilePath") may be emptied into the skin: any other would move a stranger's files.
    const std::wstring given = NormalFolder(folder);
    const std::wstring recorded =
        NormalFolder(ReadRegString(HKEY_CURRENT_USER, AppRegistryKey().c_str(), L"SkinFilePath", L""));
    // Requires a drive letter, a colon, a backslash and at least one more character, so relative
    // and network paths fail.
    const bool absolute = given.size() > 3 && std::iswalpha(given[0]) && given[1] == L':' && given[2] == L'\\';
    // Without a backslash, rfind gives npos, and adding 1 wraps to 0, so the whole text is taken.
    const std::wstring last = given.substr(given.rfind(L'\\') + 1);
    const DWORD attributes = ::GetFileAttributesW(given.c_str());
    const bool folderItself = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                              !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    // The folder must also hold the package named after it: C:\Skins\blue needs blue.zip inside.
    // The paths are compared without regard to case.
    if (!recorded.empty() && absolute && folderItself && ::lstrcmpiW(given.c_str(), recorded.c_str()) == 0 &&
        IsPlainFileName(last) && ::GetFileAttributesW((given + L"\\" + last + L".zip").c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    AddLog(LOG_ERROR, L"[ToClient_SkinPath] \"%s\" is not the recorded skin package folder \"%s\": nothing moved",
           given.c_str(), recorded.c_str());
    return false;
}

// Returns the number of files copied, with 0 also standing for a refusal.
int IConfDlg::InstallSkinFolder(const std::wstring &folder) {
    if (!IsRecordedSkinFolder(folder))
        return 0;
    const std::wstring skin = programFolder + L"/skin";
    // Must come before the deletion: with a link here, the new files would land in the folder it
    // points to.
    if (IsReparsePoint(skin)) {
        AddLog(LOG_ERROR, L"[ToClient_SkinPath] %s is a link to elsewhere: nothing moved", skin.c_str());
        return 0;
    }
    // The old skin goes first, since the copies below refuse to overwrite: a leftover file of the
    // same name would make its copy fail.
    DeleteDirectoryTree(skin.c_str());
    ::CreateDirectoryW(skin.c_str(), nullptr);

    WIN32_FIND_DATAW found = {};
    const HANDLE search = ::FindFirstFileW(classlib::Format(L"%s\\*.*", folder.c_str()).c_str(), &found);
    int copied = 0;
    bool sawEbook = false;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Only plain files at the top level are taken; this also skips the . and .. entries.
            // In this loop, continue still runs FindNextFileW, so the search moves on.
            if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
                continue;
            const std::wstring name = found.cFileName;
            if (!IsPlainFileName(name))
                continue;
            // Held back because it belongs in the program folder, not in the skin; it is not
            // counted as copied.
            if (::lstrcmpiW(name.c_str(), L"ebook.txt") == 0) {
                sawEbook = true;
                continue;
            }
            const std::wstring source = folder + L"\\" + name;
            if (!::CopyFileW(source.c_str(), (skin + L"\\" + name).c_str(), TRUE)) {
                AddLog(LOG_ERROR, L"[ToClient_SkinPath] %s could not be copied (%lu)", name.c_str(),
                       ::GetLastError());
                continue;
            }
            // Reached only after a successful copy, so a file that failed stays in the source
            // folder.
            ++copied;
            ::DeleteFileW(source.c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    } else {
        AddLog(LOG_ERROR, L"[ToClient_SkinPath] the folder %s cannot be read", folder.c_str());
    }

    const std::wstring ebook = folder + L"\\ebook.txt";
    if (sawEbook && ::GetFileAttributesW(ebook.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // An existing file there is deleted first, because MoveFileW fails when its target exists.
        const std::wstring target = programFolder + L"\\ebook.txt";
        ::DeleteFileW(target.c_str());
        ::MoveFileW(ebook.c_str(), target.c_str());
    }
    // Without a single copied file the registry stays as it was, and the same folder can be
    // offered again.
    if (copied > 0) {
        std::wstring last = folder;
        for (wchar_t &c : last)
            if (c == L'/')
                c = L'\\';
        while (!last.empty() && last.back() == L'\\')
            last.pop_back();
        // Leaves only the last folder name, so C:\Skins\blue is recorded as blue.zip.
        const size_t slash = last.rfind(L'\\');
        if (slash != std::wstring::npos)
            last.erase(0, slash + 1);
        const std::wstring key = AppRegistryKey();
        WriteRegString(HKEY_CURRENT_USER, key.c_str(), L"szSkinFileName", (last + L".zip").c_str());
        // With the record emptied, IsRecordedSkinFolder refuses this folder until a new path is
        // recorded.
        WriteRegString(HKEY_CURRENT_USER, key.c_str(), L"SkinFilePath", L"");
    }
    return copied;
}

void IConfDlg::OnWebCall(const std::wstring &kind, const std::wstring &number) {
    // Calls need a number, a joined room and bit 0 of the option byte at offset 60; otherwise the
    // command is ignored.
    if (number.empty() || !inRoom || !(confOption.U8(60) & 1u))
        return;
    // An open call dialog takes the number itself. The return keeps roomCtrl from dialling it a
    // second time.
    if (roomFrame && roomFrame->callDlg && roomFrame->callDlg->m_hWnd) {
        roomFrame->callDlg->SetNumberAndDial(kind, number);
        return;
    }
    if (roomCtrl)
        roomCtrl->DialFromWeb(kind, number);
}
