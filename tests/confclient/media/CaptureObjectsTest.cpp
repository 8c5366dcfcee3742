// The capture-device helpers: the smart pointer that ends objects through Destroy, capture
// formats whose media types are released by their container, and the offered-size lookup.
#include "library/BLSystemInfo.h"
#include "library/BLVideoInputDevice.h"

#include <objbase.h>

#include <gtest/gtest.h>

namespace {

int g_destroyed = 0;

class CountedDevice : public CBLVideoInputDevice {
public:
    // Because this destructor overrides the base's, deleting through a CBLVideoInputDevice pointer
    // still reaches the count.
    ~CountedDevice() override { ++g_destroyed; }
};

TEST(CaptureObjects, ObjectPointerEndsItsObjectThroughDestroyOnce) {
    // The counter is shared by the whole process, so it has to start at zero for the sums below to
    // hold.
    g_destroyed = 0;
    {
        CBLObjectPtr<CBLVideoInputDevice> first(new CountedDevice);
        CBLObjectPtr<CBLVideoInputDevice> second(std::move(first));
        EXPECT_EQ(first.Get(), nullptr);
        EXPECT_EQ(g_destroyed, 0);
        second.Reset(new CountedDevice); // the replaced object ends at once
        EXPECT_EQ(g_destroyed, 1);
        // Detach hands the object over without ending it, so the count stays at 1 and the raw
        // pointer needs a new owner, or the object would never end.
        CBLVideoInputDevice *kept = second.Detach();
        EXPECT_FALSE(second);
        CBLObjectPtr<CBLVideoInputDevice> again(kept);
        EXPECT_TRUE(again);
    }
    // One end comes from Reset and one from again leaving its scope; first and second are empty by
    // then and add nothing.
    EXPECT_EQ(g_destroyed, 2);
}

// An object whose references are counted, standing for the media type's pUnk.
class CountedUnknown : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    // The count starts at the one reference that the media type takes over. Release only counts
    // down and deletes nothing, so the objects can live on the stack and be read afterwards.
    ULONG references = 1;
};

// No AddRef is made: the media type owns the caller's reference. Both blocks come from the COM
// task allocator, which is where a media type's release gives them back.
AM_MEDIA_TYPE *NewMediaType(IUnknown *unknown, ULONG formatBytes) {
    auto *type = static_cast<AM_MEDIA_TYPE *>(::CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    *type = AM_MEDIA_TYPE{};
    type->pUnk = unknown;
    type->cbFormat = formatBytes;
    type->pbFormat = formatBytes ? static_cast<BYTE *>(::CoTaskMemAlloc(formatBytes)) : nullptr;
    return type;
}

TEST(CaptureObjects, CaptureFormatsReleaseTheirMediaTypesWithTheirArray) {
    CountedUnknown first, second;
    CBLArray<BLSYSTEM_VIDEOINPUTINFO> formats;
    formats.SetSize(2);
    ASSERT_EQ(formats.count, 2);
    formats.data[0].mediaType = NewMediaType(&first, 88);
    // A zero length leaves pbFormat null, so this element tries the release of a media type that
    // has a pUnk but no format block.
    formats.data[1].mediaType = NewMediaType(&second, 0);
    formats.data[1].videoInfo.bmiHeader.biWidth = 640;
    formats.SetSize(0);
    EXPECT_EQ(formats.count, 0);
    EXPECT_EQ(first.references, 0u);
    EXPECT_EQ(second.references, 0u);

    CountedUnknown third;
    {
        CBLArray<BLSYSTEM_VIDEOINPUTINFO> owned;
        owned.SetSize(1);
        owned.data[0].mediaType = NewMediaType(&third, 16);
    }
    EXPECT_EQ(third.references, 0u);
}

TEST(CaptureObjects, OfferedCaptureSizesMatchOnWidthAndHeightTogether) {
    CBLVideoInputDevice device;
    EXPECT_FALSE(device.HasCaptureSize(0, 0)); // an empty list matches nothing
    device.offeredSizes = {{640, 480}, {1280, 720}};
    struct Case {
        int width, height;
        BOOL expected;
    } cases[] = {
        {640, 480, TRUE},   {1280, 720, TRUE}, {640, 720, FALSE},
        {1280, 480, FALSE}, {480, 640, FALSE}, {30, 0, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(device.HasCaptureSize(c.width, c.height), c.expected);
    }
}

} // namespace
