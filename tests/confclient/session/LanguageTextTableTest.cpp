/*
 * Checks how language text becomes a key-to-text table and how its texts are filled with values.
 * The parsing tests build a table from a literal and read it back by lookup, where a missing key
 * gives an empty string. The filling test needs no table and runs rows of text, values and
 * expected result.
 */
#include "session/LanguageTextTable.h"

#include <gtest/gtest.h>

namespace {
// Starts from an empty table each time, since parsing into a filled one changes nothing.
LanguageTextTable Parse(const wchar_t *text) {
    LanguageTextTable table;
    ParseTextTable(table, text);
    return table;
}
} // namespace

TEST(LanguageTextTable, SectionsPrefixKeysAndValuesAreTrimmed) {
    const auto t = Parse(L"\xFEFFTOP=1\r\n[IDS]ignored\r\nA = x y \r\nB\t=3\n[IDMS]\nA=menu;comment\nC==4\n");
    EXPECT_EQ(LookUpText(t, L"TOP"), L"1");
    EXPECT_EQ(LookUpText(t, L"IDS_A"), L"x y");
    EXPECT_EQ(LookUpText(t, L"IDS_B"), L"3");
    EXPECT_EQ(LookUpText(t, L"IDMS_A"), L"menu");
    EXPECT_EQ(LookUpText(t, L"IDMS_C"), L"4");
    // The section name is part of the key, so a bare A finds nothing.
    EXPECT_EQ(LookUpText(t, L"A"), L"");
}

TEST(LanguageTextTable, LinesThatStoreNothing) {
    const auto t = Parse(L";K=commented\nNoEquals\nEmpty=\n=novalue\nLast= keeps ");
    // The count matters because a lookup cannot tell a missing key from one stored with an empty
    // value, as "Empty=" might be.
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(LookUpText(t, L"Last"), L" keeps "); // last line without a line end keeps its spaces
}

TEST(LanguageTextTable, UnclosedSectionSwallowsTheRest) {
    const auto t = Parse(L"A=1\n[IDS\nB=2\n");
    // One entry means B=2 was stored neither bare nor under IDS.
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(LookUpText(t, L"A"), L"1");
}

TEST(LanguageTextTable, LaterKeyReplacesAndAFilledTableIsLeftAlone) {
    LanguageTextTable t = Parse(L"[S]\nK=1\nK=2\n");
    EXPECT_EQ(LookUpText(t, L"S_K"), L"2");
    // Even the unused key New is not added.
    ParseTextTable(t, L"[S]\nK=3\nNew=4\n");
    EXPECT_EQ(LookUpText(t, L"S_K"), L"2");
    EXPECT_EQ(LookUpText(t, L"S_New"), L"");
    LanguageTextTable empty;
    ParseTextTable(empty, nullptr);
    ParseTextTable(empty, L"");
    EXPECT_TRUE(empty.empty());
}

// Table texts are filled by plain replacement: nothing in a text or a value is read as a format.
TEST(LanguageTextTable, FillTextReplacesPlaceholdersInOrderAndNothingElse) {
    // In "%%s" the first % stays and %s is replaced, giving "%v". Each leftover value is appended
    // after a space, so an empty text with "bob" becomes " bob".
    const struct {
        const char *name;
        const wchar_t *text;
        std::initializer_list<std::wstring_view> values;
        const wchar_t *expected;
    } rows[] = {
        {"one name", L"%s has joined the conference.", {L"Ann"}, L"Ann has joined the conference."},
        {"a number", L"Reconnecting in %d seconds.", {L"10"}, L"Reconnecting in 10 seconds."},
        {"in order, mixed", L"%s: %d of %s", {L"a", L"2", L"b"}, L"a: 2 of b"},
        {"hostile: more placeholders than values", L"%s%s%s%n", {L"x"}, L"x%s%s%n"},
        {"no values at all", L"%s and %d stay", {}, L"%s and %d stay"},
        {"other conversions stay", L"%x %n %p %ls %5d %%s %", {L"v"}, L"%x %n %p %ls %5d %v %"},
        {"a value is not read again", L"%s then %s", {L"%s%n", L"end"}, L"%s%n then end"},
        {"a lone % at the end", L"100%", {}, L"100%"},
        {"more values than placeholders follow the text",
         L"No such user:",
         {L"bob", L"2"},
         L"No such user: bob 2"},
        {"an empty text", L"", {L"bob"}, L" bob"},
        {"an empty value", L"[%s]", {L""}, L"[]"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(FillText(r.text, r.values), r.expected);
    }
}
