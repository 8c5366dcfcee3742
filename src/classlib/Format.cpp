/*
 * Formats text with the C runtime's wide formatter, either into a string measured to fit or into a
 * fixed buffer that cuts. Those routes need a format that matches its arguments. FormatIntegers
 * instead checks each conversion itself and formats one value at a time.
 */
#include "Format.h"

#include <cwchar>
#include <stdio.h>

namespace classlib {

std::wstring FormatV(const wchar_t *format, va_list args) {
    if (!format)
        return {};
    // Measuring uses up a va_list, so it works on a copy and args remains good for the second
    // pass.
    va_list counting;
    va_copy(counting, args);
    const int length = ::_vscwprintf(format, counting);
    va_end(counting);
    if (length <= 0)
        return {};
    // The extra unit holds the terminator: "%d" with 42 measures 2, allocates 3 and is trimmed to
    // 2.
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
    // Counted from the buffer, since the formatter returns a negative number on a cut: with 4
    // units, "12345" becomes "123" and gives 3.
    return std::wcslen(buffer);
}

std::optional<std::wstring> FormatIntegers(const std::wstring &format, std::initializer_list<int> values) {
    std::wstring out;
    const int *next = values.begin();
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != L'%') {
            out.push_back(format[i++]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            out.push_back(L'%');
            i += 2;
            continue;
        }
        // One conversion: flags, width, precision, then the conversion letter.
        size_t end = i + 1;
        // wcschr also matches the terminator of its set, so a null character in the format needs
        // its own test.
        while (end < format.size() && std::wcschr(L"-+ #0", format[end]) && format[end] != L'\0')
            ++end;
        while (end < format.size() && format[end] >= L'0' && format[end] <= L'9')
            ++end;
        if (end < format.size() && format[end] == L'.') {
            ++end;
            while (end < format.size() && format[end] >= L'0' && format[end] <= L'9')
                ++end;
        }
        // "%05d" passes with end on the 'd'; "%ld" and "%*d" stop at 'l' and '*' and are refused,
        // as is a conversion with no value left.
        if (end >= format.size() || !std::wcschr(L"diuxX", format[end]) || format[end] == L'\0' ||
            next == values.end() || end - i > 16)
            return std::nullopt;
        const std::wstring conversion = format.substr(i, end - i + 1);
        wchar_t piece[64] = {};
        ::_snwprintf(piece, 63, conversion.c_str(), *next++);
        out += piece;
        i = end + 1;
    }
    // Leftover values refuse the format too: "%d" with two values gives nullopt.
    if (next != values.end())
        return std::nullopt;
    return out;
}

} // namespace classlib
