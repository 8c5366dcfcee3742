// The messenger's plain rules as tables: the window's place from the saved position and the
// room frame, the stored form, and the colour in front of a received text.
#include "people/MessengerText.h"

#include <gtest/gtest.h>

namespace {

using messenger::Box;

// Each row feeds one saved text and compares all four numbers. With a frame and nothing saved the
// window is centred on it: x = 100 + 400 - 113 = 387, y = 50 + 300 - 172 = 178. A place past the
// work area is pulled back until the window fits: 1280 - 300 = 980 and 1024 - 300 = 724.
TEST(MessengerText, PlaceFromTheSavedPosition) {
    constexpr int kMin = 226, kWorkW = 1280, kWorkH = 1024;
    const Box frame{100, 50, 800, 600};
    const struct {
        const char *name;
        const wchar_t *saved;
        bool onFrame;
        Box want;
    } rows[] = {
        {"first run", L"", false, {0, 0, kMin, 345}},
        {"first run, on a shown frame", L"", true, {100 + 400 - kMin / 2, 50 + 300 - 345 / 2, kMin, 345}},
        {"narrow", L"10,20,100,400", false, {10, 20, kMin, 400}},
        {"height 244 becomes 345", L"10,20,300,244", false, {10, 20, 300, 345}},
        {"height 245 stays", L"10,20,300,245", false, {10, 20, 300, 245}},
        {"negative place", L"-5,-9,300,300", false, {0, 0, 300, 300}},
        {"past the work area", L"1200,1000,300,300", false, {980, 724, 300, 300}},
        {"missing fields", L"7", false, {7, 0, kMin, 345}},
        {"garbage", L"a,b,c,d", false, {0, 0, kMin, 345}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const Box got = messenger::PlaceWindow(r.saved, kMin, kWorkW, kWorkH, r.onFrame ? &frame : nullptr);
        EXPECT_EQ(got.x, r.want.x);
        EXPECT_EQ(got.y, r.want.y);
        EXPECT_EQ(got.width, r.want.width);
        EXPECT_EQ(got.height, r.want.height);
    }
    // Writing does not clamp: -3 is stored as it is, and a negative place becomes 0 when the text
    // is read back.
    EXPECT_EQ(messenger::PlacementText({-3, 4, 327, 411}), L"-3,4,327,411");
}

// Two hex digits make one channel, and the message starts behind the sixth character. Digits that
// run out leave the rest at 0, so "abc" gives AB, 0C, 00. In the last row "zz" counts as 0 and
// "%s%n" must come through as plain text, not as a format.
TEST(MessengerText, ColourInFrontOfAReceivedText) {
    const struct {
        const wchar_t *text;
        uint8_t r, g, b;
        const wchar_t *message;
    } rows[] = {
        {L"ff8000hello", 0xFF, 0x80, 0x00, L"hello"},
        {L"0A0b0Cx", 0x0A, 0x0B, 0x0C, L"x"},
        {L"ff8000", 0xFF, 0x80, 0x00, L""},
        {L"ab", 0xAB, 0, 0, L""},
        {L"abc", 0xAB, 0x0C, 0, L""},
        {L"", 0, 0, 0, L""},
        {L"zz0000%s%n", 0, 0, 0, L"%s%n"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(r.text)));
        const messenger::ColouredText got = messenger::SplitColour(r.text);
        EXPECT_EQ(got.red, r.r);
        EXPECT_EQ(got.green, r.g);
        EXPECT_EQ(got.blue, r.b);
        EXPECT_EQ(got.message, r.message);
    }
}

} // namespace
