// Fields and numbers of the page's command texts: fields separated by "\n", a missing field
// empty, numbers in decimal with anything else read as 0.
#pragma once

#include <string>

// Field n of the text; empty when the text has fewer fields.
std::wstring PageField(const std::wstring &text, size_t n);
// Leading blanks and a sign, then the digits up to the first other character; no digits read as
// 0. Large values saturate instead of wrapping.
long long PageNumber(const std::wstring &text);
