/*
 * Drives a DirectShow camera's pan, tilt and zoom without blocking while the motor runs. Open
 * walks from the device enumerator to the camera's interfaces and reads the pan and tilt ranges.
 * Pan and Tilt go through Step, which either sends at once or queues the move; the owner has to
 * call RunDue again after the time it returns, because nothing here runs on its own. Zoom bypasses
 * this queue. Open, Close and the destructor have to run on one thread, since COM is started and
 * ended per thread.
 */
#include "CameraPtzControl.h"

#include "shell/ClientLog.h"

#include <algorithm>

// The camera maker's zoom property set; its meaning is the driver's.
const GUID CameraPtzControl::kZoomPropertySet = {
    0xcaae4966, 0x272c, 0x44a9, {0xb7, 0x92, 0x71, 0x95, 0x3f, 0x89, 0xdb, 0x2b}};

CameraPtzControl::CameraPtzControl(CBLComCalls &c, Clock k) : com(c), clock(std::move(k)) {}

CameraPtzControl::~CameraPtzControl() {
    Close();
}

uint32_t CameraPtzControl::Now() const {
    return clock ? clock() : static_cast<uint32_t>(::GetTickCount());
}

HRESULT CameraPtzControl::Open(int deviceIndex) {
    Close();
    const HRESULT started = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE, meaning COM was already started on this thread, also counts and needs its own
    // CoUninitialize. If COM runs in another mode the call fails; Open then goes on but must not
    // end COM later.
    comStarted = SUCCEEDED(started);
    auto fail = [this](HRESULT hr, const wchar_t *step) {
        AddLog(LOG_ERROR, L"[CameraPtzControl] %s failed (0x%08lX)", step, static_cast<unsigned long>(hr));
        open = true; // lets Close release what was taken and end COM
        Close();
        return hr;
    };
    HRESULT hr = com.CreateInstance(CLSID_SystemDeviceEnum, IID_ICreateDevEnum, deviceEnum.ReceiveVoid());
    if (FAILED(hr))
        return fail(hr, L"the system device enumerator");
    hr = deviceEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Receive(), 0);
    // An empty device category is answered with S_FALSE, which is a success code. It is turned
    // into a real error so that the caller cannot take it for an open camera.
    if (hr != S_OK || !monikers)
        return fail(hr == S_OK ? E_FAIL : (FAILED(hr) ? hr : HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS)),
                    L"the video input devices");
    monikers->Reset();
    // Devices are reached only by stepping, so index 2 takes three calls. With two cameras the
    // third call yields none and Open fails.
    for (int i = 0; i <= deviceIndex; ++i) {
        ULONG fetched = 0;
        hr = monikers->Next(1, moniker.Receive(), &fetched);
        if (hr != S_OK || fetched != 1)
            return fail(FAILED(hr) ? hr : HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS),
                        L"the device of that index");
    }
    hr = moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid());
    if (FAILED(hr))
        return fail(hr, L"the device's property bag");
    hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.ReceiveVoid());
    if (FAILED(hr))
        return fail(hr, L"the capture filter");
    hr = filter.As(control);
    if (FAILED(hr))
        return fail(hr, L"the camera control");
    hr = filter.As(properties);
    if (FAILED(hr))
        return fail(hr, L"the camera's property set");
    hr = control->GetRange(CameraControl_Pan, &pan.min, &pan.max, &pan.step, &pan.def, &pan.flags);
    if (FAILED(hr))
        return fail(hr, L"the pan range");
    hr = control->GetRange(CameraControl_Tilt, &tilt.min, &tilt.max, &tilt.step, &tilt.def, &tilt.flags);
    if (FAILED(hr))
        return fail(hr, L"the tilt range");
    open = true;
    busy = false;
    waiting.clear();
    return S_OK;
}

