// What the MP4 and the WMV recorder share: the screen frame grab into a memory bitmap of the
// capture size, with the cursor drawn in, and the voice queues (one per channel of the room)
// with their mix into one 40 ms block. Owned by one recorder. Prepare, Release and the grab run
// on the recorder's own threads or timer only after Prepare and before Release; QueueAudio runs
// on the voice engine's thread and shares only the queues, under their lock.
#pragma once

#include "classlib/Gdi.h"
#include "classlib/Lock.h"
#include "record/mp4wire/VideoRecording.h"

#include <windows.h>

#include <array>
#include <deque>
#include <vector>

class CRecorderMedia {
public:
    // The area: 0 the capture window's rectangle, 1 the primary monitor from its origin, 2 the
    // second monitor's area from its origin.
    struct Area {
        HWND captureWindow = nullptr;
        int width = 0, height = 0, x = 0, y = 0;
        WORD mode = 0;
    };
    static Area MakeArea(HWND captureWindow, int width, int height, int x, int y, WORD mode) {
        Area a;
        a.captureWindow = captureWindow;
        a.width = width;
        a.height = height;
        a.x = x;
        a.y = y;
        a.mode = mode;
        return a;
    }
    CRecorderMedia() = default;
    CRecorderMedia(const CRecorderMedia &) = delete;
    CRecorderMedia &operator=(const CRecorderMedia &) = delete;

    // The memory DC and bitmap of the area's size (each side rounded down to even) and the
    // frame format read from them. FALSE when either cannot be made.
    [[nodiscard]] BOOL Prepare(const Area &area);
    void Release();
    const BITMAPINFOHEADER &Format() const { return format; }
    int Width() const { return area.width; }
    int Height() const { return area.height; }

    // One frame into the memory bitmap and its bits into `out` (Format().biSizeImage bytes);
    // FALSE when the screen DC cannot be had (the frame is skipped).
    BOOL ScreenFrameGrab(BYTE *out, DWORD size);
    // Copies a block to the channel's queue; blocks of channels past 20 or short of 1280 bytes
    // have no place in the mix and are dropped.
    void QueueAudio(WORD channel, const void *pcm, UINT length);
    // Takes the head block of every channel and mixes them (silence when none).
    std::array<uint8_t, wire::videorec::kAudioBlockBytes> AudioBlockMix();
    void ClearQueues();

private:
    Area area;
    BITMAPINFOHEADER format{};
    classlib::UniqueDC memoryDc;
    classlib::UniqueBitmap bitmap;
    HGDIOBJ oldBitmap = nullptr;
    classlib::CriticalSection queueLock;
    std::array<std::deque<std::vector<uint8_t>>, wire::videorec::kVoiceChannels> queues;
};
