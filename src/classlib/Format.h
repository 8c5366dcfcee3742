// printf-style formatting into std::wstring. %s takes a wide string, as in the client's format
// texts: the runtime's own wide formatter is used, not the C99 one that reads %s as narrow.
#pragma once

#include <cstdarg>
#include <string>

namespace classlib {

std::wstring Format(const wchar_t *format, ...);
std::wstring FormatV(const wchar_t *format, va_list args);

// Formats into a fixed number of units, cutting longer results; the result is always
// terminated. Returns the number of units written, without the terminator.
size_t FormatInto(wchar_t *buffer, size_t units, const wchar_t *format, va_list args);

} // namespace classlib
