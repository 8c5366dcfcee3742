// The dial pad's own phone book as the server keeps it: one line "name = kind;number\n" per
// entry, at most 3999 characters in all, and the checks the add-number panel and the web phone
// book make. Plain functions on strings, no windows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace phonebook {

// kind: "0" voice call, "1" video call, "2" hardware terminal.
struct Entry {
    std::wstring kind, name, number;
    bool operator==(const Entry &) const = default;
};

// The longest text the session keeps (its buffer holds one unit more for the terminator).
constexpr size_t kMaxTextUnits = 3999;

struct Text {
    std::wstring text;
    std::vector<size_t> leftOut; // indexes of entries whose line did not fit
};
// Lines in entry order; a line that would pass the limit is left out and later ones still tried.
Text Build(const std::vector<Entry> &entries);

// The entries of a stored text: section lines skipped, the name without blanks, tabs and
// carriage returns, the value's first ';' field the kind and the second the number.
std::vector<Entry> Parse(std::wstring_view text);

// The first character a number may not hold ('0'..'9', '-', '*', '#', '.', ':', '@' allowed);
// 0 when there is none.
wchar_t FirstBadNumberChar(std::wstring_view number);
// The first character that would break the stored line ('=', ';', a line end, a leading '[');
// 0 when there is none.
wchar_t FirstBadNameChar(std::wstring_view name);

// The row's image for a kind code; -1 (no image) for anything but "0", "1" and "2".
int KindImage(std::wstring_view kind);

// The tool tip of a row's name and number cells: "kind / name / number" with the kind's text
// (the keys of the voice, video and hardware calls; the code itself for any other kind). lookUp
// gives a key's text.
template <typename LookUp> std::wstring CellTip(const Entry &e, LookUp lookUp) {
    const wchar_t *const keys[] = {L"IDS_MENU_VOICECALL", L"IDS_MENU_VIDEOCALL", L"IDS_MENU_HWCALL"};
    const int image = KindImage(e.kind);
    return (image >= 0 ? std::wstring(lookUp(keys[image])) : e.kind) + L" / " + e.name + L" / " + e.number;
}

// A navigation of the web phone book: nullopt when it stays on the book's own pages (the target
// begins with the book's address, compared in lower case), else the number the link carries.
std::optional<std::wstring> NumberFromLink(std::wstring_view target, std::wstring_view bookAddress);

} // namespace phonebook
