/*
 * Cleans, splits and classifies the command line text without keeping any state. SplitFields is
 * the base for both ParseLoginText and MaskLoginPassword, which therefore count fields alike.
 * IsRecordingText in turn uses ParseLoginText to tell a path from a login that merely contains a
 * slash.
 */
#include "LoginText.h"

#include <cwctype>

std::wstring NormalizeCommandLine(const std::wstring &raw) {
    const size_t first = raw.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return {};
    const size_t last = raw.find_last_not_of(L" \t");
    std::wstring text = raw.substr(first, last - first + 1);
    // The second quote must be the last character, so "a" "b" keeps its quotes, and the size test
    // leaves a lone quote alone.
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"' &&
        text.find(L'"', 1) == text.size() - 1)
        text = text.substr(1, text.size() - 2);
    return text;
}

std::vector<std::wstring> SplitFields(const std::wstring &text, wchar_t separator) {
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        if (end == std::wstring::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, end - start));
        // May equal the text's length after a trailing separator; substr accepts that, so "a,b,"
        // gives a third, empty field.
        start = end + 1;
    }
}

namespace {
bool IsDecimal(const std::wstring &text) {
    if (text.empty())
        return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9')
            return false;
    return true;
}

bool EqualsNoCase(const std::wstring &a, const wchar_t *b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    // Both texts must end together, so a mere prefix does not match.
    return i == a.size() && b[i] == L'\0';
}
} // namespace

std::optional<LoginFields> ParseLoginText(const std::wstring &text) {
    const std::vector<std::wstring> f = SplitFields(text, L',');
    // The count is tested first, which makes reading f[1] valid. An empty port fails too.
    if ((f.size() != 9 && f.size() != 5) || !IsDecimal(f[1]))
        return std::nullopt;
    LoginFields login;
    login.server = f[0];
    login.port = f[1];
    login.id = f[2];
    // In the short form the password is field 3, and name, webWindow, groupCode and library stay
    // empty.
    if (f.size() == 5) {
        login.shortForm = true;
        login.password = f[3];
        login.executeMode = f[4];
        return login;
    }
    login.name = f[3];
    login.password = f[4];
    login.webWindow = f[5];
    login.groupCode = f[6];
    login.executeMode = f[7];
    login.library = f[8];
    return login;
}

bool IsPlayerWord(const std::wstring &text) {
    return EqualsNoCase(text, L"vlplayer") || EqualsNoCase(text, L"ztplayer");
}

bool IsRecordingText(const std::wstring &text, bool (*fileExists)(const std::wstring &path)) {
    if (IsPlayerWord(text))
        return true;
    if (text.find_first_of(L"/\\") == std::wstring::npos)
        return false;
    // Asked before the login parse, so an existing file wins even if its path reads as a login. A
    // null callback skips this step.
    if (fileExists && fileExists(text))
        return true;
    // "srv,80,id,a/b,1" parses and is a login; "C:\rec\a" is one field and counts as a recording
    // even if no such file exists.
    return !ParseLoginText(text).has_value();
}

std::wstring MaskLoginPassword(const std::wstring &text) {
    // Masks by field count alone, so a malformed login still keeps its password out of the log.
    std::vector<std::wstring> f = SplitFields(text, L',');
    // The indexes must follow the password's place in ParseLoginText: 3 in the short form, 4 in
    // the full one.
    if (f.size() == 5)
        f[3] = L"****";
    else if (f.size() >= 9)
        f[4] = L"****";
    else
        return text;
    std::wstring masked;
    for (size_t i = 0; i < f.size(); ++i) {
        if (i)
            masked += L',';
        masked += f[i];
    }
    return masked;
}
