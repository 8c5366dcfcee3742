/*
 * Moves text between fixed 64-byte fields and UTF-16 strings, and puts a count into a message
 * text. Units are built from single bytes, so neither the host's byte order nor the field's
 * alignment matters. A null field reads as an empty text, and writing to one does nothing.
 */
#include "AgendaRecord.h"

namespace wire {

std::u16string ReadAgendaText(const uint8_t *field) {
    std::u16string text;
    if (!field)
        return text;
    for (size_t i = 0; i < kAgendaTextUnits; ++i) {
        const char16_t unit = static_cast<char16_t>(field[2 * i] | (field[2 * i + 1] << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

void WriteAgendaText(uint8_t *field, std::u16string_view text) {
    if (!field)
        return;
    for (size_t i = 0; i < kAgendaTextUnits; ++i) {
        const char16_t unit = i + 1 < kAgendaTextUnits && i < text.size() ? text[i] : u'\0';
        field[2 * i] = static_cast<uint8_t>(unit & 0xFF);
        field[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
}

std::optional<std::u16string> FormatCount(std::u16string_view text, int count) {
    std::u16string out;
    int conversions = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 1 >= text.size())
            return std::nullopt;
        const char16_t next = text[++i];
        // With count 3, "%d of 5%%" gives "3 of 5%". A second "%d" raises conversions to 2 and
        // falls through to the failure branch, as "%s" does.
        if (next == u'%') {
            out.push_back(u'%');
        } else if (next == u'd' && ++conversions == 1) {
            for (char c : std::to_string(count))
                out.push_back(static_cast<char16_t>(c));
        } else {
            return std::nullopt;
        }
    }
    if (conversions != 1)
        return std::nullopt;
    return out;
}

} // namespace wire
