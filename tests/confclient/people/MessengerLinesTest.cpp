// The messenger's window-free rules: which characters of a filled line may become links, the
// link ranges after the trim of old lines, the free name of a received file and the step of a
// click on an invitation's Yes.
#include "people/MessengerLines.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using messenger::Range;

// FillLine must find the link words in the template's own characters, because a filled-in value
// such as a file name may contain them too. In "Take %s? Yes or No" the template has Yes at 9; the
// 10 characters of "Yes No.txt" replace the 2 of "%s", so the range moves by 8 to {17, 20}.
TEST(MessengerLines, LinkWordsAreFoundInTheTextsOwnCharactersOnly) {
    struct Case {
        const char *name;
        const wchar_t *text;
        std::initializer_list<std::wstring_view> values;
        const wchar_t *filled;
        // Ranges are half-open character positions in the filled text: {12, 15} covers 12 to 14.
        // An empty range means that the word gives no link.
        Range yes, no;
    } cases[] = {
        {"the last of the text's own words",
         L"Yes? %s. Yes or No",
         {L"a.txt"},
         L"Yes? a.txt. Yes or No",
         {12, 15},
         {19, 21}},
        {"a file name holding the words never takes them",
         L"Take %s? Yes or No",
         {L"Yes No.txt"},
         L"Take Yes No.txt? Yes or No",
         {17, 20},
         {24, 26}},
        {"a value after the last word is passed over",
         L"Yes or No: %s",
         {L"No Yes"},
         L"Yes or No: No Yes",
         {0, 3},
         {7, 9}},
        {"a text without the words has no links", L"%s sent", {L"Yes"}, L"Yes sent", {}, {}},
        {"values beyond the placeholders follow and stay plain",
         L"Join? Yes or No",
         {L"No"},
         L"Join? Yes or No No",
         {6, 9},
         {13, 15}},
        {"a '%' that is no placeholder stays",
         L"100% Yes or No %x",
         {},
         L"100% Yes or No %x",
         {5, 8},
         {12, 14}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const messenger::FilledLine line = messenger::FillLine(c.text, c.values, {L"Yes", L"No"});
        EXPECT_EQ(line.text, c.filled);
        // There is one entry for each word asked for, in the order given, even when the word is
        // not found. The check also guards the indexing below.
        ASSERT_EQ(line.words.size(), 2u);
        EXPECT_EQ(line.words[0], c.yes);
        EXPECT_EQ(line.words[1], c.no);
    }
}

// A cut of 200 characters moves a range back by 200, so {500, 503} becomes {300, 303}. A range
// that starts before the cut is dropped whole, even if its end survives, as with {199, 202}.
TEST(MessengerLines, TrimMovesRangesBackOrDropsThem) {
    EXPECT_EQ(messenger::AfterTrim({500, 503}, 200), (Range{300, 303}));
    EXPECT_EQ(messenger::AfterTrim({200, 203}, 200), (Range{0, 3}));
    EXPECT_TRUE(messenger::AfterTrim({199, 202}, 200).Empty()); // cut through
    EXPECT_TRUE(messenger::AfterTrim({10, 13}, 200).Empty());
    EXPECT_TRUE(messenger::AfterTrim({}, 0).Empty());
    EXPECT_EQ(messenger::AfterTrim({10, 13}, 0), (Range{10, 13}));
}

TEST(MessengerLines, TheThousandAndFirstLineCutsTheFirstTwoHundred) {
    std::wstring history;
    for (int i = 0; i < 1000; ++i)
        history += L"line " + std::to_wstring(i) + L"\r";
    // The limit itself is still allowed; only a line beyond it triggers the cut.
    EXPECT_EQ(messenger::TrimLength(history, 1000, 200), 0); // 1000 lines: kept
    const std::wstring more = history + L"last\r";
    const long cut = messenger::TrimLength(more, 1000, 200);
    // Zero means nothing to cut, so this must hold before the value is used as an offset.
    ASSERT_GT(cut, 0);
    EXPECT_EQ(more.substr(static_cast<size_t>(cut), 9), L"line 200\r");
    // "\r\n" counts as one break, while a lone "\n" or "\r" counts as one each.
    EXPECT_EQ(messenger::LineBreaks(L"a\r\nb\nc\rd"), 3u);
    EXPECT_EQ(messenger::LineBreaks(L"\n*State\nx\r\n"), 3u);
    // An unfinished last line counts as a line too.
    EXPECT_GT(messenger::TrimLength(history + L"open", 1000, 200), 0);
}

TEST(MessengerLines, AReceivedNameTakesTheFirstFreeNumber) {
    struct Case {
        const char *name;
        const wchar_t *offered;
        std::set<std::wstring> folder;
        const wchar_t *stored;
        // The counter is left at the next number to try: after a(2).txt it is 3, and a name that
        // was free at once leaves it at 1.
        uint32_t counterAfter;
    } cases[] = {
        {"a free name stays", L"a.txt", {L"b.txt"}, L"a.txt", 1},
        {"beside a.txt and a(1).txt it becomes a(2).txt", L"a.txt", {L"a.txt", L"a(1).txt"}, L"a(2).txt", 3},
        {"the case of the stored name does not matter", L"Report.TXT", {L"report.txt"}, L"Report(1).TXT", 2},
        {"a name without '.' gets its number at the end", L"README", {L"readme"}, L"README(1)", 2},
        {"the last '.' splits off the extension", L"x.tar.gz", {L"x.tar.gz"}, L"x.tar(1).gz", 2},
        {"an offered number is replaced, not stacked", L"a(7).txt", {L"a(7).txt"}, L"a(1).txt", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t counter = 1;
        const std::wstring stored = messenger::UniqueName(
            c.offered,
            [&](const std::wstring &n) {
                // The comparison ignores case, as Windows file names do, so Report.TXT collides
                // with report.txt.
                for (const std::wstring &f : c.folder)
                    if (_wcsicmp(f.c_str(), n.c_str()) == 0)
                        return true;
                return false;
            },
            counter);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(counter, c.counterAfter);
    }
    // Every name taken: the search stops after its bound and finds none.
    uint32_t counter = 1;
    size_t asked = 0;
    // The predicate reports every name as taken and counts its calls. The offered name is asked
    // first and the numbered ones follow, hence the bound plus one; an empty result means no free
    // name.
    EXPECT_EQ(messenger::UniqueName(
                  L"a.txt", [&](const std::wstring &) { return ++asked > 0; }, counter),
              L"");
    EXPECT_EQ(asked, static_cast<size_t>(messenger::kMaxUniqueNameTries) + 1);
    // Backslash, slash and colon all end a component, so no part of the sender's path is kept.
    EXPECT_EQ(messenger::LastComponent(L"C:\\Users\\ann/docs:a.txt"), L"a.txt");
    EXPECT_EQ(messenger::LastComponent(L"plain.txt"), L"plain.txt");
}

// The order of the checks matters: being in a conference wins over everything, even an armed
// click. After that come no room (0xFFFF), then the invited room itself, and only for a different
// room does the armed flag decide between arming and waiting.
TEST(MessengerLines, InvitationYesSteps) {
    using messenger::YesStep;
    struct Case {
        const char *name;
        bool inRoom;
        uint16_t windowRoom, invitedRoom;
        bool armed;
        YesStep step;
    } cases[] = {
        {"in any conference: never answered", true, 0xFFFF, 4, false, YesStep::AlreadyInConference},
        {"in a conference, even armed", true, 3, 4, true, YesStep::AlreadyInConference},
        {"in no room: accepted", false, 0xFFFF, 4, false, YesStep::Accept},
        {"the window still names the invited room", false, 4, 4, false, YesStep::NotTheRoomAnyMore},
        {"a stale other room: the first click arms", false, 3, 4, false, YesStep::ArmSecondClick},
        {"a stale other room: the second click waits for leaving", false, 3, 4, true,
         YesStep::WaitForLeaving},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messenger::OnInvitationYes(c.inRoom, c.windowRoom, c.invitedRoom, c.armed), c.step);
    }
}

} // namespace
