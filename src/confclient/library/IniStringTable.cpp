/*
 * Reads sections of an INI file through the Windows profile API into a hash map and answers text
 * lookups from it. Load checks the path, then has ReadSection refill one shared buffer section by
 * section and split it into keys and texts. An equal key read later overwrites the earlier text,
 * so the reading order decides which section wins. Lookup consults only the map, so Load has to
 * run before it can find file entries.
 */
#include "IniStringTable.h"

#include "classlib/Format.h"

#include <cwctype>
#include <new>

namespace {
constexpr DWORD kSectionUnits = 32767;

std::wstring Trim(const std::wstring &text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}
} // namespace

std::wstring TaskbarNamePath(const std::wstring &baseFolder) {
    return classlib::Format(L"%s%s/%s", baseFolder.c_str(), L"/skin", L"TaskbarName.ini");
}

void IniStringTable::ReadSection(const wchar_t *section, bool upperCaseKeys, std::wstring &buffer) {
    const DWORD count = ::GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                    filePath.c_str());
    size_t start = 0;
    // The buffer holds lines separated by nulls. The loop runs up to count itself so that a last
    // line without a null is still taken: for A=1, a null and B=2, count is 7 and the second line
    // ends at i = 7.
    for (size_t i = 0; i <= count && i < buffer.size(); ++i) {
        if (i < count && buffer[i] != L'\0')
            continue;
        const std::wstring line(buffer.data() + start, i - start);
        start = i + 1;
        if (line.empty() || line[0] == L'#' || line[0] == L';')
            continue;
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos || equals < 1)
            continue;
        std::wstring key = Trim(line.substr(0, equals));
        if (upperCaseKeys)
            for (wchar_t &c : key)
                c = static_cast<wchar_t>(std::towupper(c));
        // Only the first equals sign splits the line, so a = b=c stores b=c under a.
        SetAt(key, Trim(line.substr(equals + 1)));
    }
}

BOOL IniStringTable::Load(const wchar_t *path, const wchar_t *section1, const wchar_t *section2,
                          const wchar_t *section3) {
    if (!path || !*path)
        return FALSE;
    filePath = path;
    sectionNames[0] = section1 ? section1 : L"";
    sectionNames[1] = section2 ? section2 : L"";
    sectionNames[2] = section3 ? section3 : L"";
    if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    std::wstring buffer;
    try {
        buffer.assign(kSectionUnits, L'\0');
    } catch (const std::bad_alloc &) {
        return FALSE;
    }
    ReadSection(L"TASKBARSTRING", true, buffer);
    for (size_t i = 0; i < 3; ++i)
        if (!sectionNames[i].empty())
            ReadSection(sectionNames[i].c_str(), false, buffer);
    return TRUE;
}

BOOL IniStringTable::Lookup(const wchar_t *key, const wchar_t *defaultText, wchar_t *buffer,
                            size_t bufferUnits) const {
    const auto it = key ? map.find(key) : map.end();
    const bool found = it != map.end();
    const std::wstring &text = found ? it->second : std::wstring(defaultText ? defaultText : L"");
    if (buffer && bufferUnits > 0) {
        // One unit is kept for the null: with 4 units, abcdef is stored as abc.
        const size_t n = text.size() < bufferUnits - 1 ? text.size() : bufferUnits - 1;
        text.copy(buffer, n);
        buffer[n] = L'\0';
    }
    return found ? TRUE : FALSE;
}