void CameraPtzControl::Close() {
    if (!open && !comStarted)
        return;
    // The interfaces have to be released before CoUninitialize, as using them after COM has ended
    // is not allowed.
    properties.Reset();
    control.Reset();
    filter.Reset();
    bag.Reset();
    moniker.Reset();
    monikers.Reset();
    deviceEnum.Reset();
    waiting.clear();
    open = false;
    if (comStarted)
        ::CoUninitialize();
    comStarted = false;
}

HRESULT CameraPtzControl::Send(long property, long value) {
    const Range &r = property == CameraControl_Pan ? pan : tilt;
    // std::clamp needs its bounds in order, so min and max are sorted first in case a driver
    // reports them reversed.
    const long clamped = std::clamp(value, std::min(r.min, r.max), std::max(r.min, r.max));
    const HRESULT hr = control->Set(property, clamped, kRelativeManual);
    if (SUCCEEDED(hr)) {
        busy = true;
        // The wait follows the clamped value, which is what the motor really travels. With a range
        // of -10 to 10, a request of 30 becomes 10 and takes 10 * 10 + 75 = 175 ms. A failed move
        // leaves the busy time as it was.
        busyUntil = Now() + MotorWaitMs(clamped);
    }
    return hr;
}

// Closed and waiting both answer 1, the value of S_FALSE; IsOpen and HasWaiting tell them apart.
HRESULT CameraPtzControl::Step(long property, long value) {
    if (!open)
        return 1;
    // The motor is still moving: the request waits its turn. A held button repeats its move
    // faster than the motor runs, so each axis keeps only its latest waiting move.
    if (!waiting.empty() || (busy && static_cast<int32_t>(busyUntil - Now()) > 0)) {
        // A move also queues behind others when the motor is already free, so it cannot overtake
        // them. Replacing the value in place keeps the axis's turn, and the queue never exceeds
        // one pan and one tilt.
        const auto same = std::find_if(waiting.begin(), waiting.end(),
                                       [property](const Move &m) { return m.property == property; });
        if (same != waiting.end())
            same->value = value;
        else
            waiting.push_back({property, value});
        return S_FALSE;
    }
    return Send(property, value);
}

HRESULT CameraPtzControl::Pan(long value) {
    return Step(CameraControl_Pan, value);
}

HRESULT CameraPtzControl::Tilt(long value) {
    return Step(CameraControl_Tilt, value);
}

DWORD CameraPtzControl::RunDue() {
    while (open && !waiting.empty()) {
        // The signed difference stays right when the tick counter wraps: free at 0x10 and now
        // 0xFFFFFFF0 gives 32 ms. After a successful send the loop comes back here and returns the
        // new wait if another move is queued.
        const int32_t left = static_cast<int32_t>(busyUntil - Now());
        if (busy && left > 0)
            return static_cast<DWORD>(left);
        const Move next = waiting.front();
        // The move leaves the queue before it is sent, so a failing one is logged and dropped
        // instead of being tried forever.
        waiting.pop_front();
        const HRESULT hr = Send(next.property, next.value);
        if (FAILED(hr))
            AddLog(LOG_ERROR, L"[CameraPtzControl] a waiting move failed (0x%08lX)",
                   static_cast<unsigned long>(hr));
    }
    return 0;
}

HRESULT CameraPtzControl::Zoom(long delta) {
    if (!open)
        return 1;
    // Only the tracked position is limited: at 190 a delta of 20 gives 200, yet the driver still
    // receives 20.
    zoom = std::clamp(zoom + delta, kZoomMin, kZoomMax);
    // The driver's value: manual and relative flags, two zero words, then the step.
    struct {
        uint32_t flags, zero1, zero2;
        int32_t delta;
    } value = {static_cast<uint32_t>(kRelativeManual), 0, 0, static_cast<int32_t>(delta)};
    // The block goes to the driver as raw bytes, so its four 32-bit words must have no padding.
    static_assert(sizeof(value) == 16);
    return properties->Set(kZoomPropertySet, kZoomProperty, nullptr, 0, &value, sizeof(value));
}
