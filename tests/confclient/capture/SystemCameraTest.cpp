// The device layer over Wine's own DirectShow: with no camera the enumerator answers that the
// category is empty; with the stand-in camera registered it is listed, and its probe flags the
// three standard sizes its pin offers, never the capability its pin does not list nor the
// VideoInfo2 one.
#include "TestSupport.h"

#include "media/CaptureSizeManager.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const std::wstring kCamera = testsupport::BinFolder() + L"\\StandinCamera.dll";

class SystemCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        // A run that ended early may have left the camera registered.
        testsupport::CallLibraryEntry(kCamera, "DllUnregisterServer");
    }
    void TearDown() override {
        testsupport::CallLibraryEntry(kCamera, "DllUnregisterServer");
        ::CoUninitialize();
    }
};

TEST_F(SystemCameraTest, NoCameraRegisteredIsAnEmptyCategory) {
    CCaptureSizeManager sizes;
    EXPECT_FALSE(sizes.EnumVideoDevices());
    EXPECT_EQ(static_cast<uint32_t>(sizes.Device().GetLastErrorCode()), 0x80070103u);
    EXPECT_EQ(sizes.GetDeviceCount(), 0);
    EXPECT_EQ(sizes.GetDeviceName(0), nullptr);
    EXPECT_FALSE(sizes.ProbeCaptureSizes(0));
    EXPECT_EQ(sizes.GetLargestSize(), 0);
}

TEST_F(SystemCameraTest, RegisteredCameraIsListedWithTheSizesItsPinOffers) {
    ASSERT_HRESULT_SUCCEEDED(testsupport::CallLibraryEntry(kCamera, "DllRegisterServer"));
    CCaptureSizeManager sizes;
    ASSERT_TRUE(sizes.EnumVideoDevices()) << sizes.Device().GetLastErrorCode();
    ASSERT_EQ(sizes.GetDeviceCount(), 1);
    ASSERT_NE(sizes.GetDeviceName(0), nullptr);
    EXPECT_STREQ(sizes.GetDeviceName(0), L"Velmora Test Camera");
    const wchar_t *text = sizes.Device().GetLastErrorText();
    ASSERT_TRUE(sizes.ProbeCaptureSizes(0)) << (text ? text : L"");
    for (int index = 1; index <= 7; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(sizes.IsSizeSupported(index) != FALSE, index == 2 || index == 3 || index == 5);
    }
    EXPECT_EQ(sizes.GetLargestSize(), 5);
    EXPECT_EQ(sizes.GetSmallestSize(), 2);
    EXPECT_EQ(sizes.GetPreferredSize(TRUE), 3);
    EXPECT_EQ(sizes.GetCrossbarInputCount(), 0); // no crossbar
    EXPECT_EQ(sizes.GetCrossbarInputName(0), nullptr);
    EXPECT_EQ(sizes.GetCrossbarInputType(0), -1);
}

} // namespace
