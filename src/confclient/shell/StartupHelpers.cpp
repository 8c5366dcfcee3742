/*
 * Answers the questions asked at start-up: where the program lies, which Windows it runs on, which
 * language to use and which resource library to load. ChooseResourceDll takes a name from the
 * command line or from the language, checks it with FileExists and falls back to FindResourceDll.
 * Nothing is kept between calls; results depend on the arguments, the registry, the file system
 * and the system itself.
 */
#include "StartupHelpers.h"
#include "SafeFileName.h"

#include "LoginText.h"
#include "classlib/Unique.h"
#include "classlib/WinApp.h"
#include "net/RegistryHelpers.h"

#include <vector>

// C:/App/run.exe gives C:\App, and C:\run.exe gives C: without a backslash.
std::wstring GetFolderPath(const std::wstring &path) {
    std::wstring p = path;
    for (wchar_t &c : p)
        if (c == L'/')
            c = L'\\';
    const size_t slash = p.rfind(L'\\');
    return slash == std::wstring::npos ? p : p.substr(0, slash);
}

std::wstring GetFileTitleOf(const std::wstring &path) {
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    // A name such as .ini keeps its leading dot and stays whole; a.b.dll becomes a.b.
    if (dot != std::wstring::npos && dot >= 1)
        name.erase(dot);
    return name;
}

std::wstring GetProgramFolderPath() {
    const std::wstring path = classlib::ModulePath(nullptr);
    return path.empty() ? std::wstring() : GetFolderPath(path);
}

namespace {
bool QueryVersion(OSVERSIONINFOEXW &info) {
    info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (::GetVersionExW(reinterpret_cast<OSVERSIONINFOW *>(&info)))
        return true;
    // A system that rejects the extended structure gets a second try with the shorter one; the
    // fields the callers read lie in that shared front part.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    return ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW *>(&info)) != FALSE;
#pragma GCC diagnostic pop
}
} // namespace

BOOL IsVistaOrLater() {
    OSVERSIONINFOEXW info;
    return QueryVersion(info) && info.dwMajorVersion >= 6;
}

BOOL IsWin98OrMe() {
    OSVERSIONINFOEXW info;
    // Windows 95 is version 4.0 on this platform, 98 is 4.10 and Me is 4.90, so a minor version
    // above 0 tells them apart.
    return QueryVersion(info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info.dwMinorVersion > 0;
}

LANGID GetBrowserLanguage() {
    const std::wstring language = ReadRegString(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\International", L"AcceptLanguage", L"");
    if (language.empty())
        return ::GetUserDefaultLangID();
    // Looks at the first preference alone, and the match is case-sensitive: ko-KR,en gives ko and
    // so 1042. A language not listed here ends as English, 1033.
    const std::wstring head = language.substr(0, 2);
    if (head == L"ko")
        return 1042;
    if (head == L"ja")
        return 1041;
    if (head == L"de")
        return 1031;
    return 1033;
}

bool FileExists(const std::wstring &path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::wstring> FindResourceDll(const std::wstring &folder, const std::wstring &prefix) {
    std::wstring pattern = folder;
    while (!pattern.empty() && pattern.back() == L'\\')
        pattern.pop_back();
    pattern += L"\\*.*";
    WIN32_FIND_DATAW entry;
    classlib::UniqueFindHandle find(::FindFirstFileW(pattern.c_str(), &entry));
    if (!find)
        return std::nullopt;
    do {
        // The match is case-sensitive, and a name shorter than the prefix compares unequal.
        if (std::wstring(entry.cFileName).compare(0, prefix.size(), prefix) == 0)
            return std::wstring(entry.cFileName);
    } while (::FindNextFileW(find.Get(), &entry));
    return std::nullopt;
}

std::optional<std::wstring> ChooseResourceDll(const std::wstring &commandLine, const std::wstring &folder,
                                              LANGID language) {
    const std::vector<std::wstring> fields = SplitFields(commandLine, L',');
    std::wstring edition = fields.size() > 7 ? fields[7] : L"";
    std::wstring library = fields.size() > 8 ? fields[8] : L"";
    // The field names a library of the program folder; a path to any other library is no name.
    if (!library.empty() && !IsPlainFileName(library))
        library.clear();
    // A bare player name has no comma-separated fields, so the edition is taken from the name
    // itself.
    if (::lstrcmpiW(commandLine.c_str(), L"ztplayer") == 0)
        edition = L"1";
    else if (::lstrcmpiW(commandLine.c_str(), L"vlplayer") == 0)
        edition = L"0";
    if (edition.empty())
        edition = L"0";
    // An edition other than 0 selects the DialexZT_ names, except for German, which has one
    // library for both.
    const bool firstEdition = edition == L"0";

    // "DialexZT_" names and an empty field are chosen by language like any other.
    if (library.find(L"Dialex_") == std::wstring::npos) {
        // A given DialexZT_Kor.dll with edition 0 and language 1033 is therefore replaced by
        // Dialex_Eng.dll.
        switch (language) {
        case 1031:
            library = L"Dialex_Ger.dll";
            break;
        case 1041:
            library = firstEdition ? L"Dialex_Jpn.dll" : L"DialexZT_Jpn.dll";
            break;
        case 1042:
            library = firstEdition ? L"Dialex_Kor.dll" : L"DialexZT_Kor.dll";
            break;
        default:
            library = firstEdition ? L"Dialex_Eng.dll" : L"DialexZT_Eng.dll";
            break;
        }
    }
    if (!FileExists(folder + L"\\" + library))
        library = firstEdition ? L"Dialex_Eng.dll" : L"DialexZT_Eng.dll";
    // Also covers a missing English library: the prefix Dialex matches the names of both editions,
    // and an empty result tells the caller that the folder has none.
    if (!FileExists(folder + L"\\" + library))
        return FindResourceDll(folder, L"Dialex");
    return library;
}
