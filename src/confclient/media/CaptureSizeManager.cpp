/*
 * Turns a camera's format list into flags for five standard frame sizes and picks sizes from those
 * flags. EnumVideoDevices has to succeed first, because the device index and most answers depend
 * on its list. ProbeCaptureSizes then clears the flags, opens one device and fills them again,
 * together with the last size read and the crossbar inputs. The size getters work from that stored
 * state and do not open the device again.
 */
#include "CaptureSizeManager.h"

#include "shell/ClientLog.h"

#include <dshow.h>

#include <string>

namespace {
struct StandardSize {
    int width, height, index;
};
// The indices run from 2 to 6 without a gap, because index - 2 is used as the slot in supported. A
// new size needs that array, its range check and the search orders changed with it.
constexpr StandardSize kStandardSizes[] = {
    {320, 240, 2}, {640, 480, 3}, {720, 480, 4}, {1280, 720, 5}, {1920, 1080, 6},
};

int StandardIndex(int width, int height) {
    for (const StandardSize &size : kStandardSizes)
        if (size.width == width && size.height == height)
            return size.index;
    // No row has index 0, so 0 can stand for "not a standard size" in the callers.
    return 0;
}
} // namespace

SIZE CaptureSizeFromIndex(int index) {
    for (const StandardSize &size : kStandardSizes)
        if (size.index == index)
            return SIZE{size.width, size.height};
    return SIZE{0, 0};
}

void CaptureSizeIndex(CaptureSizeEntry *entry, int width, int height) {
    entry->width = static_cast<uint16_t>(width);
    entry->height = static_cast<uint16_t>(height);
    entry->sizeIndex = static_cast<uint32_t>(StandardIndex(width, height));
    entry->used = 1;
}

CCaptureSizeManager::CCaptureSizeManager(CBLComCalls &com) : device(com) {}

BOOL CCaptureSizeManager::EnumVideoDevices() {
    enumerated = device.EnumDevices(&CLSID_VideoInputDeviceCategory);
    return enumerated;
}

int CCaptureSizeManager::GetDeviceCount() const {
    return enumerated ? device.devices.count : 0;
}

LPCWSTR CCaptureSizeManager::GetDeviceName(int i) const {
    if (!enumerated || i < 0 || i >= device.devices.count)
        return nullptr;
    const BSTR name = device.devices.data[i].friendlyName;
    return name && *name ? name : nullptr;
}

BOOL CCaptureSizeManager::ProbeCaptureSizes(int i) {
    if (!enumerated)
        return FALSE;
    // Cleared before the index check and the opening, so a probe that fails does not leave the
    // previous camera's sizes or inputs standing.
    crossbarFound = FALSE;
    for (BOOL &flag : supported)
        flag = FALSE;
    if (i < 0 || i >= device.devices.count)
        return FALSE;
    // A device that does not open has no formats to read; its cause stays with the device.
    if (!device.OpenDevice(device.devices.data[i].displayName))
        return FALSE;
    const BOOL result = device.EnumFormats();
    for (int f = 0; f < device.formats.count; ++f) {
        const BITMAPINFOHEADER &picture = device.formats.data[f].videoInfo.bmiHeader;
        const int index = StandardIndex(picture.biWidth, picture.biHeight);
        if (index) {
            // A standard size seen before is skipped and does not become lastProbed again. Formats
            // 640x480, 800x600, 640x480 therefore leave lastProbed at 800x600 with index 0.
            if (supported[index - 2])
                continue;
            supported[index - 2] = TRUE;
        }
        CaptureSizeIndex(&lastProbed, picture.biWidth, picture.biHeight);
    }
    crossbarFound = device.EnumCrossbarInputs();
    // The result speaks for the formats alone; a camera without a crossbar still succeeds.
    return result;
}

BOOL CCaptureSizeManager::IsSizeSupported(int sizeIndex) const {
    return sizeIndex >= 2 && sizeIndex <= 6 ? supported[sizeIndex - 2] : FALSE;
}

int CCaptureSizeManager::FirstSupported(const int (&order)[5], bool fallBack) const {
    for (int index : order)
        if (supported[index - 2])
            return index;
    // With fallBack the answer can be 0, when the last size read was not a standard one; without
    // it, -1 tells the caller that no flag was set.
    return fallBack ? static_cast<int>(lastProbed.sizeIndex) : -1;
}

int CCaptureSizeManager::GetLargestSize() const {
    return enumerated ? FirstSupported({6, 5, 4, 3, 2}, true) : 0;
}

int CCaptureSizeManager::GetSmallestSize() const {
    return enumerated ? FirstSupported({2, 3, 4, 5, 6}, true) : 0;
}

int CCaptureSizeManager::GetPreferredSize(BOOL prefer640) const {
    if (prefer640) {
        // Tries 640x480 first, then 320x240, then the larger sizes upwards: a camera with just
        // 1280x720 and 1920x1080 gives 5. When no flag is set, GetLargestSize supplies the
        // fallback index.
        const int index = FirstSupported({3, 2, 4, 5, 6}, false);
        return index >= 0 ? index : GetLargestSize();
    }
    const int index = FirstSupported({2, 3, 4, 5, 6}, false);
    return index >= 0 ? index : GetSmallestSize();
}

int CCaptureSizeManager::GetCrossbarInputCount() const {
    return enumerated && crossbarFound ? device.crossbarInputs.count : 0;
}

LPCWSTR CCaptureSizeManager::GetCrossbarInputName(int i) const {
    const int type = GetCrossbarInputType(i);
    return type < 0 ? nullptr : PhysicalConnectorName(type);
}

int CCaptureSizeManager::GetCrossbarInputType(int i) const {
    if (i < 0 || i >= GetCrossbarInputCount())
        return -1;
    return device.crossbarInputs.data[i];
}

void CCaptureSizeManager::LogDevices(const wchar_t *which) {
    if (!enumerated) {
        const wchar_t *text = device.GetLastErrorText();
        ::AddLog(LOG_INFO, L"[EnumVideoDevices] %s: no video capture device (0x%08x) %s", which,
                 static_cast<unsigned>(device.GetLastErrorCode()), text ? text : L"");
        return;
    }
    std::wstring names;
    for (int i = 0; i < GetDeviceCount(); ++i) {
        const wchar_t *name = GetDeviceName(i);
        // A device without a name still gets its pair of quotes, so the list has as many entries
        // as the count says.
        names += (i ? L", \"" : L"\"") + std::wstring(name ? name : L"") + L"\"";
    }
    ::AddLog(LOG_INFO, L"[EnumVideoDevices] %s: %d video capture device(s): %s", which, GetDeviceCount(),
             names.c_str());
}
