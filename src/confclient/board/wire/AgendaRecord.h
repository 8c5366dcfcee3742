// The board's page record (208 bytes) and the texts the agenda builds from the board's words.
// Portable: no windows.h; texts are UTF-16 as char16_t, read little-endian from the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wire {

constexpr size_t kAgendaItemSize = 208;
// Offsets of the record's fields: page kind, group role and the three 64-byte texts.
constexpr size_t kAgendaKindAt = 8;
constexpr size_t kAgendaRoleAt = 9;
constexpr size_t kAgendaFileNameAt = 16;
constexpr size_t kAgendaPageTitleAt = 80;
constexpr size_t kAgendaDocumentTitleAt = 144;
// Each text field holds at most 32 UTF-16 units, a terminator included when there is one.
constexpr size_t kAgendaTextUnits = 32;

// A text field of the board's records: at most 32 units, ending at the first zero unit or at
// the field's end, whichever comes first. A field without a terminator is read to its end and
// never beyond.
std::u16string ReadAgendaText(const uint8_t *field);
// Writes text into a 32-unit field, cut to 31 units so that a terminator always follows; the
// rest of the field is zero-filled.
void WriteAgendaText(uint8_t *field, std::u16string_view text);

// A message text with one integer argument: the count replaces the text's one "%d" when the
// text holds exactly that one conversion ("%%" stands for a percent sign); any other text is
// not a format and gets no value (the caller shows it as it is).
std::optional<std::u16string> FormatCount(std::u16string_view text, int count);

} // namespace wire
