#include "SafeFileName.h"

#include <string_view>

namespace {

void TrimTrailingDotsAndSpaces(std::wstring &s) {
    const size_t keep = s.find_last_not_of(L". ");
    s.erase(keep == std::wstring::npos ? 0 : keep + 1);
}

wchar_t UpperAscii(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool IsDeviceStem(std::wstring_view stem) {
    std::wstring upper(stem);
    for (wchar_t &c : upper)
        c = UpperAscii(c);
    for (const wchar_t *device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (upper == device)
            return true;
    if (upper.size() != 4 || (upper.compare(0, 3, L"COM") != 0 && upper.compare(0, 3, L"LPT") != 0))
        return false;
    // COM0 to COM9 and LPT0 to LPT9, and the superscript one, two and three Windows also maps.
    const wchar_t digit = upper[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

} // namespace

std::wstring BareFileName(const std::wstring &name) {
    const size_t cut = name.find_last_of(L"\\/:");
    std::wstring bare = cut == std::wstring::npos ? name : name.substr(cut + 1);
    // "notes.txt. " would be stored as "notes.txt" anyway; ".." and "." leave nothing.
    TrimTrailingDotsAndSpaces(bare);
    return bare;
}

bool IsReservedDeviceName(const std::wstring &name) {
    std::wstring s = name;
    TrimTrailingDotsAndSpaces(s);
    // The device is named by the part before the first dot, with its trailing spaces dropped:
    // "con .txt" and "Com1.tar.gz" are devices as well.
    std::wstring_view stem(s);
    stem = stem.substr(0, stem.find(L'.'));
    const size_t end = stem.find_last_not_of(L' ');
    return IsDeviceStem(stem.substr(0, end == std::wstring_view::npos ? 0 : end + 1));
}

bool IsPlainFileName(const std::wstring &name) {
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (const wchar_t c : name)
        if (c < 32 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos)
            return false;
    if (name.back() == L'.' || name.back() == L' ')
        return false;
    return !IsReservedDeviceName(name);
}
