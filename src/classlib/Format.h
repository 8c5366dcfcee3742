// printf-style formatting into std::wstring. %s takes a wide string, as in the client's format
// texts: the runtime's own wide formatter is used, not the C99 one that reads %s as narrow.
#pragma once

#include <cstdarg>
#include <initializer_list>
#include <optional>
#include <string>

namespace classlib {

std::wstring Format(const wchar_t *format, ...);
std::wstring FormatV(const wchar_t *format, va_list args);

// Formats into a fixed number of units, cutting longer results; the result is always
// terminated. Returns the number of units written, without the terminator.
size_t FormatInto(wchar_t *buffer, size_t units, const wchar_t *format, va_list args);

// Fills a format that comes from outside the program (a text of the language table) with
// integers: only when it holds exactly as many conversions as values, each an integer one (d, i,
// u, x or X with flags, width and precision but no '*' and no length), "%%" aside. Anything
// else answers nothing, and the caller shows the text as it is.
std::optional<std::wstring> FormatIntegers(const std::wstring &format, std::initializer_list<int> values);

} // namespace classlib
