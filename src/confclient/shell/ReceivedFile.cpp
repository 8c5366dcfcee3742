#include "shell/ReceivedFile.h"

#include <string_view>

namespace {

// Enough for any folder a user keeps; beyond it the folder is taken as full.
constexpr unsigned kLastNumber = 9999;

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

bool SomethingIsThere(const std::wstring &path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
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

std::wstring NumberedFileName(const std::wstring &bareName, unsigned number) {
    // A leading dot starts the name, not an extension (".profile" -> ".profile (2)").
    const size_t dot = bareName.find_last_of(L'.');
    const size_t split = dot == std::wstring::npos || dot == 0 ? bareName.size() : dot;
    return bareName.substr(0, split) + L" (" + std::to_wstring(number) + L")" + bareName.substr(split);
}

ReceivedFile CreateReceivedFile(const std::wstring &folder, const std::wstring &name) {
    ReceivedFile made;
    const std::wstring bare = BareFileName(name);
    if (bare.empty()) {
        made.refusal = L"no file name";
    } else if (IsReservedDeviceName(bare)) {
        made.refusal = L"a device name";
    } else if (folder.empty()) {
        made.refusal = L"no folder to store it in";
    }
    if (made.refusal) {
        made.error = ERROR_INVALID_NAME;
        return made;
    }
    std::wstring base = folder;
    if (base.back() != L'\\' && base.back() != L'/')
        base += L'\\';
    for (unsigned number = 1; number <= kLastNumber; ++number) {
        made.path = base + (number == 1 ? bare : NumberedFileName(bare, number));
        // CREATE_NEW: the file is ours only when this call made it, so a file that appears
        // between a look and the creation is never replaced.
        made.file.Reset(::CreateFileW(made.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (made.file) {
            made.error = ERROR_SUCCESS;
            return made;
        }
        made.error = ::GetLastError();
        // A folder of that name gives "access denied" rather than "exists": taken all the same.
        if (made.error != ERROR_FILE_EXISTS && made.error != ERROR_ALREADY_EXISTS &&
            !SomethingIsThere(made.path))
            return made;
    }
    return made;
}
