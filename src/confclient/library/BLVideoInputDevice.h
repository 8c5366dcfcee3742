// The capture-device class of the video input: a member of the object family, created by its
// factory and ended through IBLObject::Destroy. Here: its list of wanted capture sizes, each
// entry starting with two 32-bit values (width, height). Any thread, one object per thread.
#pragma once

#include "BLCUtil.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class CBLVideoInputDevice : public CBLObjectImpl {
public:
    // One wanted capture size; the words after width and height are the format's own.
    struct WantedSize {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t frameRate = 0;
        uint32_t flags = 0;
    };

    // TRUE when an entry of the wanted sizes holds exactly these two values in its first two
    // words; FALSE for an empty list.
    BOOL HasCaptureSize(uint32_t width, uint32_t height) const;

    std::vector<WantedSize> wantedSizes;
};
