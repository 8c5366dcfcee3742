// The device layer and the capture size manager against fake devices: a fake system enumerator,
// monikers and property bags, a fake graph builder and crossbar, and the stand-in camera's filter
// made in-process with the formats each case needs. Wine's own filter graph takes the filter.
#include "FakeDirectShow.h"
#include "StandinCameraFilter.h"

#include "media/CaptureSizeManager.h"

#include "classlib/ComPtr.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using classlib::ComObject;
using standincamera::Format;
using standincamera::Formats;

using namespace fakedshow;

// Each test describes its devices in com.system and then hands com to the list or size manager
// under test, which reaches the fakes through it. The fakes read that state live, so a test can
// change the devices or a failure code between two calls on the same object. The lists and
// managers are locals of the test body and are gone before TearDown ends COM.
class FakeDevicesTest : public ::testing::Test {
protected:
    // S_FALSE, the answer when the thread already has COM, passes as well; either success needs
    // its own CoUninitialize, which TearDown makes.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { ::CoUninitialize(); }
    FakeCom com;
};

// The first list is what the pin offers, the second what its capabilities name; most cases want
// the two to agree.
Formats Same(std::vector<Format> sizes) {
    return {sizes, sizes};
}
// A camera with this name (none for NULL) and these formats.
FakeDevice Camera(const wchar_t *name, Formats formats = {}) {
    FakeDevice device;
    if (name)
        device.name = name;
    device.formats = std::move(formats);
    return device;
}

// Keeps a null string apart from an empty one, and spares std::wstring a null pointer, so that a
// missing text shows up as a readable mismatch.
std::wstring Text(BSTR text) {
    return text ? text : L"(null)";
}

