#include "Format.h"

#include <cwchar>
#include <stdio.h>

namespace classlib {

std::wstring FormatV(const wchar_t *format, va_list args) {
    if (!format)
        return {};
    va_list counting;
    va_copy(counting, args);
    const int length = ::_vscwprintf(format, counting);
    va_end(counting);
    if (length <= 0)
        return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::_vsnwprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::wstring Format(const wchar_t *format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = FormatV(format, args);
    va_end(args);
    return text;
}

size_t FormatInto(wchar_t *buffer, size_t units, const wchar_t *format, va_list args) {
    if (!buffer || units == 0)
        return 0;
    buffer[0] = L'\0';
    if (!format)
        return 0;
    // _vsnwprintf leaves the buffer unterminated when the text fills it.
    ::_vsnwprintf(buffer, units - 1, format, args);
    buffer[units - 1] = L'\0';
    return std::wcslen(buffer);
}

} // namespace classlib
