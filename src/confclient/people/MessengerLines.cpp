#include "MessengerLines.h"

namespace messenger {

FilledLine FillLine(std::wstring_view text, std::initializer_list<std::wstring_view> values,
                    std::initializer_list<std::wstring_view> words) {
    FilledLine out;
    std::vector<bool> own; // per character of the result: from the text itself
    const std::wstring_view *value = values.begin();
    auto append = [&](std::wstring_view part, bool fromText) {
        out.text.append(part);
        own.insert(own.end(), part.size(), fromText);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size() && (text[i + 1] == L's' || text[i + 1] == L'd') &&
            value != values.end()) {
            append(*value++, false);
            ++i;
            continue;
        }
        append(text.substr(i, 1), true);
    }
    for (; value != values.end(); ++value) {
        append(L" ", false);
        append(*value, false);
    }
    for (std::wstring_view word : words) {
        Range found;
        for (size_t at = out.text.find(word); !word.empty() && at != std::wstring::npos;
             at = out.text.find(word, at + 1)) {
            bool whole = true;
            for (size_t k = at; k < at + word.size(); ++k)
                whole = whole && own[k];
            if (whole)
                found = {static_cast<long>(at), static_cast<long>(at + word.size())};
        }
        out.words.push_back(found);
    }
    return out;
}

Range AfterTrim(Range range, long removed) {
    if (range.Empty() || range.min < removed)
        return {};
    return {range.min - removed, range.max - removed};
}

long TrimLength(std::wstring_view history, size_t maxLines, size_t cutLines) {
    size_t lines = 0;
    size_t cut = 0;
    for (size_t i = 0; i < history.size(); ++i)
        if (history[i] == L'\r' && ++lines == cutLines)
            cut = i + 1;
    // A last line without its '\r' counts too.
    if (!history.empty() && history.back() != L'\r')
        ++lines;
    return lines > maxLines ? static_cast<long>(cut) : 0;
}

size_t LineBreaks(std::wstring_view text) {
    size_t breaks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            ++i;
        if (text[i] == L'\r' || text[i] == L'\n')
            ++breaks;
    }
    return breaks;
}

std::wstring LastComponent(const std::wstring &name) {
    const size_t cut = name.find_last_of(L"\\/:");
    return cut == std::wstring::npos ? name : name.substr(cut + 1);
}

std::wstring UniqueName(std::wstring name, const std::function<bool(const std::wstring &)> &taken,
                        uint32_t &counter) {
    for (uint32_t tries = 0; taken(name); ++tries) {
        if (tries >= kMaxUniqueNameTries)
            return {};
        const size_t dot = name.rfind(L'.');
        std::wstring base = dot == std::wstring::npos ? name : name.substr(0, dot);
        const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
        const size_t open = base.rfind(L'(');
        if (open != std::wstring::npos)
            base.resize(open);
        name = base + L"(" + std::to_wstring(counter++) + L")" + extension;
    }
    return name;
}

YesStep OnInvitationYes(bool sessionInRoom, uint16_t windowRoom, uint16_t invitedRoom, bool armed) {
    if (sessionInRoom)
        return YesStep::AlreadyInConference;
    if (windowRoom == 0xFFFF)
        return YesStep::Accept;
    if (windowRoom == invitedRoom)
        return YesStep::NotTheRoomAnyMore;
    return armed ? YesStep::WaitForLeaving : YesStep::ArmSecondClick;
}

} // namespace messenger
