// The capture-device records of the device enumeration: one device with its four names, and one
// capture format with its media type. Kept in CBLArray (and devices in CBLPtrList); each element
// releases what it holds in its destructor. Any thread, one container per thread at a time.
#pragma once

#include "BLCUtil.h"

#include <windows.h>
#include <oleauto.h>
#include <strmif.h>
#include <amvideo.h>

#include <cstddef>
#include <initializer_list>

// One capture device: four counted strings and the wave-in id; the strings are freed with SysFreeString by
// the destructor.
struct BLSYSTEM_DEVICEINFO {
    BLSYSTEM_DEVICEINFO() = default;
    ~BLSYSTEM_DEVICEINFO() {
        for (BSTR *text : {&friendlyName, &description, &devicePath, &displayName}) {
            if (*text)
                ::SysFreeString(*text);
            *text = nullptr;
        }
    }
    BLSYSTEM_DEVICEINFO(const BLSYSTEM_DEVICEINFO &) = delete;
    BLSYSTEM_DEVICEINFO &operator=(const BLSYSTEM_DEVICEINFO &) = delete;

    BSTR friendlyName = nullptr;
    BSTR description = nullptr;
    BSTR devicePath = nullptr;
    BSTR displayName = nullptr;
    int waveInId = 0; // "WaveInID", 0 when absent or not a number
};

// One capture format of a device: its media type (owned through the base), the picture of the
// format and the stream capabilities it came with.
struct BLSYSTEM_VIDEOINPUTINFO : public AmMediaTypePtr {
    VIDEOINFOHEADER videoInfo = {};
    VIDEO_STREAM_CONFIG_CAPS caps = {};
};

static_assert(sizeof(VIDEOINFOHEADER) == 88 && sizeof(VIDEO_STREAM_CONFIG_CAPS) == 128,
              "the picture and capability records of a format");
// The record is 224 bytes in the 32-bit program; the base holds one pointer more in 64 bits.
static_assert(sizeof(BLSYSTEM_VIDEOINPUTINFO) - sizeof(AmMediaTypePtr) == 224 - 8,
              "the capture-format fields take 216 bytes");
#ifndef _WIN64
static_assert(sizeof(BLSYSTEM_VIDEOINPUTINFO) == 224, "one capture format is 224 bytes");
#endif
