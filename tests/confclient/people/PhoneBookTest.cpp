// The phone book's stored text and the checks of the add-number panel and the web phone book.
#include "people/PhoneBook.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using phonebook::Entry;

// Checks how the phone book is written to text and read back, and the input rules around it. Build
// turns entries of kind, name and number into one line each and lists the indices of those it left
// out, and Parse turns such text into entries again. The checks of single characters, kinds and
// web links work on plain strings and need no book. The tests share no state.
TEST(PhoneBook, BuildsAndReadsBackTheStoredLines) {
    const std::vector<Entry> entries = {{L"0", L"Home", L"02-123-4567"}, {L"1", L"Office", L"031-234-5678"}};
    const phonebook::Text built = phonebook::Build(entries);
    EXPECT_EQ(built.text, L"Home = 0;02-123-4567\nOffice = 1;031-234-5678\n");
    EXPECT_TRUE(built.leftOut.empty());
    EXPECT_EQ(phonebook::Parse(built.text), entries);
    EXPECT_EQ(phonebook::Build({}).text, L"");
}

TEST(PhoneBook, ReadsTheStoredSyntax) {
    // Parse passes over a line that yields no entry and goes on with the next: a bracketed
    // heading, a line without an equals sign, one without a name, one without a value. What
    // follows a second semicolon is dropped, so "1;0101;extra" gives kind 1 and number 0101.
    struct Case {
        const wchar_t *text;
        std::vector<Entry> expected;
    } cases[] = {
        // A name with blanks is read back without them; the value is trimmed.
        {L"Ann Lee = 2;10.0.0.7 \r\n", {{L"2", L"AnnLee", L"10.0.0.7"}}},
        {L"[BOOK]\nBob=0;555", {{L"0", L"Bob", L"555"}}},
        {L"no value\n=1;7\nEve=\n", {}},
        {L"Kim\t=\t1;0101;extra\n", {{L"1", L"Kim", L"0101"}}},
        {L"Joe=5;77\n", {{L"5", L"Joe", L"77"}}}, // an unknown kind is kept as it stands
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(phonebook::Parse(c.text), c.expected);
    }
}

TEST(PhoneBook, LeavesOutWhatDoesNotFitAndTriesTheRest) {
    std::vector<Entry> entries;
    for (int i = 0; i < 200; ++i)
        entries.push_back({L"0", L"Name" + std::to_wstring(i), L"0212345678"}); // 24 or 25 units a line
    entries.push_back({L"1", L"X", L"1"});                                      // short: still fits
    // Build skips an entry that does not fit instead of stopping there. Entry 200, the short X, is
    // therefore in the text although entry 199 before it is the last index left out.
    const phonebook::Text built = phonebook::Build(entries);
    EXPECT_LE(built.text.size(), phonebook::kMaxTextUnits);
    ASSERT_FALSE(built.leftOut.empty());
    EXPECT_EQ(std::count(built.text.begin(), built.text.end(), L'\n'),
              static_cast<long>(entries.size() - built.leftOut.size()));
    EXPECT_NE(built.text.find(L"X = 1;1\n"), std::wstring::npos);
    EXPECT_EQ(built.leftOut.back(), 199u);
}

TEST(PhoneBook, CharactersTheBookCannotHold) {
    // A zero means that no bad character was found. The bracket counts as bad only in first place:
    // "[x" is refused and "x[" passes.
    struct Case {
        const wchar_t *number, *name;
        wchar_t badNumber, badName;
    } cases[] = {
        {L"02-123*#.:@9", L"Ann", 0, 0}, {L"02a1", L"Ann", L'a', 0}, {L"1 2", L"Bo=b", L' ', L'='},
        {L"1", L"a;b", 0, L';'},         {L"1", L"[x", 0, L'['},     {L"1", L"x[", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.number) + L" / " + c.name));
        EXPECT_EQ(phonebook::FirstBadNumberChar(c.number), c.badNumber);
        EXPECT_EQ(phonebook::FirstBadNameChar(c.name), c.badName);
    }
    EXPECT_EQ(phonebook::KindImage(L"0"), 0);
    EXPECT_EQ(phonebook::KindImage(L"2"), 2);
    // Only one of the known single digits has a picture; "12" is not read as its first digit.
    EXPECT_EQ(phonebook::KindImage(L"3"), -1);
    EXPECT_EQ(phonebook::KindImage(L"12"), -1);
    EXPECT_EQ(phonebook::KindImage(L""), -1);
}

TEST(PhoneBook, WebLinksGiveNumbersAndTheBookItsOwnPages) {
    const std::wstring book = L"http://host/invite/invite_phone.asp";
    EXPECT_EQ(phonebook::NumberFromLink(L"http://phone_0212345678/", book), L"0212345678");
    EXPECT_EQ(phonebook::NumberFromLink(L"phone_031-234-5678", book), L"031-234-5678");
    EXPECT_EQ(phonebook::NumberFromLink(book, book), std::nullopt);
    // The book's own address is matched without regard to case and with a query behind it.
    EXPECT_EQ(phonebook::NumberFromLink(L"HTTP://HOST/invite/invite_phone.asp?page=2", book), std::nullopt);
}
} // namespace
