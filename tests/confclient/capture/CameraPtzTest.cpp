// The DirectShow camera control on fakes: the device found through the fake system enumerator,
// a fake capture filter with IAMCameraControl and the maker's property set, and a clock the
// test moves. Pan and tilt are clamped to the camera's range and a move asked while the motor
// still runs waits its turn; zoom keeps its position within 50 to 200; a failing step of the
// opening is reported with its own HRESULT and leaves COM as it was.
#include "FakeDirectShow.h"

#include "media/CameraPtzControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fakedshow;

struct PtzCall {
    long property, value, flags;
};

// What the camera was asked; shared by the fake and the test.
struct PtzLog {
    std::vector<PtzCall> moves;
    std::vector<std::vector<BYTE>> zooms;
    GUID zoomSet = GUID_NULL;
    DWORD zoomId = 0;
    HRESULT rangeResult = S_OK;
    bool offersProperties = true;
};

class FakePtzFilter final : public ComObject<IBaseFilter, IAMCameraControl, IKsPropertySet> {
public:
    explicit FakePtzFilter(PtzLog &log) : log(log) {}
    STDMETHODIMP QueryInterface(REFIID iid, void **out) override {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IBaseFilter)
            *out = static_cast<IBaseFilter *>(this);
        else if (iid == IID_IAMCameraControl)
            *out = static_cast<IAMCameraControl *>(this);
        else if (iid == IID_IKsPropertySet && log.offersProperties)
            *out = static_cast<IKsPropertySet *>(this);
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // IAMCameraControl: pan -100..100, tilt -60..60.
    STDMETHODIMP GetRange(long property, long *min, long *max, long *step, long *def, long *flags) override {
        *min = property == CameraControl_Pan ? -100 : -60;
        *max = -*min;
        *step = 1;
        *def = 0;
        *flags = 3;
        return log.rangeResult;
    }
    STDMETHODIMP Set(long property, long value, long flags) override {
        log.moves.push_back({property, value, flags});
        return S_OK;
    }
    NOT_USED(Get(long, long *, long *))
    // IKsPropertySet
    STDMETHODIMP Set(REFGUID set, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data,
                     DWORD length) override {
        EXPECT_EQ(instance, nullptr);
        EXPECT_EQ(instanceLength, 0u);
        log.zoomSet = set;
        log.zoomId = id;
        const BYTE *b = static_cast<const BYTE *>(data);
        log.zooms.emplace_back(b, b + length);
        return S_OK;
    }
    NOT_USED(Get(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD, DWORD *))
    NOT_USED(QuerySupported(REFGUID, DWORD, DWORD *))
    // IBaseFilter
    NOT_USED(GetClassID(CLSID *))
    NOT_USED(Stop())
    NOT_USED(Pause())
    NOT_USED(Run(REFERENCE_TIME))
    NOT_USED(GetState(DWORD, FILTER_STATE *))
    NOT_USED(SetSyncSource(IReferenceClock *))
    NOT_USED(GetSyncSource(IReferenceClock **))
    NOT_USED(EnumPins(IEnumPins **))
    NOT_USED(FindPin(LPCWSTR, IPin **))
    NOT_USED(QueryFilterInfo(FILTER_INFO *))
    NOT_USED(JoinFilterGraph(IFilterGraph *, LPCWSTR))
    NOT_USED(QueryVendorInfo(LPWSTR *))

private:
    PtzLog &log;
};

class CameraPtz : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDevice first;
        first.name = L"Another camera";
        FakeDevice orbit;
        orbit.name = L"QuickCam Orbit/Sphere AF";
        auto *filter = new FakePtzFilter(log);
        orbit.filter = classlib::ComPtr<IUnknown>(static_cast<IBaseFilter *>(filter));
        filter->Release();
        com.system.devices = {first, orbit};
    }
    // The thread's COM state: a second initialisation answers S_FALSE while it is started.
    static bool ComStartedHere() {
        const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(hr))
            ::CoUninitialize();
        return hr == S_FALSE;
    }
    PtzLog log;
    FakeCom com;
    uint32_t now = 1000;
    CameraPtzControl ptz{com, [this] { return now; }};
};

TEST_F(CameraPtz, PanAndTiltAreClampedRelativeAndWaitForTheMotor) {
    ASSERT_EQ(ptz.Open(1), S_OK);
    EXPECT_EQ(ptz.Pan(65), S_OK);
    EXPECT_EQ(ptz.BusyUntil(), 1000u + 725u);
    // Asked while the motor runs: kept in order, nothing sent yet.
    EXPECT_EQ(ptz.Tilt(30), S_FALSE);
    EXPECT_EQ(ptz.Pan(-500), S_FALSE);
    ASSERT_EQ(log.moves.size(), 1u);
    now += 724;
    EXPECT_EQ(ptz.RunDue(), 1u);
    EXPECT_EQ(log.moves.size(), 1u);
    now += 1;
    EXPECT_EQ(ptz.RunDue(), 375u) << "the tilt went, the pan waits for it";
    ASSERT_EQ(log.moves.size(), 2u);
    now += 375;
    EXPECT_EQ(ptz.RunDue(), 0u);
    ASSERT_EQ(log.moves.size(), 3u);
    EXPECT_FALSE(ptz.HasWaiting());
    const PtzCall expected[] = {
        {CameraControl_Pan, 65, 0x12}, {CameraControl_Tilt, 30, 0x12}, {CameraControl_Pan, -100, 0x12}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.moves[i].property, expected[i].property);
        EXPECT_EQ(log.moves[i].value, expected[i].value);
        EXPECT_EQ(log.moves[i].flags, expected[i].flags);
    }
    EXPECT_EQ(ptz.BusyUntil(), now + 1075u) << "the clamped pan of 100";
    // Once the motor is free a move goes at once.
    now += 2000;
    EXPECT_EQ(ptz.Tilt(-70), S_OK);
    EXPECT_EQ(log.moves.back().value, -60);
}

