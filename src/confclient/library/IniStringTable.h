// Up to four sections of an INI file in one key-to-text map: "TASKBARSTRING" with upper-cased
// keys, then up to three extra sections with their keys as written. Used for the skin's
// "TaskbarName.ini"; an object lives for one lookup. Any thread, one object per thread.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <unordered_map>

class IniStringTable {
public:
    IniStringTable() = default;

    // FALSE for a null or empty path, a missing file, or no read buffer; TRUE otherwise, also
    // when no section has an entry.
    BOOL Load(const wchar_t *path, const wchar_t *section1, const wchar_t *section2, const wchar_t *section3);
    // Exact, case-sensitive lookup; the text (or the default when missing) is copied into the
    // buffer, cut to it. TRUE when the key was found.
    BOOL Lookup(const wchar_t *key, const wchar_t *defaultText, wchar_t *buffer, size_t bufferUnits) const;
    void SetAt(const std::wstring &key, const std::wstring &text) { map[key] = text; }

private:
    void ReadSection(const wchar_t *section, bool upperCaseKeys, std::wstring &buffer);

    std::wstring filePath;
    std::array<std::wstring, 4> sectionNames;
    std::unordered_map<std::wstring, std::wstring> map;
};

// The skin's taskbar file, "%s%s/%s" from the base folder, "/skin" and "TaskbarName.ini".
std::wstring TaskbarNamePath(const std::wstring &baseFolder);
