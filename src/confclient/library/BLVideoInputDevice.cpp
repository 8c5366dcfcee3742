#include "BLVideoInputDevice.h"

BOOL CBLVideoInputDevice::HasCaptureSize(uint32_t width, uint32_t height) const {
    for (const WantedSize &entry : wantedSizes)
        if (entry.width == width && entry.height == height)
            return TRUE;
    return FALSE;
}
