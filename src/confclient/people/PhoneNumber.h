// The dial pad's number rules: grouping for the display, phone number or terminal address, and
// the call word of the call request. Plain functions of the entered text.
#pragma once

#include <cstdint>
#include <string>

namespace phonenumber {

// Digits, '*' and '#' only: a phone number; anything else is a terminal address.
bool IsPhoneNumber(const std::wstring &digits);
// The number grouped with '-' for the display ("02-1234-5678", "010-1234-5678"); a terminal
// address or an empty text is shown as it stands.
std::wstring Group(const std::wstring &digits);
// The call request's first word: 1 for a phone number, 3 for a terminal address, bit 4 for a
// voice call.
uint32_t CallWord(bool phoneNumber, bool voice);

} // namespace phonenumber
