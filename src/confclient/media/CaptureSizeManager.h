// The capture sizes each camera supports: which video capture devices exist, which of the five
// standard sizes a probed camera offers, which size to prefer, and its crossbar's video inputs.
// The session keeps one manager for the main camera and one for the second. User-interface
// thread; the answers describe the last probed device until the next probe.
#pragma once

#include "library/BLVideoInputDevice.h"

#include <windows.h>

#include <cstdint>

// One capture size with its size index (2 to 6 for the standard sizes, 0 for any other).
struct CaptureSizeEntry {
    uint16_t width;
    uint16_t height;
    uint32_t sizeIndex;
    uint32_t used; // 1 once set
};
static_assert(sizeof(CaptureSizeEntry) == 12, "a capture size entry is 12 bytes");

// Stores the pair, its size index and used = 1.
void CaptureSizeIndex(CaptureSizeEntry *entry, int width, int height);
// The size of a standard capture-size index (2 320x240 .. 6 1920x1080); 0x0 for any other.
SIZE CaptureSizeFromIndex(int index);

class CCaptureSizeManager {
public:
    explicit CCaptureSizeManager(CBLComCalls &com = CBLComCalls::System());
    virtual ~CCaptureSizeManager() = default;
    CCaptureSizeManager(const CCaptureSizeManager &) = delete;
    CCaptureSizeManager &operator=(const CCaptureSizeManager &) = delete;

    // Lists the video capture devices of the system; an enumeration that fails leaves none.
    BOOL EnumVideoDevices();
    // Number of video capture devices found, 0 when the enumeration failed.
    int GetDeviceCount() const;
    // The friendly name of device i; NULL when not enumerated, out of range or empty.
    LPCWSTR GetDeviceName(int i) const;
    // Opens device i and reads which standard sizes it offers and its crossbar inputs.
    BOOL ProbeCaptureSizes(int i);
    BOOL IsSizeSupported(int sizeIndex) const;
    int GetLargestSize() const;
    int GetSmallestSize() const;
    // The size to use when the user chose automatic size.
    int GetPreferredSize(BOOL prefer640) const;
    int GetCrossbarInputCount() const;
    LPCWSTR GetCrossbarInputName(int i) const;
    int GetCrossbarInputType(int i) const;
    // Writes one line to the client log: the device count and names, or the failure's HRESULT.
    void LogDevices(const wchar_t *which);

    // The device layer, for its cause of a failure.
    CBLVideoInputDevice &Device() { return device; }
    CaptureSizeEntry LastProbed() const { return lastProbed; }

private:
    // The first supported index in this order, else the index of the last probed size.
    int FirstSupported(const int (&order)[5], bool fallBack) const;

    BOOL enumerated = FALSE;
    BOOL crossbarFound = FALSE;
    BOOL supported[5] = {};
    CBLVideoInputDevice device;
    CaptureSizeEntry lastProbed = {0, 0, 0, 1};
};