// The recorded error is independent of the result: in the third row the middle device fails with
// E_FAIL from its bag, yet the call returns TRUE with A and C listed. A failing display name does
// not even drop its device, it only leaves E_OUTOFMEMORY as the last code.
TEST_F(FakeDevicesTest, EnumerationListsReadableDevicesInOrder) {
    FakeDevice full = Camera(L"Full");
    full.extras = true;
    const FakeDevice unnamed = Camera(nullptr);
    FakeDevice nameless = Camera(L"No display name");
    nameless.displayNameFails = true;
    struct Case {
        const char *name;
        std::vector<FakeDevice> devices;
        HRESULT createEnumerator;
        BOOL result;
        std::vector<std::wstring> listed;
        uint32_t code; // recorded last; 0 = not checked
    } cases[] = {
        {"no device", {}, S_OK, FALSE, {}, 0x80070103u},
        {"enumerator not available", {Camera(L"A")}, REGDB_E_CLASSNOTREG, FALSE, {}, 0x80040154u},
        {"two devices", {full, Camera(L"Plain")}, S_OK, TRUE, {L"Full", L"Plain"}, 0},
        // One faulty driver does not hide the others.
        {"a device without a name",
         {Camera(L"A"), unnamed, Camera(L"C")},
         S_OK,
         TRUE,
         {L"A", L"C"},
         0x80004005u},
        {"only a device without a name", {unnamed}, S_OK, FALSE, {}, 0x80004005u},
        {"a display name that fails",
         {nameless, Camera(L"B")},
         S_OK,
         TRUE,
         {L"No display name", L"B"},
         0x8007000Eu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        com.system.devices = c.devices;
        com.system.createEnumerator = c.createEnumerator;
        // A new list for each row, so that no device or error code of the row before can satisfy
        // this one.
        CBLInputDevice list(com);
        EXPECT_EQ(list.EnumDevices(&CLSID_VideoInputDeviceCategory), c.result);
        // Fatal, because the loop below indexes the expected names by the list's own count.
        ASSERT_EQ(list.devices.count, static_cast<int>(c.listed.size()));
        for (int i = 0; i < list.devices.count; ++i)
            EXPECT_EQ(Text(list.devices.data[i].friendlyName), c.listed[static_cast<size_t>(i)]);
        if (c.code) {
            EXPECT_EQ(static_cast<uint32_t>(list.GetLastErrorCode()), c.code);
            ASSERT_NE(list.GetLastErrorText(), nullptr);
        }
    }

    // The optional properties, present and absent; the display name opens the device.
    com.system.devices = {full, Camera(L"Plain"), nameless};
    // Set again so that this part does not depend on what the last row left behind.
    com.system.createEnumerator = S_OK;
    CBLInputDevice list(com);
    ASSERT_TRUE(list.EnumDevices(&CLSID_VideoInputDeviceCategory));
    const BLSYSTEM_DEVICEINFO &a = list.devices.data[0], &b = list.devices.data[1], &n = list.devices.data[2];
    EXPECT_EQ(Text(a.description), L"a fake camera");
    EXPECT_EQ(Text(a.devicePath), L"\\\\?\\fake#1");
    // The bag gives the text "7", so this also covers the conversion to a number.
    EXPECT_EQ(a.waveInId, 7);
    EXPECT_EQ(Text(a.displayName), L"fake:0");
    EXPECT_EQ(b.description, nullptr);
    EXPECT_EQ(b.devicePath, nullptr);
    // A property the bag lacks becomes null, or 0 for a number, and is no reason to refuse the
    // device.
    EXPECT_EQ(b.waveInId, 0);
    EXPECT_EQ(n.displayName, nullptr);
}

// Sizes with an index here are 320x240 (2), 640x480 (3) and 1280x720 (5); 800x600 and 352x288 have
// none and count as 0. In the third row 352x288 is read last, so the last entry holds it with
// index 0 while the largest and smallest sizes stay at 2. In the fourth row 1920x1080 stands only
// among the capabilities, so it is neither flagged nor remembered as last.
TEST_F(FakeDevicesTest, ProbeFlagsStandardSizesAndFallsBackOnTheLastOneSeen) {
    struct Case {
        const char *name;
        Formats formats;
        std::vector<int> flagged;
        int largest, smallest, preferred640, preferred;
        CaptureSizeEntry last;
    } cases[] = {
        {"640x480 and 1280x720",
         Same({{640, 480, false}, {1280, 720, false}}),
         {3, 5},
         5,
         3,
         3,
         3,
         {1280, 720, 5, 1}},
        {"only 800x600", Same({{800, 600, false}}), {}, 0, 0, 0, 0, {800, 600, 0, 1}},
        {"320x240 twice, 352x288 last",
         Same({{320, 240, false}, {320, 240, false}, {352, 288, false}}),
         {2},
         2,
         2,
         2,
         2,
         {352, 288, 0, 1}},
        {"a capability the pin does not list",
         {{{640, 480, false}}, {{640, 480, false}, {1920, 1080, false}}},
         {3},
         3,
         3,
         3,
         3,
         {640, 480, 3, 1}},
        {"VideoInfo2 only", Same({{1280, 720, true}}), {}, 0, 0, 0, 0, {0, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        com.system.devices = {Camera(L"Cam", c.formats)};
        CCaptureSizeManager sizes(com);
        ASSERT_TRUE(sizes.EnumVideoDevices());
        ASSERT_TRUE(sizes.ProbeCaptureSizes(0)) << sizes.Device().GetLastErrorCode();
        // Runs over unflagged indexes too, so a flag too many fails as surely as one missing.
        // Index 0 is expected unsupported in every row, even where the last entry's sizeIndex is
        // 0.
        for (int index = 0; index <= 7; ++index)
            EXPECT_EQ(sizes.IsSizeSupported(index) != FALSE,
                      std::find(c.flagged.begin(), c.flagged.end(), index) != c.flagged.end())
                << "size " << index;
        EXPECT_EQ(sizes.GetLargestSize(), c.largest);
        EXPECT_EQ(sizes.GetSmallestSize(), c.smallest);
        // Both arguments expect the same answer in each row; in the first it is 3, although the
        // larger 5 is supported.
        EXPECT_EQ(sizes.GetPreferredSize(TRUE), c.preferred640);
        EXPECT_EQ(sizes.GetPreferredSize(FALSE), c.preferred);
        const CaptureSizeEntry last = sizes.LastProbed();
        EXPECT_EQ(last.width, c.last.width);
        EXPECT_EQ(last.height, c.last.height);
        EXPECT_EQ(last.sizeIndex, c.last.sizeIndex);
        // Holds even for the VideoInfo2 row, where no size was taken and width and height are 0.
        EXPECT_EQ(last.used, 1u);
    }
}

// One manager is probed several times in a row, so whatever an earlier probe leaves behind would
// show in the next result.
TEST_F(FakeDevicesTest, EachProbeDescribesItsOwnDevice) {
    // The second camera's capabilities name 640x480, which only the first one's pin offers.
    com.system.devices = {Camera(L"First", Same({{640, 480, false}})),
                          Camera(L"Second", {{{320, 240, false}}, {{640, 480, false}, {320, 240, false}}})};
    CCaptureSizeManager sizes(com);
    ASSERT_TRUE(sizes.EnumVideoDevices());
    EXPECT_EQ(sizes.GetDeviceName(2), nullptr);
    ASSERT_TRUE(sizes.ProbeCaptureSizes(0));
    EXPECT_TRUE(sizes.IsSizeSupported(3));
    ASSERT_TRUE(sizes.ProbeCaptureSizes(1));
    // Fails if the flag of the first camera survives, or if the second one's capability is
    // believed without its pin offering the size.
    EXPECT_FALSE(sizes.IsSizeSupported(3));
    EXPECT_TRUE(sizes.IsSizeSupported(2));
    // Two capabilities but one format: only 320x240 is in both lists.
    EXPECT_EQ(sizes.Device().formats.count, 1);

    // Beyond the list: everything cleared, FALSE.
    EXPECT_FALSE(sizes.ProbeCaptureSizes(2));
    // Size 2 was supported after the previous probe, so this shows that the failed call cleared
    // it.
    EXPECT_FALSE(sizes.IsSizeSupported(2));

    // A device that does not open is not read at all, and says why.
    com.system.parse = MK_E_SYNTAX;
    // The count is taken before the failing parse; if it stays the same, no filter was bound for a
    // device whose name could not be parsed.
    const int binds = com.system.filterBinds;
    EXPECT_FALSE(sizes.ProbeCaptureSizes(0));
    EXPECT_EQ(com.system.filterBinds, binds);
    EXPECT_FALSE(sizes.IsSizeSupported(3));
    EXPECT_EQ(sizes.Device().GetLastErrorCode(), MK_E_SYNTAX);
}

// Of the seven input pins three are kept, in pin order: 1, 4096, 12 and 14 are left out. The index
// passed to the getters counts the kept inputs, not the pins, so input 1 is the type 2 found at
// pin 3.
TEST_F(FakeDevicesTest, CrossbarListsVideoInputsInPinOrder) {
    FakeDevice device = Camera(L"Tuner card", Same({{720, 480, false}}));
    device.crossbar = {1, 3, 4096, 2, 12, 11, 14};
    com.system.devices = {device, Camera(L"No crossbar", Same({{320, 240, false}}))};
    CCaptureSizeManager sizes(com);
    ASSERT_TRUE(sizes.EnumVideoDevices());
    ASSERT_TRUE(sizes.ProbeCaptureSizes(0));
    ASSERT_EQ(sizes.GetCrossbarInputCount(), 3);
    const int types[] = {3, 2, 11};
    const wchar_t *names[] = {L"S-Video", L"Video Composite", L"Video USB"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sizes.GetCrossbarInputType(i), types[i]);
        EXPECT_STREQ(sizes.GetCrossbarInputName(i), names[i]);
    }
    // An index outside the kept inputs gives -1 for the type and null for the name, on either side
    // of the range.
    EXPECT_EQ(sizes.GetCrossbarInputType(3), -1);
    EXPECT_EQ(sizes.GetCrossbarInputName(-1), nullptr);
    EXPECT_STREQ(PhysicalConnectorName(14), L"Unknown Type");

    // The second device has no crossbar; the inputs of the first must not remain.
    ASSERT_TRUE(sizes.ProbeCaptureSizes(1));
    EXPECT_EQ(sizes.GetCrossbarInputCount(), 0);
    EXPECT_EQ(sizes.GetCrossbarInputName(0), nullptr);
}

} // namespace
