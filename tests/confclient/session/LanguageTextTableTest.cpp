#include "session/LanguageTextTable.h"

#include <gtest/gtest.h>

namespace {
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
    EXPECT_EQ(LookUpText(t, L"A"), L"");
}

TEST(LanguageTextTable, LinesThatStoreNothing) {
    const auto t = Parse(L";K=commented\nNoEquals\nEmpty=\n=novalue\nLast= keeps ");
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(LookUpText(t, L"Last"), L" keeps "); // last line without a line end keeps its spaces
}

TEST(LanguageTextTable, UnclosedSectionSwallowsTheRest) {
    const auto t = Parse(L"A=1\n[IDS\nB=2\n");
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(LookUpText(t, L"A"), L"1");
}

TEST(LanguageTextTable, LaterKeyReplacesAndAFilledTableIsLeftAlone) {
    LanguageTextTable t = Parse(L"[S]\nK=1\nK=2\n");
    EXPECT_EQ(LookUpText(t, L"S_K"), L"2");
    ParseTextTable(t, L"[S]\nK=3\nNew=4\n");
    EXPECT_EQ(LookUpText(t, L"S_K"), L"2");
    EXPECT_EQ(LookUpText(t, L"S_New"), L"");
    LanguageTextTable empty;
    ParseTextTable(empty, nullptr);
    ParseTextTable(empty, L"");
    EXPECT_TRUE(empty.empty());
}
