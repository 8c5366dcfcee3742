// Path, version and language helpers of start-up, and the choice of the language library.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// Everything before the last '\\' ('/' counts as '\\'); the whole text when there is none.
std::wstring GetFolderPath(const std::wstring &path);
// The file name without its extension; the extension starts at the last '.', at position 1 or
// later, else the whole name is returned.
std::wstring GetFileTitleOf(const std::wstring &path);
// The running program's folder, without a trailing backslash.
std::wstring GetProgramFolderPath();

BOOL IsVistaOrLater();
BOOL IsWin98OrMe();

// The browser's language from "AcceptLanguage", else the user's default language.
LANGID GetBrowserLanguage();

// The language resource library for this command line in this folder: the library named by
// the login text, else by language and edition, else the English one, else any "Dialex" file.
std::optional<std::wstring> ChooseResourceDll(const std::wstring &commandLine, const std::wstring &folder,
                                              LANGID language);
// The first entry of the folder, in the file system's order, whose name begins with the prefix.
std::optional<std::wstring> FindResourceDll(const std::wstring &folder, const std::wstring &prefix);

bool FileExists(const std::wstring &path);
