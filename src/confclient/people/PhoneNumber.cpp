/*
 * Decides whether an entered text is a phone number, groups it for display and builds the call
 * word from that answer.
 */
#include "PhoneNumber.h"

namespace phonenumber {

bool IsPhoneNumber(const std::wstring &digits) {
    for (wchar_t c : digits)
        if (!((c >= L'0' && c <= L'9') || c == L'*' || c == L'#'))
            return false;
    return true;
}

std::wstring Group(const std::wstring &digits) {
    std::wstring text = digits;
    const size_t n = text.size();
    // IsPhoneNumber accepts an empty text, hence the separate length test.
    if (n == 0 || !IsPhoneNumber(text))
        return text;
    // Positions count in the text as it grows: the second one counts the first '-'.
    size_t first = 0, second = 0;
    // "0212345678" has 10 digits: '-' at 2 gives "02-12345678", then '-' at 7 gives
    // "02-1234-5678".
    if (text.rfind(L"02", 0) == 0) {
        if (n >= 3 && n <= 6)
            first = 2;
        else if (n == 9)
            first = 2, second = 6;
        else if (n >= 7)
            first = 2, second = 7;
    } else {
        if (n >= 4 && n <= 7)
            first = 3;
        else if (n == 8)
            first = 4;
        else if (n == 9 || n == 10)
            first = 3, second = 7;
        else if (n >= 11)
            first = 3, second = 8;
    }
    if (first)
        text.insert(first, 1, L'-');
    if (second)
        text.insert(second, 1, L'-');
    return text;
}

uint32_t CallWord(bool phoneNumber, bool voice) {
    // A voice call to a phone number gives 1 | 16 = 17, to a terminal address 19.
    return (phoneNumber ? 1u : 3u) | (voice ? 1u << 4 : 0u);
}

} // namespace phonenumber