TEST_F(CameraPtz, AHeldMoveKeepsOneStepPerAxisWaitingAndReleaseDropsIt) {
    ASSERT_EQ(ptz.Open(1), S_OK);
    // A held button repeats every 100 ms; a step of 10 keeps the motor busy 175 ms.
    ASSERT_EQ(ptz.Pan(10), S_OK);
    for (int i = 0; i < 20; ++i) {
        now += 100;
        ptz.Pan(10);
        ptz.Tilt(-10);
        ptz.RunDue();
        SCOPED_TRACE(i);
        ASSERT_LE(ptz.WaitingCount(), 2u) << "one waiting step per axis";
    }
    const size_t sent = log.moves.size();
    EXPECT_GE(sent, 2u);
    // 2 s of holding sent at most a motor's worth of steps, not one per repeat.
    EXPECT_LE(sent, 2000u / CameraPtzControl::MotorWaitMs(10) + 2u);
    // Released: nothing that waited goes out afterwards.
    ptz.ClearWaiting();
    now += 10000;
    EXPECT_EQ(ptz.RunDue(), 0u);
    EXPECT_EQ(log.moves.size(), sent);
}

TEST_F(CameraPtz, ZoomTracksItsPositionWithinItsRangeAndSendsTheStepAsIs) {
    ASSERT_EQ(ptz.Open(1), S_OK);
    const struct { long delta, position; } rows[] = {{10, 60}, {-20, 50}, {200, 200}, {-5, 195}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.delta);
        EXPECT_EQ(ptz.Zoom(r.delta), S_OK);
        EXPECT_EQ(ptz.ZoomPosition(), r.position);
        ASSERT_EQ(log.zooms.back().size(), 16u);
        const BYTE *v = log.zooms.back().data();
        EXPECT_EQ(*reinterpret_cast<const uint32_t *>(v), 0x12u);
        EXPECT_EQ(*reinterpret_cast<const uint32_t *>(v + 4), 0u);
        EXPECT_EQ(*reinterpret_cast<const uint32_t *>(v + 8), 0u);
        EXPECT_EQ(*reinterpret_cast<const int32_t *>(v + 12), r.delta);
    }
    EXPECT_EQ(log.zoomSet, CameraPtzControl::kZoomPropertySet);
    EXPECT_EQ(log.zoomId, 3u);
    EXPECT_TRUE(log.moves.empty());
}

TEST_F(CameraPtz, AFailingStepOfTheOpeningIsReportedAndLeavesTheObjectClosed) {
    const struct {
        const char *name;
        int device;
        HRESULT bag, range;
        bool properties;
        HRESULT expected;
    } rows[] = {
        {"the property bag", 1, E_ACCESSDENIED, S_OK, true, E_ACCESSDENIED},
        {"no device of that index", 5, S_OK, S_OK, true, HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS)},
        {"no property set", 1, S_OK, S_OK, false, E_NOINTERFACE},
        {"no range", 1, S_OK, E_PROP_ID_UNSUPPORTED, true, E_PROP_ID_UNSUPPORTED},
    };
    ASSERT_FALSE(ComStartedHere());
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        com.system.devices[1].bagResult = r.bag;
        log.rangeResult = r.range;
        log.offersProperties = r.properties;
        EXPECT_EQ(ptz.Open(r.device), r.expected);
        EXPECT_FALSE(ptz.IsOpen());
        EXPECT_EQ(ptz.Pan(10), 1);
        EXPECT_EQ(ptz.Zoom(10), 1);
        EXPECT_FALSE(ComStartedHere()) << "COM ended with the failed opening";
    }
    EXPECT_TRUE(log.moves.empty());
    // A good opening keeps COM until Close.
    com.system.devices[1].bagResult = S_OK;
    log.rangeResult = S_OK;
    log.offersProperties = true;
    ASSERT_EQ(ptz.Open(1), S_OK);
    EXPECT_TRUE(ComStartedHere());
    ptz.Close();
    EXPECT_FALSE(ComStartedHere());
}

TEST_F(CameraPtz, AnEmptyDeviceCategoryFailsTheOpening) {
    com.system.devices.clear();
    EXPECT_TRUE(FAILED(ptz.Open(0)));
    EXPECT_FALSE(ptz.IsOpen());
}

} // namespace
