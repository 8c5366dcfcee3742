// The board's page-record texts and the count text of the delete question.
#include "board/wire/AgendaRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace {

// Builds the 64-byte field by hand, low byte first, so the reader is tested apart from
// WriteAgendaText. Shorter texts are followed by zeros; a text of 32 units fills the field and
// leaves no terminator.
std::array<uint8_t, 64> Field(const std::u16string &units) {
    std::array<uint8_t, 64> field{};
    for (size_t i = 0; i < units.size() && i < 32; ++i) {
        field[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        field[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    return field;
}

TEST(AgendaRecord, TextFieldsStopAtTheTerminatorOrAtTheirEnd) {
    struct Row {
        const char *name;
        std::u16string stored;
        std::u16string read;
    } rows[] = {
        {"empty", u"", u""},
        {"short", u"p_001_1", u"p_001_1"},
        {"31 units and the terminator", std::u16string(31, u'a'), std::u16string(31, u'a')},
        {"32 units, no terminator: the field's end bounds it", std::u16string(32, u'b'),
         std::u16string(32, u'b')},
        {"units beyond the terminator are not read", std::u16string(u"ab\0cd", 5), u"ab"},
        {"a unit above 0xFF", u"\u00e9\u4e00", u"\u00e9\u4e00"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The record goes on after the field: its bytes must not be read into the text.
        std::array<uint8_t, 80> bytes{};
        const auto field = Field(r.stored);
        std::copy(field.begin(), field.end(), bytes.begin());
        // Reading one unit too far would append 0x7878 to the 32-unit text and fail the
        // comparison.
        std::fill(bytes.begin() + 64, bytes.end(), uint8_t{'x'});
        EXPECT_EQ(wire::ReadAgendaText(bytes.data()), r.read);
    }
}

TEST(AgendaRecord, WrittenTextsKeepATerminatorAndRoundTrip) {
    std::array<uint8_t, 64> field;
    // Nonzero filler, so any byte the writer leaves untouched shows up below.
    field.fill(0xEE);
    wire::WriteAgendaText(field.data(), u"Slides.ppt");
    EXPECT_EQ(wire::ReadAgendaText(field.data()), u"Slides.ppt");
    EXPECT_EQ(field[63], 0);
    // Slides.ppt has 10 units and takes bytes 0 to 19, so byte 20 is the first one behind the
    // text.
    EXPECT_EQ(field[20], 0) << "the rest of the field is cleared";
    wire::WriteAgendaText(field.data(), std::u16string(40, u'z'));
    // The writer cuts at 31 units to keep the last one for the terminator, although the reader
    // would accept 32.
    EXPECT_EQ(wire::ReadAgendaText(field.data()), std::u16string(31, u'z'));
}

// A doubled percent sign is a literal and does not count as a conversion. Everything else but a
// single plain %d gives no text at all, so callers must handle the empty optional.
TEST(AgendaRecord, OnlyATextWithExactlyOneCountIsAFormat) {
    struct Row {
        const char *name;
        std::u16string text;
        std::optional<std::u16string> out;
    } rows[] = {
        {"one %d", u"Delete %d pages?", u"Delete 3 pages?"},
        {"percent sign", u"%d pages (100%%)", u"3 pages (100%)"},
        {"no conversion", u"Delete the pages?", std::nullopt},
        {"two counts", u"%d of %d", std::nullopt},
        {"a text conversion", u"Delete %s?", std::nullopt},
        {"a width", u"Delete %5d pages", std::nullopt},
        {"a lone percent at the end", u"%d pages %", std::nullopt},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Compares optionals: a row expecting nullopt is not satisfied by an empty string.
        EXPECT_EQ(wire::FormatCount(r.text, 3), r.out);
    }
}

} // namespace
