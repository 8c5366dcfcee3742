/*
 * Cuts a text into newline-separated fields and reads decimal numbers, turning what is missing or
 * malformed into an empty string or 0.
 */
#include "PageText.h"

#include "shell/LoginText.h"

#include <cwctype>
#include <vector>

std::wstring PageField(const std::wstring &text, size_t n) {
    const std::vector<std::wstring> fields = SplitFields(text, L'\n');
    return n < fields.size() ? fields[n] : std::wstring();
}

long long PageNumber(const std::wstring &text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    long long value = 0;
    // Digits stop counting once value reaches 2^40, so it stays below 1.1e13 and negating it
    // cannot overflow.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        if (value < (1LL << 40))
            value = value * 10 + (text[i] - L'0');
    return negative ? -value : value;
}
