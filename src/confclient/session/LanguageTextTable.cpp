/*
 * Turns INI-like text into a flat map from key to text and builds messages from its entries.
 * LoadTextTableResource copies the library's resource into a terminated buffer and passes it to
 * ParseTextTable, which fills the map in one pass. LookUpText then reads single entries, and
 * FillText puts values into a text without using it as a format string. A table is filled once: if
 * it already holds entries, parsing leaves it untouched.
 */
#include "LanguageTextTable.h"

#include "ResourceIds.h"

#include <cstring>
#include <vector>

namespace {
bool IsSpace(wchar_t c) {
    return c == L' ';
}

std::wstring TrimSpaces(const std::wstring &text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsSpace(text[first]))
        ++first;
    while (last > first && IsSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}
} // namespace

void ParseTextTable(LanguageTextTable &table, const wchar_t *text) {
    if (!text || !*text || !table.empty())
        return;
    // A leading byte order mark is skipped; left in, it would hide a '[' at the start or become
    // part of the first key.
    const std::wstring all = text[0] == 0xFEFF ? text + 1 : text;
    std::wstring section;
    bool inSection = false;
    size_t pos = 0;
    while (pos < all.size()) {
        if (all[pos] == L'[') {
            // The name runs to the next ']', even past the line's end; the line's rest is ignored.
            const size_t close = all.find(L']', pos + 1);
            if (close == std::wstring::npos) {
                section = all.substr(pos + 1);
                inSection = true;
                break;
            }
            section = all.substr(pos + 1, close - pos - 1);
            inSection = true;
            const size_t eol = all.find(L'\n', close);
            pos = eol == std::wstring::npos ? all.size() : eol + 1;
            continue;
        }
        const size_t eol = all.find(L'\n', pos);
        const bool hasLineEnd = eol != std::wstring::npos;
        const std::wstring line = all.substr(pos, hasLineEnd ? eol - pos : std::wstring::npos);
        pos = hasLineEnd ? eol + 1 : all.size();

        std::wstring key;
        size_t i = 0;
        bool comment = false;
        // Blanks are dropped inside the key too, so "MY KEY" is stored as "MYKEY". A ';' before
        // the '=' makes the whole line a comment, and a line without '=' is ignored.
        for (; i < line.size() && line[i] != L'='; ++i) {
            if (line[i] == L';') {
                comment = true;
                break;
            }
            if (line[i] != L'\t' && line[i] != L' ' && line[i] != L'\r')
                key += line[i];
        }
        if (comment || i >= line.size())
            continue;
        std::wstring value;
        // The value is trimmed only if a line feed or a ';' ends it; a last line without a line
        // feed keeps its outer spaces.
        bool endsAtBreak = hasLineEnd;
        for (++i; i < line.size(); ++i) {
            if (line[i] == L';') {
                endsAtBreak = true;
                break;
            }
            // Further '=' signs are dropped: "A = x=y ; note" yields key "A" and value "xy".
            if (line[i] != L'=' && line[i] != L'\t' && line[i] != L'\r')
                value += line[i];
        }
        if (endsAtBreak)
            value = TrimSpaces(value);
        if (key.empty() || value.empty())
            continue;
        // Under [Main], "OK=Yes" is stored as "Main_OK". A repeated key overwrites the earlier
        // text.
        table[inSection ? section + L"_" + key : key] = value;
    }
}

std::wstring LookUpText(const LanguageTextTable &table, const std::wstring &key) {
    const auto it = table.find(key);
    return it == table.end() ? std::wstring() : it->second;
}

bool LoadTextTableResource(LanguageTextTable &table, HMODULE library) {
    const HRSRC info = ::FindResourceW(library, MAKEINTRESOURCEW(IDR_TEXT_TABLE), L"INI");
    const HGLOBAL data = info ? ::LoadResource(library, info) : nullptr;
    const DWORD bytes = info ? ::SizeofResource(library, info) : 0;
    const void *text = data ? ::LockResource(data) : nullptr;
    if (!text || bytes < sizeof(wchar_t))
        return false;
    // Copied with a terminator of our own: the resource's end is trusted only by its size.
    std::vector<wchar_t> copy(bytes / sizeof(wchar_t) + 1, L'\0');
    // Ten bytes make five units plus the terminator, and ten bytes are copied; an odd last byte is
    // left out.
    std::memcpy(copy.data(), text, copy.size() * sizeof(wchar_t) - sizeof(wchar_t));
    ParseTextTable(table, copy.data());
    // True says that the resource was read, not that it added entries.
    return true;
}

std::wstring FillText(std::wstring_view text, std::initializer_list<std::wstring_view> values) {
    std::wstring out;
    out.reserve(text.size());
    auto next = values.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        const bool placeholder =
            text[i] == L'%' && i + 1 < text.size() && (text[i + 1] == L's' || text[i + 1] == L'd');
        if (placeholder && next != values.end()) {
            out.append(*next++);
            ++i; // the value is not read again for placeholders of its own
        } else {
            out.push_back(text[i]);
        }
    }
    // "%s has %d" with Ann, 3 and x becomes "Ann has 3 x".
    for (; next != values.end(); ++next) {
        out.push_back(L' ');
        out.append(*next);
    }
    return out;
}
