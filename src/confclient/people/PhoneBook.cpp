/*
 * Converts the phone book between its stored text and a list of entries, and checks what may go
 * into it. Build writes one line per entry and Parse reads such lines back, so the two must agree
 * on the separators '=', ';' and the line end. FirstBadNameChar guards those separators in a name.
 * NumberFromLink serves the web phone book instead and takes the number out of a link. The
 * functions share no state, so they can be called in any order.
 */
#include "PhoneBook.h"

#include <cwctype>

namespace phonebook {

namespace {
std::wstring Lower(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t &c : out)
        c = static_cast<wchar_t>(std::towlower(c));
    return out;
}
std::wstring_view TrimBlanks(std::wstring_view s) {
    const size_t first = s.find_first_not_of(L' ');
    if (first == std::wstring_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(L' ') - first + 1);
}
} // namespace

Text Build(const std::vector<Entry> &entries) {
    Text out;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        // An entry {"0", "Kim", "021234"} becomes "Kim = 0;021234" and a line end; Parse drops the
        // blanks round '=' again.
        const std::wstring line = e.name + L" = " + e.kind + L";" + e.number + L"\n";
        // The line end counts towards the limit. With 3990 units stored, a line of 12 is left out,
        // yet a following one of 9 still fits and makes exactly 3999.
        if (out.text.size() + line.size() <= kMaxTextUnits)
            out.text += line;
        else
            out.leftOut.push_back(i);
    }
    return out;
}

std::vector<Entry> Parse(std::wstring_view text) {
    std::vector<Entry> entries;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find(L'\n', pos);
        if (eol == std::wstring_view::npos)
            eol = text.size();
        const std::wstring_view line = text.substr(pos, eol - pos);
        // After a last line without a line end this is one past the size, which ends the loop.
        pos = eol + 1;
        if (line.empty() || line[0] == L'[')
            continue;
        const size_t equals = line.find(L'=');
        if (equals == std::wstring_view::npos)
            continue;
        std::wstring name;
        for (wchar_t c : line.substr(0, equals))
            if (c != L' ' && c != L'\t' && c != L'\r')
                name += c;
        std::wstring value;
        for (wchar_t c : line.substr(equals + 1))
            if (c != L'=' && c != L'\t' && c != L'\r')
                value += c;
        const std::wstring_view trimmed = TrimBlanks(value);
        if (name.empty() || trimmed.empty())
            continue;
        // Without a ';' the whole value is the kind and the number stays empty. "0;0212;x" gives
        // kind "0" and number "0212"; what follows the second ';' is dropped.
        const size_t semicolon = trimmed.find(L';');
        Entry e{std::wstring(trimmed.substr(0, semicolon)), name, {}};
        if (semicolon != std::wstring_view::npos) {
            const std::wstring_view rest = trimmed.substr(semicolon + 1);
            e.number = std::wstring(rest.substr(0, rest.find(L';')));
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

wchar_t FirstBadNumberChar(std::wstring_view number) {
    for (wchar_t c : number)
        if (!((c >= L'0' && c <= L'9') || std::wstring_view(L"-*#.:@").find(c) != std::wstring_view::npos))
            return c;
    return 0;
}

wchar_t FirstBadNameChar(std::wstring_view name) {
    // Parse skips a line that begins with '[' as a section line, so such a name would be lost on
    // reading. Further inside the name a '[' does no harm.
    if (!name.empty() && name[0] == L'[')
        return L'[';
    for (wchar_t c : name)
        if (c == L'=' || c == L';' || c == L'\n' || c == L'\r')
            return c;
    return 0;
}

int KindImage(std::wstring_view kind) {
    if (kind.size() == 1 && kind[0] >= L'0' && kind[0] <= L'2')
        return kind[0] - L'0';
    return -1;
}

std::optional<std::wstring> NumberFromLink(std::wstring_view target, std::wstring_view bookAddress) {
    const std::wstring url = Lower(target);
    const std::wstring book = Lower(bookAddress);
    if (url.compare(0, book.size(), book) == 0)
        return std::nullopt;
    // "phone_0212345678" and the like: the scheme, the host's slashes and the prefix go.
    constexpr std::wstring_view kStrip = L"http://phone_";
    size_t at = 0;
    while (at < url.size() && kStrip.find(url[at]) != std::wstring_view::npos)
        ++at;
    std::wstring number;
    for (size_t i = at; i < url.size(); ++i)
        if (url[i] != L'/')
            number += url[i];
    return number;
}

} // namespace phonebook
