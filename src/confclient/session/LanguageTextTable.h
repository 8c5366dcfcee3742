// The key-to-text table: INI-like UTF-16 text read once from the language resource library.
// A key written in section S is found as S followed by "_" and the key.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

using LanguageTextTable = std::unordered_map<std::wstring, std::wstring>;

// Fills an empty table; does nothing for a null or empty text or a table that holds entries.
void ParseTextTable(LanguageTextTable &table, const wchar_t *text);

// Fills an empty table from the library's text resource ("INI" 10506); FALSE when it is missing.
bool LoadTextTableResource(LanguageTextTable &table, HMODULE library);

// The key's text, empty when the key is missing.
std::wstring LookUpText(const LanguageTextTable &table, const std::wstring &key);

// The text with its "%s" and "%d" replaced, in order, by the values: texts of the table are
// never format strings. Every other '%' stays as it is ("%n", "%x", a lone '%'), and so
// do placeholders beyond the last value; values beyond the last placeholder follow the text,
// each after a space, so that a translation without its placeholder still shows them.
std::wstring FillText(std::wstring_view text, std::initializer_list<std::wstring_view> values);
