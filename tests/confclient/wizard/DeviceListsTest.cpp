// The device list rules of the setup wizard's speaker and microphone pages, the lowering of a
// too-loud input and the summary's camera result, as tables.
#include "media/AVSettingRules.h"
#include "media/BLVideo_Send.h"

#include "classlib/Format.h"

#include <gtest/gtest.h>

namespace {

constexpr wchar_t kDefault[] = L"Default device";
constexpr wchar_t kUnknown[] = L"No device";

// Only Data1 is filled and the rest stays zero, so that one field tells which device an item came
// from.
GUID GuidOf(int n) {
    GUID g{};
    g.Data1 = static_cast<unsigned long>(n);
    return g;
}

// The leading true goes with a real GUID; the primary driver's entries in the tables are written
// out with false and an empty one.
SpeakerDevice Speaker(int n, const std::wstring &description) {
    return {true, GuidOf(n), description};
}

// The list's devices flag, selection and size; false when there is nothing more to check (no
// devices: one unknown item) or the size is wrong.
template <typename List> bool CheckShape(const List &list, bool hasDevices, size_t selected, size_t devices) {
    EXPECT_EQ(list.hasDevices, hasDevices);
    EXPECT_EQ(list.selected, selected);
    if (!hasDevices) {
        EXPECT_EQ(list.items.size(), 1u);
        // A failed EXPECT does not stop the function, so an empty list must not be indexed here.
        EXPECT_EQ(list.items.empty() ? L"" : list.items[0].text, kUnknown);
        return false;
    }
    EXPECT_EQ(list.items.size(), devices + 1);
    // The size is tested again because the callers index items up to the expected count; false
    // makes them go on to the next case instead of reading past the end.
    return list.items.size() == devices + 1;
}

// One device item: its shown text, and the wave-out or wave-in number it must carry.
struct Expected {
    std::wstring text;
    UINT id;
};

TEST(SpeakerList, EachItemKeepsItsOwnWaveOutDevice) {
    // 45 characters, so the wave-out list can hold only "Speakers (High Definition Audio", while
    // the item must still show the whole text.
    const std::wstring longName = L"Speakers (High Definition Audio Device) front";
    struct Case {
        const char *name;
        std::vector<SpeakerDevice> speakers;
        // The position in this vector is the expected device number: with Desk, Headset the
        // speaker Headset gets 1 although it is listed first. With no match the speaker's own
        // place counts, so Virtual B gets 1 even though only one wave-out name exists.
        std::vector<std::wstring> waveOut;
        std::wstring stored;
        bool hasDevices;
        std::vector<Expected> items; // after item 0
        // Counts from item 0, the default or the unknown item. When two items carry the stored
        // name the later one is expected: USB stands at items 1 and 2, and 2 is selected.
        size_t selected;
    } cases[] = {
        {"no device", {}, {}, L"Desk", false, {}, 0},
        {"only the primary driver", {{false, GUID{}, L"Primary Sound Driver"}}, {L"Desk"}, L"", false, {}, 0},
        // The primary entry is skipped; descriptions are trimmed and found by name in the
        // wave-out list whatever its order.
        {"matched by name",
         {{false, GUID{}, L"Primary"}, Speaker(1, L" Headset "), Speaker(2, L"Desk")},
         {L"Desk", L"Headset"},
         L"Desk",
         true,
         {{L"Headset", 1}, {L"Desk", 0}},
         2},
        {"a stale stored name selects the default",
         {Speaker(1, L"Desk")},
         {L"Desk"},
         L"Gone",
         true,
         {{L"Desk", 0}},
         0},
        // Wave-out names are cut to 31 characters.
        {"a long description matches its cut name",
         {Speaker(1, L"Desk"), Speaker(2, longName)},
         {longName.substr(0, MAXPNAMELEN - 1), L"Desk"},
         L"",
         true,
         {{L"Desk", 1}, {longName, 0}},
         0},
        // Two devices of one name take the two devices of that name, in order.
        {"equal names take distinct devices",
         {Speaker(1, L"USB"), Speaker(2, L"USB")},
         {L"USB", L"Desk", L"USB"},
         L"USB",
         true,
         {{L"USB", 0}, {L"USB", 2}},
         2},
        {"no name matches: the position stands for the device",
         {Speaker(1, L"Virtual A"), Speaker(2, L"Virtual B")},
         {L"Other"},
         L"",
         true,
         {{L"Virtual A", 0}, {L"Virtual B", 1}},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = BuildSpeakerList(kDefault, kUnknown, c.stored, c.speakers, c.waveOut);
        if (!CheckShape(list, c.hasDevices, c.selected, c.items.size()))
            continue;
        EXPECT_EQ(list.items[0].text, kDefault);
        EXPECT_FALSE(list.items[0].hasGuid);
        // The default item names no device of its own and leaves the choice to the system's wave
        // mapper.
        EXPECT_EQ(list.items[0].waveOutId, WAVE_MAPPER);
        for (size_t i = 0; i < c.items.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list.items[i + 1].text, c.items[i].text);
            EXPECT_EQ(list.items[i + 1].waveOutId, c.items[i].id);
            EXPECT_TRUE(list.items[i + 1].hasGuid);
        }
    }
}

// The wave-out names run backwards, from Out 13 at 0 to Out 0 at 13, so item i + 1 must carry 13 -
// i. Whole names have to be compared: Out 1 belongs to 12, but a match on its beginning would stop
// at Out 13 and give 0.
TEST(SpeakerList, MoreThanNineDevicesAreAllListedWithTheirDevices) {
    std::vector<SpeakerDevice> speakers;
    std::vector<std::wstring> waveOut;
    for (int i = 0; i < 14; ++i) {
        speakers.push_back(Speaker(i + 1, classlib::Format(L"Out %d", i)));
        waveOut.insert(waveOut.begin(), classlib::Format(L"Out %d", i)); // reverse order
    }
    const auto list = BuildSpeakerList(kDefault, kUnknown, L"Out 12", speakers, waveOut);
    // ASSERT rather than EXPECT, because the checks below index up to item 14.
    ASSERT_EQ(list.items.size(), 15u);
    EXPECT_EQ(list.selected, 13u);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(list.items[static_cast<size_t>(i) + 1].waveOutId, static_cast<UINT>(13 - i));
    // Speaker i was made with GUID number i + 1, so the last item, for i = 13, holds 14.
    EXPECT_EQ(list.items[14].guid.Data1, 14u);
}

// An item's place in the list and its wave-in number part ways once an entry is dropped. After the
// unreadable name at 0, Array is item 1 with number 1; without such an entry it is item 1 with
// number 0.
TEST(MicList, ItemsKeepTheWaveInIdTheyWereReadFrom) {
    struct Case {
        const char *name;
        std::vector<std::wstring> waveIn;
        std::wstring stored;
        bool hasDevices;
        std::vector<Expected> items; // after item 0
        size_t selected;
    } cases[] = {
        {"no device", {}, L"Mic", false, {}, 0},
        {"duplicates listed once, later items keep their ids",
         {L"USB Mic", L" USB Mic", L"Line", L"USB Mic "},
         L"Line",
         true,
         {{L"USB Mic", 0}, {L"Line", 2}},
         2},
        {"a device whose name cannot be read is skipped",
         {L"", L"Array"},
         L"Array",
         true,
         {{L"Array", 1}},
         1},
        {"a stale stored name selects the default", {L"Array"}, L"Gone", true, {{L"Array", 0}}, 0},
        {"no stored name selects the default", {L"Array"}, L"", true, {{L"Array", 0}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = BuildMicList(kDefault, kUnknown, c.stored, c.waveIn);
        if (!CheckShape(list, c.hasDevices, c.selected, c.items.size()))
            continue;
        EXPECT_EQ(list.items[0].engineWaveInId, WAVE_MAPPER);
        // The default item differs between its two numbers: the engine gets the mapper, the mixer
        // gets device 0. For the device items below both are the same.
        EXPECT_EQ(list.items[0].mixerWaveInId, 0u);
        for (size_t i = 0; i < c.items.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list.items[i + 1].text, c.items[i].text);
            EXPECT_EQ(list.items[i + 1].engineWaveInId, c.items[i].id);
            EXPECT_EQ(list.items[i + 1].mixerWaveInId, c.items[i].id);
        }
    }
}

// Nothing is dropped here, so Mic 11 is item 12 and keeps number 11; the stored name must not stop
// at Mic 1, which it begins with.
TEST(MicList, MoreThanNineDevicesAreAllListed) {
    std::vector<std::wstring> names;
    for (int i = 0; i < 12; ++i)
        names.push_back(classlib::Format(L"Mic %d", i));
    const auto list = BuildMicList(kDefault, kUnknown, L"Mic 11", names);
    ASSERT_EQ(list.items.size(), 13u);
    EXPECT_EQ(list.selected, 12u);
    EXPECT_EQ(list.items[12].engineWaveInId, 11u);
}

TEST(SummaryRules, CameraResultAndTooLoudInput) {
    struct Case {
        const char *name;
        bool ok;
        // Zero devices decides before the error code does: the same kErrorNoCamera gives
        // IDCT_CHECK_CAMERR with 0 devices and IDS_RET_CAMNO with 2.
        int devices;
        // A signed 32-bit long on Windows; 0xA0020004 does not fit it, and without its cast the
        // braces would reject the narrowing.
        long error;
        const wchar_t *key;
    } cases[] = {
        {"opened", true, 1, 0, L"IDS_RET_OK"},
        {"no video device, whatever the error", false, 0, CBLVideo_Send::kErrorNoCamera,
         L"IDCT_CHECK_CAMERR"},
        {"no camera at the index", false, 2, CBLVideo_Send::kErrorNoCamera, L"IDS_RET_CAMNO"},
        {"another error", false, 2, static_cast<long>(0xA0020004), L"IDMS_SVIDEO_INIT_ERROR"},
        {"no error code", false, 1, 0, L"IDMS_SVIDEO_INIT_ERROR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the characters; EXPECT_EQ would compare the two pointers.
        EXPECT_STREQ(CameraResultKey(c.ok, c.devices, c.error), c.key);
    }
    // The volume drops by 2, but only while something above zero remains: 3 becomes 1, whereas 2
    // and 0 stay as they are.
    EXPECT_EQ(LoweredRecordingVolume(50), 48);
    EXPECT_EQ(LoweredRecordingVolume(3), 1);
    EXPECT_EQ(LoweredRecordingVolume(2), 2);
    EXPECT_EQ(LoweredRecordingVolume(0), 0);
}

} // namespace
