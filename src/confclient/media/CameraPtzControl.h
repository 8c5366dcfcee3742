// CameraPtzControl: pan and tilt through IAMCameraControl and zoom through the camera maker's
// property set (IKsPropertySet) of a DirectShow camera, for the own video window's camera. The
// motor needs time after each pan or tilt; rather than sleeping on the user-interface thread the
// object keeps the tick it is free again, and a pan or tilt asked before then waits (the latest
// one of each axis, in order) until its owner calls RunDue or a release drops it (ClearWaiting). COM is started by Open and ended by Close on every path.
// User-interface thread only.
#pragma once

#include "library/BLVideoInputDevice.h"

#include "classlib/ComPtr.h"

#include <windows.h>
#include <strmif.h>
#include <uuids.h>

#include <cstdint>
#include <deque>
#include <functional>

class CameraPtzControl {
public:
    using Clock = std::function<uint32_t()>;
    static constexpr long kZoomMin = 50, kZoomMax = 200;
    static constexpr long kZoomProperty = 3;
    static const GUID kZoomPropertySet;
    static constexpr long kRelativeManual = 0x12; // CameraControl_Flags_Manual | relative

    explicit CameraPtzControl(CBLComCalls &com = CBLComCalls::System(), Clock clock = nullptr);
    ~CameraPtzControl();
    CameraPtzControl(const CameraPtzControl &) = delete;
    CameraPtzControl &operator=(const CameraPtzControl &) = delete;

    // Opens the video input device of that index: 0 on success, else the failing HRESULT with
    // the object left closed.
    HRESULT Open(int deviceIndex);
    void Close();
    bool IsOpen() const { return open; }

    // A relative pan or tilt, clamped to the camera's range; 1 when not open; S_FALSE when it
    // waits for the motor (RunDue sends it).
    HRESULT Pan(long value);
    HRESULT Tilt(long value);
    // A relative zoom; the tracked position stays within 50 to 200, the camera gets delta as is.
    HRESULT Zoom(long delta);

    // Sends the waiting moves whose turn has come; the milliseconds until the next one may go,
    // 0 when none waits.
    DWORD RunDue();
    bool HasWaiting() const { return !waiting.empty(); }
    size_t WaitingCount() const { return waiting.size(); }
    // The button was released: moves not yet sent are dropped.
    void ClearWaiting() { waiting.clear(); }
    uint32_t BusyUntil() const { return busyUntil; }
    long ZoomPosition() const { return zoom; }

    // The motor's time after a pan or tilt of that many units.
    static DWORD MotorWaitMs(long value) {
        return static_cast<DWORD>(10 * (value < 0 ? -value : value) + 75);
    }

private:
    struct Range {
        long min = 0, max = 0, step = 0, def = 0, flags = 0;
    };
    struct Move {
        long property;
        long value;
    };
    HRESULT Step(long property, long value);
    HRESULT Send(long property, long value);
    uint32_t Now() const;

    CBLComCalls &com;
    Clock clock;
    long zoom = kZoomMin;
    classlib::ComPtr<ICreateDevEnum> deviceEnum;
    classlib::ComPtr<IEnumMoniker> monikers;
    classlib::ComPtr<IMoniker> moniker;
    classlib::ComPtr<IPropertyBag> bag;
    classlib::ComPtr<IBaseFilter> filter;
    classlib::ComPtr<IAMCameraControl> control;
    classlib::ComPtr<IKsPropertySet> properties;
    Range pan, tilt;
    bool open = false;
    bool comStarted = false;
    uint32_t busyUntil = 0;
    bool busy = false;
    std::deque<Move> waiting;
};
