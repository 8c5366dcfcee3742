// The capture sizes each camera supports: the session keeps one manager for the main camera and
// one for the second. User-interface thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CCaptureSizeManager {
public:
    CCaptureSizeManager() = default;
    ~CCaptureSizeManager() = default;
    CCaptureSizeManager(const CCaptureSizeManager &) = delete;
    CCaptureSizeManager &operator=(const CCaptureSizeManager &) = delete;

    // Enumerates the video capture devices of the system; an enumeration that fails leaves none.
    void EnumVideoDevices();
    // Number of video capture devices found, 0 when the enumeration failed.
    int GetDeviceCount() const { return static_cast<int>(deviceNames.size()); }
    const std::vector<std::wstring> &DeviceNames() const { return deviceNames; }

private:
    std::vector<std::wstring> deviceNames;
};
