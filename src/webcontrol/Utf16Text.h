// The channel texts' portable form (char16_t, webcontrol/wire) and the Win32 side's (wchar_t)
// hold the same UTF-16 units; these convert at the boundary.
#pragma once

#include <string>

namespace webctl {

inline std::u16string U16(const std::wstring &text) {
    return std::u16string(text.begin(), text.end());
}

inline std::wstring Wide(const std::u16string &text) {
    return std::wstring(text.begin(), text.end());
}

} // namespace webctl
