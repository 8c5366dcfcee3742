// The messenger's line rules that need no window: a line filled from its text with the words that
// become links found in the text's own parts, link ranges moved by the trim of old lines, the
// free name of a received file and the step a click on an invitation's Yes takes.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace messenger {

// A character range of the history, as a rich edit counts it: [min, max).
struct Range {
    long min = 0, max = 0;
    bool Empty() const { return max <= min; }
    bool operator==(const Range &) const = default;
};

struct FilledLine {
    std::wstring text;
    std::vector<Range> words; // per asked word: its last occurrence, empty when absent
};

// The text with "%s" and "%d" filled in order by the values, as the language texts are filled
// (other '%' kept; values beyond the last placeholder follow after a space). Each word is
// looked for in the text's own characters only: a value (a peer's name or file name) never
// holds a link.
FilledLine FillLine(std::wstring_view text, std::initializer_list<std::wstring_view> values,
                    std::initializer_list<std::wstring_view> words);

// A stored range after the first `removed` characters of the history were deleted: moved back,
// or empty when it lay in the deleted part.
Range AfterTrim(Range range, long removed);

// Where the history is cut when it holds more than `maxLines` lines: the character count of its
// first `cutLines` lines ('\r' ends a line), 0 when it is not over.
long TrimLength(std::wstring_view history, size_t maxLines, size_t cutLines);

// The line breaks a rich edit makes of the text: "\r\n", a lone '\r' and a lone '\n' are one each.
size_t LineBreaks(std::wstring_view text);

// The incoming file's last component (after the last '\\', '/' or ':').
std::wstring LastComponent(const std::wstring &name);

// The first of name, base(n).ext, base(n+1).ext ... that `taken` refuses, n starting at the
// counter, which moves on with each number used. A base already ending in "(k)" loses it first;
// a name without '.' gets "(n)" at its end. After kMaxUniqueNameTries taken names the answer is
// empty: no name is free.
constexpr uint32_t kMaxUniqueNameTries = 10000;
std::wstring UniqueName(std::wstring name, const std::function<bool(const std::wstring &)> &taken,
                        uint32_t &counter);

// What a click on the invitation's Yes does.
enum class YesStep {
    AlreadyInConference, // a notice, nothing sent, the links stay
    Accept,              // accept now (the listed conference is checked next)
    NotTheRoomAnyMore,   // the window's room is the invited one: a notice, then accept
    ArmSecondClick,      // a notice; the next Yes leaves the room first
    WaitForLeaving,      // second click: the room is left, the answer waits for it
};
YesStep OnInvitationYes(bool sessionInRoom, uint16_t windowRoom, uint16_t invitedRoom, bool armed);

} // namespace messenger
